// A construction that throws inside the factory leaves the factory lock free.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <new>
#include <vector>

#include "core/Factory.h"
#include "core/Tulvo.h"
#include "platform/iplug/IPlugParameter.h"
#include "platform/win/Windows.h"

namespace
{
std::mutex gEventsMutex;
std::vector<CriticalSectionEvent> gEvents;

int CountEvents(CriticalSectionEvent kind)
{
  std::lock_guard<std::mutex> lock(gEventsMutex);
  int count = 0;
  for (CriticalSectionEvent event : gEvents)
    count += event == kind ? 1 : 0;
  return count;
}
} // namespace

extern "C" __attribute__((visibility("default"))) void TulvoObserveCriticalSection(CriticalSectionEvent event,
                                                                                   const CRITICAL_SECTION*)
{
  std::lock_guard<std::mutex> lock(gEventsMutex);
  gEvents.push_back(event);
}

TEST(FactoryFailure, ThrowingConstructionLeavesTheLockFreeForOtherThreads)
{
  iplug::CreationInfo info;
  // The first creation, and later ones at several points of the parameter set-up.
  for (const int32_t successfulCalls : {0, 5, 20})
  {
    iplug::testing::FailParamInitAfter(successfulCalls);
    EXPECT_THROW(CreatePluginInstance(info), std::bad_alloc) << "failing after " << successfulCalls;
    iplug::testing::FailParamInitAfter(-1);
    EXPECT_EQ(CountEvents(CriticalSectionEvent::kEnter), CountEvents(CriticalSectionEvent::kLeave));

    // The critical section is recursive for its owner: only another thread shows a lock left held.
    std::future<Tulvo*> other = std::async(std::launch::async,
                                           []
                                           {
                                             iplug::CreationInfo otherInfo;
                                             return CreatePluginInstance(otherInfo);
                                           });
    ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    Tulvo* plugin = other.get();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->Release(), 0u);
  }
  EXPECT_EQ(CountEvents(CriticalSectionEvent::kInitialize), 1);
}
