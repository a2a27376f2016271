#pragma once
// Stand-in for the AAX effect descriptor interface; the host implements it.

#include "platform/aax/AAX.h"
#include "platform/aax/AAX_IComponentDescriptor.h"

class AAX_IEffectDescriptor
{
public:
  virtual AAX_Result AddEffectName(const char* name) = 0;
  virtual AAX_Result AddEffectCategory(uint32_t categoryBits) = 0;
  // The component belongs to this descriptor; AddComponent adds it to the effect.
  virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
  virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;
  virtual AAX_Result AddCreateCallback(AAX_CProcPtr procedure, AAX_CProcPtrID procedureId) = 0;

protected:
  ~AAX_IEffectDescriptor() = default;
};
