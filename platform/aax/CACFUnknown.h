#pragma once
// Stand-in for the AAX SDK's reference-counting implementation of its component objects.

#include <atomic>
#include <cstdint>

// Counts the references to the object it is part of. A new object holds one reference, owned by
// whoever created it; the release that brings the count to 0 deletes the whole object through the
// virtual destructor, whichever part the object was reached through.
class CACFUnknown
{
public:
  CACFUnknown() = default;
  CACFUnknown(const CACFUnknown&) = delete;
  CACFUnknown& operator=(const CACFUnknown&) = delete;
  virtual ~CACFUnknown();

  uint32_t InternalAddRef();
  uint32_t InternalRelease();
  uint32_t RefCount() const { return mRefCount.load(std::memory_order_acquire); }

private:
  std::atomic<uint32_t> mRefCount{1};
};
