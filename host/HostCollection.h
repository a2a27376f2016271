#pragma once
// The host's side of registration: the collection, effect descriptor, component descriptors and
// property maps that the module describes itself to, keeping what it declared.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/aax/AAX.h"
#include "platform/aax/AAX_ICollection.h"
#include "platform/aax/AAX_IHostServices.h"

// One algorithm component as declared: the fields of its context record and its properties.
class HostComponent final : public AAX_IComponentDescriptor, public AAX_IPropertyMap
{
public:
  AAX_Result AddAudioIn(AAX_CFieldIndex channelsField, AAX_CFieldIndex channelCountField) override;
  AAX_Result AddAudioOut(AAX_CFieldIndex channelsField, AAX_CFieldIndex channelCountField) override;
  AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) override;
  AAX_Result AddMasterBypass(AAX_CFieldIndex field) override;
  AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name,
                         uint32_t channelMask) override;
  AAX_Result AddPrivateData(AAX_CFieldIndex field, int32_t sizeBytes) override;
  AAX_IPropertyMap* NewPropertyMap() override { return this; }
  AAX_Result AddProcessProc_Native(AAX_CProcessProc procedure, AAX_IPropertyMap* properties) override;
  AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) override;

  // The property's value, or fallback when it was not declared.
  AAX_CPropertyValue Property(AAX_EProperty property, AAX_CPropertyValue fallback) const;
  // Channel count of the input stem (lower 16 bits of the stem format).
  int32_t InputChannels() const;
  int32_t OutputChannels() const;
  // Bytes a context record needs to hold every declared field.
  size_t RecordSize() const;

  AAX_CFieldIndex mInputsField = kAAX_FieldIndexNone;
  AAX_CFieldIndex mInputCountField = kAAX_FieldIndexNone;
  AAX_CFieldIndex mOutputsField = kAAX_FieldIndexNone;
  AAX_CFieldIndex mOutputCountField = kAAX_FieldIndexNone;
  AAX_CFieldIndex mBufferLengthField = kAAX_FieldIndexNone;
  AAX_CFieldIndex mMasterBypassField = kAAX_FieldIndexNone;
  AAX_CFieldIndex mPrivateDataField = kAAX_FieldIndexNone;
  int32_t mPrivateDataSize = 0;
  std::vector<std::string> mMidiNodes;
  AAX_CProcessProc mRenderProcedure = nullptr;
  std::map<AAX_EProperty, AAX_CPropertyValue> mProperties;
};

class HostCollection final : public AAX_ICollection, public AAX_IEffectDescriptor
{
public:
  AAX_IEffectDescriptor* CreateEffectDescriptor() override;
  AAX_Result AddPackageLabel(const char* name) override;
  AAX_Result RegisterEffect(const char* effectId, AAX_IEffectDescriptor* descriptor) override;
  AAX_Result SetMakerName(const char* name) override;
  AAX_Result SetPackageVersionNumber(uint32_t version) override;

  AAX_Result AddEffectName(const char* name) override;
  AAX_Result AddEffectCategory(uint32_t categoryBits) override;
  AAX_IComponentDescriptor* NewComponentDescriptor() override;
  AAX_Result AddComponent(AAX_IComponentDescriptor* component) override;
  AAX_Result AddCreateCallback(AAX_CProcPtr procedure, AAX_CProcPtrID procedureId) override;

  // The added component whose input stem has this many channels, or null.
  const HostComponent* ComponentForChannels(int32_t channels) const;

  bool mDescriptorMade = false;
  std::string mEffectId;
  std::vector<std::string> mEffectNames;
  std::vector<std::string> mPackageLabels;
  uint32_t mCategory = 0;
  std::string mMakerName;
  uint32_t mPackageVersion = 0;
  std::map<AAX_CProcPtrID, AAX_CProcPtr> mCreateCallbacks;
  std::vector<const HostComponent*> mComponents; // added, in order

private:
  std::vector<std::unique_ptr<HostComponent>> mOwnedComponents;
};

// Assertion reports of the module go to stderr.
class HostServices final : public AAX_IHostServices
{
public:
  AAX_Result HandleAssertFailure(const char* sourcePath, int32_t line, const char* expression,
                                 int32_t flags) override;
};

// "'IEF1'" for a four-character code.
std::string FourCharText(uint32_t code);
