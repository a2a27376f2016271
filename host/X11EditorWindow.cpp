/*
 * Shows a caller's 32-bit pixels in a fixed-size X11 window and turns its pointer events into
 * Input callbacks. Open connects to the display and picks a 24-bit true-colour visual whose masks
 * match the pixel layout. It then creates and maps the window, keeping the display, window, GC,
 * visual and close atom in members. Present draws a buffer, first resizing the window to it when
 * needed. HandleEventsUntil drains and waits for events and passes each one to Dispatch, which
 * updates the held-button, last-position, exposed and closed state. Present and HandleEventsUntil
 * only return while IsOpen is false, as before Open succeeds.
 */
#include "host/X11EditorWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <cstring>

namespace
{
Display* AsDisplay(void* d)
{
  return static_cast<Display*>(d);
}

// After the window is destroyed from outside, requests already on their way fail; the window is
// then only marked closed, never touched again.
int IgnoreXError(Display*, XErrorEvent*)
{
  return 0;
}

void FixSize(Display* display, Window window, int widthPx, int heightPx)
{
  // Equal minimum and maximum sizes ask the window manager to keep the user from resizing the
  // window.
  XSizeHints hints{};
  hints.flags = PMinSize | PMaxSize;
  hints.min_width = hints.max_width = widthPx;
  hints.min_height = hints.max_height = heightPx;
  XSetWMNormalHints(display, window, &hints);
}

X11EditorWindow::Mods ModsOf(unsigned int state)
{
  // Only shift and control are passed on; all other modifier bits are dropped.
  return X11EditorWindow::Mods{(state & ShiftMask) != 0, (state & ControlMask) != 0};
}
} // namespace

X11EditorWindow::~X11EditorWindow()
{
  Display* display = AsDisplay(mDisplay);
  // mDisplay is set as soon as the connection opens, so a connection from an Open that failed
  // later is still closed here.
  if (display == nullptr) return;
  if (mGC != nullptr) XFreeGC(display, static_cast<GC>(mGC));
  // A window marked closed is not destroyed again; closing the display below still ends the
  // connection's resources on the server.
  if (mWindow != 0 && !mClosed) XDestroyWindow(display, mWindow);
  XCloseDisplay(display);
}

bool X11EditorWindow::Open(const std::string& title, int widthPx, int heightPx, Input input,
                           std::string& error)
{
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr)
  {
    // With a null argument, XDisplayName gives the DISPLAY variable's value, which is empty when
    // the variable is unset.
    const char* name = XDisplayName(nullptr);
    error = name != nullptr && *name != '\0' ? "cannot open the X11 display '" + std::string(name) + "'"
                                             : std::string("no X11 display (DISPLAY is not set)");
    return false;
  }
  mDisplay = display;
  XSetErrorHandler(IgnoreXError);

  const int screen = DefaultScreen(display);
  XVisualInfo info{};
  // The editor's pixels are 32-bit words 0xAARRGGBB; a true-colour visual with these masks takes
  // them as they are.
  if (!XMatchVisualInfo(display, screen, 24, TrueColor, &info) || info.red_mask != 0xff0000 ||
      info.green_mask != 0x00ff00 || info.blue_mask != 0x0000ff)
  {
    error = "the X11 display has no 24-bit true-colour visual";
    return false;
  }
  mVisual = info.visual;
  mInput = std::move(input);
  mWidthPx = widthPx;
  mHeightPx = heightPx;

  XSetWindowAttributes attributes{};
  // The chosen visual may differ from the root window's default, so the window gets its own
  // colormap for it.
  attributes.colormap = XCreateColormap(display, RootWindow(display, screen), info.visual, AllocNone);
  attributes.background_pixel = 0;
  attributes.border_pixel = 0;
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                          LeaveWindowMask | StructureNotifyMask;
  mWindow = XCreateWindow(display, RootWindow(display, screen), 0, 0, unsigned(widthPx), unsigned(heightPx),
                          0, 24, InputOutput, info.visual,
                          CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
  XStoreName(display, mWindow, title.c_str());
  Atom deleteAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
  mDeleteAtom = deleteAtom;
  XSetWMProtocols(display, mWindow, &deleteAtom, 1);
  FixSize(display, mWindow, widthPx, heightPx);
  mGC = XCreateGC(display, mWindow, 0, nullptr);
  XMapWindow(display, mWindow);
  XFlush(display);
  return true;
}

void X11EditorWindow::Present(const uint8_t* pixels, int widthPx, int heightPx, int strideBytes)
{
  // A missing buffer or a zero or negative size is ignored.
  if (!IsOpen() || pixels == nullptr || widthPx <= 0 || heightPx <= 0) return;
  Display* display = AsDisplay(mDisplay);
  if (widthPx != mWidthPx || heightPx != mHeightPx)
  {
    mWidthPx = widthPx;
    mHeightPx = heightPx;
    // The size hints are updated before the resize so that the window manager accepts the new
    // fixed size.
    FixSize(display, mWindow, widthPx, heightPx);
    XResizeWindow(display, mWindow, unsigned(widthPx), unsigned(heightPx));
  }
  // XPutImage only reads the pixels; the image is wrapped around them and unhooked before it goes.
  XImage* image = XCreateImage(display, static_cast<Visual*>(mVisual), 24, ZPixmap, 0,
                               reinterpret_cast<char*>(const_cast<uint8_t*>(pixels)), unsigned(widthPx),
                               unsigned(heightPx), 32, strideBytes);
  if (image == nullptr) return;
  XPutImage(display, mWindow, static_cast<GC>(mGC), image, 0, 0, 0, 0, unsigned(widthPx), unsigned(heightPx));
  // XDestroyImage also frees the image's data, so clearing the pointer first leaves the caller's
  // buffer untouched.
  image->data = nullptr;
  XDestroyImage(image);
  XFlush(display);
}

bool X11EditorWindow::HandleEventsUntil(std::chrono::steady_clock::time_point until)
{
  Display* display = AsDisplay(mDisplay);
  for (;;)
  {
    // IsOpen is checked on each pass, so events that arrive after a close stay queued.
    while (IsOpen() && XPending(display) > 0)
    {
      XEvent event;
      XNextEvent(display, &event);
      Dispatch(&event);
    }
    if (!IsOpen()) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) return true;
    const auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    // poll waits on the connection's socket for input or for the remaining time, but always at
    // least 1 ms. For example, 0.4 ms left truncates to 0, yet the call still sleeps 1 ms instead
    // of spinning.
    poll(&fd, 1, int(std::max<long long>(1, waitMs)));
  }
}

void X11EditorWindow::Dispatch(void* e)
{
  XEvent& event = *static_cast<XEvent*>(e);
  switch (event.type)
  {
  case ButtonPress:
    // Other buttons, including wheel buttons, are ignored.
    if (event.xbutton.button != Button1) break;
    mButtonHeld = true;
    mLastX = float(event.xbutton.x);
    mLastY = float(event.xbutton.y);
    if (mInput.press) mInput.press(mLastX, mLastY, ModsOf(event.xbutton.state));
    break;
  case MotionNotify:
  {
    const float x = float(event.xmotion.x);
    const float y = float(event.xmotion.y);
    if (mButtonHeld)
    {
      // The deltas are taken from the last seen position: moving from (10,20) to (13,18) gives dX
      // 3 and dY -2.
      if (mInput.drag) mInput.drag(x, y, x - mLastX, y - mLastY, ModsOf(event.xmotion.state));
    }
    else if (mInput.over)
      mInput.over(x, y, ModsOf(event.xmotion.state));
    mLastX = x;
    mLastY = y;
    break;
  }
  case ButtonRelease:
    // A release without a recorded press, such as one whose press began outside the window, is
    // dropped.
    if (event.xbutton.button != Button1 || !mButtonHeld) break;
    mButtonHeld = false;
    if (mInput.release)
      mInput.release(float(event.xbutton.x), float(event.xbutton.y), ModsOf(event.xbutton.state));
    break;
  case LeaveNotify:
    // During a drag, leaving the window does not report out.
    if (!mButtonHeld && mInput.out) mInput.out();
    break;
  case Expose:
    // A count of 0 marks the last Expose of a series, so one redraw covers the whole series.
    if (event.xexpose.count == 0) mExposed = true;
    break;
  case ClientMessage:
    // This is the window manager's close request. The window is only marked closed, so the
    // destructor then leaves it alone.
    if (static_cast<unsigned long>(event.xclient.data.l[0]) == mDeleteAtom) mClosed = true;
    break;
  case DestroyNotify:
    // This arrives through the StructureNotifyMask set in Open when the window is destroyed from
    // outside.
    if (event.xdestroywindow.window == mWindow) mClosed = true;
    break;
  default:
    break;
  }
}
