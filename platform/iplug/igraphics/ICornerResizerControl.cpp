// Stand-in for the framework's corner resizer: the square handle in the lower right corner with which
// the user resizes the editor.
#include "platform/iplug/igraphics/ICornerResizerControl.h"

#include "platform/iplug/igraphics/CairoCanvas.h"
#include "platform/iplug/igraphics/IGraphics.h"

namespace iplug::igraphics
{
namespace
{
IRECT HandleBounds(const IRECT& editorBounds, float size)
{
  return IRECT(editorBounds.R - size + 1.f, editorBounds.B - size + 1.f, editorBounds.R - 1.f,
               editorBounds.B - 1.f);
}
} // namespace

ICornerResizerControl::ICornerResizerControl(const IRECT& editorBounds, float size, const IColor& color,
                                             const IColor& mouseOverColor, const IColor& dragColor)
    : IControl(HandleBounds(editorBounds, size)), mSize(size), mColor(color), mMouseOverColor(mouseOverColor),
      mDragColor(dragColor)
{
}

void ICornerResizerControl::OnRescale(const IRECT& editorBounds)
{
  SetRECT(HandleBounds(editorBounds, mSize));
}

const IColor& ICornerResizerControl::CurrentColor() const
{
  if (mDragging) return mDragColor;
  return GetMouseIsOver() ? mMouseOverColor : mColor;
}

void ICornerResizerControl::Draw(CairoCanvas& canvas)
{
  const IRECT& r = GetRECT();
  canvas.FillTriangle(CurrentColor(), r.L, r.B, r.R, r.B, r.R, r.T);
}

void ICornerResizerControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  IGraphics* graphics = GetUI();
  if (graphics == nullptr) return;
  mDragging = true;
  mStartScale = graphics->GetDrawScale();
  mStartDiagonalPx = (x + y) * graphics->WindowScale();
  SetDirty();
}

void ICornerResizerControl::OnMouseDrag(float x, float y, float, float, const IMouseMod&)
{
  IGraphics* graphics = GetUI();
  if (graphics == nullptr || !mDragging || !(mStartDiagonalPx > 0.f)) return;
  // The event's units are those of the scale in force when it arrived: back to window pixels first.
  const float diagonalPx = (x + y) * graphics->WindowScale();
  graphics->Resize(graphics->Width(), graphics->Height(), mStartScale * diagonalPx / mStartDiagonalPx);
}

void ICornerResizerControl::OnMouseUp(float, float, const IMouseMod&)
{
  mDragging = false;
  SetDirty();
}
} // namespace iplug::igraphics
