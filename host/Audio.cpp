/*
 * Moves audio between files and memory. Reading uses a WAV reader on Windows and libsndfile
 * elsewhere, de-interleaving bounded pieces into per-channel vectors. Writing interleaves pieces
 * into a StagedFile: after a float WAV header on Windows, or through libsndfile's virtual I/O
 * elsewhere. DefaultInput synthesises a stereo test signal, and BinaryInput opens a file at once
 * and reads its head on request.
 */
#include "host/Audio.h"

#if defined(_WIN32)
#include "host/WavFile.h"
#else
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <numbers>
#include <optional>

#include "host/HostError.h"
#include "platform/win/FileNames.h"

namespace
{
// Frames read or written per piece.
constexpr size_t kPieceFrames = 4096;

// Calls write(samples, frames) for each piece of the audio, its channels interleaved.
template <typename WritePiece> void WriteInterleaved(const AudioData& audio, WritePiece write)
{
  // The frame count comes from the first channel, and every channel is read that far. One piece
  // buffer is reused for the whole write.
  const size_t channels = audio.mChannels.size();
  const size_t frames = size_t(audio.Frames());
  std::vector<float> piece(kPieceFrames * channels);
  for (size_t start = 0; start < frames; start += kPieceFrames)
  {
    // The last piece can be short: 10000 frames give pieces of 4096, 4096 and 1808.
    const size_t count = std::min(kPieceFrames, frames - start);
    for (size_t f = 0; f < count; ++f)
      for (size_t c = 0; c < channels; ++c)
        piece[f * channels + c] = audio.mChannels[c][start + f];
    write(piece.data(), count);
  }
}

#if !defined(_WIN32)
// Samples of all channels together that a file may hold, as its 32-bit float copy must fit in
// memory next to the rendered one.
constexpr uint64_t kMaxSamples = uint64_t(1) << 31;

// As a unique_ptr deleter it closes the libsndfile handle on every exit, throws included.
struct SoundFileCloser
{
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFile = std::unique_ptr<SNDFILE, SoundFileCloser>;
#endif
} // namespace

#if defined(_WIN32)
AudioData ReadAudioFile(const std::string& path)
{
  std::error_code error;
  if (!std::filesystem::is_regular_file(FilePathFromUtf8(path), error))
    throw HostError(path + ": not a readable audio file");
  std::ifstream file(FilePathFromUtf8(path), std::ios::binary);
  if (!file) throw HostError(path + ": not a readable audio file");
  try
  {
    return ReadWav(file, path);
  }
  catch (const std::bad_alloc&)
  {
    throw HostError(path + ": does not fit in memory");
  }
}
#else
AudioData ReadAudioFile(const std::string& path)
{
  SF_INFO info{};
  const SoundFile file(sf_open(path.c_str(), SFM_READ, &info));
  // With a null handle, sf_strerror reports why the last open failed.
  if (file == nullptr) throw HostError(path + ": not a readable audio file (" + sf_strerror(nullptr) + ")");
  if (info.channels <= 0 || info.samplerate <= 0) throw HostError(path + ": holds no audio");
  const size_t channels = size_t(info.channels);
  AudioData audio;
  audio.mSampleRateHz = double(info.samplerate);
  try
  {
    audio.mChannels.resize(channels);
    std::vector<float> piece(kPieceFrames * channels);
    uint64_t samples = 0;
    for (;;)
    {
      // Reads at most 4096 frames per call, whatever the header claims, and a return of zero or
      // less ends the loop.
      const sf_count_t read = sf_readf_float(file.get(), piece.data(), sf_count_t(kPieceFrames));
      if (read <= 0) break;
      samples += uint64_t(read) * channels;
      // The limit is checked before this piece is copied: for two channels it allows 2^30 frames.
      if (samples > kMaxSamples) throw HostError(path + ": too long (more than 2^31 samples)");
      for (size_t c = 0; c < channels; ++c)
        for (size_t f = 0; f < size_t(read); ++f)
          audio.mChannels[c].push_back(piece[f * channels + c]);
    }
  }
  catch (const std::bad_alloc&)
  {
    throw HostError(path + ": does not fit in memory");
  }
  // A file whose header names channels and a rate but yields no frames is rejected like one with
  // no channels.
  if (audio.Frames() == 0) throw HostError(path + ": holds no audio");
  return audio;
}
#endif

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
  // The instantaneous frequency start·e^(rate·t) reaches 20 kHz at the end: ln(1000)/3 ≈ 2.303 per
  // second.
  const double sweepRate = std::log(kSweepEndHz / kSweepStartHz) / kDefaultInputSeconds;
  for (size_t i = 0; i < frames; ++i)
  {
    const double t = double(i) / kRateHz;
    // A linear 50 ms fade at each end: at t = 0.01 s the gain is 0.2, and from 0.05 s to 2.95 s it
    // is 1.
    const double fade = std::fmin(1.0, std::fmin(t, kDefaultInputSeconds - t) / kFadeSeconds);
    const double left = 0.35 * std::sin(twoPi * 220.0 * t) + 0.15 * std::sin(twoPi * 3300.0 * t);
    // Exponential sweep: the phase integrates f(t) = start * e^(rate t).
    const double right = 0.4 * std::sin(twoPi * kSweepStartHz * (std::exp(sweepRate * t) - 1.0) / sweepRate);
    audio.mChannels[0][i] = float(fade * left);
    audio.mChannels[1][i] = float(fade * right);
  }
  return audio;
}

#if defined(_WIN32)
StagedFile StageWavFile(const std::string& path, const AudioData& audio)
{
  StagedFile staged(path);
  const size_t channels = audio.mChannels.size();
  const std::vector<uint8_t> header =
      FloatWavHeader(uint32_t(audio.mSampleRateHz), uint16_t(channels), uint32_t(audio.Frames()));
  staged.Write(header.data(), header.size());
  // Little-endian samples: the machine's own floats.
  WriteInterleaved(audio, [&](const float* samples, size_t frames)
                   { staged.Write(samples, frames * channels * sizeof(float)); });
  return staged;
}
#else
namespace
{
// libsndfile writes through the staged file, so that a failed write keeps its reason.
struct SoundFileSink
{
  StagedFile& mFile;
  std::optional<HostError> mError;
};

SoundFileSink& SinkOf(void* user)
{
  return *static_cast<SoundFileSink*>(user);
}

sf_count_t SinkLength(void* user)
{
  struct stat status
  {
  };
  // Gives the size of the staged file's descriptor (the bytes written so far), or -1 when fstat
  // fails.
  return fstat(SinkOf(user).mFile.Descriptor(), &status) == 0 ? sf_count_t(status.st_size) : -1;
}

sf_count_t SinkSeek(sf_count_t offset, int whence, void* user)
{
  return lseek(SinkOf(user).mFile.Descriptor(), off_t(offset), whence);
}

sf_count_t SinkRead(void* data, sf_count_t count, void* user)
{
  const ssize_t read = ::read(SinkOf(user).mFile.Descriptor(), data, size_t(count));
  return read < 0 ? 0 : sf_count_t(read);
}

sf_count_t SinkWrite(const void* data, sf_count_t count, void* user)
{
  SoundFileSink& sink = SinkOf(user);
  try
  {
    // A HostError is not let through libsndfile's C frames. It is caught here, the first one is
    // kept, and 0 bytes are reported.
    sink.mFile.Write(data, size_t(count));
    return count;
  }
  catch (const HostError& error)
  {
    if (!sink.mError) sink.mError = error;
    return 0;
  }
}

sf_count_t SinkTell(void* user)
{
  return lseek(SinkOf(user).mFile.Descriptor(), 0, SEEK_CUR);
}
} // namespace

StagedFile StageWavFile(const std::string& path, const AudioData& audio)
{
  StagedFile staged(path);
  SoundFileSink sink{staged, std::nullopt};
  SF_VIRTUAL_IO io{SinkLength, SinkSeek, SinkRead, SinkWrite, SinkTell};
  SF_INFO info{};
  info.samplerate = int(audio.mSampleRateHz);
  info.channels = int(audio.mChannels.size());
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  // The sink is declared first, so the handle closes before the sink goes out of scope on every
  // exit.
  SoundFile file(sf_open_virtual(&io, SFM_WRITE, &info, &sink));
  if (file == nullptr)
    throw sink.mError.value_or(HostError(path + ": cannot be written (" + sf_strerror(nullptr) + ")"));
  // No peak chunk: it carries a time stamp, and the same render should give the same file.
  sf_command(file.get(), SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
  const auto failed = [&] { return sink.mError.value_or(HostError(path + ": writing failed")); };
  WriteInterleaved(audio,
                   [&](const float* samples, size_t frames)
                   {
                     if (sf_writef_float(file.get(), samples, sf_count_t(frames)) != sf_count_t(frames))
                       throw failed();
                   });
  // Closing flushes what libsndfile still holds, so both its result and any sink error raised
  // during it are checked. release keeps the deleter from closing the handle a second time.
  if (sf_close(file.release()) != 0 || sink.mError) throw failed();
  return staged;
}
#endif

StagedFile StageBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
  StagedFile staged(path);
  staged.Write(bytes.data(), bytes.size());
  return staged;
}

BinaryInput::BinaryInput(const std::string& path) : mPath(path)
{
  std::error_code error;
  if (!std::filesystem::is_regular_file(FilePathFromUtf8(path), error))
    throw HostError(path + ": not a readable file");
  mFile.open(FilePathFromUtf8(path), std::ios::binary);
  if (!mFile) throw HostError(path + ": not a readable file");
}

std::vector<uint8_t> BinaryInput::ReadAtMost(size_t maxBytes, uint64_t& size)
{
  // Seeks to the end to learn the size, then back to the start. A file shorter than maxBytes
  // leaves gcount smaller, and the vector shrinks to it.
  mFile.seekg(0, std::ios::end);
  const std::streamoff end = mFile.tellg();
  mFile.seekg(0);
  std::vector<uint8_t> bytes(maxBytes);
  mFile.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(maxBytes));
  // A short read sets eof and fail but not bad, so only a stream error or an unknown size throws.
  if (end < 0 || mFile.bad()) throw HostError(mPath + ": not a readable file");
  bytes.resize(size_t(mFile.gcount()));
  size = uint64_t(end);
  return bytes;
}
