#pragma once
// Stand-in for the AAX SDK's component-framework base interface: reference counting.

#include <cstdint>

class IACFUnknown
{
public:
  // Both return the count after the change; the release that reaches 0 deletes the object.
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

protected:
  ~IACFUnknown() = default;
};
