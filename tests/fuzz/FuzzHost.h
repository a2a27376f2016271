#pragma once
// What the fuzz targets share: the module loaded once through its exports, a reader of the fuzz
// input, and the invariants that every target checks.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/HostInstance.h"
#include "host/HostModule.h"
#include "host/OpenEditor.h"

namespace fuzz
{
// The module, loaded and registered on first use and kept for the process.
const HostModule& Module();
// The component for mono (1) or stereo (2) audio.
const HostComponent& Component(int32_t channels);

// Reports the broken invariant and aborts, so that libFuzzer keeps the input as a reproducer.
[[noreturn]] void Fail(const std::string& what);

// Takes values from the front of the fuzz input; once it runs out, every value is zero.
class Input
{
public:
  Input(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
  template <typename T> T Take()
  {
    T value{};
    const size_t n = mPosition + sizeof(T) <= mSize ? sizeof(T) : mSize - mPosition;
    std::memcpy(&value, mData + mPosition, n);
    mPosition += n;
    return value;
  }
  std::vector<uint8_t> Rest()
  {
    std::vector<uint8_t> rest(mData + mPosition, mData + mSize);
    mPosition = mSize;
    return rest;
  }
  bool Empty() const { return mPosition >= mSize; }

private:
  const uint8_t* mData;
  size_t mSize;
  size_t mPosition = 0;
};

// Every parameter as the host sees it: its normalised value in 0..1, and whole steps for the
// stepped ones (integer and boolean kinds).
void CheckParameters(const HostInstance& instance);
// A saved state: 68 bytes whose seven values lie in their ranges, whole where stepped, and match
// what the host road reports.
void CheckState(const HostInstance& instance, const std::vector<uint8_t>& state);
// The state restores to itself: saving after restoring gives the same editor size record and the
// same values.
void CheckStateRoundTrip(HostInstance& instance, const std::vector<uint8_t>& state);
// The open editor within its size limits: the size record that it saves holds 68..272 x 320..1280
// units and a scale of 0.5..2, and its view is that size at that scale.
void CheckOpenEditor(OpenEditor& editor, HostInstance& instance);
// Renders `frames` of a finite test signal in blocks of `blockFrames`; every output sample is finite.
void CheckFiniteRender(HostInstance& instance, int32_t channels, int32_t frames, int32_t blockFrames);
// Renders the given (finite or not) channels; when all input is finite, so is all output.
void CheckRender(HostInstance& instance, const std::vector<std::vector<float>>& input, int32_t blockFrames);
} // namespace fuzz
