#pragma once
// The editor's graphics-context factory and the two function objects that the plug-in installs in
// its editor delegate.

#include <cstdint>

namespace iplug::igraphics
{
class IGraphics;
class IGEditorDelegate;
} // namespace iplug::igraphics

class Tulvo;

// The redraw rate of the editor's window, frames per second.
inline constexpr int32_t kEditorFrameRate = 60;
// The context's draw scale at creation.
inline constexpr float kEditorCreationScale = 1.0f;

// A new Windows graphics context bound to delegate, of width x height editor units at fps frames per
// second and draw scale, finding its window class, images and font in this module (gModuleHandle).
// The caller owns it. Editor thread.
iplug::igraphics::IGraphics* CreateEditorGraphics(iplug::igraphics::IGEditorDelegate& delegate, int32_t width,
                                                  int32_t height, int32_t fps, float scale);

// Makes a new context for the plug-in object it was made for (not owned; the object owns this).
struct EditorFactoryFunction
{
  Tulvo* mPlugin;

  // The configuration's editor size at kEditorFrameRate and kEditorCreationScale.
  iplug::igraphics::IGraphics* Call() const;
  iplug::igraphics::IGraphics* operator()() const { return Call(); }
};

// Lays out a new context (LayoutEditor).
struct EditorLayoutFunction
{
  void Call(iplug::igraphics::IGraphics* graphics) const;
  void operator()(iplug::igraphics::IGraphics* graphics) const { Call(graphics); }
};
