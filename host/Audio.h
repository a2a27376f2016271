#pragma once
// Audio and state files of the host: reading with libsndfile, the built-in input, and writing
// through a temporary file that is renamed only when complete.

#include <cstdint>
#include <string>
#include <vector>

struct AudioData
{
  double mSampleRateHz = 48000.0;
  std::vector<std::vector<float>> mChannels; // equal lengths
  int64_t Frames() const { return mChannels.empty() ? 0 : int64_t(mChannels.front().size()); }
};

// Throws HostError for a file that cannot be read or holds no audio.
AudioData ReadAudioFile(const std::string& path);
// The built-in input: kDefaultInputSeconds of a deterministic stereo test signal at 48 kHz (a
// two-tone pair on the left, a logarithmic sweep on the right, each faded in and out).
AudioData DefaultInput();
constexpr double kDefaultInputSeconds = 3.0;

// A file written to a temporary beside its path. Commit renames it into place; a file never
// committed is removed, so a failed command leaves nothing at its path or beside it.
class StagedFile
{
public:
  // Makes the empty temporary; throws HostError.
  explicit StagedFile(const std::string& path);
  ~StagedFile();
  StagedFile(StagedFile&& other) noexcept;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  StagedFile& operator=(StagedFile&&) = delete;

  const std::string& Path() const { return mPath; }
  const std::string& TemporaryPath() const { return mTemporaryPath; }
  // Throws HostError.
  void Commit();

private:
  std::string mPath;
  std::string mTemporaryPath; // empty once committed or moved from
};

// 32-bit float WAV, staged. Throws HostError.
StagedFile StageWavFile(const std::string& path, const AudioData& audio);
// Throws HostError.
StagedFile StageBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes);
// Throws HostError for a file that cannot be read.
std::vector<uint8_t> ReadBinaryFile(const std::string& path);
