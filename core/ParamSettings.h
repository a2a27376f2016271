#pragma once
// How a parameter value becomes processing settings.

#include <array>
#include <cstdint>

class ChannelProcessor;

// Band gain in dB of each whole value of "Low Gain" and "High Gain" (3 k - 15).
inline constexpr std::array<double, 11> kGainStepsDb = {-15.0, -12.0, -9.0, -6.0, -3.0, 0.0,
                                                        3.0,   6.0,   9.0,  12.0, 15.0};
// Presence bell frequency in Hz of each whole value of "Presence Frequency".
inline constexpr std::array<double, 5> kPresenceFreqsHz = {700.0, 1000.0, 1400.0, 2000.0, 3000.0};
// Presence bell gain in dB and its quality factor, set together by "Presence Gain". The Q does not
// grow in equal steps.
inline constexpr std::array<double, 5> kPresenceGainsDb = {0.0, 2.0, 4.0, 6.0, 8.0};
inline constexpr std::array<double, 5> kPresenceQs = {0.1, 0.2, 0.3, 0.5, 0.7};
// "Oversample" on: the latency in samples at the host's rate (the factor is the processing's
// kOversampleFactorOn).
inline constexpr int32_t kOversampleLatencySamples = 64;

// Writes the settings that belong to parameter paramIdx from its current value (its own unit),
// with relaxed atomic stores. An index outside 0..6, a value that is not a number, an integer
// parameter's value whose truncation lies outside the 32-bit range, and a whole value outside the
// parameter's table change nothing. Allocates nothing, takes no lock.
void ApplyParamToSettings(int32_t paramIdx, double value, ChannelProcessor& processor) noexcept;
