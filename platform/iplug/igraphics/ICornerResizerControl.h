// Stand-in for the framework's corner resizer: the square handle in the lower right corner with which
// the user resizes the editor.
#pragma once

#include "platform/iplug/igraphics/IControl.h"

namespace iplug::igraphics
{
enum class EUIResizerMode
{
  Scale,
  Size
};

// Its rectangle is (width - size + 1, height - size + 1, width - 1, height - 1) of the context. In
// scale mode a drag scales the editor by the pointer's movement along the diagonal, measured in
// pixels of the window from where the press began.
class ICornerResizerControl : public IControl
{
public:
  ICornerResizerControl(const IRECT& editorBounds, float size, const IColor& color,
                        const IColor& mouseOverColor, const IColor& dragColor);

  void Draw(CairoCanvas& canvas) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;

  // Places the handle in the corner of editor bounds of a new size.
  void OnRescale(const IRECT& editorBounds);

  float GetSize() const { return mSize; }
  bool IsDragging() const { return mDragging; }
  // The colour it draws with now.
  const IColor& CurrentColor() const;

private:
  float mSize;
  IColor mColor;
  IColor mMouseOverColor;
  IColor mDragColor;
  bool mDragging = false;
  float mStartDiagonalPx = 0.f;
  float mStartScale = 1.f;
};
} // namespace iplug::igraphics
