/*
 * Records what the module declares during registration. The collection is also the single effect
 * descriptor, and each component descriptor is owned by the collection and serves as its own
 * property map. Only components added with a render procedure appear in mComponents. Channel
 * counts come from the stem-format properties, and RecordSize sizes the context record from the
 * highest declared field.
 */
#include "host/HostCollection.h"

#include <algorithm>
#include <cstdio>

AAX_Result HostComponent::AddAudioIn(AAX_CFieldIndex channelsField, AAX_CFieldIndex channelCountField)
{
  mInputsField = channelsField;
  mInputCountField = channelCountField;
  return AAX_SUCCESS;
}

AAX_Result HostComponent::AddAudioOut(AAX_CFieldIndex channelsField, AAX_CFieldIndex channelCountField)
{
  mOutputsField = channelsField;
  mOutputCountField = channelCountField;
  return AAX_SUCCESS;
}

AAX_Result HostComponent::AddAudioBufferLength(AAX_CFieldIndex field)
{
  mBufferLengthField = field;
  return AAX_SUCCESS;
}

AAX_Result HostComponent::AddMasterBypass(AAX_CFieldIndex field)
{
  mMasterBypassField = field;
  return AAX_SUCCESS;
}

// Only the name is kept, with null stored as an empty string.
AAX_Result HostComponent::AddMIDINode(AAX_CFieldIndex, AAX_EMIDINodeType, const char* name, uint32_t)
{
  mMidiNodes.emplace_back(name != nullptr ? name : "");
  return AAX_SUCCESS;
}

AAX_Result HostComponent::AddPrivateData(AAX_CFieldIndex field, int32_t sizeBytes)
{
  // A size of zero or less is refused and leaves any earlier declaration in place.
  if (sizeBytes <= 0) return AAX_ERROR_INVALID_ARGUMENT;
  mPrivateDataField = field;
  mPrivateDataSize = sizeBytes;
  return AAX_SUCCESS;
}

// The property map argument is not kept; properties reach this component through AddProperty,
// since NewPropertyMap returns the component itself.
AAX_Result HostComponent::AddProcessProc_Native(AAX_CProcessProc procedure, AAX_IPropertyMap*)
{
  if (procedure == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  mRenderProcedure = procedure;
  return AAX_SUCCESS;
}

AAX_Result HostComponent::AddProperty(AAX_EProperty property, AAX_CPropertyValue value)
{
  // A property declared again replaces the earlier value.
  mProperties[property] = value;
  return AAX_SUCCESS;
}

AAX_CPropertyValue HostComponent::Property(AAX_EProperty property, AAX_CPropertyValue fallback) const
{
  const auto found = mProperties.find(property);
  return found != mProperties.end() ? found->second : fallback;
}

int32_t HostComponent::InputChannels() const
{
  // The mask keeps the low 16 bits, so a stem format of 0x00050006 gives 6; an undeclared stem
  // gives 0.
  return int32_t(uint32_t(Property(AAX_eProperty_InputStemFormat, 0)) & 0xFFFFu);
}

int32_t HostComponent::OutputChannels() const
{
  return int32_t(uint32_t(Property(AAX_eProperty_OutputStemFormat, 0)) & 0xFFFFu);
}

size_t HostComponent::RecordSize() const
{
  // Every field is at most a pointer wide.
  size_t end = 0;
  // Indexes are byte offsets, and negative ones are skipped: with 8-byte pointers and fields at 0,
  // 8 and 16, the record needs 24 bytes; with none it is 0.
  for (const AAX_CFieldIndex field : {mInputsField, mInputCountField, mOutputsField, mOutputCountField,
                                      mBufferLengthField, mMasterBypassField, mPrivateDataField})
    if (field >= 0) end = std::max(end, size_t(field) + sizeof(void*));
  return end;
}

AAX_IEffectDescriptor* HostCollection::CreateEffectDescriptor()
{
  // The module describes one effect.
  if (mDescriptorMade) return nullptr;
  // Only the first call hands out the descriptor, and RegisterEffect accepts only that object.
  mDescriptorMade = true;
  return this;
}

AAX_Result HostCollection::AddPackageLabel(const char* name)
{
  mPackageLabels.emplace_back(name != nullptr ? name : "");
  return AAX_SUCCESS;
}

AAX_Result HostCollection::RegisterEffect(const char* effectId, AAX_IEffectDescriptor* descriptor)
{
  if (effectId == nullptr || descriptor != this) return AAX_ERROR_INVALID_ARGUMENT;
  mEffectId = effectId;
  return AAX_SUCCESS;
}

AAX_Result HostCollection::SetMakerName(const char* name)
{
  mMakerName = name != nullptr ? name : "";
  return AAX_SUCCESS;
}

AAX_Result HostCollection::SetPackageVersionNumber(uint32_t version)
{
  mPackageVersion = version;
  return AAX_SUCCESS;
}

AAX_Result HostCollection::AddEffectName(const char* name)
{
  mEffectNames.emplace_back(name != nullptr ? name : "");
  return AAX_SUCCESS;
}

AAX_Result HostCollection::AddEffectCategory(uint32_t categoryBits)
{
  mCategory |= categoryBits;
  return AAX_SUCCESS;
}

AAX_IComponentDescriptor* HostCollection::NewComponentDescriptor()
{
  // The collection keeps ownership; each returned pointer stays valid while the collection lives,
  // because unique_ptr elements do not move their objects when the vector grows.
  mOwnedComponents.push_back(std::make_unique<HostComponent>());
  return mOwnedComponents.back().get();
}

AAX_Result HostCollection::AddComponent(AAX_IComponentDescriptor* component)
{
  // Only descriptors made by NewComponentDescriptor are accepted, and only once a render procedure
  // is set; anything else is refused without being added.
  for (const auto& owned : mOwnedComponents)
    if (owned.get() == component)
    {
      if (owned->mRenderProcedure == nullptr) return AAX_ERROR_INVALID_ARGUMENT;
      mComponents.push_back(owned.get());
      return AAX_SUCCESS;
    }
  return AAX_ERROR_INVALID_ARGUMENT;
}

AAX_Result HostCollection::AddCreateCallback(AAX_CProcPtr procedure, AAX_CProcPtrID procedureId)
{
  if (procedure == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  mCreateCallbacks[procedureId] = procedure;
  return AAX_SUCCESS;
}

const HostComponent* HostCollection::ComponentForChannels(int32_t channels) const
{
  // The first component in AddComponent order with a matching input count wins.
  for (const HostComponent* component : mComponents)
    if (component->InputChannels() == channels) return component;
  return nullptr;
}

AAX_Result HostServices::HandleAssertFailure(const char* sourcePath, int32_t line, const char* expression,
                                             int32_t)
{
  std::fprintf(stderr, "tulvo-host: the module reports a failed assertion at %s:%d: %s\n",
               sourcePath != nullptr ? sourcePath : "?", int(line), expression != nullptr ? expression : "?");
  return AAX_SUCCESS;
}

std::string FourCharText(uint32_t code)
{
  std::string text = "'";
  for (int shift = 24; shift >= 0; shift -= 8)
  {
    // Bytes go most significant first, and any byte outside printable ASCII shows as '?':
    // 0x41424344 gives "'ABCD'" and 0x41420A44 gives "'AB?D'".
    const char c = char((code >> shift) & 0xFFu);
    text += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return text + "'";
}
