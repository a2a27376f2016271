// The Windows host's WAV reader and writer: the sample formats render reads, as libsndfile reads
// them, and the float header as libsndfile writes it.
#include "host/WavFile.h"
#include "host/HostError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Appends the low `bytes` bytes of value, least significant first; higher bytes are dropped. For
// example, Put(out, 0x123456, 3) appends 0x56 0x34 0x12, which is how 24-bit samples are written
// from a 32-bit value.
void Put(Bytes& out, uint32_t value, int bytes)
{
  for (int i = 0; i < bytes; ++i)
    out.push_back(uint8_t(value >> (8 * i)));
}

// Copies exactly four characters and no terminator, so `tag` must hold at least four.
void PutTag(Bytes& out, const char* tag)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(uint8_t(tag[i]));
}

// The declared size is written apart from the body so tests can state a size that differs from the
// bytes present. The pad byte for an odd body follows it but is not counted in that size.
void PutChunk(Bytes& out, const char* tag, const Bytes& body, uint32_t declaredSize)
{
  PutTag(out, tag);
  Put(out, declaredSize, 4);
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2 == 1) out.push_back(0);
}

// The extensible format's sub-format GUID after its first two bytes (the format tag).
const uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                               0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Block align is channels times bytes per sample, and byte rate is rate times that. Stereo 16-bit
// at 44100 Hz gives 4 and 176400.
Bytes FormatChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, bool extensible)
{
  Bytes fmt;
  Put(fmt, extensible ? 0xFFFE : tag, 2);
  Put(fmt, channels, 2);
  Put(fmt, rate, 4);
  Put(fmt, rate * channels * (bits / 8u), 4);
  Put(fmt, channels * (bits / 8u), 2);
  Put(fmt, bits, 2);
  // In the extensible form the outer tag is 0xFFFE and the real tag opens the sub-format GUID. The
  // extension is 22 bytes: 2 valid bits, 4 mask and 16 GUID.
  if (extensible)
  {
    Put(fmt, 22, 2);   // extension size
    Put(fmt, bits, 2); // valid bits
    Put(fmt, 0, 4);    // channel mask
    Put(fmt, tag, 2);
    fmt.insert(fmt.end(), std::begin(kGuidTail), std::end(kGuidTail));
  }
  return fmt;
}

// A WAV stream with `before` chunks ahead of the format, and the data chunk's size as declared.
Bytes Wav(const Bytes& fmt, const Bytes& data, const Bytes& before = {}, int64_t declaredDataSize = -1)
{
  Bytes body;
  PutTag(body, "WAVE");
  body.insert(body.end(), before.begin(), before.end());
  PutChunk(body, "fmt ", fmt, uint32_t(fmt.size()));
  // A negative declaredDataSize means the data chunk declares its true length.
  PutChunk(body, "data", data, declaredDataSize < 0 ? uint32_t(data.size()) : uint32_t(declaredDataSize));
  Bytes out;
  PutTag(out, "RIFF");
  // The RIFF size counts the body after PutChunk's pad bytes, so it always matches the bytes that
  // follow.
  Put(out, uint32_t(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

AudioData Read(const Bytes& bytes)
{
  // The stream is named "in.wav", and ReadWav's messages carry that name as their prefix.
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  return ReadWav(in, "in.wav");
}

std::string ReadError(const Bytes& bytes)
{
  try
  {
    Read(bytes);
  }
  catch (const HostError& error)
  {
    return error.what();
  }
  // Returning this text instead of failing lets the message checks print what was read.
  return "no error";
}

struct FormatCase
{
  const char* mName;
  uint16_t mTag;
  uint16_t mBits;
  // The four values interleave two frames, so channel 0 expects entries 0 and 2 and channel 1
  // expects entries 1 and 3.
  std::vector<uint32_t> mRaw; // stereo frames, left then right
  std::vector<float> mExpected;
};

// For example, Pcm16 0xC000 is -16384, and -16384 / 32768 gives -0.5. Pcm32 0x7FFFFFFF rounds to
// 2147483648.0f and so reads as 1.0f. Float 0x00000001 is the smallest subnormal, which must come
// through unflushed.
const FormatCase kFormats[] = {
    {"Pcm16", 1, 16, {0x8000, 0x7FFF, 0x0001, 0xC000}, {-1.0f, 32767.0f / 32768.0f, 1.0f / 32768.0f, -0.5f}},
    {"Pcm24",
     1,
     24,
     {0x800000, 0x7FFFFF, 0x000001, 0xC00000},
     {-1.0f, 8388607.0f / 8388608.0f, 1.0f / 8388608.0f, -0.5f}},
    // 32-bit integers are rounded to float before the scaling, as libsndfile does.
    {"Pcm32",
     1,
     32,
     {0x80000000u, 0x7FFFFFFFu, 0x00000001u, 0xC0000000u},
     {-1.0f, 1.0f, 1.0f / 2147483648.0f, -0.5f}},
    {"Float",
     3,
     32,
     {0xBF800000u, 0x3F000000u, 0x40000000u, 0x00000001u},
     {-1.0f, 0.5f, 2.0f, 1.40129846e-45f}},
};

class WavFormats : public ::testing::TestWithParam<FormatCase>
{
};

// Each raw value is written in mBits / 8 bytes. For 24 bits its top byte is dropped.
Bytes DataOf(const FormatCase& c)
{
  Bytes data;
  for (uint32_t raw : c.mRaw)
    Put(data, raw, c.mBits / 8);
  return data;
}
} // namespace

TEST_P(WavFormats, PlainAndExtensibleReadAsLibsndfileReadsThem)
{
  const FormatCase& c = GetParam();
  for (const bool extensible : {false, true})
  {
    SCOPED_TRACE(extensible ? "extensible" : "plain");
    // The same samples under both headers must read identically.
    const AudioData audio = Read(Wav(FormatChunk(c.mTag, 2, 44100, c.mBits, extensible), DataOf(c)));
    EXPECT_EQ(audio.mSampleRateHz, 44100.0);
    ASSERT_EQ(audio.mChannels.size(), 2u);
    ASSERT_EQ(audio.Frames(), 2);
    EXPECT_EQ(audio.mChannels[0], (std::vector<float>{c.mExpected[0], c.mExpected[2]}));
    EXPECT_EQ(audio.mChannels[1], (std::vector<float>{c.mExpected[1], c.mExpected[3]}));
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, WavFormats, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.mName); });

TEST(WavReader, SkipsOtherChunksAndTrustsTheDataSizeNoFurtherThanTheStream)
{
  Bytes list;
  // A body of three bytes makes PutChunk add a pad byte, which the reader must skip to find the
  // format chunk.
  PutChunk(list, "LIST", Bytes{'a', 'b', 'c'}, 3); // odd size: a pad byte follows
  Bytes data;
  for (int16_t v : {1000, -1000, 2000, -2000, 3000, -3000})
    Put(data, uint16_t(v), 2);
  // The data is 14 bytes: three 4-byte stereo frames and two bytes that make no whole frame.
  Put(data, 0x7F7F, 2); // half a frame at the end
  const Bytes fmt = FormatChunk(1, 2, 96000, 16, false);
  // The exact size, 0xFFFFFFFF and 1 MiB all reach at least the end of the stream, so each read
  // ends at the bytes present. A declared 8 bytes is two 4-byte frames.
  for (const int64_t declared : {int64_t(data.size()), int64_t(0xFFFFFFFF), int64_t(1) << 20})
  {
    SCOPED_TRACE(declared);
    const AudioData audio = Read(Wav(fmt, data, list, declared));
    EXPECT_EQ(audio.mSampleRateHz, 96000.0);
    ASSERT_EQ(audio.mChannels.size(), 2u);
    EXPECT_EQ(audio.mChannels[0], (std::vector<float>{1000.f / 32768.f, 2000.f / 32768.f, 3000.f / 32768.f}));
    EXPECT_EQ(audio.mChannels[1],
              (std::vector<float>{-1000.f / 32768.f, -2000.f / 32768.f, -3000.f / 32768.f}));
  }
  // A declared size below the data present ends the audio there.
  EXPECT_EQ(Read(Wav(fmt, data, list, 8)).Frames(), 2);
}

TEST(WavReader, RefusesWhatRenderCannotRead)
{
  // Eight bytes hold at least one frame for every header below that should fail at its format. The
  // "no frames" case instead gives two bytes, under half a stereo 16-bit frame.
  const Bytes sample = {0, 0, 0, 0, 0, 0, 0, 0};
  const struct
  {
    const char* mName;
    Bytes mBytes;
    const char* mMessage;
  } cases[] = {
      {"empty", {}, "no RIFF WAVE header"},
      {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "no RIFF WAVE header"},
      {"no format", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, "no format chunk"},
      {"8-bit PCM", Wav(FormatChunk(1, 1, 48000, 8, false), sample), "only 16-, 24- and 32-bit PCM"},
      {"64-bit float", Wav(FormatChunk(3, 1, 48000, 64, false), sample), "only 16-, 24- and 32-bit PCM"},
      {"A-law", Wav(FormatChunk(6, 1, 48000, 16, false), sample), "only 16-, 24- and 32-bit PCM"},
      {"no channels", Wav(FormatChunk(1, 0, 48000, 16, false), sample), "holds no audio"},
      // Refused at the header, as libsndfile refuses it, before a buffer of that many channels.
      {"65535 channels", Wav(FormatChunk(3, 65535, 48000, 32, false), sample), "(more than 1024 channels)"},
      {"1025 channels", Wav(FormatChunk(1, 1025, 48000, 16, true), sample), "(more than 1024 channels)"},
      {"no rate", Wav(FormatChunk(1, 1, 0, 16, false), sample), "holds no audio"},
      {"no frames", Wav(FormatChunk(1, 2, 48000, 16, false), Bytes{1, 2}), "holds no audio"},
      {"short format", Wav(Bytes{1, 0, 1, 0}, sample), "short format chunk"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    const std::string message = ReadError(c.mBytes);
    // Every refusal must name the file as well as the reason.
    EXPECT_NE(message.find("in.wav: "), std::string::npos) << message;
    EXPECT_NE(message.find(c.mMessage), std::string::npos) << message;
  }
}

TEST(WavReader, ReadsAsManyChannelsAsLibsndfile)
{
  Bytes data;
  // Each channel's one sample equals its index, so the last reads 1023 / 32768. 1024 channels is
  // the largest count read, since 1025 is refused above.
  for (uint32_t c = 0; c < 1024; ++c)
    Put(data, c, 2);
  const AudioData audio = Read(Wav(FormatChunk(1, 1024, 48000, 16, false), data));
  ASSERT_EQ(audio.mChannels.size(), 1024u);
  EXPECT_EQ(audio.Frames(), 1);
  EXPECT_EQ(audio.mChannels[1023], std::vector<float>{1023.f / 32768.f});
}

TEST(FloatWavHeader, HasTheBytesLibsndfileWrites)
{
  // Written by the Linux host (libsndfile, no peak chunk): stereo at 48 kHz with 144000 frames, and
  // mono at 44.1 kHz with 1000 frames.
  const Bytes stereo = {'R',  'I',  'F',  'F',  0x50, 0x94, 0x11, 0x00, 'W',  'A',  'V',  'E',  'f',
                        'm',  't',  ' ',  0x10, 0x00, 0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0x80, 0xbb,
                        0x00, 0x00, 0x00, 0xdc, 0x05, 0x00, 0x08, 0x00, 0x20, 0x00, 'f',  'a',  'c',
                        't',  0x04, 0x00, 0x00, 0x00, 0x80, 0x32, 0x02, 0x00, 'P',  'A',  'D',  ' ',
                        0x18, 0x00, 0x00, 0x00, 0,    0,    0,    0,    0,    0,    0,    0,    0,
                        0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                        0,    0,    'd',  'a',  't',  'a',  0x00, 0x94, 0x11, 0x00};
  const Bytes mono = {'R',  'I',  'F',  'F',  0xe8, 0x0f, 0x00, 0x00, 'W',  'A',  'V',  'E',  'f',  'm',
                      't',  ' ',  0x10, 0x00, 0x00, 0x00, 0x03, 0x00, 0x01, 0x00, 0x44, 0xac, 0x00, 0x00,
                      0x10, 0xb1, 0x02, 0x00, 0x04, 0x00, 0x20, 0x00, 'f',  'a',  'c',  't',  0x04, 0x00,
                      0x00, 0x00, 0xe8, 0x03, 0x00, 0x00, 'P',  'A',  'D',  ' ',  0x10, 0x00, 0x00, 0x00,
                      0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                      0,    0,    'd',  'a',  't',  'a',  0xa0, 0x0f, 0x00, 0x00};
  EXPECT_EQ(FloatWavHeader(48000, 2, 144000), stereo);
  EXPECT_EQ(FloatWavHeader(44100, 1, 1000), mono);
}

TEST(FloatWavHeader, ReadsBackWithItsSamples)
{
  // Three channels and two frames take six interleaved floats: 0.25, -0.5, 1.0 make frame 0, and
  // -1.0, 0.125, 0.0 make frame 1.
  Bytes file = FloatWavHeader(88200, 3, 2);
  for (const float v : {0.25f, -0.5f, 1.0f, -1.0f, 0.125f, 0.0f})
  {
    uint32_t bits;
    // The float's bit pattern is copied out so Put can write it little-endian, as the float format
    // stores it.
    std::memcpy(&bits, &v, sizeof bits);
    Put(file, bits, 4);
  }
  const AudioData audio = Read(file);
  EXPECT_EQ(audio.mSampleRateHz, 88200.0);
  ASSERT_EQ(audio.mChannels.size(), 3u);
  EXPECT_EQ(audio.mChannels[0], (std::vector<float>{0.25f, -1.0f}));
  EXPECT_EQ(audio.mChannels[1], (std::vector<float>{-0.5f, 0.125f}));
  EXPECT_EQ(audio.mChannels[2], (std::vector<float>{1.0f, 0.0f}));
}
