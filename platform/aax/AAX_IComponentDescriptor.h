#pragma once
// Stand-in for the AAX algorithm component descriptor interface; the host implements it.

#include "platform/aax/AAX.h"
#include "platform/aax/AAX_IPropertyMap.h"

// Each Add call names the fields of the context record that the host fills for that node.
class AAX_IComponentDescriptor
{
public:
  // The host's channel arrays (const float* const* for input, float* const* for output) and their
  // channel counts (int32_t).
  virtual AAX_Result AddAudioIn(AAX_CFieldIndex channelsField, AAX_CFieldIndex channelCountField) = 0;
  virtual AAX_Result AddAudioOut(AAX_CFieldIndex channelsField, AAX_CFieldIndex channelCountField) = 0;
  // The block's frame count (int32_t).
  virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) = 0;
  // The host's master bypass (int32_t, non-zero while on).
  virtual AAX_Result AddMasterBypass(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name,
                                 uint32_t channelMask) = 0;
  // A pointer (void*) to a block of sizeBytes, zeroed by the host, that the instance fills through
  // its field-data call.
  virtual AAX_Result AddPrivateData(AAX_CFieldIndex field, int32_t sizeBytes) = 0;
  // The map belongs to this descriptor.
  virtual AAX_IPropertyMap* NewPropertyMap() = 0;
  virtual AAX_Result AddProcessProc_Native(AAX_CProcessProc procedure, AAX_IPropertyMap* properties) = 0;

protected:
  ~AAX_IComponentDescriptor() = default;
};
