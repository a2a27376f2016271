/*
 * Parses a RIFF WAVE stream into per-channel float vectors, and builds the header of a 32-bit
 * float WAV file. ReadWav checks the 12-byte RIFF header and then walks the chunks in order. Each
 * "fmt " chunk goes through ParseFormat into a Format, and any other chunk is skipped. The first
 * "data" chunk after a format is read in pieces of whole frames, and SampleAt converts each sample
 * before it is de-interleaved into its channel. FloatWavHeader writes fixed little-endian fields
 * through the Put helpers, and the caller appends the sample bytes after it.
 */
#include "host/WavFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "host/HostError.h"

namespace
{
// These are the codes in the fmt chunk's first field; an extensible chunk carries the real code in
// its sub-format instead.
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// Frames read per piece.
constexpr size_t kPieceFrames = 4096;
// As the libsndfile reader: the 32-bit float copy must fit in memory next to the rendered one.
constexpr uint64_t kMaxSamples = uint64_t(1) << 31;
// As the libsndfile reader, which refuses more channels at once.
constexpr uint16_t kMaxChannels = 1024;

// Little-endian: the bytes 0x34, 0x12 give 0x1234.
uint16_t Le16(const uint8_t* p)
{
  return uint16_t(p[0] | (p[1] << 8));
}

uint32_t Le32(const uint8_t* p)
{
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Writes the low byte first, so 0x1234 is appended as 0x34, 0x12.
void PutLe16(std::vector<uint8_t>& out, uint16_t value)
{
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

void PutLe32(std::vector<uint8_t>& out, uint32_t value)
{
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(uint8_t(value >> shift));
}

void PutTag(std::vector<uint8_t>& out, const char* tag)
{
  // Exactly four characters are written, so a literal tag's terminator is never appended.
  for (int i = 0; i < 4; ++i)
    out.push_back(uint8_t(tag[i]));
}

// Reads up to `size` bytes; the count read.
size_t ReadSome(std::istream& in, uint8_t* data, size_t size)
{
  in.read(reinterpret_cast<char*>(data), std::streamsize(size));
  // gcount is the number of bytes the read took, so a stream that ends early returns fewer than
  // `size` instead of failing here.
  return size_t(in.gcount());
}

// One sample of `bytes` bytes as libsndfile's float conversion gives it.
float SampleAt(const uint8_t* p, size_t bytes, bool isFloat)
{
  if (isFloat)
  {
    const uint32_t bits = Le32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // Integers are scaled so that negative full scale is exactly -1: the 16-bit value 0x8000 gives
  // -32768 / 32768 = -1.0.
  switch (bytes)
  {
  case 2:
    return float(int16_t(Le16(p))) * (1.0f / 32768.0f);
  case 3: // in the top three bytes of a 32-bit value
    // For example, the bytes 00 00 80 shift to 0x80000000, which is -2^31 and so gives -1.0; the
    // low byte stays zero.
    return float(int32_t((uint32_t(p[0]) << 8) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 24))) *
           (1.0f / 2147483648.0f);
  default:
    return float(int32_t(Le32(p))) * (1.0f / 2147483648.0f);
  }
}

struct Format
{
  uint16_t mChannels = 0;
  uint32_t mSampleRateHz = 0;
  // This is 2, 3 or 4 once ParseFormat has accepted the chunk.
  size_t mSampleBytes = 0;
  bool mIsFloat = false;
};

Format ParseFormat(const std::vector<uint8_t>& chunk, const std::string& name)
{
  // The plain fields end at byte 16, with the bits per sample at byte 14.
  if (chunk.size() < 16) throw HostError(name + ": not a readable audio file (short format chunk)");
  uint16_t tag = Le16(&chunk[0]);
  const uint16_t bits = Le16(&chunk[14]);
  if (tag == kFormatExtensible)
  {
    if (chunk.size() < 40) throw HostError(name + ": not a readable audio file (short format chunk)");
    tag = Le16(&chunk[24]); // the sub-format GUID's first two bytes
  }
  Format format;
  format.mChannels = Le16(&chunk[2]);
  format.mSampleRateHz = Le32(&chunk[4]);
  format.mSampleBytes = bits / 8u;
  format.mIsFloat = tag == kFormatFloat;
  // Only these pairs pass, so for example 8-bit PCM or 64-bit float is refused.
  const bool pcm = tag == kFormatPcm && (bits == 16 || bits == 24 || bits == 32);
  const bool isFloat = tag == kFormatFloat && bits == 32;
  if (!pcm && !isFloat)
    throw HostError(name + ": not a readable audio file (only 16-, 24- and 32-bit PCM and 32-bit float WAV)");
  // Before any buffer is sized from the count.
  if (format.mChannels > kMaxChannels)
    throw HostError(name + ": not a readable audio file (more than " + std::to_string(kMaxChannels) +
                    " channels)");
  // The upper limit keeps the sample rate within an int.
  if (format.mChannels == 0 || format.mSampleRateHz == 0 ||
      format.mSampleRateHz > uint32_t(std::numeric_limits<int>::max()))
    throw HostError(name + ": holds no audio");
  return format;
}
} // namespace

AudioData ReadWav(std::istream& in, const std::string& name)
{
  std::array<uint8_t, 12> riff{};
  if (ReadSome(in, riff.data(), riff.size()) != riff.size() || std::memcmp(&riff[0], "RIFF", 4) != 0 ||
      std::memcmp(&riff[8], "WAVE", 4) != 0)
    throw HostError(name + ": not a readable audio file (no RIFF WAVE header)");

  Format format;
  bool haveFormat = false;
  for (;;)
  {
    std::array<uint8_t, 8> header{};
    if (ReadSome(in, header.data(), header.size()) != header.size())
      throw HostError(name +
                      (haveFormat ? ": holds no audio" : ": not a readable audio file (no format chunk)"));
    const uint32_t size = Le32(&header[4]);
    if (std::memcmp(&header[0], "fmt ", 4) == 0)
    {
      // At most 64 bytes are kept, which covers the 40 of an extensible chunk, and the rest is
      // skipped below. A size under 16 reaches ParseFormat and throws there.
      std::vector<uint8_t> chunk(std::min<uint32_t>(size, 64));
      if (ReadSome(in, chunk.data(), chunk.size()) != chunk.size())
        throw HostError(name + ": not a readable audio file (short format chunk)");
      // A later fmt chunk replaces an earlier one.
      format = ParseFormat(chunk, name);
      haveFormat = true;
      // Chunks are padded to an even size, so an odd size skips one more byte. Because size is at
      // least chunk.size(), the difference does not wrap.
      in.ignore(std::streamsize(size - chunk.size() + (size & 1)));
      continue;
    }
    if (std::memcmp(&header[0], "data", 4) != 0)
    {
      // The sum is widened to 64 bits so that a size of 0xFFFFFFFF plus its pad byte does not wrap
      // to zero.
      in.ignore(std::streamsize(uint64_t(size) + (size & 1)));
      continue;
    }
    if (!haveFormat) throw HostError(name + ": not a readable audio file (no format chunk)");

    AudioData audio;
    audio.mSampleRateHz = double(format.mSampleRateHz);
    audio.mChannels.resize(format.mChannels);
    const size_t frameBytes = format.mSampleBytes * format.mChannels;
    std::vector<uint8_t> piece(kPieceFrames * frameBytes);
    uint64_t left = size;
    uint64_t samples = 0;
    // Both the declared size and the stream bound the reading: a short read ends the loop, and the
    // size alone is never trusted.
    while (left >= frameBytes)
    {
      // Only whole frames are asked for. With left at 24583 and stereo 24-bit frames of 6 bytes,
      // the first request is 24576 bytes, then 6, and the last byte stays unread.
      const size_t want = size_t(std::min<uint64_t>(piece.size(), left - left % frameBytes));
      // A partial frame at the stream's end is dropped by this division.
      const size_t frames = ReadSome(in, piece.data(), want) / frameBytes;
      if (frames == 0) break;
      left -= frames * frameBytes;
      samples += uint64_t(frames) * format.mChannels;
      // The limit is checked before the piece's samples are appended.
      if (samples > kMaxSamples) throw HostError(name + ": too long (more than 2^31 samples)");
      // Sample c of frame f sits at f * frameBytes + c * sampleBytes, and the loops copy it into
      // channel c.
      for (size_t c = 0; c < format.mChannels; ++c)
        for (size_t f = 0; f < frames; ++f)
          audio.mChannels[c].push_back(SampleAt(&piece[f * frameBytes + c * format.mSampleBytes],
                                                format.mSampleBytes, format.mIsFloat));
    }
    // A data chunk without one whole frame counts as no audio.
    if (audio.Frames() == 0) throw HostError(name + ": holds no audio");
    return audio;
  }
}

std::vector<uint8_t> FloatWavHeader(uint32_t sampleRateHz, uint16_t channels, uint32_t frames)
{
  const uint32_t blockAlign = 4u * channels;
  // For stereo, blockAlign is 8, so 1000 frames give 8000 data bytes.
  const uint32_t dataBytes = frames * blockAlign;
  // The peak chunk that the writer leaves out: a version, a time stamp and a value and position per
  // channel.
  const uint32_t padBytes = 8u + 8u * channels;
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  // The RIFF size counts everything after its own field: "WAVE" 4, fmt 8+16, fact 8+4, the PAD
  // header 8, the pad, the data header 8 and the samples. For stereo (pad 24) with 1000 frames
  // that is 4+24+12+8+24+8+8000 = 8080.
  PutLe32(out, 4u + 24u + 12u + 8u + padBytes + 8u + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutLe32(out, 16);
  PutLe16(out, kFormatFloat);
  PutLe16(out, channels);
  PutLe32(out, sampleRateHz);
  // This is the byte rate: 48000 Hz stereo gives 384000.
  PutLe32(out, sampleRateHz * blockAlign);
  PutLe16(out, uint16_t(blockAlign));
  PutLe16(out, 32);
  PutTag(out, "fact");
  PutLe32(out, 4);
  PutLe32(out, frames);
  PutTag(out, "PAD ");
  PutLe32(out, padBytes);
  out.insert(out.end(), padBytes, 0);
  PutTag(out, "data");
  PutLe32(out, dataBytes);
  // The header is 64 + padBytes bytes long, which is 88 for stereo.
  return out;
}
