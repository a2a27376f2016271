/*
 * Lets the module's registration run to the end with no real host behind it. The one object serves
 * as collection, effect descriptor, component descriptor and property map, so each factory method
 * hands back this. Every call returns AAX_SUCCESS and drops its arguments, except three.
 * RegisterEffect and AddComponent count their calls, and AddCreateCallback stores two procedures.
 * The out-of-memory loop reads mRegistered: it expects zero after each failed allocation and one
 * once no allocation is left to fail.
 */
#pragma once
// A host's collection that accepts every description call and keeps the creation procedures. It
// allocates nothing, so that a test can make the module's own allocations fail.

#include "platform/aax/AAX_ICollection.h"

// The four interfaces are inherited together so that a single object on the test's stack answers
// every description call.
struct AcceptingCollection : AAX_ICollection,
                             AAX_IEffectDescriptor,
                             AAX_IComponentDescriptor,
                             AAX_IPropertyMap
{
  // Handing back this instead of a new descriptor keeps the host side free of allocations.
  AAX_IEffectDescriptor* CreateEffectDescriptor() override { return this; }
  AAX_Result AddPackageLabel(const char*) override { return AAX_SUCCESS; }
  // A test reads this counter to learn whether registration got past every earlier step.
  AAX_Result RegisterEffect(const char*, AAX_IEffectDescriptor*) override
  {
    ++mRegistered;
    return AAX_SUCCESS;
  }
  AAX_Result SetMakerName(const char*) override { return AAX_SUCCESS; }
  AAX_Result SetPackageVersionNumber(uint32_t) override { return AAX_SUCCESS; }
  AAX_Result AddEffectName(const char*) override { return AAX_SUCCESS; }
  AAX_Result AddEffectCategory(uint32_t) override { return AAX_SUCCESS; }
  AAX_IComponentDescriptor* NewComponentDescriptor() override { return this; }
  // Counts components without keeping them, so a test can see how far the description got.
  AAX_Result AddComponent(AAX_IComponentDescriptor*) override
  {
    ++mComponents;
    return AAX_SUCCESS;
  }
  AAX_Result AddCreateCallback(AAX_CProcPtr procedure, AAX_CProcPtrID id) override
  {
    // The array is indexed by the identifier itself, so only these two are kept. Any other
    // identifier is accepted and discarded, which keeps the index within the two slots.
    if (id == kAAX_ProcPtrID_Create_EffectParameters || id == kAAX_ProcPtrID_Create_EffectGUI)
      mCreateCallbacks[id] = procedure;
    return AAX_SUCCESS;
  }
  AAX_Result AddAudioIn(AAX_CFieldIndex, AAX_CFieldIndex) override { return AAX_SUCCESS; }
  AAX_Result AddAudioOut(AAX_CFieldIndex, AAX_CFieldIndex) override { return AAX_SUCCESS; }
  AAX_Result AddAudioBufferLength(AAX_CFieldIndex) override { return AAX_SUCCESS; }
  AAX_Result AddMasterBypass(AAX_CFieldIndex) override { return AAX_SUCCESS; }
  AAX_Result AddMIDINode(AAX_CFieldIndex, AAX_EMIDINodeType, const char*, uint32_t) override
  {
    return AAX_SUCCESS;
  }
  AAX_Result AddPrivateData(AAX_CFieldIndex, int32_t) override { return AAX_SUCCESS; }
  // The same object is the property map, so properties added to any component go nowhere.
  AAX_IPropertyMap* NewPropertyMap() override { return this; }
  AAX_Result AddProcessProc_Native(AAX_CProcessProc, AAX_IPropertyMap*) override { return AAX_SUCCESS; }
  AAX_Result AddProperty(AAX_EProperty, AAX_CPropertyValue) override { return AAX_SUCCESS; }

  // By procedure identifier, kAAX_ProcPtrID_Create_EffectParameters and kAAX_ProcPtrID_Create_EffectGUI.
  AAX_CProcPtr mCreateCallbacks[2] = {};
  int mRegistered = 0;
  int mComponents = 0;
};
