/*
 * Reports where the editor finds its resources. It first records the module's own load address and
 * the handle the module entry stored. It then opens a real instance's editor and counts its
 * decoded strips and its font. Last, it lays out the same editor in a context built without a
 * module handle and counts what that context finds.
 */
#include "tests/editor/EditorProbeModule.h"

#include "core/ModuleEntry.h"
#include "core/Tulvo.h"
#include "editor/EditorLayout.h"
#include "platform/iplug/igraphics/IBitmapControls.h"
#include "platform/iplug/igraphics/IGraphics.h"
#include "platform/win/WinResources.h"

using namespace iplug::igraphics;

namespace
{
int StripsFound(const IGraphics& g)
{
  int found = 0;
  for (int i = 0; i < g.NControls(); ++i)
    if (auto* c = dynamic_cast<IBitmapControl*>(g.GetControl(i)); c && c->GetBitmap().IsValid()) ++found;
  return found;
}
} // namespace

EditorProbe ProbeEditorResources()
{
  EditorProbe probe{};
  probe.moduleHandle = ModuleHandleOf(reinterpret_cast<const void*>(&ProbeEditorResources));
  probe.recordedHandle = gModuleHandle.load();
  Tulvo plug{iplug::CreationInfo{}};
  if (IGraphics* g = plug.OpenEditor(nullptr))
  {
    probe.resourceModule = g->GetResourceModule();
    probe.stripsFound = StripsFound(*g);
    probe.fontFound = g->GetCanvas().HasFont("Roboto-Regular");
  }
  plug.CloseEditor();
  // Built directly, this context never receives the recorded handle, so any strip it finds must
  // have come from somewhere else.
  IGraphicsWin unbound(plug, 136, 640, 60, 1.f);
  LayoutEditor(&unbound);
  probe.stripsFoundWithoutModule = StripsFound(unbound);
  return probe;
}
