// The host's audio file reader on any bytes: it reads what the file holds or refuses it with
// HostError; what it reads renders to finite output when the samples are finite.
#include <sys/mman.h>
#include <unistd.h>

#include "host/Audio.h"
#include "host/HostError.h"
#include "tests/fuzz/FuzzHost.h"

namespace
{
// Rendered frames at most, and the rates at which they are (those of audio files in use).
constexpr size_t kMaxRenderFrames = 4096;
constexpr double kMinRenderRateHz = 8000.0;
constexpr double kMaxRenderRateHz = 768000.0;

// The bytes as a file that the reader opens by name, in memory.
class MemoryFile
{
public:
  MemoryFile(const uint8_t* data, size_t size) : mDescriptor(memfd_create("fuzz-audio", 0))
  {
    if (mDescriptor < 0) fuzz::Fail("memfd_create failed");
    for (size_t written = 0; written < size;)
    {
      const ssize_t n = write(mDescriptor, data + written, size - written);
      if (n <= 0) fuzz::Fail("writing the memory file failed");
      written += size_t(n);
    }
  }
  ~MemoryFile() { close(mDescriptor); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  std::string Path() const { return "/proc/self/fd/" + std::to_string(mDescriptor); }

private:
  int mDescriptor;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const MemoryFile file(data, size);
  AudioData audio;
  try
  {
    audio = ReadAudioFile(file.Path());
  }
  catch (const HostError&)
  {
    return 0;
  }
  if (audio.mChannels.empty() || audio.Frames() < 1) fuzz::Fail("read audio without samples");
  if (!(audio.mSampleRateHz > 0.0)) fuzz::Fail("read audio without a sample rate");
  for (const std::vector<float>& channel : audio.mChannels)
    if (int64_t(channel.size()) != audio.Frames()) fuzz::Fail("channels of different lengths");

  const int32_t channels = int32_t(audio.mChannels.size());
  if (channels > 2 || audio.mSampleRateHz < kMinRenderRateHz || audio.mSampleRateHz > kMaxRenderRateHz)
    return 0;
  for (std::vector<float>& channel : audio.mChannels)
    channel.resize(std::min(channel.size(), kMaxRenderFrames));
  HostInstance instance(fuzz::Module().Description(), fuzz::Component(channels), audio.mSampleRateHz);
  instance.SetNormalized(instance.ParameterNamed("Drive").mId, 1.0);
  instance.SetNormalized(instance.ParameterNamed("Oversample").mId, 1.0);
  fuzz::CheckRender(instance, audio.mChannels, 512);
  return 0;
}
