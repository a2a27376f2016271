#include "tests/RealTimeGuard.h"

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

namespace
{

thread_local bool tCounting = false;
thread_local int64_t tAllocations = 0;
thread_local int64_t tLocks = 0;
std::atomic<int64_t> gLiveBlocks{0};

void* Allocate(std::size_t size)
{
  if (tCounting) ++tAllocations;
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  gLiveBlocks.fetch_add(1, std::memory_order_relaxed);
  return block;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
  if (tCounting) ++tAllocations;
  void* block = nullptr;
  if (posix_memalign(&block, std::max(sizeof(void*), std::size_t(alignment)), size == 0 ? 1 : size) != 0)
    throw std::bad_alloc();
  gLiveBlocks.fetch_add(1, std::memory_order_relaxed);
  return block;
}

void Free(void* block)
{
  if (block == nullptr) return;
  gLiveBlocks.fetch_sub(1, std::memory_order_relaxed);
  std::free(block);
}

using MutexLockFunction = int (*)(pthread_mutex_t*);

MutexLockFunction RealMutexLock()
{
  static const MutexLockFunction real =
      reinterpret_cast<MutexLockFunction>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
  return real;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int pthread_mutex_lock(pthread_mutex_t* mutex)
{
  if (tCounting) ++tLocks;
  return RealMutexLock()(mutex);
}

void* operator new(std::size_t size)
{
  return Allocate(size);
}
void* operator new[](std::size_t size)
{
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  try
  {
    return Allocate(size);
  }
  catch (...)
  {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
  try
  {
    return Allocate(size);
  }
  catch (...)
  {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
  return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
  return AllocateAligned(size, alignment);
}
void operator delete(void* block) noexcept
{
  Free(block);
}
void operator delete[](void* block) noexcept
{
  Free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
  Free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
  Free(block);
}
void operator delete(void* block, std::align_val_t) noexcept
{
  Free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
  Free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
  Free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
  Free(block);
}

RealTimeGuard::RealTimeGuard()
{
  tAllocations = 0;
  tLocks = 0;
  tCounting = true;
}

RealTimeGuard::~RealTimeGuard()
{
  tCounting = false;
}

int64_t RealTimeGuard::Allocations() const
{
  return tAllocations;
}

int64_t RealTimeGuard::Locks() const
{
  return tLocks;
}

int64_t LiveHeapBlocks()
{
  return gLiveBlocks.load(std::memory_order_relaxed);
}
