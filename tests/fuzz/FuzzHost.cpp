/*
 * Shared checks for the fuzz targets, each ending the process through Fail with a one-line reason
 * when an invariant breaks. A saved state is read as 68 bytes: an editor size record (width and
 * height as int32, scale as float), then seven float64 values in the order of the host's first
 * seven parameters. CheckState holds those values against each parameter's range and its
 * normalised value, and CheckStateRoundTrip restores a state and saves again to compare.
 * CheckOpenEditor reads the size record and compares it with the view's pixels. CheckRender feeds
 * an instance block by block and checks the output.
 */
#include "tests/fuzz/FuzzHost.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fuzz
{
namespace
{
// The state: the editor size record (12 bytes), then the seven values as float64.
constexpr size_t kStateBytes = 68;
// 68 = 12 + 7 × 8: value i starts at byte 12 + 8·i, so index 1 sits at 20 and index 4 at 44.
constexpr size_t kStateValuesOffset = 12;
constexpr int32_t kPluginParameters = 7;
// The editor's size limits, unscaled, and its scale's bounds.
constexpr int32_t kMinWidth = 68, kMaxWidth = 272;
constexpr int32_t kMinHeight = 320, kMaxHeight = 1280;
constexpr float kMinScale = 0.5f, kMaxScale = 2.f;
// How far a value read back through the normalised road may lie from the stored one.
constexpr double kRoadTolerance = 1e-9;
} // namespace

const HostModule& Module()
{
  // Kept loaded until the process ends, as a host keeps a module it uses: what the module holds
  // stays reachable for the leak check at exit.
  static const HostModule* const module = new HostModule(TULVO_MODULE);
  return *module;
}

const HostComponent& Component(int32_t channels)
{
  const HostComponent* component = Module().Description().ComponentForChannels(channels);
  // Fail never returns, so the dereference below only runs for a component that was found.
  if (component == nullptr) Fail("the module has no component for " + std::to_string(channels) + " channels");
  return *component;
}

void Fail(const std::string& what)
{
  // The reason is written and flushed before abort, which need not flush open streams, so it
  // reaches the crash log next to the reproducer that libFuzzer keeps.
  std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

void CheckParameters(const HostInstance& instance)
{
  for (const HostParameter& parameter : instance.Parameters())
  {
    const double normalized = instance.Normalized(parameter.mId);
    // Written as a negated range test so that a NaN normalised value fails as well, since both
    // comparisons are false for it.
    if (!(normalized >= 0.0 && normalized <= 1.0))
      Fail("parameter \"" + parameter.mName + "\" holds the normalised value " + std::to_string(normalized));
    // Only continuous parameters skip the step test; every other kind must sit on one of mSteps
    // evenly spaced points from 0 to 1.
    if (parameter.mKind == AAX_eParameterKind_Double) continue;
    const double steps = normalized * double(parameter.mSteps - 1);
    // Fewer than two steps fails outright, since there is no spacing; with 11 steps, 0.3 gives 3.0
    // and passes, while 0.35 gives 3.5 and fails.
    if (parameter.mSteps < 2 || std::fabs(steps - std::round(steps)) > kRoadTolerance)
      Fail("stepped parameter \"" + parameter.mName + "\" holds the normalised value " +
           std::to_string(normalized) + " of " + std::to_string(parameter.mSteps) + " steps");
  }
}

void CheckState(const HostInstance& instance, const std::vector<uint8_t>& state)
{
  if (state.size() != kStateBytes) Fail("a saved state of " + std::to_string(state.size()) + " bytes");
  const std::vector<HostParameter> parameters = instance.Parameters();
  // The loop pairs value i of the state with the host's parameter i, so at least seven parameters
  // must exist before indexing.
  if (parameters.size() < size_t(kPluginParameters)) Fail("fewer parameters than the plug-in's seven");
  for (int32_t i = 0; i < kPluginParameters; ++i)
  {
    const HostParameter& parameter = parameters[size_t(i)];
    double value = 0.0;
    // Copied with memcpy because value i starts at byte 12 + 8·i, which is not a multiple of 8, so
    // the bytes cannot be read in place as a double.
    std::memcpy(&value, state.data() + kStateValuesOffset + 8 * size_t(i), sizeof value);
    const std::string what = "stored \"" + parameter.mName + "\" = " + std::to_string(value);
    // A NaN fails here too, since neither comparison holds for it.
    if (!(value >= parameter.mMinimum && value <= parameter.mMaximum)) Fail(what + " outside its range");
    if (parameter.mKind != AAX_eParameterKind_Double && value != std::round(value)) Fail(what + " not whole");
    // The value the host reports, mapped back linearly: for a range of -24..24 a normalised 0.75
    // gives -24 + 0.75 × 48 = 12.
    const double road =
        parameter.mMinimum + instance.Normalized(parameter.mId) * (parameter.mMaximum - parameter.mMinimum);
    // The tolerance scales with the range, so for a range of 48 the stored and reported values may
    // differ by up to 4.8e-8.
    if (std::fabs(road - value) > kRoadTolerance * (parameter.mMaximum - parameter.mMinimum))
      Fail(what + " while the host road gives " + std::to_string(road));
  }
}

void CheckStateRoundTrip(HostInstance& instance, const std::vector<uint8_t>& state)
{
  // Checked before restoring, so a malformed saved state is reported as such and not as a restore
  // failure.
  CheckState(instance, state);
  try
  {
    instance.RestoreState(state, "the saved state");
  }
  catch (const std::exception& error)
  {
    Fail(std::string("a saved state does not restore: ") + error.what());
  }
  // The same values (a negative zero and zero are the same value), and the same editor size record.
  const std::vector<uint8_t> again = instance.SaveState();
  // The size is tested first so that the 12-byte memcmp never reads past a shorter save; the input
  // state already passed CheckState at 68 bytes.
  if (again.size() != kStateBytes || std::memcmp(again.data(), state.data(), kStateValuesOffset) != 0)
    Fail("a saved state restores to another editor size record");
  for (int32_t i = 0; i < kPluginParameters; ++i)
  {
    double saved = 0.0, restored = 0.0;
    std::memcpy(&saved, state.data() + kStateValuesOffset + 8 * size_t(i), sizeof saved);
    std::memcpy(&restored, again.data() + kStateValuesOffset + 8 * size_t(i), sizeof restored);
    // Numeric comparison: -0.0 and 0.0 compare equal, and NaN cannot reach here because CheckState
    // has already refused it.
    if (saved != restored)
      Fail("value " + std::to_string(i) + " of a saved state restores as " + std::to_string(restored) +
           " instead of " + std::to_string(saved));
  }
  CheckParameters(instance);
}

void CheckOpenEditor(OpenEditor& editor, HostInstance& instance)
{
  // The editor is woken before saving, so the size record below is read after the wake.
  editor.Wake();
  const std::vector<uint8_t> state = instance.SaveState();
  if (state.size() != kStateBytes) Fail("a saved state of " + std::to_string(state.size()) + " bytes");
  int32_t width = 0, height = 0;
  float scale = 0.f;
  // Record layout: width at bytes 0..3, height at 4..7, scale at 8..11, all copied out byte by
  // byte.
  std::memcpy(&width, state.data(), sizeof width);
  std::memcpy(&height, state.data() + 4, sizeof height);
  std::memcpy(&scale, state.data() + 8, sizeof scale);
  const std::string record =
      std::to_string(width) + " x " + std::to_string(height) + " units at scale " + std::to_string(scale);
  if (width < kMinWidth || width > kMaxWidth || height < kMinHeight || height > kMaxHeight ||
      !(scale >= kMinScale && scale <= kMaxScale))
    Fail("the open editor is " + record);
  int32_t widthPx = 0, heightPx = 0;
  editor.ViewSizePx(widthPx, heightPx);
  // Rounded with lround, which rounds halves away from zero: 100 units at scale 0.75 must give 75
  // pixels, and 69 units at 0.5 must give 35.
  if (widthPx != std::lround(double(width) * scale) || heightPx != std::lround(double(height) * scale))
    Fail("the open editor of " + record + " has a view of " + std::to_string(widthPx) + " x " +
         std::to_string(heightPx) + " pixels");
}

void CheckRender(HostInstance& instance, const std::vector<std::vector<float>>& input, int32_t blockFrames)
{
  // The first channel's length is used for every channel, so callers pass channels of equal
  // length; no channels means no render and no checks.
  const size_t frames = input.empty() ? 0 : input.front().size();
  bool finite = true;
  for (const std::vector<float>& channel : input)
    for (const float sample : channel)
      finite = finite && std::isfinite(sample);
  // The output starts zeroed and is filled block by block at the same offsets as the input.
  std::vector<std::vector<float>> output(input.size(), std::vector<float>(frames));
  std::vector<const float*> in(input.size());
  std::vector<float*> out(input.size());
  for (size_t start = 0; start < frames; start += size_t(blockFrames))
  {
    // The last block takes what remains: 1000 frames in blocks of 512 render as 512, then 488.
    const size_t n = std::min(size_t(blockFrames), frames - start);
    for (size_t c = 0; c < input.size(); ++c)
    {
      // Both pointer arrays are moved to the block's start in every channel before each call.
      in[c] = input[c].data() + start;
      out[c] = output[c].data() + start;
    }
    instance.Render(in.data(), out.data(), int32_t(n));
  }
  // Non-finite input only has to render without aborting; its output is not checked.
  if (!finite) return;
  for (size_t c = 0; c < output.size(); ++c)
    for (size_t f = 0; f < frames; ++f)
      if (!std::isfinite(output[c][f]))
        Fail("output sample " + std::to_string(f) + " of channel " + std::to_string(c) + " is " +
             std::to_string(output[c][f]) + " for finite input");
}

void CheckFiniteRender(HostInstance& instance, int32_t channels, int32_t frames, int32_t blockFrames)
{
  std::vector<std::vector<float>> input(static_cast<size_t>(channels),
                                        std::vector<float>(static_cast<size_t>(frames)));
  for (size_t c = 0; c < input.size(); ++c)
    for (size_t f = 0; f < input[c].size(); ++f)
      input[c][f] = float(0.9 * std::sin(0.03 * double(f) * double(c + 1)));
  CheckRender(instance, input, blockFrames);
}
} // namespace fuzz

// Loads the module before fuzzing starts, so that libFuzzer counts the module's coverage as well.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  // The first call loads the module.
  fuzz::Module();
  return 0;
}
