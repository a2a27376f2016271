// Stand-in for the framework's editor graphics context: the editor's controls, its size and scale,
// its images and fonts, its input and its drawing, here through cairo into an image surface that a
// window presents.
#pragma once

#include "platform/iplug/igraphics/BitmapResources.h"
#include "platform/iplug/igraphics/CairoCanvas.h"
#include "platform/iplug/igraphics/IBubbleControl.h"
#include "platform/iplug/igraphics/IControl.h"
#include "platform/iplug/igraphics/ICornerResizerControl.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace iplug::igraphics
{
class IGEditorDelegate;

// Used on the editor's thread only. Sizes are editor units; the draw scale is the editor's scale, the
// screen scale the display's pixels per logical pixel; the window is Width() x Height() times both.
// Mouse events arrive in pixels of that window.
class IGraphics
{
public:
  // The scale's bounds, as factors of the creation scale.
  static constexpr float kMinScaleFactor = 0.5f;
  static constexpr float kMaxScaleFactor = 2.0f;

  IGraphics(IGEditorDelegate& delegate, int width, int height, int fps, float scale);
  virtual ~IGraphics();
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // --- Window (platform side) ---
  // Opens the drawing window inside parent, then lays the editor out through the delegate
  // (CallEditorLayout) and registers the window for touch input when the layout set the multi-touch
  // flag and the digitiser still accepts several inputs. Returns the window (here the context).
  virtual void* OpenWindow(void* parent);
  virtual void CloseWindow();
  bool WindowIsOpen() const { return mWindowOpen; }
  void* GetParentWindow() const { return mParentWindow; }
  // True when the system's digitiser accepts several inputs at once.
  virtual bool HasPlatformMultiTouch() const { return false; }
  void SetMultiTouch(bool multiTouch) { mMultiTouch = multiTouch; }
  bool GetMultiTouch() const { return mMultiTouch; }
  bool IsRegisteredForTouch() const { return mRegisteredForTouch; }

  // --- Size ---
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int FPS() const { return mFPS; }
  // The period of the window timer that redraws the editor, milliseconds: a millisecond short of one
  // frame, so 15 at 60 frames per second.
  int WindowTimerPeriodMs() const { return std::max(1, 1000 / std::max(1, mFPS) - 1); }
  float GetDrawScale() const { return mDrawScale; }
  float GetScreenScale() const { return mScreenScale; }
  float GetMinScale() const { return mMinScale; }
  float GetMaxScale() const { return mMaxScale; }
  // Window pixels per editor unit.
  float WindowScale() const { return mDrawScale * mScreenScale; }
  int WindowWidth() const;
  int WindowHeight() const;
  // Limits for the unscaled size applied by every Resize; none until set.
  void SetSizeConstraints(int minWidth, int maxWidth, int minHeight, int maxHeight);
  // Holds the size within the constraints and the scale within its bounds; a scale that is not a
  // finite number keeps the current one. Tells the delegate of a change. Never runs the layout again.
  void Resize(int width, int height, float scale);
  void SetScreenScale(float screenScale);

  // --- Resources ---
  // The module in whose resources images ("PNG") and fonts ("TTF") are found; null means the host
  // executable.
  void SetResourceModule(HINSTANCE module) { mResourceModule = module; }
  HINSTANCE GetResourceModule() const { return mResourceModule; }
  // Registers the font resource named after fileName (in upper case) under fontID.
  bool LoadFontResource(const char* fontID, const char* fileName);
  // The strip of fileName, from this context's cache by name and scale; target scale 0 is the
  // screen's scale rounded up.
  IBitmap LoadBitmapResource(const char* fileName, int nStates = 1, bool framesAreHorizontal = false,
                             int targetScale = 0);
  int BitmapDecodeCount() const { return mBitmapCache.DecodeCount(); }

  // --- Elements ---
  // A context that already has a handle keeps it. layoutOnResize is kept but this context never lays
  // out again.
  void AddCornerResizer(EUIResizerMode mode, bool layoutOnResize, const IColor& color,
                        const IColor& mouseOverColor, const IColor& dragColor, float size);
  // A one-frame IBitmapControl at (0, 0), bound to no parameter, at the front of the control list.
  void AddBackground(const char* fileName);
  void TrackMouseOver() { mTrackMouseOver = true; }
  bool TracksMouseOver() const { return mTrackMouseOver; }
  void AddValueBubble(const IText& text = IText());
  // Takes ownership, attaches the control (delegate, context, value of its parameter) and appends it.
  IControl* AddControl(IControl* control, int tag = kNoTag, const char* group = "");

  int NControls() const { return int(mControls.size()); }
  IControl* GetControl(int index) const;
  ICornerResizerControl* GetCornerResizer() const { return mCornerResizer.get(); }
  EUIResizerMode GetResizerMode() const { return mResizerMode; }
  int NBubbles() const { return int(mBubbles.size()); }
  IBubbleControl* GetBubble(int index) const;
  IGEditorDelegate& GetDelegate() const { return mDelegate; }

  // Shows text in the first value bubble for caller, anchored at (x, y) in editor units. The content
  // area is the text's extent in the bubble's style with the bubble's padding on the left and right,
  // at least as wide and high as minimumContent.
  // Horizontal: left edge at x, centred on y, or ending at the caller's left edge when it would pass
  // the editor's right edge. Vertical: centred on x, bottom edge at y, or starting at the caller's
  // bottom edge when its top would lie above the editor.
  void ShowBubble(IControl* caller, float x, float y, const std::string& text, EDirection direction,
                  const IRECT& minimumContent);

  // A value from the delegate for every control bound to the parameter; no click action runs.
  void SetControlValueFromDelegate(int paramIdx, double normalizedValue);

  // --- Input, in window pixels ---
  void OnMouseDown(float x, float y, const IMouseMod& mod);
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  void OnMouseUp(float x, float y, const IMouseMod& mod);
  void OnMouseOver(float x, float y, const IMouseMod& mod);
  void OnMouseOut();
  // The control that took the press still held, or null.
  IControl* GetCapturedControl() const { return mCapturedControl; }
  // The element a press at (x, y) in editor units goes to: the corner handle first, then the controls
  // from the last added to the first.
  IControl* HitTest(float x, float y) const;

  // --- Drawing ---
  void SetDirty() { mDirty = true; }
  bool IsDirty() const { return mDirty; }
  // One frame at nowSeconds of the frame clock: advances the bubbles' fades, then redraws when
  // anything changed. Returns true when it drew.
  bool OnFrame(double nowSeconds);
  // The whole editor: the controls front to back, the corner handle, the value bubbles.
  void Draw();
  double FrameTime() const { return mFrameTime; }
  const CairoCanvas& GetCanvas() const { return mCanvas; }

private:
  float EditorUnits(float windowPixels) const { return windowPixels / WindowScale(); }

  IGEditorDelegate& mDelegate;
  int mWidth;
  int mHeight;
  int mFPS;
  float mDrawScale;
  float mMinScale;
  float mMaxScale;
  float mScreenScale = 1.f;
  bool mHasConstraints = false;
  int mMinWidth = 0;
  int mMaxWidth = 0;
  int mMinHeight = 0;
  int mMaxHeight = 0;

  HINSTANCE mResourceModule = nullptr;
  BitmapResourceCache mBitmapCache;
  CairoCanvas mCanvas;

  std::vector<std::unique_ptr<IControl>> mControls;
  std::unique_ptr<ICornerResizerControl> mCornerResizer;
  EUIResizerMode mResizerMode = EUIResizerMode::Scale;
  bool mLayoutOnResize = false;
  std::vector<std::unique_ptr<IBubbleControl>> mBubbles;

  IControl* mCapturedControl = nullptr;
  IControl* mMouseOverControl = nullptr;
  bool mTrackMouseOver = false;
  bool mMultiTouch = false;
  bool mRegisteredForTouch = false;
  bool mWindowOpen = false;
  void* mParentWindow = nullptr;
  bool mDirty = true;
  double mFrameTime = 0.0;
};

// The context the factory makes on Windows.
class IGraphicsWin : public IGraphics
{
public:
  // The multi-input bit of the SM_DIGITIZER system metric.
  static constexpr int kDigitizerMultiInput = 0x40;

  using IGraphics::IGraphics;

  // The SM_DIGITIZER metric; this machine has no touch digitiser, so 0.
  static int DigitizerCapabilities() { return 0; }
  bool HasPlatformMultiTouch() const override
  {
    return (DigitizerCapabilities() & kDigitizerMultiInput) != 0;
  }
};
} // namespace iplug::igraphics
