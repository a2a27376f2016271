#pragma once
// Stand-in for the AAX SDK's effect editor interface: the part of an editor object that the host holds.

#include "platform/aax/AAX_IACFUnknown.h"
#include "platform/aax/CACFUnknown.h"

// Reference counted like the effect parameters: the release that reaches 0 deletes the object.
class AAX_IEffectGUI : public IACFUnknown, public CACFUnknown
{
public:
  uint32_t AddRef() override { return InternalAddRef(); }
  uint32_t Release() override { return InternalRelease(); }
};
