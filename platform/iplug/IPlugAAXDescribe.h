#pragma once
// Stand-in for the plug-in framework kit's AAX wrapper, description side: the per-configuration
// setup record, the component description and the two creation procedures.

#include "platform/aax/AAX.h"
#include "platform/aax/AAX_IEffectDescriptor.h"
#include "platform/aax/AAX_IEffectGUI.h"
#include "platform/iplug/IPlugTimer.h"

#include <memory>

namespace iplug
{

constexpr int32_t kMaxAuxOutputStems = 32;
constexpr AAX_CTypeID kAAXNoTypeId = FourCharCode("none");

// What one algorithm component declares. The render record has no MIDI fields: DescribeAlgorithm
// refuses MIDI nodes, and values other than the defaults in the fields past mLatencyContribution.
struct AlgorithmSetupInfo
{
  bool mWantsMidiIn = false;
  bool mWantsMidiOut = false;
  bool mWantsTransport = false;
  int32_t mNumAuxOutputStems = 0; // 0..kMaxAuxOutputStems
  AAX_EStemFormat mInputStemFormat = AAX_eStemFormat_Mono;
  AAX_EStemFormat mOutputStemFormat = AAX_eStemFormat_Mono;
  bool mCanBypass = true;
  AAX_CTypeID mManufacturerId = kAAXNoTypeId;
  AAX_CTypeID mProductId = kAAXNoTypeId;
  AAX_CTypeID mPluginId = kAAXNoTypeId;     // native
  AAX_CTypeID mAudioSuiteId = kAAXNoTypeId; // 'none': no AudioSuite property
  int32_t mLatencyContribution = 0;         // samples

  bool mNeedsGlobalMidi = false;
  int32_t mNumAdditionalInputMIDINodes = 0;
  int32_t mNumMeters = 0;
  AAX_EStemFormat mHybridInputStemFormat = AAX_eStemFormat_None;
  AAX_EStemFormat mHybridOutputStemFormat = AAX_eStemFormat_None;
  bool mWantsSideChain = false;
};

// Adds one algorithm component to the effect, with RenderAllInstances as its native render
// procedure. Every AAX call is checked: a failure throws AAX::Exception::ResultError with its result
// (AAX_ERROR_UNIMPLEMENTED for a record this wrapper cannot describe). Returns AAX_SUCCESS otherwise.
AAX_Result DescribeAlgorithm(AAX_IEffectDescriptor* descriptor, const AlgorithmSetupInfo& setup);

// Creation procedure kAAX_ProcPtrID_Create_EffectParameters: a new plug-in instance through
// CreatePluginInstance, returned as its AAX_IEffectParameters part (one reference, the host's); null
// when the creation throws. Defined in IPlugAAXDescribeInPlug.h, which the plug-in includes.
void* CreateEffectCallback() noexcept;

class IPlugAAX;

// The framework's editor object as the host holds it: attaches the instance's editor to the view
// the host gives it and closes it when the view goes. While the view has a host window, it passes
// that window's input to the editor and, at the editor's frame rate, presents each frame drawn.
class AAX_CEffectGUI_IPLUG : public AAX_IEffectGUI, private AAX_IViewInput
{
public:
  ~AAX_CEffectGUI_IPLUG() override;

  // AAX_ERROR_NULL_OBJECT for an object that is not an instance of this framework.
  AAX_Result Initialize(AAX_IEffectParameters* effectParameters) override;
  // Closes an open editor first.
  AAX_Result Uninitialize() override;
  // AAX_ERROR_NULL_OBJECT before Initialize; AAX_ERROR_UNIMPLEMENTED when the instance has no editor.
  AAX_Result SetViewContainer(AAX_ViewContainer* viewContainer) override;
  // 0 x 0 while no editor is open.
  AAX_Result GetViewSize(int32_t* widthPx, int32_t* heightPx) const override;
  // Runs the calling thread's due timers (RunLoop::RunDue).
  AAX_Result TimerWakeup() override;

private:
  void OnMouseDown(float x, float y, uint32_t modifiers) override;
  void OnMouseDrag(float x, float y, float dX, float dY, uint32_t modifiers) override;
  void OnMouseUp(float x, float y, uint32_t modifiers) override;
  void OnMouseOver(float x, float y, uint32_t modifiers) override;
  void OnMouseOut() override;
  // One frame of the redraw timer: the editor's frame, presented when it drew.
  void OnRedrawTick();
  void DetachHostView();

  IPlugAAX* mPlug = nullptr;
  AAX_IHostView* mHostView = nullptr;
  std::unique_ptr<Timer> mRedrawTimer;
};

// Creation procedure kAAX_ProcPtrID_Create_EffectGUI: a new AAX_CEffectGUI_IPLUG, returned as its
// AAX_IEffectGUI part (one reference, the host's); null when the allocation fails.
void* CreateGuiCallback() noexcept;

} // namespace iplug
