// Stand-in for the framework's bitmap controls: an image strip showing a value, a bitmap knob and a
// bitmap switch.
#pragma once

#include "platform/iplug/igraphics/APIBitmap.h"
#include "platform/iplug/igraphics/IControl.h"

namespace iplug::igraphics
{
// Shows the frame of its strip that FrameForValue gives for its value, centred in its rectangle.
// Takes no mouse input.
class IBitmapControl : public IControl
{
public:
  // The rectangle is (x, y, x + frame width, y + frame height).
  IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter);

  void Draw(CairoCanvas& canvas) override;
  const IBitmap& GetBitmap() const { return mBitmap; }
  // The 1-based frame shown for the current value.
  int FrameShown() const;

protected:
  IBitmap mBitmap;
};

// A press starts a drag from the current value; each movement adds its distance against the drag
// direction (upwards for vertical) divided by the knob's extent in that direction and by the gearing,
// ten times finer with Shift or Ctrl held. The sum is kept within 0..1; a stepped parameter gets it
// snapped to its steps.
class IBKnobControl : public IBitmapControl
{
public:
  IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx,
                EDirection direction = EDirection::Vertical, double gearing = 4.0);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;

  EDirection GetDirection() const { return mDirection; }
  double GetGearing() const { return mGearing; }

private:
  EDirection mDirection;
  double mGearing;
  double mMouseDragValue = 0.0;
};

// Each press adds 1/(N - 1) to the value (1 for a strip of fewer than two frames) and starts again at
// 0 once the sum exceeds 1.001.
class IBSwitchControl : public IBitmapControl
{
public:
  IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
};
} // namespace iplug::igraphics
