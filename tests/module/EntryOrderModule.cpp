// A module that reports its static initialiser, DLL entry calls and exit list to the loading test.
#include "platform/win/Windows.h"
#include "platform/win/entry/ModuleExit.h"

// Defined by the test program.
extern "C" void RecordModuleEvent(const char* event, const void* handle);

namespace
{
struct StaticObject
{
  StaticObject() { RecordModuleEvent("static constructor", nullptr); }
  ~StaticObject() { RecordModuleEvent("static destructor", nullptr); }
};
StaticObject gStaticObject;

void AtExit()
{
  RecordModuleEvent("exit list", nullptr);
}
} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
  static const bool registered = (AtModuleExit<AtExit>(), true);
  (void)registered;
  RecordModuleEvent(reason == DLL_PROCESS_ATTACH   ? "process attach"
                    : reason == DLL_PROCESS_DETACH ? "process detach"
                                                   : "other",
                    module);
  return TRUE;
}
