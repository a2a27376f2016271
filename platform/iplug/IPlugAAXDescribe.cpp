// Stand-in for the plug-in framework kit's AAX wrapper, description side.
#include "platform/iplug/IPlugAAXDescribe.h"

#include "platform/aax/AAX_CheckedResult.h"
#include "platform/iplug/IPlugAAX.h"
#if !defined(NO_IGRAPHICS)
#include "platform/iplug/igraphics/IGraphics.h"

#include <cairo.h>

#include <chrono>
#endif
#include <new>

namespace iplug
{

namespace
{
// The host passes the context records untyped; each one is an AAX_SIPlugRenderInfo.
void RenderProcedure(void* const instancesBegin[], const void* instancesEnd) noexcept
{
  // The host's untyped records are read as render records; this relies on the component below
  // being described by the field offsets of AAX_SIPlugRenderInfo.
  RenderAllInstances(reinterpret_cast<AAX_SIPlugRenderInfo* const*>(instancesBegin), instancesEnd);
}
} // namespace

// Describes one native algorithm component whose fields are all offsets into AAX_SIPlugRenderInfo,
// which RenderBlock reads.
AAX_Result DescribeAlgorithm(AAX_IEffectDescriptor* descriptor, const AlgorithmSetupInfo& setup)
{
  AAX_CheckedResult err;
  if (!descriptor) err = AAX_ERROR_NULL_OBJECT;
  // The render record has no fields for MIDI, meters, extra stems or a side chain.
  const bool describable = !setup.mWantsMidiIn && !setup.mWantsMidiOut && setup.mNumAuxOutputStems == 0 &&
                           !setup.mNeedsGlobalMidi && setup.mNumAdditionalInputMIDINodes == 0 &&
                           setup.mNumMeters == 0 && setup.mHybridInputStemFormat == AAX_eStemFormat_None &&
                           setup.mHybridOutputStemFormat == AAX_eStemFormat_None && !setup.mWantsSideChain;
  // A setup asking for MIDI, meters, extra stems, hybrid stems or a side chain is given
  // AAX_ERROR_UNIMPLEMENTED.
  if (!describable) err = AAX_ERROR_UNIMPLEMENTED;

  AAX_IComponentDescriptor* component = descriptor->NewComponentDescriptor();
  if (!component) err = AAX_ERROR_NULL_OBJECT;

  // Each audio direction is tied to a channel-pointer field and its channel-count field; the
  // buffer length goes to mNumSamples.
  err = component->AddAudioIn(AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mInputs),
                              AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mNumInputChannels));
  err = component->AddAudioOut(AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mOutputs),
                               AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mNumOutputChannels));
  err = component->AddAudioBufferLength(AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mNumSamples));
  // The host writes its master bypass state into mMasterBypass, which RunProcessBlock tests.
  err = component->AddMasterBypass(AAX_FIELD_INDEX(AAX_SIPlugRenderInfo, mMasterBypass));
  if (setup.mWantsTransport)
    err = component->AddMIDINode(kAAX_FieldIndexNone, AAX_eMIDINodeType_Transport, "Transport", 0xFFFF);
  // The private data is sized to AAX_SIPlugPrivateData, so the size check in
  // IPlugAAX::ResetFieldData passes when the instance writes itself there.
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
  // The AudioSuite identifier is added only when the setup supplies one other than kAAXNoTypeId.
  if (setup.mAudioSuiteId != kAAXNoTypeId)
    err = properties->AddProperty(AAX_eProperty_PlugInID_AudioSuite, AAX_CPropertyValue(setup.mAudioSuiteId));

  err = component->AddProcessProc_Native(RenderProcedure, properties);
  err = descriptor->AddComponent(component);
  return AAX_SUCCESS;
}

#if !defined(NO_IGRAPHICS)
AAX_CEffectGUI_IPLUG::~AAX_CEffectGUI_IPLUG()
{
  // Calling Uninitialize here drops the timer and host input and closes the editor even when the
  // host never called Uninitialize.
  Uninitialize();
}

AAX_Result AAX_CEffectGUI_IPLUG::Initialize(AAX_IEffectParameters* effectParameters)
{
  // A parameters object that is not an IPlugAAX leaves mPlug null and gives AAX_ERROR_NULL_OBJECT;
  // every other call then does nothing.
  mPlug = dynamic_cast<IPlugAAX*>(effectParameters);
  return mPlug ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_CEffectGUI_IPLUG::Uninitialize()
{
  // The redraw timer and host input are dropped before the editor closes.
  DetachHostView();
  if (mPlug) mPlug->CloseEditor();
  mPlug = nullptr;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI_IPLUG::SetViewContainer(AAX_ViewContainer* viewContainer)
{
  if (!mPlug) return AAX_ERROR_NULL_OBJECT;
  // Every new container first drops the previous view's timer and input. A null container then
  // only closes the editor.
  DetachHostView();
  if (viewContainer == nullptr)
  {
    mPlug->CloseEditor();
    return AAX_SUCCESS;
  }
  igraphics::IGraphics* graphics = mPlug->AttachEditorToHostView(viewContainer->mNativeParent);
  // With no editor, mHostView stays null after the detach above.
  if (graphics == nullptr) return AAX_ERROR_UNIMPLEMENTED;
  // Without a host view, the editor is open in the native parent but receives no redraw timer and
  // no forwarded input.
  if (viewContainer->mHostView != nullptr)
  {
    mHostView = viewContainer->mHostView;
    mHostView->SetInput(this);
    // The redraw tick is set to the context's window timer period.
    mRedrawTimer =
        Timer::Create([this](Timer&) { OnRedrawTick(); }, uint32_t(graphics->WindowTimerPeriodMs()));
  }
  return AAX_SUCCESS;
}

void AAX_CEffectGUI_IPLUG::DetachHostView()
{
  mRedrawTimer.reset();
  if (mHostView != nullptr) mHostView->SetInput(nullptr);
  mHostView = nullptr;
}

AAX_Result AAX_CEffectGUI_IPLUG::TimerWakeup()
{
  RunLoop::RunDue();
  return AAX_SUCCESS;
}

void AAX_CEffectGUI_IPLUG::OnRedrawTick()
{
  igraphics::IGraphics* graphics = mPlug ? mPlug->GetUI() : nullptr;
  if (graphics == nullptr || mHostView == nullptr) return;
  // The frame time is given in seconds since the run-loop clock's epoch.
  const double nowSeconds = std::chrono::duration<double>(RunLoop::Clock::now().time_since_epoch()).count();
  // When OnFrame returns false, nothing is presented for this tick.
  if (!graphics->OnFrame(nowSeconds)) return;
  cairo_surface_t* surface = graphics->GetCanvas().GetSurface();
  // Cairo requires a flush before its pixel data is read directly, so pending drawing reaches
  // memory first.
  cairo_surface_flush(surface);
  mHostView->Present(cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                     cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface));
}

namespace
{
igraphics::IMouseMod MouseModOf(uint32_t modifiers)
{
  igraphics::IMouseMod mod;
  // Only shift, control and alt are mapped; any other modifier bit is ignored.
  mod.S = (modifiers & kAAX_ViewModifier_Shift) != 0;
  mod.C = (modifiers & kAAX_ViewModifier_Ctrl) != 0;
  mod.A = (modifiers & kAAX_ViewModifier_Alt) != 0;
  return mod;
}
} // namespace

void AAX_CEffectGUI_IPLUG::OnMouseDown(float x, float y, uint32_t modifiers)
{
  // Mouse events are forwarded only while an editor is open; otherwise they are dropped.
  if (igraphics::IGraphics* graphics = mPlug ? mPlug->GetUI() : nullptr)
    graphics->OnMouseDown(x, y, MouseModOf(modifiers));
}

void AAX_CEffectGUI_IPLUG::OnMouseDrag(float x, float y, float dX, float dY, uint32_t modifiers)
{
  if (igraphics::IGraphics* graphics = mPlug ? mPlug->GetUI() : nullptr)
    graphics->OnMouseDrag(x, y, dX, dY, MouseModOf(modifiers));
}

void AAX_CEffectGUI_IPLUG::OnMouseUp(float x, float y, uint32_t modifiers)
{
  if (igraphics::IGraphics* graphics = mPlug ? mPlug->GetUI() : nullptr)
    graphics->OnMouseUp(x, y, MouseModOf(modifiers));
}

void AAX_CEffectGUI_IPLUG::OnMouseOver(float x, float y, uint32_t modifiers)
{
  if (igraphics::IGraphics* graphics = mPlug ? mPlug->GetUI() : nullptr)
    graphics->OnMouseOver(x, y, MouseModOf(modifiers));
}

void AAX_CEffectGUI_IPLUG::OnMouseOut()
{
  if (igraphics::IGraphics* graphics = mPlug ? mPlug->GetUI() : nullptr) graphics->OnMouseOut();
}

AAX_Result AAX_CEffectGUI_IPLUG::GetViewSize(int32_t* widthPx, int32_t* heightPx) const
{
  if (widthPx == nullptr || heightPx == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  const igraphics::IGraphics* graphics = mPlug ? mPlug->GetUI() : nullptr;
  *widthPx = graphics ? graphics->WindowWidth() : 0;
  *heightPx = graphics ? graphics->WindowHeight() : 0;
  return AAX_SUCCESS;
}

void* CreateGuiCallback() noexcept
{
  // nothrow new returns null on failure instead of throwing out of a noexcept function. The cast
  // makes the void* hold an AAX_IEffectGUI pointer, so the receiver has to cast it back to that
  // type.
  return static_cast<AAX_IEffectGUI*>(new (std::nothrow) AAX_CEffectGUI_IPLUG);
}
#endif

} // namespace iplug
