/*
 * Creates and lays out the editor's graphics context: the factory object asks its plug-in object
 * for the editor size and makes a Windows context at the fixed frame rate and scale, bound to the
 * module's resources, and the layout object fills any context through LayoutEditor.
 */
#include "editor/EditorGraphics.h"

#include "core/ModuleEntry.h"
#include "core/Tulvo.h"
#include "editor/EditorLayout.h"
#include "platform/iplug/igraphics/IGraphics.h"

iplug::igraphics::IGraphics* CreateEditorGraphics(iplug::igraphics::IGEditorDelegate& delegate, int32_t width,
                                                  int32_t height, int32_t fps, float scale)
{
  auto* graphics = new iplug::igraphics::IGraphicsWin(delegate, width, height, fps, scale);
  graphics->SetResourceModule(gModuleHandle.load(std::memory_order_relaxed));
  return graphics;
}

iplug::igraphics::IGraphics* EditorFactoryFunction::Call() const
{
  return CreateEditorGraphics(*mPlugin, mPlugin->GetEditorWidth(), mPlugin->GetEditorHeight(),
                              kEditorFrameRate, kEditorCreationScale);
}

void EditorLayoutFunction::Call(iplug::igraphics::IGraphics* graphics) const
{
  LayoutEditor(graphics);
}
