// The laid-out editor: its elements, their order and rectangles, the frames shown for values, and
// the images and font it loads.
#include "editor/EditorLayout.h"
#include "editor/ValueBubbleActions.h"
#include "tests/editor/EditorFixture.h"

#include <cmath>

namespace editor_test
{
namespace
{
using Action = void (*)(IControl*);

// Expected state of one laid-out control. When knob is true the control must be an IBKnobControl
// with vertical direction and this gearing; otherwise it must be an IBSwitchControl and gearing is
// not read. A null action means the control must have no click action at all.
struct ElementRow
{
  IRECT rect;
  int param;
  bool knob;
  int frames;
  double gearing;
  Action action;
};

// Indexed like kEditorControls and ControlOfRow: entry i describes the control of layout row i, so
// the tables must change order together.
const ElementRow kExpectedControls[] = {
    {{82, 614, 122, 638}, kBypass, false, 2, 0.0, nullptr},
    {{16, 479, 120, 583}, kLowGain, true, 11, 2.0, ShowValueBubbleVertical},
    {{16, 343, 120, 447}, kHighGain, true, 11, 2.0, ShowValueBubbleVertical},
    {{16, 201, 120, 305}, kPresenceFreq, true, 5, 1.0, ShowValueBubbleVertical},
    {{16, 64, 120, 168}, kPresenceGain, true, 5, 1.0, ShowValueBubbleVertical},
    {{8, 12, 32, 36}, kOversample, false, 2, 0.0, ShowValueBubbleHorizontal},
    {{7, 608, 32, 633}, kDrive, true, 101, 4.0, ShowValueBubbleHorizontal},
};

// Shared by the fixture test and the screen-scale test, so every screen scale is held to this one
// table. The count checks are assertions, so a wrong count stops the check before control 0,
// bubble 0 or the table rows are read.
void ExpectLayout(IGraphics& g)
{
  ASSERT_EQ(g.NControls(), 8);
  ASSERT_EQ(g.NBubbles(), 1);
  ASSERT_NE(g.GetCornerResizer(), nullptr);
  // An 18 by 18 rectangle ending one unit inside the right and bottom edges of the 136 by 640
  // editor.
  EXPECT_EQ(g.GetCornerResizer()->GetRECT(), IRECT(117, 621, 135, 639));
  EXPECT_EQ(g.GetCornerResizer()->CurrentColor(), IColor(10, 0, 0, 0));
  EXPECT_EQ(g.GetResizerMode(), EUIResizerMode::Scale);
  EXPECT_TRUE(g.TracksMouseOver());

  auto* background = dynamic_cast<IBitmapControl*>(g.GetControl(0));
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->GetRECT(), IRECT(0, 0, 136, 640));
  EXPECT_EQ(background->GetParamIdx(), kNoParameter);
  EXPECT_EQ(background->GetBitmap().N(), 1);

  const IText& style = g.GetBubble(0)->GetText();
  EXPECT_EQ(style.mFont, "Roboto-Regular");
  EXPECT_EQ(style.mSize, 14.f);
  EXPECT_EQ(style.mFGColor, IColor(255, 0, 0, 0));
  EXPECT_EQ(style.mAlign, EAlign::Center);
  EXPECT_EQ(style.mVAlign, EVAlign::Middle);
  EXPECT_EQ(style.mAngle, 0.f);
  // The bubble stays hidden until a click action shows it.
  EXPECT_FALSE(g.GetBubble(0)->IsVisible());

  for (int row = 0; row < 7; ++row)
  {
    SCOPED_TRACE(kEditorControls[size_t(row)].element);
    const ElementRow& expected = kExpectedControls[row];
    auto* control = dynamic_cast<IBitmapControl*>(ControlOfRow(g, row));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetRECT(), expected.rect);
    EXPECT_EQ(control->GetParamIdx(), expected.param);
    EXPECT_EQ(control->GetTag(), kNoTag);
    EXPECT_EQ(control->GetGroup(), "");
    EXPECT_EQ(control->GetBitmap().N(), expected.frames);
    EXPECT_EQ(control->GetBitmap().GetScale(), 2) << "only the double-resolution images exist";
    auto* knob = dynamic_cast<IBKnobControl*>(control);
    if (expected.knob)
    {
      ASSERT_NE(knob, nullptr);
      EXPECT_EQ(knob->GetDirection(), EDirection::Vertical);
      EXPECT_EQ(knob->GetGearing(), expected.gearing);
    }
    else
    {
      EXPECT_EQ(knob, nullptr);
      EXPECT_NE(dynamic_cast<IBSwitchControl*>(control), nullptr);
    }
    // target<Action>() is non-null only when the stored callable is a plain function pointer of
    // type Action, so a lambda that calls the right function would still fail here.
    const Action* action = control->GetClickAction().target<Action>();
    if (expected.action == nullptr)
      EXPECT_FALSE(control->GetClickAction());
    else
    {
      ASSERT_NE(action, nullptr);
      EXPECT_EQ(*action, expected.action);
    }
  }
}

TEST_F(EditorTest, LaysOutEveryElementInOrderAtItsRectangle)
{
  ExpectLayout(G());
  EXPECT_EQ(G().Width(), 136);
  EXPECT_EQ(G().Height(), 640);
  EXPECT_EQ(G().FPS(), 60);
  EXPECT_EQ(G().WindowTimerPeriodMs(), 15);
  EXPECT_EQ(G().GetDrawScale(), 1.0f);
}

TEST_F(EditorTest, DecodesEachStripOncePerContextAndRegistersTheFont)
{
  // BKNOB and SKNOB are asked for twice each; six images in all.
  EXPECT_EQ(G().BitmapDecodeCount(), 6);
  EXPECT_TRUE(G().GetCanvas().HasFont("Roboto-Regular"));
  EXPECT_FALSE(G().GetCanvas().MeasureText(IText(), "0dB").Empty());
}

TEST_F(EditorTest, LeavesMultiTouchOffWithoutAMultiInputDigitiser)
{
  EXPECT_FALSE(G().GetMultiTouch());
  EXPECT_FALSE(G().IsRegisteredForTouch());
}

// At screen scales 1, 2 and 3 the images come from the double-resolution resources and the
// rectangles stay those of the table.
TEST(EditorScreenScale, SameLayoutAtEveryScreenScale)
{
  UseProgramResources();
  for (float screenScale : {1.f, 2.f, 3.f})
  {
    SCOPED_TRACE(screenScale);
    SpyTulvo plug;
    // The module and screen scale are set before LayoutEditor, so the layout runs with them; the
    // draw scale passed here stays 1.
    IGraphicsWin g(plug, 136, 640, 60, 1.f);
    g.SetResourceModule(gModuleHandle.load());
    g.SetScreenScale(screenScale);
    LayoutEditor(&g);
    ExpectLayout(g);
    // Only the pixel size follows the screen scale: 136 editor units become 272 pixels at scale 2
    // and 408 at scale 3, while ExpectLayout saw the same rectangles.
    EXPECT_EQ(g.GetCanvas().WidthPx(), int(136 * screenScale));
  }
}

// One parameter value and the frame its control must show, counted from 1: the lowest value shows
// frame 1 and the highest the last frame, for example Low Gain 0 shows 1 and 10 shows 11 of its 11
// frames.
struct FrameRow
{
  int param;
  double value;
  int expectedFrame;
};

// The Drive rows fix the rounding: with -24 and 24 at frames 1 and 101, 0.3 lies at (0.3 + 24) /
// 48 × 100 = 50.625 steps, and frame 52 means it rounds to step 51 rather than truncating to 50.
const FrameRow kFrames[] = {
    {kLowGain, 5, 6},      {kLowGain, 0, 1},      {kLowGain, 10, 11},    {kHighGain, 3, 4},
    {kPresenceFreq, 0, 1}, {kPresenceFreq, 4, 5}, {kPresenceGain, 2, 3}, {kDrive, 0.0, 51},
    {kDrive, -24.0, 1},    {kDrive, 24.0, 101},   {kDrive, 0.3, 52},     {kBypass, 1, 2},
    {kOversample, 0, 1},   {kOversample, 1, 2},
};

TEST_F(EditorTest, ShowsTheFrameOfTheParameterValue)
{
  for (const FrameRow& row : kFrames)
  {
    SCOPED_TRACE(testing::Message() << "param " << row.param << " value " << row.value);
    // The value is set on the plug and then handed to the editor as its normalized value, the way
    // a host change arrives; the control itself is not touched.
    mPlug.ParamAt(row.param)->Set(row.value);
    G().SetControlValueFromDelegate(row.param, mPlug.ParamAt(row.param)->GetNormalized());
    auto* control = static_cast<IBitmapControl*>(ControlOfRow(G(), RowOf(ParamIndex(row.param))));
    EXPECT_EQ(control->FrameShown(), row.expectedFrame);
  }
}
} // namespace
} // namespace editor_test
