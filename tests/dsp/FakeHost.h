#pragma once

#include <cstdint>

#include "dsp/ProcessingHost.h"

// Test double of the platform side of the processing: a settable sample rate and channel count,
// and a record of latency reports. Allocates nothing.
class FakeHost final : public ProcessingHost
{
public:
  double SampleRate() const noexcept override { return mSampleRateHz; }
  int32_t ReportedLatency() const noexcept override { return mReportedLatency; }
  void ReportLatency(int32_t latencySamples) noexcept override
  {
    mReportedLatency = latencySamples;
    ++mReportCount;
  }
  int32_t CountConnectedChannels() const noexcept override { return mConnectedChannels; }

  double mSampleRateHz = 48000.0;
  int32_t mReportedLatency = 0;
  int32_t mReportCount = 0;
  int32_t mConnectedChannels = 2;
};
