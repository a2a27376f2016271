// Stand-in for the framework's value bubble: a small box that shows a text next to a control, fading
// in and out by its own animation.
#include "platform/iplug/igraphics/IBubbleControl.h"

#include "platform/iplug/igraphics/CairoCanvas.h"

#include <algorithm>
#include <cmath>

namespace iplug::igraphics
{
namespace
{
constexpr IColor kFillColor{255, 250, 248, 242};
constexpr IColor kFrameColor{255, 40, 40, 40};

// The nearest pixel edge to v (editor units) at pixelsPerUnit, halves going to the smaller one, so
// an edge on a control's edge never crosses it.
float SnapToPixel(float v, float pixelsPerUnit)
{
  return std::ceil(v * pixelsPerUnit - 0.5f) / pixelsPerUnit;
}
} // namespace

IBubbleControl::IBubbleControl(const IText& text) : IControl(IRECT()), mText(text) {}

void IBubbleControl::Show(IControl* caller, const std::string& text, const IRECT& bounds, double nowSeconds)
{
  mCaller = caller;
  mString = text;
  SetRECT(bounds);
  if (mPhase == Phase::Hidden || mPhase == Phase::FadingOut)
  {
    // A bubble still fading out fades in again from where it is.
    mPhase = Phase::FadingIn;
    mPhaseStart = nowSeconds - double(mAlpha) * kFadeInSeconds;
  }
  SetDirty();
}

void IBubbleControl::Animate(double nowSeconds, bool callerHeld)
{
  const float before = mAlpha;
  const Phase phaseBefore = mPhase;
  if (mPhase == Phase::FadingIn)
  {
    mAlpha = float(std::clamp((nowSeconds - mPhaseStart) / kFadeInSeconds, 0.0, 1.0));
    if (mAlpha >= 1.f)
    {
      mPhase = Phase::Shown;
      mPhaseStart = nowSeconds;
    }
  }
  if (mPhase == Phase::Shown && !callerHeld)
  {
    mPhase = Phase::FadingOut;
    mPhaseStart = nowSeconds;
  }
  if (mPhase == Phase::FadingOut)
  {
    mAlpha = float(std::clamp(1.0 - (nowSeconds - mPhaseStart) / kFadeOutSeconds, 0.0, 1.0));
    if (mAlpha <= 0.f)
    {
      mPhase = Phase::Hidden;
      mCaller = nullptr;
    }
  }
  if (mAlpha != before || mPhase != phaseBefore) SetDirty();
}

void IBubbleControl::Draw(CairoCanvas& canvas)
{
  if (mPhase == Phase::Hidden || mAlpha <= 0.f) return;
  const float s = canvas.GetDrawScale();
  const IRECT& bounds = GetRECT();
  const IRECT box(SnapToPixel(bounds.L, s), SnapToPixel(bounds.T, s), SnapToPixel(bounds.R, s),
                  SnapToPixel(bounds.B, s));
  // The frame's line runs half its width inside the box, and the fill reaches the line's middle, so
  // the frame's outer edge is the box's and nothing of the fill shows outside it.
  const float frame = std::max(1.f, std::round(kFrameThickness * s)) / s;
  const float half = 0.5f * frame;
  const IRECT line(box.L + half, box.T + half, box.R - half, box.B - half);
  canvas.FillRoundRect(kFillColor, line, kCornerRadius - half, mAlpha);
  canvas.DrawRoundRect(kFrameColor, line, kCornerRadius - half, frame, mAlpha);
  canvas.DrawText(mText, mString, box, mAlpha);
}
} // namespace iplug::igraphics
