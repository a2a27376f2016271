#pragma once
// A small AAX host for the tests: the controller that gives the sample rate and takes the latency,
// and an automation delegate that records the instance's requests.

#include <atomic>
#include <string>
#include <vector>

#include "platform/aax/AAX_IAutomationDelegate.h"
#include "platform/aax/AAX_IController.h"
#include "platform/aax/AAX_IEffectParameters.h"

class TestController final : public AAX_IController
{
public:
  explicit TestController(double sampleRateHz) : mSampleRateHz(sampleRateHz) {}

  AAX_Result GetSampleRate(double* sampleRateHz) const override;
  // Audio thread: records without allocating.
  AAX_Result SetSignalLatency(int32_t latencySamples) override;

  double mSampleRateHz;
  std::atomic<int32_t> mLatency{0};
  std::atomic<int32_t> mLatencyReports{0};
};

class TestAutomationDelegate final : public AAX_IAutomationDelegate
{
public:
  struct Request
  {
    enum Kind
    {
      kTouch,
      kSetValue,
      kRelease
    } mKind;
    std::string mParameterId;
    double mValue;
  };

  AAX_Result PostTouchRequest(AAX_CParamID parameterId) override;
  AAX_Result PostSetValueRequest(AAX_CParamID parameterId, double normalizedValue) override;
  AAX_Result PostReleaseRequest(AAX_CParamID parameterId) override;

  // Applies every set-value request recorded so far to the instance, as the host's answer.
  void AnswerSetValueRequests(AAX_IEffectParameters& instance);

  std::vector<Request> mRequests;
  size_t mAnswered = 0;
};

#include <initializer_list>
#include <memory>

#include "platform/iplug/IPlugAAX.h"

// Renders one block of the instance that privateData carries through the render callback, as a
// host does. Allocates nothing.
inline void RenderThroughCallback(iplug::AAX_SIPlugPrivateData* privateData,
                                  std::initializer_list<const float*> inputs,
                                  std::initializer_list<float*> outputs, int32_t nFrames,
                                  bool masterBypass = false)
{
  iplug::AAX_SIPlugRenderInfo info;
  info.mInputs = inputs.begin();
  info.mOutputs = outputs.begin();
  info.mNumInputChannels = int32_t(inputs.size());
  info.mNumOutputChannels = int32_t(outputs.size());
  info.mNumSamples = nFrames;
  info.mPrivateData = privateData;
  info.mMasterBypass = masterBypass ? 1 : 0;
  iplug::AAX_SIPlugRenderInfo* const instances[] = {&info};
  iplug::RenderAllInstances(instances, instances + 1);
}

// One instance of a plug-in class created, initialised and rendered the way a host does it, and
// released through its reference counting at the end.
template <typename Plugin> class HostedInstance
{
public:
  explicit HostedInstance(double sampleRateHz = 44100.0, bool withAutomation = true)
      : mController(sampleRateHz), mPlugin(new Plugin(iplug::CreationInfo{}))
  {
    mPrivateData.mPlug = mPlugin;
    mInitResult = mPlugin->Initialize(&mController, withAutomation ? &mAutomation : nullptr);
  }
  ~HostedInstance() { mPlugin->Release(); }
  HostedInstance(const HostedInstance&) = delete;
  HostedInstance& operator=(const HostedInstance&) = delete;

  Plugin& operator*() { return *mPlugin; }
  Plugin* operator->() { return mPlugin; }

  // The host road: a normalised value for an AAX identifier.
  AAX_Result SetHostValue(const char* parameterId, double normalizedValue)
  {
    return mPlugin->SetParameterNormalizedValue(parameterId, normalizedValue);
  }

  // Renders one block through the render callback: one output per input channel.
  // Allocates nothing, so that it can run inside a RealTimeGuard.
  void Render(std::initializer_list<const float*> inputs, std::initializer_list<float*> outputs,
              int32_t nFrames, bool masterBypass = false)
  {
    RenderThroughCallback(&mPrivateData, inputs, outputs, nFrames, masterBypass);
  }

  TestController mController;
  TestAutomationDelegate mAutomation;
  AAX_Result mInitResult = AAX_SUCCESS;

private:
  Plugin* mPlugin;
  iplug::AAX_SIPlugPrivateData mPrivateData;
};
