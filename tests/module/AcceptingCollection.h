// A collection for loading tests: accepts every description call and keeps the creation procedures.
#pragma once

#include "platform/aax/AAX_ICollection.h"

#include <map>
#include <memory>
#include <vector>

// Accepts everything and keeps the creation procedures.
struct Component : AAX_IComponentDescriptor, AAX_IPropertyMap
{
  AAX_Result AddAudioIn(AAX_CFieldIndex, AAX_CFieldIndex) override { return AAX_SUCCESS; }
  AAX_Result AddAudioOut(AAX_CFieldIndex, AAX_CFieldIndex) override { return AAX_SUCCESS; }
  AAX_Result AddAudioBufferLength(AAX_CFieldIndex) override { return AAX_SUCCESS; }
  AAX_Result AddMasterBypass(AAX_CFieldIndex) override { return AAX_SUCCESS; }
  AAX_Result AddMIDINode(AAX_CFieldIndex, AAX_EMIDINodeType, const char*, uint32_t) override
  {
    return AAX_SUCCESS;
  }
  AAX_Result AddPrivateData(AAX_CFieldIndex, int32_t) override { return AAX_SUCCESS; }
  AAX_IPropertyMap* NewPropertyMap() override { return this; }
  AAX_Result AddProcessProc_Native(AAX_CProcessProc, AAX_IPropertyMap*) override { return AAX_SUCCESS; }
  AAX_Result AddProperty(AAX_EProperty, AAX_CPropertyValue) override { return AAX_SUCCESS; }
};

struct Collection : AAX_ICollection, AAX_IEffectDescriptor
{
  std::vector<std::unique_ptr<Component>> mComponents;
  std::map<AAX_CProcPtrID, AAX_CProcPtr> mCreateCallbacks;

  AAX_IEffectDescriptor* CreateEffectDescriptor() override { return this; }
  AAX_Result AddPackageLabel(const char*) override { return AAX_SUCCESS; }
  AAX_Result RegisterEffect(const char*, AAX_IEffectDescriptor*) override { return AAX_SUCCESS; }
  AAX_Result SetMakerName(const char*) override { return AAX_SUCCESS; }
  AAX_Result SetPackageVersionNumber(uint32_t) override { return AAX_SUCCESS; }
  AAX_Result AddEffectName(const char*) override { return AAX_SUCCESS; }
  AAX_Result AddEffectCategory(uint32_t) override { return AAX_SUCCESS; }
  AAX_IComponentDescriptor* NewComponentDescriptor() override
  {
    mComponents.push_back(std::make_unique<Component>());
    return mComponents.back().get();
  }
  AAX_Result AddComponent(AAX_IComponentDescriptor*) override { return AAX_SUCCESS; }
  AAX_Result AddCreateCallback(AAX_CProcPtr procedure, AAX_CProcPtrID id) override
  {
    mCreateCallbacks[id] = procedure;
    return AAX_SUCCESS;
  }
};
