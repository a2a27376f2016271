#pragma once
// Counts the heap allocations and mutex locks made on the calling thread while a guard is alive.
// The test binary replaces malloc, calloc and realloc (under a sanitizer, which owns them, it hooks
// them), the global operator new and pthread_mutex_lock to count them.

#include <cstdint>

class RealTimeGuard
{
public:
  RealTimeGuard();
  ~RealTimeGuard();
  RealTimeGuard(const RealTimeGuard&) = delete;
  RealTimeGuard& operator=(const RealTimeGuard&) = delete;

  int64_t Allocations() const;
  int64_t Locks() const;
};

// Net heap blocks (allocations minus frees) of the whole process since it started.
int64_t LiveHeapBlocks();
