#pragma once
// Stand-in for the AAX SDK's host controller interface, as far as an effect instance uses it.

#include <cstdint>

#include "platform/aax/AAX.h"

class AAX_IController
{
public:
  // The sample rate in hertz at which the host runs the instance.
  virtual AAX_Result GetSampleRate(double* sampleRateHz) const = 0;
  // Tells the host the instance's latency in samples. Called on the audio thread: the host's
  // implementation must not allocate, lock or throw.
  virtual AAX_Result SetSignalLatency(int32_t latencySamples) = 0;

protected:
  ~AAX_IController() = default;
};
