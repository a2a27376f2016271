// Host parameter values through the host road: normalised values of any double for any parameter,
// or NAME=VALUE lines as the host's command line gives them, each followed by a rendered block.
#include <cmath>
#include <sstream>

#include "host/HostError.h"
#include "host/ParamSettings.h"
#include "tests/fuzz/FuzzHost.h"

namespace
{
constexpr int32_t kBlockFrames = 64;

void SetNormalized(HostInstance& instance, const std::string& id, double value)
{
  try
  {
    instance.SetNormalized(id, value);
  }
  catch (const HostError&)
  {
    // A refused value is an answer too; the checks below hold either way.
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzz::Input input(data, size);
  const uint8_t mode = input.Take<uint8_t>();
  const int32_t channels = (mode & 2) ? 1 : 2;
  HostInstance instance(fuzz::Module().Description(), fuzz::Component(channels), 48000.0);
  const std::vector<HostParameter> parameters = instance.Parameters();
  if (mode & 1)
  {
    const std::vector<uint8_t> rest = input.Rest();
    std::istringstream lines(std::string(rest.begin(), rest.end()));
    for (std::string line; std::getline(lines, line);)
    {
      try
      {
        const ResolvedParamSetting resolved = ResolveParamSetting(ParseParamSetting(line, "--set"), instance);
        if (!(resolved.mNormalized >= 0.0 && resolved.mNormalized <= 1.0))
          fuzz::Fail("\"" + line + "\" resolves to the normalised value " +
                     std::to_string(resolved.mNormalized));
        SetNormalized(instance, resolved.mParameterId, resolved.mNormalized);
      }
      catch (const HostError&)
      {
        continue;
      }
      fuzz::CheckParameters(instance);
      fuzz::CheckFiniteRender(instance, channels, kBlockFrames, kBlockFrames);
    }
  }
  else
  {
    while (!input.Empty())
    {
      const HostParameter& parameter = parameters[input.Take<uint8_t>() % parameters.size()];
      SetNormalized(instance, parameter.mId, input.Take<double>());
      fuzz::CheckParameters(instance);
      fuzz::CheckFiniteRender(instance, channels, kBlockFrames, kBlockFrames);
    }
  }
  const std::vector<uint8_t> state = instance.SaveState();
  fuzz::CheckStateRoundTrip(instance, state);
  return 0;
}
