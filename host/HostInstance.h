#pragma once
// One effect instance made through the module's creation procedure and driven only through its
// AAX interface and the registered render procedure.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/HostCollection.h"
#include "platform/aax/AAX_IAutomationDelegate.h"
#include "platform/aax/AAX_IController.h"
#include "platform/aax/AAX_IEffectParameters.h"

class HostController final : public AAX_IController
{
public:
  AAX_Result GetSampleRate(double* sampleRateHz) const override;
  // Audio thread: one atomic store.
  AAX_Result SetSignalLatency(int32_t latencySamples) override;

  double mSampleRateHz = 48000.0;
  std::atomic<int32_t> mLatencySamples{0};
};

// Keeps the instance's set-value requests; the host answers them between blocks.
class HostAutomation final : public AAX_IAutomationDelegate
{
public:
  AAX_Result PostTouchRequest(AAX_CParamID parameterId) override;
  AAX_Result PostSetValueRequest(AAX_CParamID parameterId, double normalizedValue) override;
  AAX_Result PostReleaseRequest(AAX_CParamID parameterId) override;

  struct Request
  {
    std::string mParameterId;
    double mNormalizedValue;
  };
  std::vector<Request> mPending;
};

// A published parameter as the host sees it.
struct HostParameter
{
  std::string mId;
  std::string mName;
  AAX_EParameterKind mKind = AAX_eParameterKind_Double;
  double mMinimum = 0.0;
  double mMaximum = 1.0;
  double mDefaultNormalized = 0.0;
  bool mAutomatable = false;
  int32_t mSteps = 0;
};

class HostInstance
{
public:
  // Creates the instance and initialises it at sampleRateHz for the component. Throws HostError.
  HostInstance(const HostCollection& description, const HostComponent& component, double sampleRateHz);
  ~HostInstance();
  HostInstance(const HostInstance&) = delete;
  HostInstance& operator=(const HostInstance&) = delete;

  std::vector<HostParameter> Parameters() const;
  // The parameter of that name; throws HostError for an unknown name.
  HostParameter ParameterNamed(const std::string& name) const;
  // The host's parameter road with a normalised value; then answers the instance's requests.
  void SetNormalized(const std::string& parameterId, double normalizedValue);
  double Normalized(const std::string& parameterId) const;
  std::string DisplayText(const std::string& parameterId) const;

  // The state chunk's data bytes.
  std::vector<uint8_t> SaveState();
  // Restores data bytes as the state chunk, then answers the instance's requests. Throws HostError
  // when the bytes are not a state of this plug-in.
  void RestoreState(const std::vector<uint8_t>& data, const std::string& source);
  // The same for the first bytes of a source of `sourceBytes` bytes: refused unless that is the
  // chunk's size.
  void RestoreState(const std::vector<uint8_t>& data, const std::string& source, uint64_t sourceBytes);
  // The state chunk's size in bytes.
  uint32_t StateChunkSize() const;

  // Renders one block through the registered render procedure; channel counts are the component's.
  void Render(const float* const* inputs, float* const* outputs, int32_t nFrames) noexcept;
  int32_t LatencySamples() const { return mController.mLatencySamples.load(); }

  // The instance's AAX interface, for the editor object.
  AAX_IEffectParameters* Effect() const { return mInstance; }
  // Answers the instance's pending set-value requests (those its editor raises included).
  void AnswerRequests();

private:
  AAX_CTypeID StateChunkId() const;
  template <typename T> void WriteField(AAX_CFieldIndex field, T value) noexcept;

  const HostComponent& mComponent;
  HostController mController;
  HostAutomation mAutomation;
  AAX_IEffectParameters* mInstance = nullptr;
  std::string mMasterBypassId;
  // The context record that the render procedure reads, and the private-data block it points to.
  std::vector<std::max_align_t> mRecord;
  std::vector<std::max_align_t> mPrivateData;
};
