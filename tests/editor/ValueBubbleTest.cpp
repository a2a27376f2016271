// The value bubble that the click actions show: texts, anchors, sides, minimum size and fades.
#include "editor/EditorLayout.h"
#include "editor/ValueBubbleActions.h"
#include "tests/editor/EditorFixture.h"

#include <cstdlib>

namespace editor_test
{
namespace
{
// A plain control at a given place, for placements that the layout does not produce.
class ProbeControl : public IControl
{
public:
  using IControl::IControl;
  // Draws nothing; only its rectangle matters, as the bubble's caller.
  void Draw(CairoCanvas&) override {}
};

// A horizontal bubble starts at anchorX and is centred on anchorY; a vertical one is centred on
// anchorX with its bottom at anchorY. Drive's rectangle 7, 608, 32, 633 gives 32 and (608 + 633) /
// 2 = 620.5; Low Gain's 16, 479, 120, 583 gives (16 + 120) / 2 = 68 and 479.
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
    // The action is called directly, with no mouse event.
    control->GetClickAction()(control);

    const IBubbleControl* bubble = G().GetBubble(0);
    EXPECT_TRUE(bubble->IsVisible());
    EXPECT_EQ(bubble->GetCaller(), control);
    EXPECT_EQ(bubble->GetString(), row.text);
    const IRECT b = bubble->GetRECT();
    const IRECT text = G().GetCanvas().MeasureText(bubble->GetText(), row.text);
    // Width is the text plus padding on each side and height the text's own, but never below 50 by
    // 20.
    EXPECT_FLOAT_EQ(b.W(), std::max(50.f, text.W() + 2.f * IBubbleControl::kTextPadding));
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
  // Empty text keeps the 50 by 20 minimum: starting at x 60 and centred on y 310 gives 60, 300,
  // 110, 320.
  EXPECT_EQ(G().GetBubble(0)->GetRECT(), IRECT(60, 300, 110, 320));
  const std::string longText = "Presence Frequency 1.4kHz";
  G().ShowBubble(probe, 60.f, 310.f, longText, EDirection::Vertical, kValueBubbleMinContentBounds);
  const IRECT b = G().GetBubble(0)->GetRECT();
  EXPECT_GT(b.W(), 50.f);
  EXPECT_FLOAT_EQ(b.W(),
                  G().GetCanvas().MeasureText(IText(), longText).W() + 2.f * IBubbleControl::kTextPadding);
  // A longer text widens the bubble but leaves its height at the minimum.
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

// Each probe is added and stays, as only its rectangle matters. In the first row a 50-wide bubble
// from x 130 would reach 180, past the editor's 136, so it ends at the caller's left edge 100; in
// the third a bubble above y 10 would start at -10, so it goes below the caller's bottom 40,
// spanning 43 to 93 around 68.
TEST_F(EditorTest, BubbleMovesToTheOtherSideWhenItWouldLeaveTheEditor)
{
  for (const SideRow& row : kSides)
  {
    auto* probe = G().AddControl(new ProbeControl(row.caller));
    G().ShowBubble(probe, row.x, row.y, "", row.direction, kValueBubbleMinContentBounds);
    EXPECT_EQ(G().GetBubble(0)->GetRECT(), row.expected);
  }
}

// Bypass has no click action, so pressing it leaves the bubble hidden. Each press on Oversample
// shows the value after the toggle, centred on the control's middle, y 24.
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
  // Sets the frame clock, so the fade-in is timed from 10 s.
  G().OnFrame(10.0);
  const IRECT knob = ControlOfRow(G(), RowOf(kLowGain))->GetRECT();
  Press(G(), knob.MW(), knob.MH());
  // Each 21-unit drag upward moves the display by one 3 dB step.
  DragBy(G(), knob.MW(), knob.MH(), 0.f, -21.f);
  EXPECT_EQ(bubble->GetString(), "3dB");
  G().OnFrame(10.0 + 0.5 * fadeIn);
  // Half the fade-in time gives half opacity, so the fade follows the frame clock.
  EXPECT_FLOAT_EQ(bubble->GetAlpha(), 0.5f);
  DragBy(G(), knob.MW(), knob.MH() - 21.f, 0.f, -21.f);
  EXPECT_EQ(bubble->GetString(), "6dB");
  // Held: it stays however long the frame clock runs.
  G().OnFrame(20.0);
  EXPECT_EQ(bubble->GetAlpha(), 1.f);
  EXPECT_TRUE(bubble->IsVisible());
  Release(G(), knob.MW(), knob.MH() - 42.f);
  G().OnFrame(21.0);
  // The fade-out is timed from the first frame after release, 21 s, not from the last frame before
  // it.
  G().OnFrame(21.0 + 0.5 * fadeOut);
  EXPECT_FLOAT_EQ(bubble->GetAlpha(), 0.5f);
  G().OnFrame(21.0 + fadeOut);
  EXPECT_FALSE(bubble->IsVisible());
  // Once faded out the bubble is hidden and keeps no caller.
  EXPECT_EQ(bubble->GetCaller(), nullptr);
}
// Sets the parameter to the value of its widest display text, over all its values; Drive in its
// display steps of 0.1 dB.
void SetToWidestText(iplug::IParam& param, const CairoCanvas& canvas, const IText& style)
{
  const double step = param.Type() == iplug::IParam::kTypeDouble ? 0.1 : 1.0;
  // lround keeps a quotient that lands just under a whole number from losing the last step, so the
  // loop reaches the maximum.
  const int steps = int(std::lround((param.GetMax() - param.GetMin()) / step));
  double widest = param.GetMin();
  float widestW = -1.f;
  for (int i = 0; i <= steps; ++i)
  {
    const double value = param.GetMin() + double(i) * step;
    param.Set(value);
    const float w = canvas.MeasureText(style, param.FormatValueWithLabel()).W();
    // Only a strictly wider text replaces the widest, so among equally wide texts the first value
    // is kept.
    if (w > widestW)
    {
      widestW = w;
      widest = value;
    }
  }
  // Leaves the parameter at the widest value for the caller's click action.
  param.Set(widest);
}

// The bubble alone on a clear surface of the editor's size at the editor's scale.
std::vector<uint32_t> DrawBubbleAlone(IGraphics& g, IBubbleControl& bubble)
{
  // The fresh canvas starts without fonts, so the font resource is loaded under the layout's font
  // ID before drawing; pixels are returned row by row.
  CairoCanvas canvas(g.WindowWidth(), g.WindowHeight());
  canvas.SetDrawScale(g.WindowScale());
  WinResourceData font;
  EXPECT_TRUE(FindModuleResource(MainProgramHandle(), "ROBOTO-REGULAR.TTF", "TTF", font));
  canvas.LoadFont(kEditorLayout.fontID, font.data, font.size);
  bubble.Draw(canvas);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < canvas.HeightPx(); ++y)
    for (int x = 0; x < canvas.WidthPx(); ++x)
      pixels.push_back(canvas.GetPixel(x, y));
  return pixels;
}

class BubbleFinish : public EditorTest, public ::testing::WithParamInterface<float>
{
};

// The widest text of every parameter with a bubble, fully faded in: the fill is opaque, no text pixel
// lies within the margin inside the frame, and the box as drawn keeps to its place within half a
// pixel.
TEST_P(BubbleFinish, WidestTextKeepsItsMarginInAnOpaqueBubble)
{
  G().Resize(136, 640, GetParam());
  const float s = G().WindowScale();
  const int w = G().WindowWidth();
  const int h = G().WindowHeight();
  IBubbleControl& bubble = *G().GetBubble(0);
  for (const EditorControlRow& row : kEditorControls)
  {
    // Rows without a click action, such as Bypass, show no bubble.
    if (row.clickAction == nullptr) continue;
    iplug::IParam& param = *mPlug.ParamAt(row.param);
    SetToWidestText(param, G().GetCanvas(), bubble.GetText());
    IControl* control = ControlOfRow(G(), RowOf(row.param));
    row.clickAction(control);
    // Advancing by the whole fade-in makes the bubble fully opaque before it is drawn.
    G().OnFrame(G().FrameTime() + IBubbleControl::kFadeInSeconds);
    SCOPED_TRACE(testing::Message() << "scale " << GetParam() << " " << bubble.GetString());
    ASSERT_EQ(bubble.GetAlpha(), 1.f);

    const std::vector<uint32_t> withText = DrawBubbleAlone(G(), bubble);
    const std::string text = bubble.GetString();
    // Redrawn with empty text in the same rectangle and then restored: pixels that differ between
    // the two drawings are the text.
    bubble.Show(control, "", bubble.GetRECT(), G().FrameTime());
    const std::vector<uint32_t> empty = DrawBubbleAlone(G(), bubble);
    bubble.Show(control, text, bubble.GetRECT(), G().FrameTime());
    const auto at = [w](const std::vector<uint32_t>& p, int x, int y)
    { return p[size_t(y) * size_t(w) + size_t(x)]; };

    // The drawn box: every pixel with any coverage.
    int l = w, t = h, r = -1, b = -1;
    // The box's bounds are the extent of every non-zero pixel, with r and b one past the last.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (at(empty, x, y) != 0)
        {
          l = std::min(l, x);
          t = std::min(t, y);
          r = std::max(r, x + 1);
          b = std::max(b, y + 1);
        }
    const IRECT placed = bubble.GetRECT();
    EXPECT_NEAR(float(l), placed.L * s, 0.5f);
    EXPECT_NEAR(float(t), placed.T * s, 0.5f);
    EXPECT_NEAR(float(r), placed.R * s, 0.5f);
    EXPECT_NEAR(float(b), placed.B * s, 0.5f);

    // Opaque: the whole box but its rounded corners.
    const int corner = int(std::ceil(IBubbleControl::kCornerRadius * s));
    const uint32_t fill = at(empty, (l + r) / 2, (t + b) / 2);
    EXPECT_EQ(fill >> 24, 255u);
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x)
      {
        // A pixel counts as corner only when it lies within corner of both a vertical and a
        // horizontal edge.
        const bool inCorner = (x < l + corner || x >= r - corner) && (y < t + corner || y >= b - corner);
        if (!inCorner && (at(empty, x, y) >> 24 != 255u || at(withText, x, y) >> 24 != 255u))
          ADD_FAILURE() << "not opaque at " << x << ", " << y;
      }

    // Text pixels are those the text changes; none lies within the margin of a pixel that is not fill.
    const float reach = IBubbleControl::kTextMargin * s + 0.5f;
    // d is the neighbour distance checked: a reach of 2.5 pixels gives d = 2.
    const int d = int(std::ceil(reach)) - 1;
    int textPixels = 0;
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x)
      {
        if (at(withText, x, y) == at(empty, x, y)) continue;
        ++textPixels;
        for (int ny = y - d; ny <= y + d; ++ny)
          for (int nx = x - d; nx <= x + d; ++nx)
            if (at(empty, nx, ny) != fill)
            {
              ADD_FAILURE() << "text at " << x << ", " << y << " within the margin of " << nx << ", " << ny;
              // Ends both neighbour loops after the first failure, so each text pixel is reported
              // once.
              ny = y + d + 1;
              break;
            }
      }
    // Enough changed pixels to show the text was drawn at all.
    EXPECT_GT(textPixels, 20);
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, BubbleFinish, ::testing::Values(0.5f, 1.0f, 2.0f));
} // namespace
} // namespace editor_test
