// Stand-in for the AAX SDK's reference-counting implementation of its component objects.

#include "platform/aax/CACFUnknown.h"

CACFUnknown::~CACFUnknown() = default;

uint32_t CACFUnknown::InternalAddRef()
{
  return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t CACFUnknown::InternalRelease()
{
  const uint32_t remaining = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (remaining == 0) delete this;
  return remaining;
}
