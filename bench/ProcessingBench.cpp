// Time per stereo frame of the processing on 512-frame blocks, against the bare kernel: only the
// per-sample calls of the chain (two saturator evaluations, ten Biquad stages, two low-passes and,
// oversampled, the eight half-band runs and two more saturator evaluations), as the tests' plain
// reference makes them (tests/dsp/ReferenceProcessor.h), on the same data; and
// against the floor: the saturator evaluations alone (two per frame, four oversampled), on the
// arguments that the processing gives them.
//
// The blocks follow each other through a long input, as a host's do. Replaying one block would let
// the processor's branch predictor learn the data-dependent branches inside the C library's sin and
// tanh for those few thousand arguments, which no real input allows.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dsp/ChannelProcessor.h"
#include "dsp/Saturator.h"
#include "tests/dsp/FakeHost.h"
#include "tests/dsp/ReferenceProcessor.h"

namespace
{
constexpr int kBlockFrames = 512;
constexpr int kInputFrames = 1 << 16; // about 1.4 s
constexpr int kBlocks = kInputFrames / kBlockFrames;
constexpr double kSampleRateHz = 48000.0;
constexpr double kDriveGain = 2.0; // linear factor

struct Input
{
  std::vector<double> left, right;
};

Input MakeInput(bool noise)
{
  Input in{std::vector<double>(kInputFrames, 0.0), std::vector<double>(kInputFrames, 0.0)};
  if (noise)
  {
    std::mt19937 gen(1);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    for (int i = 0; i < kInputFrames; ++i)
    {
      in.left[i] = dist(gen);
      in.right[i] = dist(gen);
    }
  }
  return in;
}

// Non-trivial gains, as a listener would set them: the processor's settings (Configure) and the
// constants from which the tests' reference designs the kernel's filters.
struct KernelSettings
{
  static constexpr double LowGainDb() { return 6.0; }
  static constexpr double HighGainDb() { return -3.0; }
  static constexpr double PresenceFreqHz() { return 2000.0; }
  static constexpr double PresenceGainDb() { return 4.0; }
  static constexpr double PresenceQ() { return 0.3; }
  static constexpr double DriveGain() { return kDriveGain; }
};

void Configure(ChannelProcessor& p, bool oversample)
{
  using S = KernelSettings;
  p.mLowGainDb.store(S::LowGainDb());
  p.mHighGainDb.store(S::HighGainDb());
  p.mPresenceFreqHz.store(S::PresenceFreqHz());
  p.mPresenceGainDb.store(S::PresenceGainDb());
  p.mPresenceQ.store(S::PresenceQ());
  p.mDriveGain.store(S::DriveGain());
  p.mOversampleFactor.store(oversample ? kOversampleFactorOn : 0);
  p.mOversampleLatency.store(oversample ? 64 : 0);
  p.ResetProcessing();
}

void BM_Full(benchmark::State& state, bool oversample, bool noise)
{
  static ChannelProcessor processor;
  FakeHost host;
  host.mSampleRateHz = kSampleRateHz;
  Configure(processor, oversample);
  const Input in = MakeInput(noise);
  std::vector<double> outL(kBlockFrames), outR(kBlockFrames);
  double* outputs[2] = {outL.data(), outR.data()};
  int block = 0;
  for (auto _ : state)
  {
    const double* inputs[2] = {&in.left[block * kBlockFrames], &in.right[block * kBlockFrames]};
    block = (block + 1) % kBlocks;
    processor.ProcessAudioBlock(host, inputs, outputs, kBlockFrames);
    benchmark::DoNotOptimize(outL.data());
    benchmark::DoNotOptimize(outR.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBlockFrames);
}

template <bool kOversample> void RunKernel(benchmark::State& state, bool noise)
{
  const Input in = MakeInput(noise);
  std::vector<double> outL(kBlockFrames), outR(kBlockFrames);
  KernelSettings settings;
  static ReferenceProcessor k;
  k = ReferenceProcessor();
  k.Reset(settings.LowGainDb(), settings.HighGainDb(), settings.PresenceGainDb());
  k.SetUp(settings, kSampleRateHz);

  // The samples that enter the drive stage of the processing: input plus the alternating offset
  // (an even length keeps the phase when the input starts again).
  std::vector<double> offsetL(kInputFrames), offsetR(kInputFrames);
  for (int i = 0; i < kInputFrames; ++i)
  {
    const double o = i % 2 == 0 ? -1e-15 : 1e-15;
    offsetL[i] = in.left[i] + o;
    offsetR[i] = in.right[i] + o;
  }
  int block = 0;
  for (auto _ : state)
  {
    const double* inL = &offsetL[block * kBlockFrames];
    const double* inR = &offsetR[block * kBlockFrames];
    block = (block + 1) % kBlocks;
    for (int i = 0; i < kBlockFrames; ++i)
    {
      double sL = inL[i], sR = inR[i];
      if constexpr (kOversample)
      {
        constexpr double g = KernelSettings::DriveGain();
        sL = k.Phase(0, sL, g);
        sR = k.Phase(1, sR, g);
        k.Phase(0, 0.0, g);
        k.Phase(1, 0.0, g);
      }
      else
      {
        sL = Saturate(sL, kDriveGain);
        sR = Saturate(sR, kDriveGain);
      }
      outL[i] = k.ChainStages(0, sL);
      outR[i] = k.ChainStages(1, sR);
    }
    benchmark::DoNotOptimize(outL.data());
    benchmark::DoNotOptimize(outR.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBlockFrames);
}

void BM_Kernel(benchmark::State& state, bool oversample, bool noise)
{
  if (oversample)
    RunKernel<true>(state, noise);
  else
    RunKernel<false>(state, noise);
}

void BM_Floor(benchmark::State& state, bool oversample, bool noise)
{
  const Input in = MakeInput(noise);
  // The saturator's arguments in the processing's steady state: the input plus the alternating
  // offset, or oversampled the doubled outputs of the up-sampler on its second pass over the input.
  const int perFrame = oversample ? 4 : 2;
  std::vector<double> args(static_cast<size_t>(kInputFrames) * perFrame);
  static HalfbandFir upL, upR;
  for (HalfbandFir* f : {&upL, &upR})
  {
    f->offset = 1e-15;
    f->Reset();
  }
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < kInputFrames; ++i)
    {
      const double o = i % 2 == 0 ? -1e-15 : 1e-15;
      const double xL = in.left[i] + o;
      const double xR = in.right[i] + o;
      if (oversample)
      {
        args[4 * i] = 2.0 * upL.Process(xL);
        args[4 * i + 1] = 2.0 * upR.Process(xR);
        args[4 * i + 2] = 2.0 * upL.Process(0.0);
        args[4 * i + 3] = 2.0 * upR.Process(0.0);
      }
      else
      {
        args[2 * i] = xL;
        args[2 * i + 1] = xR;
      }
    }
  std::vector<double> out(static_cast<size_t>(kBlockFrames) * perFrame);
  // A drive factor the compiler cannot see, as the processing reads it: no constant folding of
  // the division. (Not through benchmark::DoNotOptimize: with GCC 12 its read-write form on a
  // double lets the value be lost, and the evaluations then ran with a factor of 0.)
  static volatile double sDrive = kDriveGain;
  const double drive = sDrive;
  int block = 0;
  const double* blockArgs = args.data();
  for (auto _ : state)
  {
    blockArgs = &args[out.size() * block];
    block = (block + 1) % kBlocks;
    for (size_t j = 0; j < out.size(); ++j)
      out[j] = Saturate(blockArgs[j], drive);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // The timed evaluations must be the processing's: a lost factor would time other arguments.
  for (size_t j = 0; j < out.size(); ++j)
    if (std::bit_cast<uint64_t>(out[j]) != std::bit_cast<uint64_t>(Saturate(blockArgs[j], kDriveGain)))
    {
      state.SkipWithError("the floor's evaluations differ from the processing's");
      break;
    }
  state.SetItemsProcessed(state.iterations() * kBlockFrames);
}

// Collects nanoseconds per frame of every run, for the ratios printed at the end; with repetitions
// the fastest run of each benchmark counts (the least disturbed by other load on the machine).
class RatioReporter : public benchmark::ConsoleReporter
{
public:
  void ReportRuns(const std::vector<Run>& runs) override
  {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
      {
        const double ns =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9 / kBlockFrames;
        const auto [it, inserted] = mNsPerFrame.emplace(run.run_name.function_name, ns);
        if (!inserted && ns < it->second) it->second = ns;
      }
  }

  void PrintRatios() const
  {
    std::printf("\nns per stereo frame (512-frame blocks, %.0f Hz):\n", kSampleRateHz);
    for (const auto& [name, ns] : mNsPerFrame)
      std::printf("  %-28s %8.2f\n", name.c_str(), ns);
    std::printf("\nratios (targets: full/kernel <= 1.10 off, <= 0.60 on; full/floor on noise <= 1.25 off, "
                "<= 1.80 on; silence/noise <= 1.10):\n");
    for (const char* mode : {"Off", "On"})
    {
      const std::string os = std::string("Oversample") + mode;
      Ratio("full/kernel  " + os + " noise  ", "Full/" + os + "/Noise", "Kernel/" + os + "/Noise");
      Ratio("full/kernel  " + os + " silence", "Full/" + os + "/Silence", "Kernel/" + os + "/Silence");
      Ratio("full/floor   " + os + " noise  ", "Full/" + os + "/Noise", "Floor/" + os + "/Noise");
      Ratio("full/floor   " + os + " silence", "Full/" + os + "/Silence", "Floor/" + os + "/Silence");
      Ratio("silence/noise full " + os + "  ", "Full/" + os + "/Silence", "Full/" + os + "/Noise");
    }
  }

private:
  void Ratio(const std::string& label, const std::string& num, const std::string& den) const
  {
    const auto n = mNsPerFrame.find(num);
    const auto d = mNsPerFrame.find(den);
    if (n != mNsPerFrame.end() && d != mNsPerFrame.end())
      std::printf("  %s %6.3f\n", label.c_str(), n->second / d->second);
  }

  std::map<std::string, double> mNsPerFrame;
};
} // namespace

int main(int argc, char** argv)
{
  for (bool oversample : {false, true})
    for (bool noise : {true, false})
    {
      const std::string suffix =
          std::string(oversample ? "OversampleOn" : "OversampleOff") + (noise ? "/Noise" : "/Silence");
      benchmark::RegisterBenchmark(("Full/" + suffix).c_str(), BM_Full, oversample, noise);
      benchmark::RegisterBenchmark(("Kernel/" + suffix).c_str(), BM_Kernel, oversample, noise);
      benchmark::RegisterBenchmark(("Floor/" + suffix).c_str(), BM_Floor, oversample, noise);
    }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
