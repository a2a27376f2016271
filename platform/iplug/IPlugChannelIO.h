#pragma once
// Stand-in for the plug-in framework kit: the parser of a plug-in's channel-configuration text.

#include <cstdint>
#include <vector>

namespace iplug
{

// One channel configuration: the channel count of each input bus and of each output bus.
struct IOConfig
{
  std::vector<int32_t> mInputBusChannels;
  std::vector<int32_t> mOutputBusChannels;

  int32_t TotalInputChannels() const;
  int32_t TotalOutputChannels() const;
};

// The configurations of a channel text, in the order of the text, with the largest totals and bus
// counts over all of them.
struct ChannelIOList
{
  std::vector<IOConfig> mConfigs;
  int32_t mMaxInputChannels = 0;
  int32_t mMaxOutputChannels = 0;
  int32_t mMaxInputBuses = 0;
  int32_t mMaxOutputBuses = 0;
};

// Reads a channel text such as "1-1 2-2": configurations separated by blanks, each the input buses,
// a '-', then the output buses; buses within one side are separated by '.' ("2.1-2" is a stereo
// input with a mono side-chain bus to a stereo output). A bus holds 0 or more channels. A
// configuration that does not have this form is left out of the list.
ChannelIOList ParseChannelIO(const char* text);

} // namespace iplug
