// Stand-in for the framework's bitmap controls: an image strip showing a value, a bitmap knob and a
// bitmap switch.
#include "platform/iplug/igraphics/IBitmapControls.h"

#include "platform/iplug/IPlugParameter.h"
#include "platform/iplug/igraphics/CairoCanvas.h"

#include <algorithm>

namespace iplug::igraphics
{
IBitmapControl::IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx)
    : IControl(IRECT(x, y, x + bitmap.FW(), y + bitmap.FH()), paramIdx), mBitmap(bitmap)
{
  // The plain strip only displays its value: with the mouse ignored, IsHit is false, so presses
  // fall through to whatever lies beneath it.
  SetIgnoreMouse(true);
}

int IBitmapControl::FrameShown() const
{
  return FrameForValue(GetValue(), mBitmap.N());
}

void IBitmapControl::Draw(CairoCanvas& canvas)
{
  canvas.DrawBitmap(mBitmap, GetRECT(), FrameShown());
}

IBKnobControl::IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx, EDirection direction,
                             double gearing)
    : IBitmapControl(x, y, bitmap, paramIdx), mDirection(direction), mGearing(gearing)
{
  // The base constructor turned mouse input off, so the knob turns it back on.
  SetIgnoreMouse(false);
}

void IBKnobControl::OnMouseDown(float, float, const IMouseMod&)
{
  // The drag adds up in this unsnapped value, not in the control's value, so that movements
  // smaller than one step of a stepped parameter still add up until they reach the next step.
  mMouseDragValue = GetValue();
}

void IBKnobControl::OnMouseDrag(float, float, float dX, float dY, const IMouseMod& mod)
{
  const double gearing = (mod.S || mod.C) ? mGearing * 10.0 : mGearing;
  const bool vertical = mDirection == EDirection::Vertical;
  const double movement = vertical ? -double(dY) : double(dX);
  const double extent = vertical ? double(GetRECT().H()) : double(GetRECT().W());
  // For example, with a vertical knob 50 units tall, gearing 4 and a move of 20 units upwards (dY
  // = -20), the value grows by 20 / 50 / 4 = 0.1, or by 0.01 with Shift held.
  mMouseDragValue = std::clamp(mMouseDragValue + movement / extent / gearing, 0.0, 1.0);

  double value = mMouseDragValue;
  if (const IParam* param = GetParam(); param && param->GetStepped())
    value = param->ToNormalized(param->Constrain(param->FromNormalized(value)));
  SetValueFromUserInput(value);
}

IBSwitchControl::IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx)
    : IBitmapControl(x, y, bitmap, paramIdx)
{
  SetIgnoreMouse(false);
}

void IBSwitchControl::OnMouseDown(float, float, const IMouseMod&)
{
  const int n = mBitmap.N();
  // With N = 5 the step is 0.25, so presses give 0.25, 0.5, 0.75, 1.0, and then 1.25, which wraps
  // to 0.
  const double step = n < 2 ? 1.0 : 1.0 / double(n - 1);
  double value = GetValue() + step;
  // The tolerance above 1 keeps a sum that rounding left just over 1 on the last frame rather than
  // wrapping it early.
  if (value > 1.001) value = 0.0;
  SetValueFromUserInput(value);
}
} // namespace iplug::igraphics
