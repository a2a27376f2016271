/*
 * Runs the render command: parses its options, checks the input and output paths, loads the
 * module, creates one instance for the input's channel count, applies a stored state and the
 * settings, renders block by block with timed parameter changes, and writes the audio and an
 * optional state. The instance lives in an inner block so it is destroyed before the module and
 * before any output is staged. The outputs are staged and committed together.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host/Audio.h"
#include "host/Commands.h"
#include "host/HostError.h"
#include "host/HostInstance.h"
#include "host/HostModule.h"
#include "host/OutputFile.h"
#include "host/ParamSettings.h"
#include "platform/win/FileNames.h"

namespace
{

constexpr int32_t kDefaultBlockFrames = 512;
constexpr int32_t kMaxBlockFrames = 65536;

// A value given by parameter name, in the parameter's own unit.
struct Setting
{
  ParamSetting mGiven;
  int64_t mFrame = 0; // for --at: applied before the first block that starts at or after it
  ResolvedParamSetting mResolved;
};

int64_t ParseCount(const std::string& text, const std::string& what)
{
  // At most 15 digits keeps std::stoll below 10^15, far from overflow; signs, blanks and empty
  // text are refused.
  if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos)
    throw HostError(what + ": \"" + text + "\" is not a whole number of frames");
  return std::stoll(text);
}

Setting ParseAt(const std::string& text)
{
  const size_t colon = text.find(':');
  // Only the first colon splits, so the frame text holds no colon while the setting after it may.
  if (colon == std::string::npos) throw HostError("--at: expected FRAME:NAME=VALUE, got \"" + text + "\"");
  Setting setting;
  setting.mGiven = ParseParamSetting(text.substr(colon + 1), "--at");
  setting.mFrame = ParseCount(text.substr(0, colon), "--at");
  return setting;
}

} // namespace

int RunRenderCommand(int argc, char** argv)
{
  std::string modulePath, inPath, outPath, stateInPath, stateOutPath;
  int32_t blockFrames = kDefaultBlockFrames;
  bool masterBypass = false;
  std::vector<Setting> settings, changes;
  for (int i = 0; i < argc; ++i)
  {
    const std::string option = argv[i];
    const bool hasValue = i + 1 < argc;
    // --master-bypass takes no value, so it is tested before the value check every other option
    // needs; a last option without its value is refused. Repeated path options keep the last;
    // --set and --at accumulate.
    if (option == "--master-bypass")
      masterBypass = true;
    else if (!hasValue)
      throw HostError("render: \"" + option + "\" is not an option or lacks its value");
    else if (option == "--module")
      modulePath = argv[++i];
    else if (option == "--in")
      inPath = argv[++i];
    else if (option == "--out")
      outPath = argv[++i];
    else if (option == "--state-in")
      stateInPath = argv[++i];
    else if (option == "--state-out")
      stateOutPath = argv[++i];
    else if (option == "--set")
      settings.emplace_back().mGiven = ParseParamSetting(argv[++i], "--set");
    else if (option == "--at")
      changes.push_back(ParseAt(argv[++i]));
    else if (option == "--block")
    {
      const int64_t frames = ParseCount(argv[++i], "--block");
      if (frames < 1 || frames > kMaxBlockFrames)
        throw HostError("--block: " + std::to_string(frames) + " frames is outside 1.." +
                        std::to_string(kMaxBlockFrames));
      blockFrames = int32_t(frames);
    }
    else
      throw HostError("render: unknown option \"" + option + "\"");
  }
  if (outPath.empty()) throw HostError("render: --out FILE.wav is required");
  // Bad input and outputs that cannot be written are found before anything is written.
  RefuseSameFiles(
      {{"--in", inPath}, {"--out", outPath}, {"--state-in", stateInPath}, {"--state-out", stateOutPath}});
  // Called only for their throws, so a folder or device is refused before a long render rather
  // than after it.
  OutputTarget(outPath);
  if (!stateOutPath.empty()) OutputTarget(stateOutPath);
  std::optional<BinaryInput> stateIn;
  if (!stateInPath.empty()) stateIn.emplace(stateInPath);

  const AudioData input = inPath.empty() ? DefaultInput() : ReadAudioFile(inPath);
  HostModule module(modulePath.empty() ? HostModule::DefaultPath() : modulePath);
  const int32_t channels = int32_t(input.mChannels.size());
  const HostComponent* component = module.Description().ComponentForChannels(channels);
  // A component whose outputs differ from its inputs is refused too, since the output buffers are
  // sized from the input's channel count.
  if (component == nullptr || component->OutputChannels() != channels)
    throw HostError((inPath.empty() ? std::string("input") : inPath) + ": " + std::to_string(channels) +
                    " channels; the effect takes 1 or 2");

  AudioData output;
  output.mSampleRateHz = input.mSampleRateHz;
  output.mChannels.assign(size_t(channels), std::vector<float>(size_t(input.Frames())));
  std::vector<uint8_t> stateOut;
  int32_t latencySamples = 0;
  {
    HostInstance instance(module.Description(), *component, input.mSampleRateHz);
    // Every name is resolved before the state is restored, so an unknown name or an out-of-range
    // value stops the command before the instance is changed.
    for (Setting& setting : settings)
      setting.mResolved = ResolveParamSetting(setting.mGiven, instance);
    for (Setting& change : changes)
      change.mResolved = ResolveParamSetting(change.mGiven, instance);
    // A stable sort keeps command-line order among changes at the same frame, so the later one is
    // applied last and wins.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Setting& a, const Setting& b) { return a.mFrame < b.mFrame; });

    // As a host does once the instance is initialised: the stored state, then the settings.
    if (stateIn)
    {
      // No more than a state chunk holds is read, whatever the file's size.
      uint64_t stateBytes = 0;
      const std::vector<uint8_t> state = stateIn->ReadAtMost(instance.StateChunkSize(), stateBytes);
      instance.RestoreState(state, stateInPath, stateBytes);
    }
    for (const Setting& setting : settings)
      instance.SetNormalized(setting.mResolved.mParameterId, setting.mResolved.mNormalized);
    if (masterBypass) instance.SetNormalized(instance.ParameterNamed("Master Bypass").mId, 1.0);

    std::vector<const float*> inputs(static_cast<size_t>(channels));
    std::vector<float*> outputs(static_cast<size_t>(channels));
    size_t nextChange = 0;
    for (int64_t start = 0; start < input.Frames(); start += blockFrames)
    {
      // A change applies at a block start, not at its exact frame. Example: with 512-frame blocks
      // a change at frame 700 is applied before the block starting at 1024; changes at or past the
      // input's length are never applied.
      for (; nextChange < changes.size() && changes[nextChange].mFrame <= start; ++nextChange)
        instance.SetNormalized(changes[nextChange].mResolved.mParameterId,
                               changes[nextChange].mResolved.mNormalized);
      // The last block may be shorter: 1000 frames in 512-frame blocks render as 512 then 488.
      const int32_t frames = int32_t(std::min<int64_t>(blockFrames, input.Frames() - start));
      for (size_t c = 0; c < size_t(channels); ++c)
      {
        inputs[c] = input.mChannels[c].data() + start;
        outputs[c] = output.mChannels[c].data() + start;
      }
      instance.Render(inputs.data(), outputs.data(), frames);
    }
    // Read after rendering, since the render procedure reports latency through the controller's
    // atomic.
    latencySamples = instance.LatencySamples();
    if (!stateOutPath.empty()) stateOut = instance.SaveState();
  }

  // Both files are complete before either takes its place.
  StagedFile wav = StageWavFile(outPath, output);
  // CommitAll renames neither file until both are finished and their targets checked again.
  std::optional<StagedFile> state;
  if (!stateOutPath.empty()) state.emplace(StageBinaryFile(stateOutPath, stateOut));
  std::vector<StagedFile*> staged{&wav};
  if (state) staged.push_back(&*state);
  CommitAll(staged);
  std::printf("rendered %lld frames, %d channel%s at %g Hz to ", static_cast<long long>(input.Frames()),
              int(channels), channels == 1 ? "" : "s", input.mSampleRateHz);
  PrintUtf8(stdout, outPath + "\n");
  std::printf("latency: %d samples\n", int(latencySamples));
  return 0;
}
