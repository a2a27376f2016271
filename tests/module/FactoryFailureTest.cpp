// A construction that throws inside the factory leaves the factory lock free, and no exception of
// creation or registration reaches the host through the module's entry points.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <new>
#include <vector>

#include "core/Factory.h"
#include "core/Tulvo.h"
#include "platform/aax/AAX_Exports.h"
#include "platform/iplug/IPlugAAXDescribe.h"
#include "platform/iplug/IPlugParameter.h"
#include "platform/win/Windows.h"
#include "tests/module/AcceptingCollection.h"
#include "tests/module/FailingAllocation.h"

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
  AllocationsSucceed bookkeeping;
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

namespace
{
// Far more allocations than a registration or a creation makes.
constexpr int64_t kAllocationLimit = 10000;
} // namespace

// Each allocation of the registration made to fail in turn: an error result every time, then, once
// no allocation is left to fail, the effect registered.
TEST(ExportFailure, RegistrationThatRunsOutOfMemoryGivesAnErrorResult)
{
  for (int64_t successful = 0; successful < kAllocationLimit; ++successful)
  {
    AcceptingCollection collection;
    AAX_Result result = AAX_SUCCESS;
    bool failed = false;
    {
      FailingAllocation failing(successful);
      result = ACFRegisterPlugin(&collection);
      failed = failing.Failed();
    }
    if (!failed)
    {
      EXPECT_EQ(result, AAX_SUCCESS);
      EXPECT_EQ(collection.mRegistered, 1);
      EXPECT_GT(successful, 0) << "the registration allocates";
      return;
    }
    EXPECT_EQ(result, AAX_ERROR_UNKNOWN_EXCEPTION) << "allocation " << successful << " failing";
    EXPECT_EQ(collection.mRegistered, 0);
  }
  FAIL() << "the registration never completed";
}

// Each allocation of the creation made to fail in turn, and a failing parameter set-up: the host
// gets no instance, the factory lock is left free, and nothing is left allocated.
TEST(ExportFailure, CreationThatRunsOutOfMemoryGivesNoInstance)
{
  for (int64_t successful = 0; successful < kAllocationLimit; ++successful)
  {
    void* instance = nullptr;
    bool failed = false;
    {
      FailingAllocation failing(successful);
      instance = iplug::CreateEffectCallback();
      failed = failing.Failed();
    }
    EXPECT_EQ(CountEvents(CriticalSectionEvent::kEnter), CountEvents(CriticalSectionEvent::kLeave));
    if (!failed)
    {
      ASSERT_NE(instance, nullptr);
      EXPECT_EQ(static_cast<AAX_IEffectParameters*>(instance)->Release(), 0u);
      EXPECT_GT(successful, 0) << "the creation allocates";
      break;
    }
    EXPECT_EQ(instance, nullptr) << "allocation " << successful << " failing";
  }

  for (const int32_t successfulCalls : {0, 20})
  {
    iplug::testing::FailParamInitAfter(successfulCalls);
    EXPECT_EQ(iplug::CreateEffectCallback(), nullptr);
    iplug::testing::FailParamInitAfter(-1);
  }
  void* editor = nullptr;
  {
    FailingAllocation failing(0);
    editor = iplug::CreateGuiCallback();
  }
  EXPECT_EQ(editor, nullptr);
}
