#pragma once
// Stand-in for the AAX SDK's effect editor interface: the part of an editor object that the host holds.

#include <cstdint>

#include "platform/aax/AAX.h"
#include "platform/aax/AAX_IACFUnknown.h"
#include "platform/aax/CACFUnknown.h"

class AAX_IEffectParameters;

// Modifier bits of the pointer's input.
constexpr uint32_t kAAX_ViewModifier_Shift = 1u << 0;
constexpr uint32_t kAAX_ViewModifier_Ctrl = 1u << 1;
constexpr uint32_t kAAX_ViewModifier_Alt = 1u << 2;

// The editor's side of a host view: the pointer's input with its first button, in pixels of the
// view (origin at the top left corner, y downwards), on the host's editor thread.
class AAX_IViewInput
{
public:
  virtual void OnMouseDown(float x, float y, uint32_t modifiers) = 0;
  // (dX, dY): the movement since the last position.
  virtual void OnMouseDrag(float x, float y, float dX, float dY, uint32_t modifiers) = 0;
  virtual void OnMouseUp(float x, float y, uint32_t modifiers) = 0;
  virtual void OnMouseOver(float x, float y, uint32_t modifiers) = 0;
  virtual void OnMouseOut() = 0;

protected:
  ~AAX_IViewInput() = default;
};

// In the role the window system plays between the host's window and the editor's child window in
// it: the host's window shows what the editor presents and sends it the pointer's input.
class AAX_IHostView
{
public:
  // The editor that takes the view's input from now on; null when it goes.
  virtual void SetInput(AAX_IViewInput* input) = 0;
  // The editor drew: premultiplied ARGB32 pixels (32-bit words 0xAARRGGBB), valid during the call.
  // The host's window follows their size.
  virtual void Present(const uint8_t* pixels, int32_t widthPx, int32_t heightPx, int32_t strideBytes) = 0;

protected:
  ~AAX_IHostView() = default;
};

// The view that the host gives an editor: its native parent window (null when the host has none)
// and the host's window that shows it (null: nothing is shown and no input comes).
struct AAX_ViewContainer
{
  void* mNativeParent = nullptr;
  AAX_IHostView* mHostView = nullptr;
};

// Reference counted like the effect parameters: the release that reaches 0 deletes the object. All
// calls come on the host's editor thread.
class AAX_IEffectGUI : public IACFUnknown, public CACFUnknown
{
public:
  uint32_t AddRef() override { return InternalAddRef(); }
  uint32_t Release() override { return InternalRelease(); }

  // Binds the editor object to the instance whose editor it shows; the host keeps the instance alive
  // until Uninitialize.
  virtual AAX_Result Initialize(AAX_IEffectParameters* effectParameters) = 0;
  virtual AAX_Result Uninitialize() = 0;
  // A view opens the editor in it; null closes the editor.
  virtual AAX_Result SetViewContainer(AAX_ViewContainer* viewContainer) = 0;
  // The open editor's size in pixels of its window.
  virtual AAX_Result GetViewSize(int32_t* widthPx, int32_t* heightPx) const = 0;
  // The host calls it regularly (every few milliseconds) on its editor thread: the editor's timers
  // that are due run in it (the idle timer, the redraw at the editor's frame rate).
  virtual AAX_Result TimerWakeup() = 0;
};
