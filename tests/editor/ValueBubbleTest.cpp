// The value bubble that the click actions show: texts, anchors, sides, minimum size and fades.
#include "editor/EditorLayout.h"
#include "editor/ValueBubbleActions.h"
#include "tests/editor/EditorFixture.h"

namespace editor_test
{
namespace
{
// A plain control at a given place, for placements that the layout does not produce.
class ProbeControl : public IControl
{
public:
  using IControl::IControl;
  void Draw(CairoCanvas&) override {}
};

struct BubbleRow
{
  ParamIndex param;
  double value;
  const char* text;
  EDirection side;
  float anchorX;
  float anchorY;
};

const BubbleRow kBubbles[] = {
    {kOversample, 1, "OS - ON", EDirection::Horizontal, 32.f, 24.f},
    {kOversample, 0, "OS - OFF", EDirection::Horizontal, 32.f, 24.f},
    {kDrive, -24.0, "-24.0 dB", EDirection::Horizontal, 32.f, 620.5f},
    {kDrive, 1.234, "1.2 dB", EDirection::Horizontal, 32.f, 620.5f},
    {kLowGain, 0, "-15dB", EDirection::Vertical, 68.f, 479.f},
    {kLowGain, 10, "15dB", EDirection::Vertical, 68.f, 479.f},
    {kHighGain, 5, "0dB", EDirection::Vertical, 68.f, 343.f},
    {kPresenceFreq, 2, "1.4kHz", EDirection::Vertical, 68.f, 201.f},
    {kPresenceGain, 4, "8dB", EDirection::Vertical, 68.f, 64.f},
};

TEST_F(EditorTest, ActionsShowTheParameterTextAtTheControlsEdge)
{
  for (const BubbleRow& row : kBubbles)
  {
    SCOPED_TRACE(row.text);
    mPlug.ParamAt(row.param)->Set(row.value);
    IControl* control = ControlOfRow(G(), RowOf(row.param));
    control->GetClickAction()(control);

    const IBubbleControl* bubble = G().GetBubble(0);
    EXPECT_TRUE(bubble->IsVisible());
    EXPECT_EQ(bubble->GetCaller(), control);
    EXPECT_EQ(bubble->GetString(), row.text);
    const IRECT b = bubble->GetRECT();
    const IRECT text = G().GetCanvas().MeasureText(bubble->GetText(), row.text);
    EXPECT_FLOAT_EQ(b.W(), std::max(50.f, text.W()));
    EXPECT_FLOAT_EQ(b.H(), std::max(20.f, text.H()));
    if (row.side == EDirection::Horizontal)
    {
      EXPECT_FLOAT_EQ(b.L, row.anchorX);
      EXPECT_FLOAT_EQ(b.MH(), row.anchorY);
    }
    else
    {
      EXPECT_FLOAT_EQ(b.MW(), row.anchorX);
      EXPECT_FLOAT_EQ(b.B, row.anchorY);
    }
  }
}

TEST_F(EditorTest, BubbleKeepsItsMinimumSizeAndWidensForLongTexts)
{
  auto* probe = G().AddControl(new ProbeControl(IRECT(40, 300, 60, 320)));
  G().ShowBubble(probe, 60.f, 310.f, "", EDirection::Horizontal, kValueBubbleMinContentBounds);
  EXPECT_EQ(G().GetBubble(0)->GetRECT(), IRECT(60, 300, 110, 320));
  const std::string longText = "Presence Frequency 1.4kHz";
  G().ShowBubble(probe, 60.f, 310.f, longText, EDirection::Vertical, kValueBubbleMinContentBounds);
  const IRECT b = G().GetBubble(0)->GetRECT();
  EXPECT_GT(b.W(), 50.f);
  EXPECT_FLOAT_EQ(b.W(), G().GetCanvas().MeasureText(IText(), longText).W());
  EXPECT_EQ(b.H(), 20.f);
}

struct SideRow
{
  IRECT caller;
  float x;
  float y;
  EDirection direction;
  IRECT expected;
};

// A bubble that would leave the editor goes to the other side of its control.
const SideRow kSides[] = {
    {{100, 300, 130, 320}, 130.f, 310.f, EDirection::Horizontal, {50, 300, 100, 320}},
    {{20, 300, 80, 320}, 80.f, 310.f, EDirection::Horizontal, {80, 300, 130, 320}},
    {{16, 10, 120, 40}, 68.f, 10.f, EDirection::Vertical, {43, 40, 93, 60}},
    {{16, 30, 120, 40}, 68.f, 30.f, EDirection::Vertical, {43, 10, 93, 30}},
};

TEST_F(EditorTest, BubbleMovesToTheOtherSideWhenItWouldLeaveTheEditor)
{
  for (const SideRow& row : kSides)
  {
    auto* probe = G().AddControl(new ProbeControl(row.caller));
    G().ShowBubble(probe, row.x, row.y, "", row.direction, kValueBubbleMinContentBounds);
    EXPECT_EQ(G().GetBubble(0)->GetRECT(), row.expected);
  }
}

TEST_F(EditorTest, OversamplePressShowsTheNewValueAndBypassPressShowsNothing)
{
  const IRECT bypass = ControlOfRow(G(), RowOf(kBypass))->GetRECT();
  Press(G(), bypass.MW(), bypass.MH());
  Release(G(), bypass.MW(), bypass.MH());
  EXPECT_FALSE(G().GetBubble(0)->IsVisible());

  const IRECT over = ControlOfRow(G(), RowOf(kOversample))->GetRECT();
  Press(G(), over.MW(), over.MH());
  EXPECT_EQ(G().GetBubble(0)->GetString(), "OS - ON");
  Release(G(), over.MW(), over.MH());
  Press(G(), over.MW(), over.MH());
  EXPECT_EQ(G().GetBubble(0)->GetString(), "OS - OFF");
  EXPECT_FLOAT_EQ(G().GetBubble(0)->GetRECT().MH(), 24.f);
}

TEST_F(EditorTest, BubbleFollowsTheDragAndFadesOnTheFrameClock)
{
  const double fadeIn = IBubbleControl::kFadeInSeconds;
  const double fadeOut = IBubbleControl::kFadeOutSeconds;
  const IBubbleControl* bubble = G().GetBubble(0);
  G().OnFrame(10.0);
  const IRECT knob = ControlOfRow(G(), RowOf(kLowGain))->GetRECT();
  Press(G(), knob.MW(), knob.MH());
  DragBy(G(), knob.MW(), knob.MH(), 0.f, -21.f);
  EXPECT_EQ(bubble->GetString(), "3dB");
  G().OnFrame(10.0 + 0.5 * fadeIn);
  EXPECT_FLOAT_EQ(bubble->GetAlpha(), 0.5f);
  DragBy(G(), knob.MW(), knob.MH() - 21.f, 0.f, -21.f);
  EXPECT_EQ(bubble->GetString(), "6dB");
  // Held: it stays however long the frame clock runs.
  G().OnFrame(20.0);
  EXPECT_EQ(bubble->GetAlpha(), 1.f);
  EXPECT_TRUE(bubble->IsVisible());
  Release(G(), knob.MW(), knob.MH() - 42.f);
  G().OnFrame(21.0);
  G().OnFrame(21.0 + 0.5 * fadeOut);
  EXPECT_FLOAT_EQ(bubble->GetAlpha(), 0.5f);
  G().OnFrame(21.0 + fadeOut);
  EXPECT_FALSE(bubble->IsVisible());
  EXPECT_EQ(bubble->GetCaller(), nullptr);
}
} // namespace
} // namespace editor_test
