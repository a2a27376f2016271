#pragma once
// Stand-in for the AAX collection interface through which a module describes its effects; the host
// implements it and hands it to ACFRegisterPlugin.

#include "platform/aax/AAX.h"
#include "platform/aax/AAX_IEffectDescriptor.h"

class AAX_ICollection
{
public:
  // The descriptor belongs to the collection; null when none can be made.
  virtual AAX_IEffectDescriptor* CreateEffectDescriptor() = 0;
  virtual AAX_Result AddPackageLabel(const char* name) = 0;
  virtual AAX_Result RegisterEffect(const char* effectId, AAX_IEffectDescriptor* descriptor) = 0;
  virtual AAX_Result SetMakerName(const char* name) = 0;
  virtual AAX_Result SetPackageVersionNumber(uint32_t version) = 0;

protected:
  ~AAX_ICollection() = default;
};
