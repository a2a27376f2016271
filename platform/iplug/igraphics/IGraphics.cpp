// Stand-in for the framework's editor graphics context: the editor's controls, its size and scale,
// its images and fonts, its input and its drawing, here through cairo into an image surface that a
// window presents.
#include "platform/iplug/igraphics/IGraphics.h"

#include "platform/iplug/IGEditorDelegate.h"
#include "platform/iplug/igraphics/IBitmapControls.h"
#include "platform/win/WinResources.h"

#include <algorithm>
#include <cmath>

namespace iplug::igraphics
{
namespace
{
// Rounds units times pixels per unit to the nearest whole pixel but never below 1, so the canvas
// never gets a zero dimension: 300 units at 1.5 give 450, and 1 unit at 0.3 rounds to 0 and
// becomes 1.
int PixelsOf(int units, float pixelsPerUnit)
{
  return std::max(1, int(std::lround(double(units) * double(pixelsPerUnit))));
}
} // namespace

// The scale bounds are fixed once from the creation scale, so a scale of 1 allows 0.5 to 2 for the
// context's whole life. The canvas starts at the draw scale alone because the screen scale is
// still 1.
IGraphics::IGraphics(IGEditorDelegate& delegate, int width, int height, int fps, float scale)
    : mDelegate(delegate), mWidth(width), mHeight(height), mFPS(fps), mDrawScale(scale),
      mMinScale(scale * kMinScaleFactor), mMaxScale(scale * kMaxScaleFactor),
      mCanvas(PixelsOf(width, scale), PixelsOf(height, scale))
{
  mCanvas.SetDrawScale(WindowScale());
}

IGraphics::~IGraphics() = default;

// The multi-touch registration is read only after CallEditorLayout, because the layout is what may
// call SetMultiTouch. Marking the context dirty makes the next OnFrame draw the freshly laid-out
// editor.
void* IGraphics::OpenWindow(void* parent)
{
  mParentWindow = parent;
  mWindowOpen = true;
  mDelegate.CallEditorLayout(this);
  mRegisteredForTouch = mMultiTouch && HasPlatformMultiTouch();
  SetDirty();
  return this;
}

// Drops the captured and hovered controls so that input arriving after the close reaches neither
// of them through a stale pointer. The controls themselves stay owned by the context.
void IGraphics::CloseWindow()
{
  mWindowOpen = false;
  mParentWindow = nullptr;
  mCapturedControl = nullptr;
  mMouseOverControl = nullptr;
}

// Editor units times draw scale times screen scale: 400 units at draw scale 1.25 on a 1.5 screen
// give 750 pixels.
int IGraphics::WindowWidth() const
{
  return PixelsOf(mWidth, WindowScale());
}

int IGraphics::WindowHeight() const
{
  return PixelsOf(mHeight, WindowScale());
}

void IGraphics::SetSizeConstraints(int minWidth, int maxWidth, int minHeight, int maxHeight)
{
  mHasConstraints = true;
  mMinWidth = minWidth;
  mMaxWidth = maxWidth;
  mMinHeight = minHeight;
  mMaxHeight = maxHeight;
}

// std::clamp needs each minimum no greater than its maximum, so the constraints must be set in
// that order. Example: with a creation scale of 1, a requested scale of 3 becomes 2. A request
// that changes nothing after clamping returns early, so the delegate is told only of real changes.
void IGraphics::Resize(int width, int height, float scale)
{
  if (mHasConstraints)
  {
    width = std::clamp(width, mMinWidth, mMaxWidth);
    height = std::clamp(height, mMinHeight, mMaxHeight);
  }
  // A scale that is not a number would spread through every size computed from it.
  if (!std::isfinite(scale)) scale = mDrawScale;
  scale = std::clamp(scale, mMinScale, mMaxScale);
  if (width == mWidth && height == mHeight && scale == mDrawScale) return;

  mWidth = width;
  mHeight = height;
  mDrawScale = scale;
  // The canvas is resized and rescaled before the handle and the delegate see the new size, so
  // anything they read from the context is already current.
  mCanvas.Resize(WindowWidth(), WindowHeight());
  mCanvas.SetDrawScale(WindowScale());
  if (mCornerResizer) mCornerResizer->OnRescale(IRECT(0.f, 0.f, float(mWidth), float(mHeight)));
  SetDirty();
  mDelegate.OnEditorResized(*this);
}

void IGraphics::SetScreenScale(float screenScale)
{
  // A NaN fails the first test, so zero, negative, NaN, infinite and unchanged values all leave
  // the window untouched. Only the window's pixel size changes; the editor size and draw scale
  // stay as they were.
  if (!(screenScale > 0.f) || !std::isfinite(screenScale) || screenScale == mScreenScale) return;
  mScreenScale = screenScale;
  mCanvas.Resize(WindowWidth(), WindowHeight());
  mCanvas.SetDrawScale(WindowScale());
  SetDirty();
}

bool IGraphics::LoadFontResource(const char* fontID, const char* fileName)
{
  if (fontID == nullptr || fileName == nullptr) return false;
  WinResourceData resource;
  // Fails without touching the canvas when the resource is missing from the resource module.
  if (!FindModuleResource(mResourceModule, ResourceName(fileName).c_str(), "TTF", resource)) return false;
  return mCanvas.LoadFont(fontID, resource.data, resource.size);
}

IBitmap IGraphics::LoadBitmapResource(const char* fileName, int nStates, bool framesAreHorizontal,
                                      int targetScale)
{
  if (fileName == nullptr) return IBitmap();
  // The screen scale goes to the cache so that a target scale of 0 can resolve to it.
  return mBitmapCache.Load(mResourceModule, fileName, nStates, framesAreHorizontal, targetScale,
                           mScreenScale);
}

void IGraphics::AddCornerResizer(EUIResizerMode mode, bool layoutOnResize, const IColor& color,
                                 const IColor& mouseOverColor, const IColor& dragColor, float size)
{
  // The handle lives outside mControls, so it never counts in NControls, is hit-tested before
  // every control and is drawn over them.
  if (mCornerResizer) return;
  mResizerMode = mode;
  mLayoutOnResize = layoutOnResize;
  mCornerResizer = std::make_unique<ICornerResizerControl>(IRECT(0.f, 0.f, float(mWidth), float(mHeight)),
                                                           size, color, mouseOverColor, dragColor);
  mCornerResizer->Attach(*this, mDelegate, kNoTag, "");
}

void IGraphics::AddBackground(const char* fileName)
{
  auto background = std::make_unique<IBitmapControl>(0.f, 0.f, LoadBitmapResource(fileName, 1));
  background->Attach(*this, mDelegate, kNoTag, "");
  // Inserted at the front, the background is drawn first and hit-tested last. Its index then
  // shifts every other control's by one.
  mControls.insert(mControls.begin(), std::move(background));
  SetDirty();
}

void IGraphics::AddValueBubble(const IText& text)
{
  auto bubble = std::make_unique<IBubbleControl>(text);
  bubble->Attach(*this, mDelegate, kNoTag, "");
  mBubbles.push_back(std::move(bubble));
}

IControl* IGraphics::AddControl(IControl* control, int tag, const char* group)
{
  // Ownership is taken before the null check, so a null control just returns null. The returned
  // pointer stays valid when the vector grows because the vector holds unique_ptrs and never moves
  // the controls.
  std::unique_ptr<IControl> owned(control);
  if (!owned) return nullptr;
  mControls.push_back(std::move(owned));
  // Attach runs after the append, so the control is already in the list while it attaches.
  control->Attach(*this, mDelegate, tag, group);
  SetDirty();
  return control;
}

IControl* IGraphics::GetControl(int index) const
{
  return index >= 0 && index < NControls() ? mControls[size_t(index)].get() : nullptr;
}

IBubbleControl* IGraphics::GetBubble(int index) const
{
  return index >= 0 && index < NBubbles() ? mBubbles[size_t(index)].get() : nullptr;
}

void IGraphics::ShowBubble(IControl* caller, float x, float y, const std::string& text, EDirection direction,
                           const IRECT& minimumContent)
{
  // Only the first bubble is ever used; without AddValueBubble this does nothing.
  IBubbleControl* bubble = GetBubble(0);
  if (bubble == nullptr || caller == nullptr) return;
  const IRECT extent = mCanvas.MeasureText(bubble->GetText(), text);
  // Example: text 40 wide with a padding p and an empty minimum gives a width of 40 + 2p.
  const float w = std::max(extent.W() + 2.f * IBubbleControl::kTextPadding, minimumContent.W());
  const float h = std::max(extent.H(), minimumContent.H());
  const IRECT& callerBounds = caller->GetRECT();

  IRECT bounds;
  if (direction == EDirection::Horizontal)
  {
    bounds = IRECT(x, y - 0.5f * h, x + w, y + 0.5f * h);
    // Example: at x = 480 in a 500-unit editor with w = 50, R would be 530, so the bubble ends at
    // the caller's left edge instead. The new position is not checked against the left edge.
    if (bounds.R > float(mWidth)) bounds = IRECT(callerBounds.L - w, bounds.T, callerBounds.L, bounds.B);
  }
  else
  {
    bounds = IRECT(x - 0.5f * w, y - h, x + 0.5f * w, y);
    // Example: at y = 10 with h = 20 the top would be -10, so the bubble hangs below the caller
    // with its top at the caller's bottom.
    if (bounds.T < 0.f) bounds = IRECT(bounds.L, callerBounds.B, bounds.R, callerBounds.B + h);
  }
  // The current frame time is passed as the moment the bubble appears.
  bubble->Show(caller, text, bounds, mFrameTime);
}

void IGraphics::SetControlValueFromDelegate(int paramIdx, double normalizedValue)
{
  // kNoParameter is skipped so that controls bound to no parameter never take a delegate value.
  if (paramIdx == kNoParameter) return;
  for (const auto& control : mControls)
    if (control->GetParamIdx() == paramIdx) control->SetValueFromDelegate(normalizedValue);
}

IControl* IGraphics::HitTest(float x, float y) const
{
  if (mCornerResizer && mCornerResizer->IsHit(x, y)) return mCornerResizer.get();
  for (auto it = mControls.rbegin(); it != mControls.rend(); ++it)
    if ((*it)->IsHit(x, y)) return it->get();
  return nullptr;
}

void IGraphics::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // Window pixels become editor units by dividing by the window scale: at a window scale of 2,
  // (200, 100) becomes (100, 50).
  const float ux = EditorUnits(x);
  const float uy = EditorUnits(y);
  // The capture is replaced even by null, so a press on empty space ends any earlier capture.
  mCapturedControl = HitTest(ux, uy);
  if (mCapturedControl) mCapturedControl->OnMouseDown(ux, uy, mod);
}

void IGraphics::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  if (mCapturedControl)
    mCapturedControl->OnMouseDrag(EditorUnits(x), EditorUnits(y), EditorUnits(dX), EditorUnits(dY), mod);
}

void IGraphics::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  IControl* control = mCapturedControl;
  // The capture is cleared before the control's handler runs, so GetCapturedControl is already
  // null inside it.
  mCapturedControl = nullptr;
  if (control) control->OnMouseUp(EditorUnits(x), EditorUnits(y), mod);
}

void IGraphics::OnMouseOver(float x, float y, const IMouseMod&)
{
  if (!mTrackMouseOver) return;
  IControl* over = HitTest(EditorUnits(x), EditorUnits(y));
  // Marks the context dirty only when the hovered element changes.
  if (over == mMouseOverControl) return;
  if (mMouseOverControl) mMouseOverControl->SetMouseIsOver(false);
  if (over) over->SetMouseIsOver(true);
  mMouseOverControl = over;
  SetDirty();
}

void IGraphics::OnMouseOut()
{
  if (mMouseOverControl) mMouseOverControl->SetMouseIsOver(false);
  mMouseOverControl = nullptr;
  SetDirty();
}

bool IGraphics::OnFrame(double nowSeconds)
{
  mFrameTime = nowSeconds;
  for (const auto& bubble : mBubbles)
    bubble->Animate(nowSeconds, bubble->GetCaller() != nullptr && bubble->GetCaller() == mCapturedControl);
  if (!mDirty) return false;
  Draw();
  return true;
}

void IGraphics::Draw()
{
  // Every frame starts from opaque black.
  mCanvas.Clear(IColor(255, 0, 0, 0));
  for (const auto& control : mControls)
    control->Draw(mCanvas);
  if (mCornerResizer) mCornerResizer->Draw(mCanvas);
  for (const auto& bubble : mBubbles)
    bubble->Draw(mCanvas);
  // Cleared only after everything is drawn.
  mDirty = false;
}
} // namespace iplug::igraphics
