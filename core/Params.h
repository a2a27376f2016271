#pragma once
// The plug-in's seven parameters: their indices, display texts and set-up.

#include <array>
#include <cstdint>

namespace iplug
{
class IEditorDelegate;
}

enum ParamIndex : int32_t
{
  kLowGain = 0,
  kHighGain = 1,
  kPresenceFreq = 2,
  kPresenceGain = 3,
  kDrive = 4,
  kBypass = 5,
  kOversample = 6,
  kParamCount = 7
};

// Editor display texts, one per whole value from 0 up. Shown in the editor only; the host shows
// plain numbers.
inline constexpr std::array<const char*, 11> kGainDisplayTexts = {
    "-15dB", "-12dB", "-9dB", "-6dB", "-3dB", "0dB", "3dB", "6dB", "9dB", "12dB", "15dB"};
inline constexpr std::array<const char*, 5> kPresenceFreqDisplayTexts = {"0.7kHz", "1kHz", "1.4kHz", "2kHz",
                                                                         "3kHz"};
inline constexpr std::array<const char*, 5> kPresenceGainDisplayTexts = {"0dB", "2dB", "4dB", "6dB", "8dB"};
inline constexpr std::array<const char*, 2> kOversampleDisplayTexts = {"OS - OFF", "OS - ON"};

// Initialises the seven parameters of a new instance and attaches their display texts, in this
// order: low gain, high gain, presence frequency, presence gain, bypass, oversample, drive. Runs on
// the constructing thread; calls no parameter-change hook. A failure inside the framework's
// initialisers passes on as its exception.
void SetUpParams(iplug::IEditorDelegate& delegate);
