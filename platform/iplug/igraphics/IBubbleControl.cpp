// Stand-in for the framework's value bubble: a small box that shows a text next to a control, fading
// in and out by its own animation.
#include "platform/iplug/igraphics/IBubbleControl.h"

#include "platform/iplug/igraphics/CairoCanvas.h"

#include <algorithm>

namespace iplug::igraphics
{
namespace
{
constexpr IColor kFillColor{235, 250, 248, 242};
constexpr IColor kFrameColor{255, 40, 40, 40};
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
  const IRECT& r = GetRECT();
  canvas.FillRoundRect(kFillColor, r, kCornerRadius, mAlpha);
  canvas.DrawRoundRect(kFrameColor, r, kCornerRadius, 1.f, mAlpha);
  canvas.DrawText(mText, mString, r, mAlpha);
}
} // namespace iplug::igraphics
