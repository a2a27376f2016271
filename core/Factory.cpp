#include "core/Factory.h"

#include "core/Tulvo.h"
#include "platform/win/Windows.h"
#include "platform/win/entry/ModuleExit.h"

namespace
{
// The storage of gFactoryLock. Trivial, so it needs no construction at load and no destruction at
// unload beyond DestroyFactoryLock.
CRITICAL_SECTION gFactoryLockSection;

// Leaves the section also when the allocation or the construction throws.
class FactoryLockScope
{
public:
  explicit FactoryLockScope(CRITICAL_SECTION* section) : mSection(section) { EnterCriticalSection(mSection); }
  ~FactoryLockScope() { LeaveCriticalSection(mSection); }
  FactoryLockScope(const FactoryLockScope&) = delete;
  FactoryLockScope& operator=(const FactoryLockScope&) = delete;

private:
  CRITICAL_SECTION* mSection;
};
} // namespace

void DestroyFactoryLock()
{
  DeleteCriticalSection(&gFactoryLockSection);
}

Tulvo* CreatePluginInstance(iplug::CreationInfo& info)
{
  // The guard of a local static makes concurrent first calls wait for the one creation; a creation
  // that throws counts as not done.
  static CRITICAL_SECTION* const gFactoryLock = []
  {
    InitializeCriticalSection(&gFactoryLockSection);
    AtModuleExit<DestroyFactoryLock>();
    return &gFactoryLockSection;
  }();

  FactoryLockScope scope(gFactoryLock);
  return new Tulvo(info);
}

#include "platform/iplug/IPlugAAXDescribeInPlug.h"
