#include "host/Audio.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <utility>

#include "host/HostError.h"

AudioData ReadAudioFile(const std::string& path)
{
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) throw HostError(path + ": not a readable audio file (" + sf_strerror(nullptr) + ")");
  AudioData audio;
  audio.mSampleRateHz = double(info.samplerate);
  std::vector<float> interleaved;
  if (info.channels > 0 && info.frames > 0 && info.frames < (int64_t(1) << 31) / info.channels)
  {
    interleaved.resize(size_t(info.frames) * size_t(info.channels));
    const sf_count_t read = sf_readf_float(file, interleaved.data(), info.frames);
    interleaved.resize(size_t(read > 0 ? read : 0) * size_t(info.channels));
  }
  sf_close(file);
  if (info.channels <= 0 || interleaved.empty() || info.samplerate <= 0)
    throw HostError(path + ": holds no audio");
  const size_t frames = interleaved.size() / size_t(info.channels);
  audio.mChannels.assign(size_t(info.channels), std::vector<float>(frames));
  for (size_t f = 0; f < frames; ++f)
    for (size_t c = 0; c < size_t(info.channels); ++c)
      audio.mChannels[c][f] = interleaved[f * size_t(info.channels) + c];
  return audio;
}

AudioData DefaultInput()
{
  constexpr double kRateHz = 48000.0;
  constexpr double kFadeSeconds = 0.05;
  constexpr double kSweepStartHz = 20.0;
  constexpr double kSweepEndHz = 20000.0;
  const size_t frames = size_t(kDefaultInputSeconds * kRateHz);
  AudioData audio;
  audio.mSampleRateHz = kRateHz;
  audio.mChannels.assign(2, std::vector<float>(frames));
  const double twoPi = 2.0 * std::numbers::pi;
  const double sweepRate = std::log(kSweepEndHz / kSweepStartHz) / kDefaultInputSeconds;
  for (size_t i = 0; i < frames; ++i)
  {
    const double t = double(i) / kRateHz;
    const double fade = std::fmin(1.0, std::fmin(t, kDefaultInputSeconds - t) / kFadeSeconds);
    const double left = 0.35 * std::sin(twoPi * 220.0 * t) + 0.15 * std::sin(twoPi * 3300.0 * t);
    // Exponential sweep: the phase integrates f(t) = start * e^(rate t).
    const double right = 0.4 * std::sin(twoPi * kSweepStartHz * (std::exp(sweepRate * t) - 1.0) / sweepRate);
    audio.mChannels[0][i] = float(fade * left);
    audio.mChannels[1][i] = float(fade * right);
  }
  return audio;
}

StagedFile::StagedFile(const std::string& path) : mPath(path), mTemporaryPath(path + ".XXXXXX")
{
  const int fd = mkstemp(mTemporaryPath.data());
  if (fd < 0) throw HostError(path + ": cannot be written (" + std::strerror(errno) + ")");
  // mkstemp makes the file private; the output is an ordinary file.
  fchmod(fd, 0644);
  close(fd);
}

StagedFile::~StagedFile()
{
  if (!mTemporaryPath.empty()) std::remove(mTemporaryPath.c_str());
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : mPath(std::move(other.mPath)), mTemporaryPath(std::exchange(other.mTemporaryPath, {}))
{
}

void StagedFile::Commit()
{
  if (std::rename(mTemporaryPath.c_str(), mPath.c_str()) != 0)
    throw HostError(mPath + ": cannot be written (" + std::strerror(errno) + ")");
  mTemporaryPath.clear();
}

StagedFile StageWavFile(const std::string& path, const AudioData& audio)
{
  StagedFile staged(path);
  SF_INFO info{};
  info.samplerate = int(audio.mSampleRateHz);
  info.channels = int(audio.mChannels.size());
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(staged.TemporaryPath().c_str(), SFM_WRITE, &info);
  if (file == nullptr) throw HostError(path + ": cannot be written (" + sf_strerror(nullptr) + ")");
  // No peak chunk: it carries a time stamp, and the same render should give the same file.
  sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
  const size_t channels = audio.mChannels.size();
  const size_t frames = size_t(audio.Frames());
  std::vector<float> interleaved(frames * channels);
  for (size_t f = 0; f < frames; ++f)
    for (size_t c = 0; c < channels; ++c)
      interleaved[f * channels + c] = audio.mChannels[c][f];
  const sf_count_t written = sf_writef_float(file, interleaved.data(), sf_count_t(frames));
  const int closed = sf_close(file);
  if (written != sf_count_t(frames) || closed != 0) throw HostError(path + ": writing failed");
  return staged;
}

StagedFile StageBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
  StagedFile staged(path);
  std::ofstream file(staged.TemporaryPath(), std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  file.close();
  if (!file) throw HostError(path + ": writing failed");
  return staged;
}

std::vector<uint8_t> ReadBinaryFile(const std::string& path)
{
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) throw HostError(path + ": not a readable file");
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) throw HostError(path + ": not a readable file");
  return bytes;
}
