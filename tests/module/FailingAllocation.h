#pragma once
// Replaces the global allocation functions of the test program so that one chosen allocation of the
// calling thread fails as an exhausted heap would: std::bad_alloc, or null from the nothrow forms.

#include <cstdint>

// While alive, the allocation that follows `successfulAllocations` further ones on this thread
// fails; later ones succeed again.
class FailingAllocation
{
public:
  explicit FailingAllocation(int64_t successfulAllocations);
  ~FailingAllocation();
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;

  // True once the chosen allocation has failed.
  bool Failed() const;
};

// While alive, no allocation of this thread fails: for the test's own bookkeeping inside a call
// whose allocations are made to fail.
class AllocationsSucceed
{
public:
  AllocationsSucceed();
  ~AllocationsSucceed();
  AllocationsSucceed(const AllocationsSucceed&) = delete;
  AllocationsSucceed& operator=(const AllocationsSucceed&) = delete;

private:
  int64_t mAllocationsBeforeFailure;
};
