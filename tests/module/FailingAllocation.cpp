/*
 * Makes the chosen allocation on the calling thread fail by replacing every global operator new
 * and delete of the test program. A thread-local countdown, set by FailingAllocation and paused
 * and restored by AllocationsSucceed, is checked before each allocation. When it reaches zero, the
 * throwing forms raise std::bad_alloc, the nothrow forms return null, and a flag records the
 * failure. Memory comes from posix_memalign, so each delete form releases it with std::free.
 */
#include "tests/module/FailingAllocation.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace
{
// Allocations left before the failing one; negative: none fails.
thread_local int64_t tAllocationsBeforeFailure = -1;
// Set only when the countdown makes an allocation fail; a failure of posix_memalign itself leaves
// it unchanged.
thread_local bool tFailed = false;

void* Allocate(std::size_t size, std::size_t alignment)
{
  // The post-decrement leaves the counter at -1 after the failing call, so exactly one allocation
  // fails. With a count of 2, the first two allocations step it to 1 and then 0, and the third
  // finds 0, stores -1 and throws.
  if (tAllocationsBeforeFailure >= 0 && tAllocationsBeforeFailure-- == 0)
  {
    tFailed = true;
    throw std::bad_alloc();
  }
  void* block = nullptr;
  // posix_memalign needs an alignment that is a multiple of sizeof(void*). A size of 0 is raised
  // to 1, so a zero-byte new still returns a distinct non-null block.
  if (posix_memalign(&block, std::max(alignment, sizeof(void*)), size == 0 ? 1 : size) != 0)
    throw std::bad_alloc();
  return block;
}

// The nothrow forms share the countdown, so the chosen failure shows up as a null result instead
// of an exception.
void* AllocateOrNull(std::size_t size, std::size_t alignment) noexcept
{
  try
  {
    return Allocate(size, alignment);
  }
  catch (const std::bad_alloc&)
  {
    return nullptr;
  }
}
} // namespace

FailingAllocation::FailingAllocation(int64_t successfulAllocations)
{
  // Clears the flag of any earlier object before arming the new count.
  tFailed = false;
  tAllocationsBeforeFailure = successfulAllocations;
}

FailingAllocation::~FailingAllocation()
{
  // Disarms even if the chosen allocation never happened, so allocations after the scope always
  // succeed.
  tAllocationsBeforeFailure = -1;
}

bool FailingAllocation::Failed() const
{
  return tFailed;
}

// Saves the remaining count and pauses it at -1, so allocations in this scope neither fail nor use
// up the count.
AllocationsSucceed::AllocationsSucceed() : mAllocationsBeforeFailure(tAllocationsBeforeFailure)
{
  tAllocationsBeforeFailure = -1;
}

AllocationsSucceed::~AllocationsSucceed()
{
  // Restores the saved count, so the armed failure still lands where it would have without this
  // scope.
  tAllocationsBeforeFailure = mAllocationsBeforeFailure;
}

void* operator new(std::size_t size)
{
  return Allocate(size, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
}
void* operator new[](std::size_t size)
{
  return Allocate(size, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
  return Allocate(size, std::size_t(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
  return Allocate(size, std::size_t(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  return AllocateOrNull(size, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
  return AllocateOrNull(size, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
  return AllocateOrNull(size, std::size_t(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
  return AllocateOrNull(size, std::size_t(alignment));
}
void operator delete(void* block) noexcept
{
  std::free(block);
}
void operator delete[](void* block) noexcept
{
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
  std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept
{
  std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
  std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
  std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
  std::free(block);
}
