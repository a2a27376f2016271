// Stand-in for the framework's value bubble: a small box that shows a text next to a control, fading
// in and out by its own animation.
#pragma once

#include "platform/iplug/igraphics/IControl.h"

#include <string>

namespace iplug::igraphics
{
// Driven by the context's frame clock (seconds): it fades in when shown, stays while the control that
// showed it is held by the pointer, then fades out and hides.
class IBubbleControl : public IControl
{
public:
  static constexpr double kFadeInSeconds = 0.1;
  static constexpr double kFadeOutSeconds = 0.3;
  static constexpr float kCornerRadius = 3.f;
  // The frame is at least one pixel wide; its edges fall on whole pixels.
  static constexpr float kFrameThickness = 1.f;
  // Space kept free between the frame and the text, at every scale.
  static constexpr float kTextMargin = 3.f;
  // Added to each side of the text's width in the bubble's size: the frame at its widest (one pixel at
  // half scale), the margin, and the half pixel each edge may move to fall on a whole pixel.
  static constexpr float kTextPadding = 6.f;

  explicit IBubbleControl(const IText& text = IText());

  void Draw(CairoCanvas& canvas) override;
  bool IsHit(float, float) const override { return false; }

  // Shows text in the given box at time nowSeconds, for caller; a shown bubble moves there at once.
  void Show(IControl* caller, const std::string& text, const IRECT& bounds, double nowSeconds);
  // Advances the fades to nowSeconds; callerHeld tells whether the caller is still held.
  void Animate(double nowSeconds, bool callerHeld);

  const IText& GetText() const { return mText; }
  const std::string& GetString() const { return mString; }
  IControl* GetCaller() const { return mCaller; }
  bool IsVisible() const { return mPhase != Phase::Hidden; }
  // 0 (hidden) to 1.
  float GetAlpha() const { return mAlpha; }

private:
  enum class Phase
  {
    Hidden,
    FadingIn,
    Shown,
    FadingOut
  };

  IText mText;
  std::string mString;
  IControl* mCaller = nullptr;
  Phase mPhase = Phase::Hidden;
  double mPhaseStart = 0.0;
  float mAlpha = 0.f;
};
} // namespace iplug::igraphics
