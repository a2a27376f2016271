// Mouse input on the laid-out editor: knob drags with their gearing, switch presses, the corner
// handle's priority and its scaling, and the order of value, host, hook and click action.
#include "editor/EditorLayout.h"
#include "tests/editor/EditorFixture.h"

#include <algorithm>

namespace editor_test
{
namespace
{
// One drag: the parameter, its start value, the upward distance in editor units, the modifiers,
// and the value expected after release.
struct SweepRow
{
  ParamIndex param;
  double startValue;
  float upwardsUnits;
  IMouseMod mod;
  double expectedValue;
};

const IMouseMod kPlain{};
const IMouseMod kShift{true, false, true, false, false};
const IMouseMod kCtrl{true, false, false, true, false};

// Plain drags: 208 units take a gain from 0 to 10, which is 20.8 units per unit; 100 units cross
// drive's 48-unit range, so 50 units from −24 give 0; fine drags give a tenth, so 100 units give
// 4.8 and reach −19.2; drags of 1000 and −300 units stop at 24 and −24.
const SweepRow kSweeps[] = {
    {kLowGain, 0, 208.f, kPlain, 10},     {kHighGain, 0, 208.f, kPlain, 10},
    {kLowGain, 0, 104.f, kPlain, 5},      {kLowGain, 10, -208.f, kPlain, 0},
    {kPresenceFreq, 0, 104.f, kPlain, 4}, {kPresenceGain, 0, 104.f, kPlain, 4},
    {kPresenceGain, 0, 52.f, kPlain, 2},  {kDrive, -24.0, 100.f, kPlain, 24.0},
    {kDrive, -24.0, 50.f, kPlain, 0.0},   {kDrive, -24.0, 100.f, kShift, -19.2},
    {kDrive, -24.0, 100.f, kCtrl, -19.2}, {kDrive, 0.0, 1000.f, kPlain, 24.0},
    {kLowGain, 0, 208.f, kShift, 1},      {kDrive, 24.0, -300.f, kPlain, -24.0},
};

TEST_F(EditorTest, KnobDragsSweepTheRangeOverGearingTimesTheirHeight)
{
  for (const SweepRow& row : kSweeps)
  {
    // Rows whose modifier has S or C set are labelled as fine drags.
    SCOPED_TRACE(testing::Message() << "param " << row.param << " drag " << row.upwardsUnits
                                    << (row.mod.S || row.mod.C ? " fine" : ""));
    // Set the parameter, then pass its normalized value to the control so that the drag starts
    // from the row's start value.
    mPlug.ParamAt(row.param)->Set(row.startValue);
    G().SetControlValueFromDelegate(row.param, mPlug.ParamAt(row.param)->GetNormalized());
    const IRECT r = ControlOfRow(G(), RowOf(row.param))->GetRECT();
    Press(G(), r.MW(), r.MH(), row.mod);
    // Upward is negative y; the drag is split into eight moves and the release lands where the
    // drag ends.
    DragBy(G(), r.MW(), r.MH(), 0.f, -row.upwardsUnits, 8, row.mod);
    Release(G(), r.MW(), r.MH() - row.upwardsUnits);
    EXPECT_NEAR(mPlug.Value(row.param), row.expectedValue, 1e-9);
  }
}

TEST_F(EditorTest, PresenceFrequencyDragPassesThroughEveryStepInTurn)
{
  const IRECT r = ControlOfRow(G(), RowOf(kPresenceFreq))->GetRECT();
  Press(G(), r.MW(), r.MH());
  // The list starts with the value before any movement and grows only when a one-unit move changes
  // it.
  std::vector<double> seen{mPlug.Value(kPresenceFreq)};
  for (int i = 1; i <= 104; ++i)
  {
    DragBy(G(), r.MW(), r.MH() - float(i - 1), 0.f, -1.f);
    if (mPlug.Value(kPresenceFreq) != seen.back()) seen.push_back(mPlug.Value(kPresenceFreq));
  }
  // Every step from 0 to 4 appears once and in order, so a drag of 104 units never skips a step.
  EXPECT_EQ(seen, (std::vector<double>{0, 1, 2, 3, 4}));
}

TEST_F(EditorTest, EveryMovementPassesTheValueOnThenRunsTheClickAction)
{
  IControl* knob = ControlOfRow(G(), RowOf(kLowGain));
  std::vector<double> valuesSeenByAction;
  knob->SetClickAction(
      [&](IControl* c)
      {
        mPlug.mEvents.push_back("action");
        valuesSeenByAction.push_back(c->GetParam()->ParamValue());
      });
  const IRECT r = knob->GetRECT();
  Press(G(), r.MW(), r.MH());
  // Drops anything logged by the press, so that only the two movements are compared.
  mPlug.mEvents.clear();
  // Two small movements: the stepped value stays 5 the first time, the action still runs.
  DragBy(G(), r.MW(), r.MH(), 0.f, -2.f);
  DragBy(G(), r.MW(), r.MH() - 2.f, 0.f, -20.f);
  EXPECT_EQ(mPlug.mEvents,
            (std::vector<std::string>{"host 0", "hook 0", "action", "host 0", "hook 0", "action"}));
  // At 20.8 units per step from 5, a move of 2 units stays below a step, and 22 units in all cross
  // one step, giving 6.
  EXPECT_EQ(valuesSeenByAction, (std::vector<double>{5, 6}));
}

TEST_F(EditorTest, SwitchPressesToggleBetweenTheirTwoValues)
{
  for (ParamIndex param : {kBypass, kOversample})
  {
    SCOPED_TRACE(param);
    const IRECT r = ControlOfRow(G(), RowOf(param))->GetRECT();
    // Each press and release toggles from 0, so three presses give 1, 0, 1.
    for (double expected : {1.0, 0.0, 1.0})
    {
      Press(G(), r.MW(), r.MH());
      Release(G(), r.MW(), r.MH());
      EXPECT_EQ(mPlug.Value(param), expected);
    }
  }
}

TEST(BitmapSwitch, StepsThroughAStripOfMoreFrames)
{
  SpyTulvo plug;
  IGraphicsWin g(plug, 136, 640, 60, 1.f);
  auto* sw = static_cast<IBSwitchControl*>(
      g.AddControl(new IBSwitchControl(0.f, 0.f, IBitmap(nullptr, 5, false), kPresenceGain)));
  std::vector<double> values;
  for (int i = 0; i < 6; ++i)
  {
    sw->OnMouseDown(0.f, 0.f, IMouseMod{});
    values.push_back(plug.Value(kPresenceGain));
  }
  // A five-frame strip steps the value by one per press, wrapping from 4 back to 0.
  EXPECT_EQ(values, (std::vector<double>{1, 2, 3, 4, 0, 1}));
}

TEST_F(EditorTest, CornerHandleTakesAPressInsideTheBypassSwitchToo)
{
  // The handle spans 117 to 135 across, so this point lies in both the handle and the bypass
  // switch; the handle wins and the switch stays at 0.
  EXPECT_EQ(G().HitTest(120.f, 630.f), G().GetCornerResizer());
  Press(G(), 120.f, 630.f);
  EXPECT_EQ(G().GetCapturedControl(), G().GetCornerResizer());
  Release(G(), 120.f, 630.f);
  EXPECT_EQ(mPlug.Value(kBypass), 0.0);
  // Just left of the handle the switch takes it.
  Press(G(), 110.f, 630.f);
  Release(G(), 110.f, 630.f);
  EXPECT_EQ(mPlug.Value(kBypass), 1.0);
}

TEST_F(EditorTest, CornerDragChangesOnlyTheScaleWithinItsBounds)
{
  // Counts calls to the layout function; scaling must not rebuild the layout.
  int layouts = 0;
  mPlug.mEditorLayoutFunc = [&](IGraphics* g)
  {
    ++layouts;
    LayoutEditor(g);
  };
  const IRECT bypass = ControlOfRow(G(), RowOf(kBypass))->GetRECT();
  Press(G(), 130.f, 634.f);
  // Along the diagonal by half the distance from the origin: 1.5 times.
  G().OnMouseDrag(130.f * 1.5f, 634.f * 1.5f, 65.f, 317.f, IMouseMod{});
  EXPECT_FLOAT_EQ(G().GetDrawScale(), 1.5f);
  // Width and height stay in editor units, while the canvas grows to 136 × 1.5 = 204 by 640 × 1.5
  // = 960 pixels.
  EXPECT_EQ(G().Width(), 136);
  EXPECT_EQ(G().Height(), 640);
  EXPECT_EQ(G().GetCanvas().WidthPx(), 204);
  EXPECT_EQ(G().GetCanvas().HeightPx(), 960);
  // A drag to five times the press point stops at scale 2, and one to a tenth stops at 0.5.
  G().OnMouseDrag(130.f * 5.f, 634.f * 5.f, 0.f, 0.f, IMouseMod{});
  EXPECT_EQ(G().GetDrawScale(), 2.0f);
  G().OnMouseDrag(130.f * 0.1f, 634.f * 0.1f, 0.f, 0.f, IMouseMod{});
  EXPECT_EQ(G().GetDrawScale(), 0.5f);
  G().OnMouseUp(0.f, 0.f, IMouseMod{});

  EXPECT_EQ(layouts, 0);
  EXPECT_EQ(G().NControls(), 8);
  EXPECT_EQ(ControlOfRow(G(), RowOf(kBypass))->GetRECT(), bypass);
  EXPECT_EQ(G().GetCornerResizer()->GetRECT(), IRECT(117, 621, 135, 639));
  // At scale 0.5 the same editor point is half as many window pixels away.
  EXPECT_EQ(G().HitTest(120.f, 630.f), G().GetCornerResizer());
  // Mouse events come in window pixels, so 95 × 0.5 and 626 × 0.5 map to editor point 95, 626
  // inside the bypass switch, which toggles it to 1.
  G().OnMouseDown(95.f * 0.5f, 626.f * 0.5f, IMouseMod{});
  G().OnMouseUp(95.f * 0.5f, 626.f * 0.5f, IMouseMod{});
  EXPECT_EQ(mPlug.Value(kBypass), 1.0);
}

TEST_F(EditorTest, CornerHandleShowsMouseOverAndDragColours)
{
  G().OnMouseOver(125.f, 630.f, IMouseMod{});
  // IColor takes alpha first: opaque black over the handle, alpha 10 elsewhere, and opaque again
  // while pressed.
  EXPECT_EQ(G().GetCornerResizer()->CurrentColor(), IColor(255, 0, 0, 0));
  G().OnMouseOver(60.f, 300.f, IMouseMod{});
  EXPECT_EQ(G().GetCornerResizer()->CurrentColor(), IColor(10, 0, 0, 0));
  Press(G(), 125.f, 630.f);
  EXPECT_EQ(G().GetCornerResizer()->CurrentColor(), IColor(255, 0, 0, 0));
}
} // namespace
} // namespace editor_test
