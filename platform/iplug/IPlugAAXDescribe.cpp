// Stand-in for the plug-in framework kit's AAX wrapper, description side.
#include "platform/iplug/IPlugAAXDescribe.h"

#include "platform/aax/AAX_CheckedResult.h"
#include "platform/iplug/IPlugAAX.h"
#include "platform/iplug/igraphics/IGraphics.h"

namespace iplug
{

namespace
{
// The host passes the context records untyped; each one is an AAX_SIPlugRenderInfo.
void RenderProcedure(void* const instancesBegin[], const void* instancesEnd) noexcept
{
  RenderAllInstances(reinterpret_cast<AAX_SIPlugRenderInfo* const*>(instancesBegin), instancesEnd);
}
} // namespace

AAX_Result DescribeAlgorithm(AAX_IEffectDescriptor* descriptor, const AlgorithmSetupInfo& setup)
{
  AAX_CheckedResult err;
  if (!descriptor) err = AAX_ERROR_NULL_OBJECT;
  // The render record has no fields for MIDI, meters, extra stems or a side chain.
  const bool describable = !setup.mWantsMidiIn && !setup.mWantsMidiOut && setup.mNumAuxOutputStems == 0 &&
                           !setup.mNeedsGlobalMidi && setup.mNumAdditionalInputMIDINodes == 0 &&
                           setup.mNumMeters == 0 && setup.mHybridInputStemFormat == AAX_eStemFormat_None &&
                           setup.mHybridOutputStemFormat == AAX_eStemFormat_None && !setup.mWantsSideChain;
  if (!describable) err = AAX_ERROR_UNIMPLEMENTED;

  AAX_IComponentDescriptor* component = descriptor->NewComponentDescriptor();
  if (!component) err = AAX_ERROR_NULL_OBJECT;

  err = component->AddAudioIn(AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mInputs),
                              AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mNumInputChannels));
  err = component->AddAudioOut(AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mOutputs),
                               AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mNumOutputChannels));
  err = component->AddAudioBufferLength(AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mNumSamples));
  err = component->AddMasterBypass(AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mMasterBypass));
  if (setup.mWantsTransport)
    err = component->AddMIDINode(kAAX_FieldIndexNone, AAX_eMIDINodeType_Transport, "Transport", 0xFFFF);
  err = component->AddPrivateData(AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mPrivateData),
                                  int32_t(sizeof(AAX_SIPlugPrivateData)));

  AAX_IPropertyMap* properties = component->NewPropertyMap();
  if (!properties) err = AAX_ERROR_NULL_OBJECT;
  err = properties->AddProperty(AAX_eProperty_InputStemFormat, setup.mInputStemFormat);
  err = properties->AddProperty(AAX_eProperty_OutputStemFormat, setup.mOutputStemFormat);
  err = properties->AddProperty(AAX_eProperty_LatencyContribution, setup.mLatencyContribution);
  err = properties->AddProperty(AAX_eProperty_CanBypass, setup.mCanBypass);
  err = properties->AddProperty(AAX_eProperty_ManufacturerID, AAX_CPropertyValue(setup.mManufacturerId));
  err = properties->AddProperty(AAX_eProperty_ProductID, AAX_CPropertyValue(setup.mProductId));
  err = properties->AddProperty(AAX_eProperty_PlugInID_Native, AAX_CPropertyValue(setup.mPluginId));
  if (setup.mAudioSuiteId != kAAXNoTypeId)
    err = properties->AddProperty(AAX_eProperty_PlugInID_AudioSuite, AAX_CPropertyValue(setup.mAudioSuiteId));

  err = component->AddProcessProc_Native(RenderProcedure, properties);
  err = descriptor->AddComponent(component);
  return AAX_SUCCESS;
}

AAX_CEffectGUI_IPLUG::~AAX_CEffectGUI_IPLUG()
{
  Uninitialize();
}

AAX_Result AAX_CEffectGUI_IPLUG::Initialize(AAX_IEffectParameters* effectParameters)
{
  mPlug = dynamic_cast<IPlugAAX*>(effectParameters);
  return mPlug ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_CEffectGUI_IPLUG::Uninitialize()
{
  if (mPlug) mPlug->CloseEditor();
  mPlug = nullptr;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI_IPLUG::SetViewContainer(AAX_ViewContainer* viewContainer)
{
  if (!mPlug) return AAX_ERROR_NULL_OBJECT;
  if (viewContainer == nullptr)
  {
    mPlug->CloseEditor();
    return AAX_SUCCESS;
  }
  return mPlug->AttachEditorToHostView(viewContainer->mNativeParent) ? AAX_SUCCESS : AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectGUI_IPLUG::GetViewSize(int32_t* widthPx, int32_t* heightPx) const
{
  if (widthPx == nullptr || heightPx == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  const igraphics::IGraphics* graphics = mPlug ? mPlug->GetUI() : nullptr;
  *widthPx = graphics ? graphics->WindowWidth() : 0;
  *heightPx = graphics ? graphics->WindowHeight() : 0;
  return AAX_SUCCESS;
}

void* CreateGuiCallback()
{
  return static_cast<AAX_IEffectGUI*>(new AAX_CEffectGUI_IPLUG);
}

} // namespace iplug
