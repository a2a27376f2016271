#pragma once
// The host's top-level window on an X11 display, into which the editor is attached: it shows the
// editor's pixels and hands the pointer's input on.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

// Used on one thread (the host's GUI thread). Sizes and positions are window pixels.
class X11EditorWindow
{
public:
  struct Mods
  {
    bool shift = false;
    bool ctrl = false;
  };
  // Where the pointer's input goes: a press and release of the first button, movements with it
  // held (position and movement since the last one), movements without it, and leaving the window.
  struct Input
  {
    std::function<void(float x, float y, Mods mods)> press;
    std::function<void(float x, float y, float dX, float dY, Mods mods)> drag;
    std::function<void(float x, float y, Mods mods)> release;
    std::function<void(float x, float y, Mods mods)> over;
    std::function<void()> out;
  };

  X11EditorWindow() = default;
  ~X11EditorWindow();
  X11EditorWindow(const X11EditorWindow&) = delete;
  X11EditorWindow& operator=(const X11EditorWindow&) = delete;

  // Connects to the display (the DISPLAY variable) and maps a window of the given size. False with
  // `error` set when there is no display or it has no 24-bit true-colour visual.
  bool Open(const std::string& title, int widthPx, int heightPx, Input input, std::string& error);
  // Shows a premultiplied ARGB32 image (cairo's layout, native byte order), first making the window
  // the image's size when it differs.
  void Present(const uint8_t* pixels, int widthPx, int heightPx, int strideBytes);
  // Handles the display's events until `until`; false once the window has been closed (by the window
  // manager's close request or by its destruction).
  bool HandleEventsUntil(std::chrono::steady_clock::time_point until);
  // True once after the window showed or was uncovered, when its pixels must be presented again.
  bool TakeExposed()
  {
    const bool exposed = mExposed;
    mExposed = false;
    return exposed;
  }
  bool IsOpen() const { return mWindow != 0 && !mClosed; }
  unsigned long WindowId() const { return mWindow; }

private:
  void Dispatch(void* event);

  void* mDisplay = nullptr; // Display*
  unsigned long mWindow = 0;
  void* mGC = nullptr; // GC
  void* mVisual = nullptr;
  unsigned long mDeleteAtom = 0;
  int mWidthPx = 0;
  int mHeightPx = 0;
  bool mClosed = false;
  bool mExposed = false;
  bool mButtonHeld = false;
  float mLastX = 0.f;
  float mLastY = 0.f;
  Input mInput;
};
