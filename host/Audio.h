#pragma once
// Audio and state files of the host: reading with libsndfile, the built-in input, and writing them
// staged (see OutputFile.h).

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "host/OutputFile.h"

struct AudioData
{
  double mSampleRateHz = 48000.0;
  std::vector<std::vector<float>> mChannels; // equal lengths
  int64_t Frames() const { return mChannels.empty() ? 0 : int64_t(mChannels.front().size()); }
};

// Reads in bounded pieces, trusting no frame count of the file's header: memory follows the audio
// present. Throws HostError for a file that cannot be read, holds no audio, or does not fit in
// memory.
AudioData ReadAudioFile(const std::string& path);
// The built-in input: kDefaultInputSeconds of a deterministic stereo test signal at 48 kHz (a
// two-tone pair on the left, a logarithmic sweep on the right, each faded in and out).
AudioData DefaultInput();
constexpr double kDefaultInputSeconds = 3.0;

// 32-bit float WAV, staged. Throws HostError.
StagedFile StageWavFile(const std::string& path, const AudioData& audio);
// Throws HostError.
StagedFile StageBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes);
// A file opened for reading at once and read later, no further than its reader needs.
class BinaryInput
{
public:
  // Throws HostError for a file that cannot be read.
  explicit BinaryInput(const std::string& path);
  // The file's first bytes, at most maxBytes, and its size; throws HostError when reading fails.
  std::vector<uint8_t> ReadAtMost(size_t maxBytes, uint64_t& size);

private:
  std::string mPath;
  std::ifstream mFile;
};
