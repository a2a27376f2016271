// tulvo-wav-compare A.wav B.wav: compares two renders sample by sample. Prints how many samples
// differ and the largest difference in dB below full scale; exit code 0 when the files agree in rate,
// channels and length and no difference exceeds the limit (-120 dBFS, or the third argument), 1
// otherwise, 2 when a file cannot be read.
#include "host/HostError.h"
#include "host/WavFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace
{
AudioData ReadFile(const char* path)
{
  std::ifstream file(path, std::ios::binary);
  if (!file) throw HostError(std::string(path) + ": cannot be opened");
  return ReadWav(file, path);
}
} // namespace

int main(int argc, char** argv)
{
  if (argc != 3 && argc != 4)
  {
    std::fprintf(stderr, "usage: tulvo-wav-compare A.wav B.wav [LIMIT_DBFS]\n");
    return 2;
  }
  const double limitDbfs = argc == 4 ? std::atof(argv[3]) : -120.0;
  try
  {
    const AudioData a = ReadFile(argv[1]);
    const AudioData b = ReadFile(argv[2]);
    if (a.mSampleRateHz != b.mSampleRateHz || a.mChannels.size() != b.mChannels.size() ||
        a.Frames() != b.Frames())
    {
      std::printf(
          "formats differ: %g Hz, %zu channels, %lld frames against %g Hz, %zu channels, %lld frames\n",
          a.mSampleRateHz, a.mChannels.size(), (long long)a.Frames(), b.mSampleRateHz, b.mChannels.size(),
          (long long)b.Frames());
      return 1;
    }
    long long differing = 0;
    double largest = 0.0;
    for (size_t c = 0; c < a.mChannels.size(); ++c)
      for (size_t i = 0; i < a.mChannels[c].size(); ++i)
      {
        const double difference = std::fabs(double(a.mChannels[c][i]) - double(b.mChannels[c][i]));
        // A NaN on one side only is a difference too.
        if (difference != 0.0 || std::isnan(a.mChannels[c][i]) != std::isnan(b.mChannels[c][i]))
        {
          ++differing;
          largest = std::isnan(difference) ? INFINITY : std::fmax(largest, difference);
        }
      }
    const long long samples = (long long)(a.mChannels.size()) * (long long)a.Frames();
    if (differing == 0)
    {
      std::printf("%lld of %lld samples differ\n", differing, samples);
      return 0;
    }
    const double largestDbfs = 20.0 * std::log10(largest);
    std::printf("%lld of %lld samples differ, largest difference %.1f dBFS\n", differing, samples,
                largestDbfs);
    return largestDbfs > limitDbfs ? 1 : 0;
  }
  catch (const HostError& error)
  {
    std::fprintf(stderr, "tulvo-wav-compare: %s\n", error.what());
    return 2;
  }
}
