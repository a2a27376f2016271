#pragma once
// A small WAV reader and writer, standard library only: what render reads and writes where
// libsndfile is not at hand (the Windows host).

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "host/Audio.h"

// Reads a RIFF WAVE stream of 16-, 24- or 32-bit integer PCM or 32-bit float samples (plain or
// WAVE_FORMAT_EXTENSIBLE), up to 1024 channels, as libsndfile reads it into floats: integers
// scaled by 2^-(bits - 1). The data chunk's size is trusted no further than the stream's end, and
// the data is read in bounded pieces. Throws HostError naming `name` for anything else: not a WAV
// stream, another sample format, no audio, more than 2^31 samples.
AudioData ReadWav(std::istream& in, const std::string& name);

// The header that libsndfile writes for a 32-bit float WAV file without a peak chunk: "fmt " (16
// bytes), "fact", a "PAD " chunk where the peak chunk would go and the "data" chunk's header. The
// interleaved little-endian samples follow it.
std::vector<uint8_t> FloatWavHeader(uint32_t sampleRateHz, uint16_t channels, uint32_t frames);
