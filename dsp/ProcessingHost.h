#pragma once

#include <cstdint>

// What the per-block processing needs from the platform that runs it: the sample rate, the latency
// last reported, a way to report a new one, and the number of connected output channels.
// All four are called on the audio thread and must not allocate, lock or throw.
class ProcessingHost
{
public:
  // Sample rate in hertz.
  virtual double SampleRate() const noexcept = 0;
  // Latency in samples at the host's rate, as last reported.
  virtual int32_t ReportedLatency() const noexcept = 0;
  // Tells the host a new latency in samples; the processing calls it only when the latency changes.
  virtual void ReportLatency(int32_t latencySamples) noexcept = 0;
  // Number of output channels the host has connected (1 in the mono configuration, 2 in stereo).
  virtual int32_t CountConnectedChannels() const noexcept = 0;

protected:
  ~ProcessingHost() = default;
};
