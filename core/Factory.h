#pragma once
// The instance factory: the one place where plug-in objects are made.

#include "platform/iplug/IPlugConfig.h"

class Tulvo;

// A new plug-in object, owned by the caller; never null (allocation failure and construction
// failures pass as exceptions). Constructions are serialised by gFactoryLock. Any thread.
Tulvo* CreatePluginInstance(iplug::CreationInfo& info);

// Deletes the critical section of gFactoryLock; registered with the module's exit list by the
// factory's first call, called by nothing else.
void DestroyFactoryLock();
