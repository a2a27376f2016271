/*
 * Runs resource lookups and strip loads from inside the test module and hands the results back as
 * plain data. TestModuleHandle finds the module from the address of its own code.
 */
#include "tests/editor/ResourceTestModule.h"

#include "platform/iplug/igraphics/BitmapResources.h"
#include "platform/win/WinResources.h"

using iplug::igraphics::BitmapResourceCache;
using iplug::igraphics::IBitmap;

HINSTANCE TestModuleHandle()
{
  return ModuleHandleOf(reinterpret_cast<const void*>(&TestModuleHandle));
}

bool TestModuleFindResource(HINSTANCE module, const char* name, const char* type, const unsigned char** data,
                            size_t* size)
{
  WinResourceData found;
  if (!FindModuleResource(module, name, type, found)) return false;
  *data = found.data;
  *size = found.size;
  return true;
}

TestModuleStrip TestModuleLoadStrip(const char* fileName, int frames, float screenScale)
{
  // Static, so one cache serves every call in the run and DecodeCount keeps growing across tests.
  static BitmapResourceCache cache;
  const IBitmap strip = cache.Load(TestModuleHandle(), fileName, frames, false, 0, screenScale);
  const auto* image = strip.GetAPIBitmap();
  return {strip.IsValid(),
          image ? image->GetWidth() : 0,
          image ? image->GetHeight() : 0,
          strip.GetScale(),
          strip.N(),
          strip.FW(),
          strip.FH(),
          cache.DecodeCount()};
}
