// tulvo-host run as a program against the built module.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Outcome of one host run: the exit code, or -1 when the shell did not exit normally, plus the
// bytes captured from stdout and stderr.
struct RunResult
{
  int mExitCode = -1;
  std::string mOut;
  std::string mErr;
};

// Audio read back through libsndfile. Frames divides the interleaved sample count by the channel
// count and gives 0 when there are no channels, as after a failed open.
struct Audio
{
  int mRateHz = 0;
  int mChannels = 0;
  std::vector<float> mSamples; // interleaved
  size_t Frames() const { return mChannels > 0 ? mSamples.size() / size_t(mChannels) : 0; }
};

// The whole file as raw bytes, opened in binary mode so nothing is translated; a file that cannot
// be opened reads as an empty string, which the caller's comparison then shows.
std::string ReadText(const fs::path& path)
{
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Outputs of the host are 32-bit float WAV.
Audio ReadWav(const fs::path& path, bool hostOutput = true)
{
  // When libsndfile cannot open the file, an empty Audio comes back (rate 0, no channels, no
  // samples), so the caller's size and value checks fail instead of the read crashing.
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  Audio audio;
  if (file == nullptr) return audio;
  if (hostOutput)
  {
    // Checked only for host output; inputs written by WriteWav are 24-bit PCM and are read with
    // hostOutput false.
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  }
  audio.mRateHz = info.samplerate;
  audio.mChannels = info.channels;
  audio.mSamples.resize(size_t(info.frames) * size_t(info.channels));
  // Read as floats whatever the stored format, so a 24-bit input is compared after the same
  // quantisation the host reads.
  sf_readf_float(file, audio.mSamples.data(), info.frames);
  sf_close(file);
  return audio;
}

void WriteWav(const fs::path& path, int rateHz, int channels, const std::vector<float>& samples)
{
  SF_INFO info{};
  info.samplerate = rateHz;
  info.channels = channels;
  // 24-bit PCM quantises the floats, so tests that compare against the input read the file back
  // with ReadWav and do not reuse these samples.
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  // An ASSERT in a void helper returns from the helper only; the calling test goes on.
  ASSERT_NE(file, nullptr);
  // Frames are samples divided by channels: 2 × 9000 interleaved stereo samples write 9000 frames.
  sf_writef_float(file, samples.data(), sf_count_t(samples.size() / size_t(channels)));
  sf_close(file);
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
  // Truncates any existing file, so a fixture can be rewritten with new bytes.
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class HostTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // One folder per process and test name keeps concurrent runs and different tests apart; it is
    // removed first in case an earlier run left it behind.
    mDir = fs::temp_directory_path() / ("tulvo-host-test-" + std::to_string(getpid()) + "-" + test->name());
    fs::remove_all(mDir);
    fs::create_directories(mDir);
  }
  void TearDown() override { fs::remove_all(mDir); }

  fs::path Path(const std::string& name) const { return mDir / name; }

  // Runs tulvo-host with the arguments (each quoted), capturing its output streams; shellFirst runs
  // in the same shell before it.
  RunResult Run(const std::vector<std::string>& args, const std::string& shellFirst = "") const
  {
    // TULVO_HOST is joined to the literal at compile time; each argument goes in single quotes, so
    // spaces and semicolons reach the host as part of one argument.
    std::string command = shellFirst + "'" TULVO_HOST "'";
    for (const std::string& arg : args)
      command += " '" + arg + "'";
    // The streams go to files in the test folder, which are read and then deleted, so Files and
    // Snapshot only see what the host itself left.
    command += " >'" + Path("stdout.txt").string() + "' 2>'" + Path("stderr.txt").string() + "'";
    const int status = std::system(command.c_str());
    RunResult result;
    // A run ended by a signal yields -1, which never matches the expected 0 or 2.
    result.mExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.mOut = ReadText(Path("stdout.txt"));
    result.mErr = ReadText(Path("stderr.txt"));
    fs::remove(Path("stdout.txt"));
    fs::remove(Path("stderr.txt"));
    return result;
  }

  RunResult Render(std::vector<std::string> args) const
  {
    // Every render names the built module, so the tests pass only the remaining options.
    args.insert(args.begin(), {"render", "--module", TULVO_MODULE});
    return Run(args);
  }

  // The files in the test folder, outputs of failed runs and temporaries included.
  std::vector<std::string> Files() const
  {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(mDir))
      names.push_back(entry.path().filename().string());
    // Sorted, so comparisons with alphabetically listed vectors do not depend on directory order.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path mDir;
};

TEST_F(HostTest, DescribePrintsTheEffectAndTheParametersAsTheHostSeesThem)
{
  const RunResult result = Run({"describe", "--module", TULVO_MODULE});
  ASSERT_EQ(result.mExitCode, 0) << result.mErr;
  // Each line only has to appear somewhere in stdout, so the order and any further lines are free.
  for (const char* line : {
           "effect: com.TarnHollow.aax.Tulvo\n",
           "name: Tulvo\n",
           "category: 0x00000001 (EQ)\n",
           "maker: Tarn Hollow\n",
           "version: 0x00020000\n",
           "component 0: input stem 0x00000001, output stem 0x00000001, native 'IEF1', AudioSuite 'IEA1', "
           "manufacturer 'Qesk', product 'R271', latency 0, bypass allowed\n",
           "component 1: input stem 0x00010002, output stem 0x00010002, native 'IEF2', AudioSuite 'IEA2', "
           "manufacturer 'Qesk', product 'R271', latency 0, bypass allowed\n",
           "parameter \"Low Gain\": id \"1\", integer, 0..10, default 5, automatable, shows \"5\"\n",
           "parameter \"Presence Frequency\": id \"3\", integer, 0..4, default 0, automatable, shows \"0\"\n",
           "parameter \"Drive\": id \"5\", double, -24..24, default 0, automatable, shows \"0.00dB\"\n",
           "parameter \"Oversample\": id \"7\", integer, 0..1, default 0, automatable, shows \"0\"\n",
           "parameter \"Master Bypass\": id \"MasterBypass\", boolean, 0..1, default 0, automatable, shows "
           "\"0\"\n",
       })
    EXPECT_NE(result.mOut.find(line), std::string::npos) << line << "in:\n" << result.mOut;
  // A successful describe writes nothing to stderr.
  EXPECT_TRUE(result.mErr.empty()) << result.mErr;
}

TEST_F(HostTest, HelpPrintsTheWholeUsageToStandardOutput)
{
  // Without a command the usage goes to stderr with exit code 2; asked for, to stdout with 0.
  const RunResult bare = Run({});
  EXPECT_EQ(bare.mExitCode, 2);
  // The usage is matched in parts, so whatever lies between them, such as indentation or wrapping,
  // is left free.
  for (const char* parts : {
           "tulvo-host describe [--module PATH]\n",
           "tulvo-host render [--module PATH] [--in FILE] --out FILE.wav [--block N]\n",
           "[--set NAME=VALUE]... [--at FRAME:NAME=VALUE]... [--master-bypass]\n",
           "[--state-in FILE] [--state-out FILE]\n",
           "tulvo-host editor [--module PATH] --out FILE.png [--scale S] [--set NAME=VALUE]...\n",
           "[--events 'press X,Y; drag DX,DY; release; press X,Y shift']\n",
           "tulvo-host editor [--module PATH] --window [--seconds S] [--scale S]\n",
       })
    EXPECT_NE(bare.mErr.find(parts), std::string::npos) << parts << "in:\n" << bare.mErr;
  for (const char* help : {"--help", "-h", "help"})
  {
    SCOPED_TRACE(help);
    const RunResult result = Run({help});
    EXPECT_EQ(result.mExitCode, 0);
    // Asked for, the usage is the same bytes as the bare run's stderr, but on stdout.
    EXPECT_EQ(result.mOut, bare.mErr);
    EXPECT_EQ(result.mErr, "");
  }
}

TEST_F(HostTest, DefaultInputRendersWithSettingsAndReportsLatency)
{
  // Without --in the host makes its own input; with master bypass at 0 latency the output is that
  // input, which the next line reads back.
  const RunResult plain = Render({"--out", Path("plain.wav").string(), "--master-bypass"});
  ASSERT_EQ(plain.mExitCode, 0) << plain.mErr;
  EXPECT_NE(plain.mOut.find("latency: 0 samples\n"), std::string::npos);
  const Audio input = ReadWav(Path("plain.wav")); // master bypass at no latency: the input itself
  EXPECT_EQ(input.mRateHz, 48000);
  EXPECT_EQ(input.mChannels, 2);
  // At least two seconds: 2 × 48000 = 96000 frames.
  EXPECT_GE(input.Frames(), size_t(2 * 48000));

  const RunResult driven = Render(
      {"--out", Path("driven.wav").string(), "--set", "Drive=12", "--set", "Oversample=1", "--block", "300"});
  ASSERT_EQ(driven.mExitCode, 0) << driven.mErr;
  // With oversampling on, the reported latency is 64 samples.
  EXPECT_NE(driven.mOut.find("latency: 64 samples\n"), std::string::npos) << driven.mOut;
  const Audio out = ReadWav(Path("driven.wav"));
  ASSERT_EQ(out.mSamples.size(), input.mSamples.size());
  EXPECT_NE(out.mSamples, input.mSamples);
  for (float sample : out.mSamples)
    ASSERT_TRUE(std::isfinite(sample));

  // The same render gives the same file.
  ASSERT_EQ(Render({"--out", Path("again.wav").string(), "--set", "Drive=12", "--set", "Oversample=1",
                    "--block", "300"})
                .mExitCode,
            0);
  // The same options render a byte-identical file, so the render is deterministic.
  EXPECT_EQ(ReadText(Path("again.wav")), ReadText(Path("driven.wav")));
}

TEST_F(HostTest, AutomationAppliesBeforeTheFirstBlockAtOrAfterItsFrame)
{
  ASSERT_EQ(Render({"--out", Path("input.wav").string(), "--master-bypass"}).mExitCode, 0);
  const Audio input = ReadWav(Path("input.wav"));
  // "Bypass" on passes the input through; in blocks of 512 the change at 24000 lands at 24064.
  const RunResult result =
      Render({"--out", Path("at.wav").string(), "--at", "24000:Bypass=1", "--set", "Drive=6"});
  ASSERT_EQ(result.mExitCode, 0) << result.mErr;
  const Audio out = ReadWav(Path("at.wav"));
  ASSERT_EQ(out.mSamples.size(), input.mSamples.size());
  // Records the frame of the last differing sample: the file is interleaved stereo, so sample i
  // belongs to frame i / 2, e.g. samples 48126 and 48127 are frame 24063. If nothing differs it
  // stays 0.
  size_t lastDifferent = 0;
  for (size_t i = 0; i < out.mSamples.size(); ++i)
    if (out.mSamples[i] != input.mSamples[i]) lastDifferent = i / 2;
  // 24000 / 512 = 46.875, so the first block boundary at or after frame 24000 is 47 × 512 = 24064;
  // Drive=6 alters every frame before it, and from there on the output equals the input.
  EXPECT_EQ(lastDifferent, size_t(24063));
}

TEST_F(HostTest, MonoFileUsesTheMonoComponentAtItsRate)
{
  // 22050 frames at 44100 Hz: half a second of mono.
  std::vector<float> samples(22050);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = float(0.5 * std::sin(0.05 * double(i)));
  WriteWav(Path("mono.wav"), 44100, 1, samples);
  const RunResult result = Render({"--in", Path("mono.wav").string(), "--out", Path("out.wav").string(),
                                   "--set", "Low Gain=8", "--set", "Presence Gain=4"});
  ASSERT_EQ(result.mExitCode, 0) << result.mErr;
  const Audio out = ReadWav(Path("out.wav"));
  // The output keeps the input's rate, channel count and length.
  EXPECT_EQ(out.mRateHz, 44100);
  EXPECT_EQ(out.mChannels, 1);
  EXPECT_EQ(out.Frames(), samples.size());
  // Compared with the input as read back, since WriteWav stored it quantised to 24 bits.
  EXPECT_NE(out.mSamples, ReadWav(Path("mono.wav"), false).mSamples);
}

TEST_F(HostTest, MasterBypassPassesTheFileThroughDelayedByTheReportedLatency)
{
  constexpr int kChannels = 2;
  std::vector<float> samples(2 * 9000);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = float(0.6 * std::sin(0.013 * double(i)) * (i % 2 ? -1.0 : 1.0));
  WriteWav(Path("in.wav"), 96000, kChannels, samples);
  // Read back because the 24-bit file no longer holds the exact floats written.
  const Audio input = ReadWav(Path("in.wav"), false);

  const RunResult result =
      Render({"--in", Path("in.wav").string(), "--out", Path("out.wav").string(), "--master-bypass", "--set",
              "Drive=12", "--set", "Oversample=1", "--block", "700"});
  ASSERT_EQ(result.mExitCode, 0) << result.mErr;
  int latency = -1;
  const size_t at = result.mOut.find("latency: ");
  ASSERT_NE(at, std::string::npos) << result.mOut;
  // Parsed from the line the host prints, starting at "latency: ".
  ASSERT_EQ(std::sscanf(result.mOut.c_str() + at, "latency: %d samples", &latency), 1);
  ASSERT_GE(latency, 0);

  const Audio out = ReadWav(Path("out.wav"));
  EXPECT_EQ(out.mRateHz, 96000);
  ASSERT_EQ(out.mSamples.size(), input.mSamples.size());
  // The delay in interleaved samples: a latency of 64 frames is 128 samples in stereo.
  const size_t delay = size_t(latency) * kChannels;
  for (size_t i = 0; i < out.mSamples.size(); ++i)
    ASSERT_EQ(out.mSamples[i], i < delay ? 0.f : input.mSamples[i - delay]) << "sample " << i;
}

TEST_F(HostTest, StateRoundTripsThroughFiles)
{
  const RunResult first =
      Render({"--out", Path("first.wav").string(), "--set", "High Gain=9", "--set", "Presence Frequency=2",
              "--set", "Drive=-3.5", "--state-out", Path("a.state").string()});
  ASSERT_EQ(first.mExitCode, 0) << first.mErr;
  const std::string state = ReadText(Path("a.state"));
  // A saved state is 68 bytes: a 12-byte editor record and seven float64 values.
  ASSERT_EQ(state.size(), 68u);
  double highGain = 0.0;
  // Offset 20 = 12 + 8 × 1, the second value.
  std::memcpy(&highGain, state.data() + 20, sizeof(highGain));
  EXPECT_EQ(highGain, 9.0);

  const RunResult second = Render({"--out", Path("second.wav").string(), "--state-in",
                                   Path("a.state").string(), "--state-out", Path("b.state").string()});
  ASSERT_EQ(second.mExitCode, 0) << second.mErr;
  // Reading a state and saving again gives the same bytes.
  EXPECT_EQ(ReadText(Path("b.state")), state);
  // The same state renders the same audio.
  EXPECT_EQ(ReadWav(Path("second.wav")).mSamples, ReadWav(Path("first.wav")).mSamples);

  // --set after the state: the setting wins.
  ASSERT_EQ(Render({"--out", Path("third.wav").string(), "--state-in", Path("a.state").string(), "--set",
                    "High Gain=2", "--state-out", Path("c.state").string()})
                .mExitCode,
            0);
  // The temporary string's data is read within the full expression, before the string is
  // destroyed.
  std::memcpy(&highGain, ReadText(Path("c.state")).data() + 20, sizeof(highGain));
  EXPECT_EQ(highGain, 2.0);
}

struct BadInputCase
{
  const char* mName;
  std::vector<std::string> mArgs; // {dir} is the test folder
  // Empty by default, which find locates at position 0, so such a case checks no error text.
  const char* mErrorHas = "";     // a part of the error line
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const BadInputCase& c, std::ostream* out)
{
  *out << c.mName;
}

// Each file's kind and, for a regular file, its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir)
{
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
  {
    // symlink_status keeps links unfollowed, so a link is recorded as its target path; a fifo is
    // recorded by kind only, since reading it would block.
    const fs::file_status status = entry.symlink_status();
    // Keyed by the path relative to the folder, so snapshots of different folders compare by
    // layout.
    std::string& seen = files[fs::relative(entry.path(), dir).string()];
    if (fs::is_regular_file(status))
      seen = "file:" + ReadText(entry.path());
    else if (fs::is_symlink(status))
      seen = "link:" + fs::read_symlink(entry.path()).string();
    else
      seen = "kind " + std::to_string(int(status.type()));
  }
  return files;
}

class HostBadInputTest : public HostTest, public ::testing::WithParamInterface<BadInputCase>
{
};

TEST_P(HostBadInputTest, ExitsWithTwoAndWritesNothing)
{
  // Fixtures: 200 bytes of text under an audio name, a three-channel file, and a state one byte
  // short of 68.
  WriteBytes(Path("text.wav"), std::vector<uint8_t>(200, 'x'));
  WriteWav(Path("three.wav"), 48000, 3, std::vector<float>(3 * 1000, 0.25f));
  WriteBytes(Path("short.state"), std::vector<uint8_t>(67, 0));
  // 68 bytes, but "Low Gain" holds 12 (outside 0..10).
  std::vector<uint8_t> outside(68, 0);
  const double twelve = 12.0;
  // Offset 12 is value 0, the first of the seven.
  std::memcpy(outside.data() + 12, &twelve, sizeof(twelve));
  WriteBytes(Path("outside.state"), outside);
  std::vector<uint8_t> nan(68, 0);
  const double notANumber = std::nan("");
  // Offset 44 = 12 + 8 × 4, value index 4.
  std::memcpy(nan.data() + 44, &notANumber, sizeof(notANumber));
  WriteBytes(Path("nan.state"), nan);
  // An input, a symbolic and a hard link to it, and outputs that are no regular files.
  WriteWav(Path("in.wav"), 48000, 2, std::vector<float>(2 * 1000, 0.25f));
  // A relative target, resolved against the link's own folder.
  fs::create_symlink("in.wav", Path("link.wav"));
  fs::create_hard_link(Path("in.wav"), Path("hard.wav"));
  fs::create_directory(Path("folder"));
  // A fifo: a host that opened it for writing would block or write into it.
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
  fs::create_symlink("/dev/null", Path("device"));
  fs::create_directory_symlink("folder", Path("folder-link"));
  // What the folder holds before the run, to show afterwards that the host changed and left
  // nothing.
  const std::vector<std::string> before = Files();
  const std::map<std::string, std::string> contents = Snapshot(mDir);

  std::vector<std::string> args;
  for (std::string arg : GetParam().mArgs)
  {
    // Replaces the first "{dir}" (5 characters) in each argument; every case has at most one.
    if (const size_t at = arg.find("{dir}"); at != std::string::npos) arg.replace(at, 5, mDir.string());
    args.push_back(arg);
  }
  const RunResult result = Run(args);
  EXPECT_EQ(result.mExitCode, 2);
  EXPECT_TRUE(result.mOut.empty()) << result.mOut;
  // One line.
  ASSERT_FALSE(result.mErr.empty());
  // The only newline is the last character: for "x\n" find gives 1 = size - 1, while a message
  // without a newline gives npos and fails.
  EXPECT_EQ(result.mErr.find('\n'), result.mErr.size() - 1) << result.mErr;
  EXPECT_NE(result.mErr.find(GetParam().mErrorHas), std::string::npos) << result.mErr;
  // Same names and same contents: no output, no temporary and no change to any fixture.
  EXPECT_EQ(Files(), before);
  EXPECT_EQ(Snapshot(mDir), contents);
}

const std::string kModule = TULVO_MODULE;

// Each case runs as a test of its own, named by mName through the lambda at the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostBadInputTest,
    ::testing::Values(
        BadInputCase{"MissingInput",
                     {"render", "--module", kModule, "--in", "{dir}/none.wav", "--out", "{dir}/o.wav"}},
        BadInputCase{"NotAudio",
                     {"render", "--module", kModule, "--in", "{dir}/text.wav", "--out", "{dir}/o.wav"}},
        BadInputCase{"ThreeChannels",
                     {"render", "--module", kModule, "--in", "{dir}/three.wav", "--out", "{dir}/o.wav"}},
        BadInputCase{"UnknownParameter",
                     {"render", "--module", kModule, "--out", "{dir}/o.wav", "--set", "Gain=1"}},
        BadInputCase{"AboveRange",
                     {"render", "--module", kModule, "--out", "{dir}/o.wav", "--set", "Drive=24.5"}},
        BadInputCase{"BelowRange",
                     {"render", "--module", kModule, "--out", "{dir}/o.wav", "--set", "Low Gain=-1"}},
        BadInputCase{"NotANumber",
                     {"render", "--module", kModule, "--out", "{dir}/o.wav", "--set", "Drive=loud"}},
        BadInputCase{"AutomationOutsideRange",
                     {"render", "--module", kModule, "--out", "{dir}/o.wav", "--at", "100:Oversample=2"}},
        BadInputCase{"AutomationWithoutFrame",
                     {"render", "--module", kModule, "--out", "{dir}/o.wav", "--at", "Drive=1"}},
        BadInputCase{"MissingModule", {"render", "--module", "{dir}/Tulvo.so", "--out", "{dir}/o.wav"}},
        BadInputCase{"NotAModule", {"render", "--module", "{dir}/text.wav", "--out", "{dir}/o.wav"}},
        BadInputCase{"DescribeMissingModule", {"describe", "--module", "{dir}/Tulvo.so"}},
        BadInputCase{"ShortChunk",
                     {"render", "--module", kModule, "--out", "{dir}/o.wav", "--state-in",
                      "{dir}/short.state", "--state-out", "{dir}/s.state"}},
        BadInputCase{
            "ChunkOutsideRange",
            {"render", "--module", kModule, "--out", "{dir}/o.wav", "--state-in", "{dir}/outside.state"}},
        BadInputCase{
            "ChunkNotANumber",
            {"render", "--module", kModule, "--out", "{dir}/o.wav", "--state-in", "{dir}/nan.state"}},
        BadInputCase{"AudioAsChunk",
                     {"render", "--module", kModule, "--out", "{dir}/o.wav", "--state-in", "{dir}/text.wav"}},
        BadInputCase{
            "MissingChunk",
            {"render", "--module", kModule, "--out", "{dir}/o.wav", "--state-in", "{dir}/none.state"}},
        BadInputCase{"NoOutput", {"render", "--module", kModule}},
        BadInputCase{"ZeroBlock", {"render", "--module", kModule, "--out", "{dir}/o.wav", "--block", "0"}},
        BadInputCase{"UnknownOption", {"render", "--module", kModule, "--out", "{dir}/o.wav", "--loud"}},
        BadInputCase{"UnknownCommand", {"play"}},
        // Outputs: every one checked before any is written, each only a regular file or a new path.
        BadInputCase{"StateOutIsAFolder",
                     {"render", "--module", kModule, "--out", "{dir}/in.wav", "--state-out", "{dir}/folder"},
                     "folder: not a regular file"},
        BadInputCase{"OutputIsAFolder", {"render", "--module", kModule, "--out", "{dir}/folder"}, "regular"},
        BadInputCase{"OutputIsAFifo", {"render", "--module", kModule, "--out", "{dir}/fifo"}, "regular"},
        BadInputCase{"StateOutIsAFifo",
                     {"render", "--module", kModule, "--out", "{dir}/o.wav", "--state-out", "{dir}/fifo"},
                     "regular"},
        // Through a link, so that a host that replaced the device would replace only the link.
        BadInputCase{"OutputIsADevice", {"render", "--module", kModule, "--out", "{dir}/device"}, "regular"},
        BadInputCase{
            "StateOutLinksToAFolder",
            {"render", "--module", kModule, "--out", "{dir}/in.wav", "--state-out", "{dir}/folder-link"},
            "regular"},
        // No file serves as two of input, output, state in and state out.
        BadInputCase{"OutputIsStateOut",
                     {"render", "--module", kModule, "--out", "{dir}/x", "--state-out", "{dir}/x"},
                     "same file"},
        BadInputCase{"OutputIsStateOutSpelledOtherwise",
                     {"render", "--module", kModule, "--out", "{dir}/x", "--state-out", "{dir}/folder/../x"},
                     "same file"},
        BadInputCase{"OutputIsTheInput",
                     {"render", "--module", kModule, "--in", "{dir}/in.wav", "--out", "{dir}/in.wav"},
                     "same file"},
        BadInputCase{"OutputLinksToTheInput",
                     {"render", "--module", kModule, "--in", "{dir}/in.wav", "--out", "{dir}/link.wav"},
                     "same file"},
        BadInputCase{"StateOutIsAHardLinkToTheInput",
                     {"render", "--module", kModule, "--in", "{dir}/in.wav", "--out", "{dir}/o.wav",
                      "--state-out", "{dir}/hard.wav"},
                     "same file"},
        BadInputCase{"StateInIsStateOut",
                     {"render", "--module", kModule, "--out", "{dir}/o.wav", "--state-in",
                      "{dir}/short.state", "--state-out", "{dir}/short.state"},
                     "same file"},
        BadInputCase{"StateInIsTheInput",
                     {"render", "--module", kModule, "--in", "{dir}/link.wav", "--out", "{dir}/o.wav",
                      "--state-in", "{dir}/in.wav"},
                     "same file"}),
    [](const ::testing::TestParamInfo<BadInputCase>& info) { return std::string(info.param.mName); });

TEST_F(HostTest, UnwritableOutputLeavesNothing)
{
  // The output's folder does not exist, so it cannot be created.
  const RunResult result = Render({"--out", Path("missing-folder/o.wav").string()});
  EXPECT_EQ(result.mExitCode, 2);
  // The test folder is left empty, with no temporary.
  EXPECT_TRUE(Files().empty());
}

TEST_F(HostTest, UnwritableStateLeavesAnEarlierOutputAsItWas)
{
  // An existing output whose bytes must survive.
  WriteBytes(Path("o.wav"), {'o', 'l', 'd'});
  const RunResult result =
      Render({"--out", Path("o.wav").string(), "--state-out", Path("missing-folder/s.state").string()});
  EXPECT_EQ(result.mExitCode, 2);
  // The output is not written because the state output that follows it cannot be, and no temporary
  // remains.
  EXPECT_EQ(Files(), std::vector<std::string>{"o.wav"});
  EXPECT_EQ(ReadText(Path("o.wav")), "old");
}

TEST_F(HostTest, OutputsTakeEveryNameTheFolderAllows)
{
  // Up to the folder's limit, where a temporary of the name and a suffix would not fit.
  const long limit = pathconf(mDir.c_str(), _PC_NAME_MAX);
  // Above 16 so that even the shortest length, limit - 6, leaves more than ten 's' characters
  // before ".state".
  ASSERT_GT(limit, 16);
  // With a limit of 255 the lengths are 249, 254 and 255.
  for (const size_t length : {size_t(limit) - 6, size_t(limit) - 1, size_t(limit)})
  {
    SCOPED_TRACE(length);
    // Exactly length characters: for 255, 251 'w' characters and ".wav".
    const std::string wav = std::string(length - 4, 'w') + ".wav";
    const std::string state = std::string(length - 6, 's') + ".state";
    // The output already exists, so it has to be replaced.
    WriteBytes(Path(wav), {'o', 'l', 'd'});
    const RunResult result =
        Render({"--out", Path(wav).string(), "--state-out", Path(state).string(), "--master-bypass"});
    ASSERT_EQ(result.mExitCode, 0) << result.mErr;
    // Sorted names: the state comes first, as 's' < 'w'; no temporary is left.
    EXPECT_EQ(Files(), (std::vector<std::string>{state, wav}));
    EXPECT_EQ(ReadWav(Path(wav)).mChannels, 2);
    EXPECT_EQ(ReadText(Path(state)).size(), 68u);
    // Removed so that the next length starts from an empty folder.
    fs::remove(Path(wav));
    fs::remove(Path(state));
  }
}

// Outputs that cannot be written whole: on a full disk (a small tmpfs, filled up, in a mount
// namespace of the run's own) and past the file-size limit.
struct WriteFailureCase
{
  const char* mName;
  bool mFullDisk;                 // else under a file-size limit
  std::vector<std::string> mArgs; // {full} is the folder where writing fails, {dir} the test folder
  const char* mFailing;           // the output in {full} that fails
};

void PrintTo(const WriteFailureCase& c, std::ostream* out)
{
  *out << c.mName;
}

class HostWriteFailureTest : public HostTest, public ::testing::WithParamInterface<WriteFailureCase>
{
};

TEST_P(HostWriteFailureTest, ExitsWithTwoAndTheReasonAndKeepsTheOldFiles)
{
  const WriteFailureCase& c = GetParam();
  // The full-disk cases need an unprivileged mount namespace; without one they are skipped.
  if (c.mFullDisk && std::system("unshare -rm true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no mount namespace to make a full disk in";
  const fs::path full = Path("full");
  const fs::path after = Path("after");
  fs::create_directory(full);
  // The command is built with the same quoting as Run, but it runs inside the script.
  std::string command = "'" TULVO_HOST "'";
  for (std::string arg : c.mArgs)
  {
    // Replaces the first occurrence of each placeholder, {full} and {dir}.
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{full}", full.string()},
                                     std::pair<std::string, std::string>{"{dir}", mDir.string()}})
      if (const size_t at = arg.find(key); at != std::string::npos) arg.replace(at, key.size(), value);
    command += " '" + arg + "'";
  }
  // The old outputs are written before the disk fills; what the folder holds afterwards is copied
  // out before its file system goes with the namespace.
  std::ofstream script(Path("run.sh"));
  script << "full='" << full.string() << "'\n";
  // A 64 KiB tmpfs over the folder; exit code 125 marks a failed mount so it is not taken for the
  // host's answer.
  if (c.mFullDisk) script << "mount -t tmpfs -o size=64k tulvo-full \"$full\" || exit 125\n";
  // The old outputs are written first, while space remains.
  script << "for name in o.wav s.state p.png; do printf old >\"$full/$name\"; done\n";
  // Fills the tmpfs until no space is left; the write error is expected and silenced.
  if (c.mFullDisk) script << "cat /dev/zero >\"$full/filler\" 2>/dev/null\n";
  // The subshell confines the ulimit to the host, and exec makes the subshell's status the host's.
  script << "(" << (c.mFullDisk ? "" : "ulimit -f 10; ") << "exec " << command << ") >'"
         << Path("stdout.txt").string() << "' 2>'" << Path("stderr.txt").string() << "'\n"
         << "status=$?\nrm -f \"$full/filler\"\ncp -a \"$full\" '" << after.string() << "'\nexit $status\n";
  script.close();
  // unshare -r maps the caller to root in a new user namespace and -m gives a new mount namespace,
  // so the mount needs no privileges and the tmpfs goes when the script ends.
  const int status =
      std::system(((c.mFullDisk ? "unshare -rm sh '" : "sh '") + Path("run.sh").string() + "'").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  // 125 only comes from the failed mount in the script.
  ASSERT_NE(WEXITSTATUS(status), 125) << "no tmpfs";
  EXPECT_EQ(WEXITSTATUS(status), 2);
  // The standard error texts of ENOSPC and EFBIG, which the host is expected to put in
  // parentheses.
  const std::string reason = c.mFullDisk ? "No space left on device" : "File too large";
  EXPECT_EQ(ReadText(Path("stderr.txt")),
            "tulvo-host: " + (full / c.mFailing).string() + ": writing failed (" + reason + ")\n");
  EXPECT_EQ(ReadText(Path("stdout.txt")), "");
  // Every old output keeps its bytes, including the one whose write failed.
  EXPECT_EQ(Snapshot(after), (std::map<std::string, std::string>{
                                 {"o.wav", "file:old"}, {"p.png", "file:old"}, {"s.state", "file:old"}}));
  // The outputs outside the full folder are left unwritten too.
  EXPECT_EQ(Files(), (std::vector<std::string>{"after", "full", "run.sh", "stderr.txt", "stdout.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostWriteFailureTest,
    ::testing::Values(
        WriteFailureCase{
            "WavOnAFullDisk", true, {"render", "--module", kModule, "--out", "{full}/o.wav"}, "o.wav"},
        WriteFailureCase{
            "StateOnAFullDisk",
            true,
            {"render", "--module", kModule, "--out", "{dir}/o.wav", "--state-out", "{full}/s.state"},
            "s.state"},
        WriteFailureCase{
            "PictureOnAFullDisk", true, {"editor", "--module", kModule, "--out", "{full}/p.png"}, "p.png"},
        WriteFailureCase{
            "WavPastTheSizeLimit", false, {"render", "--module", kModule, "--out", "{full}/o.wav"}, "o.wav"},
        WriteFailureCase{"PicturePastTheSizeLimit",
                         false,
                         {"editor", "--module", kModule, "--out", "{full}/p.png"},
                         "p.png"}),
    [](const ::testing::TestParamInfo<WriteFailureCase>& info) { return std::string(info.param.mName); });

TEST_F(HostTest, ValuesParseAlikeWithBlanksOnEitherSideAndSubnormalsAreNumbers)
{
  // Drive is the sixth value of the state, after the 12-byte editor record.
  constexpr size_t kDriveOffset = 44;
  const struct
  {
    const char* mSetting;
    double mDrive;
  } cases[] = {
      {"Drive=5", 5.0},      {"Drive= 5", 5.0},     {"Drive=5 ", 5.0}, {"Drive =\t5\t", 5.0},
      {" Drive=-2.5", -2.5}, {"Drive=1e-310", 0.0}, // the subnormal rounds to the middle
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mSetting);
    const RunResult result = Render(
        {"--out", Path("o.wav").string(), "--set", c.mSetting, "--state-out", Path("s.state").string()});
    ASSERT_EQ(result.mExitCode, 0) << result.mErr;
    double drive = NAN;
    std::memcpy(&drive, ReadText(Path("s.state")).data() + kDriveOffset, sizeof(drive));
    // Exact comparison: each spelling has to parse to the same double.
    EXPECT_EQ(drive, c.mDrive);
  }
}

TEST_F(HostTest, ValueOutsideItsRangeIsPrintedExactly)
{
  const struct
  {
    const char* mSetting;
    const char* mError;
  } cases[] = {
      {"Drive=24.000000000000004", "value 24.000000000000004 of \"Drive\" is outside its range -24..24\n"},
      {"Low Gain=-1e-300", "value -1e-300 of \"Low Gain\" is outside its range 0..10\n"},
      {"Oversample=1.0000001", "value 1.0000001 of \"Oversample\" is outside its range 0..1\n"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mSetting);
    const RunResult result = Render({"--out", Path("o.wav").string(), "--set", c.mSetting});
    EXPECT_EQ(result.mExitCode, 2);
    // The whole of stderr, including the "tulvo-host: " prefix and the newline.
    EXPECT_EQ(result.mErr, std::string("tulvo-host: ") + c.mError);
  }
}

// A FLAC file of a few frames whose header claims many: the header's total sample count is
// the low 36 bits of the STREAMINFO bytes 13..17 (after the 4-byte marker and 4-byte block header).
void WriteFlacClaimingFrames(const fs::path& path, size_t frames, uint64_t claimedFrames)
{
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 2;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  std::vector<float> samples(2 * frames);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = float(0.5 * std::sin(0.01 * double(i)));
  sf_writef_float(file, samples.data(), sf_count_t(frames));
  sf_close(file);
  std::string bytes = ReadText(path);
  ASSERT_EQ(bytes.substr(0, 4), "fLaC");
  // 21 = the 4-byte marker plus the 4-byte block header, then byte 13 of STREAMINFO.
  constexpr size_t kTotalAt = 8 + 13;
  // The low nibble takes bits 32..35 of the claim and the high nibble is kept.
  bytes[kTotalAt] = char((uint8_t(bytes[kTotalAt]) & 0xF0u) | uint8_t((claimedFrames >> 32) & 0x0Fu));
  for (int i = 0; i < 4; ++i)
    bytes[kTotalAt + 1 + size_t(i)] = char((claimedFrames >> (24 - 8 * i)) & 0xFFu);
  WriteBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

TEST_F(HostTest, HeaderClaimingMoreFramesThanPresentReadsOnlyThoseWithMemoryToMatch)
{
  constexpr size_t kFrames = 3000;
  // The reader's memory stays far below what the claims would take (1 GiB and more).
  constexpr long kMaxResidentKb = 400 * 1024;
  // Claims from 2^27 frames up to 2^36 - 1, the largest that 36 bits hold.
  for (const uint64_t claimed : {uint64_t(1) << 27, uint64_t(1) << 30, (uint64_t(1) << 36) - 1})
  {
    SCOPED_TRACE(claimed);
    WriteFlacClaimingFrames(Path("lying.flac"), kFrames, claimed);
    const RunResult result = Render({"--in", Path("lying.flac").string(), "--out", Path("o.wav").string()});
    ASSERT_EQ(result.mExitCode, 0) << result.mErr;
    // Only the frames present are rendered, whatever the header claims.
    EXPECT_EQ(ReadWav(Path("o.wav")).Frames(), kFrames);
  }
  rusage usage{};
  // RUSAGE_CHILDREN covers the children this process has waited for so far: the shells started by
  // system and, through them, the host runs.
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  // ru_maxrss is in kilobytes on Linux, so the bound is 400 MiB.
  EXPECT_LT(usage.ru_maxrss, kMaxResidentKb);
}

TEST_F(HostTest, StateFileOfAnotherSizeIsRefusedWithoutReadingItWhole)
{
  // Sparse files, far larger than a state chunk; memory stays far below the largest.
  constexpr long kMaxResidentKb = 300 * 1024;
  // 69 bytes is one more than a state; the others are 64 MiB and 512 MiB.
  for (const uintmax_t size : {uintmax_t(69), uintmax_t(64) << 20, uintmax_t(512) << 20})
  {
    SCOPED_TRACE(size);
    {
      // The scope closes the empty file before it is resized.
      std::ofstream create(Path("big.state"));
    }
    // Extended without writing data, so the file is sparse on disk.
    fs::resize_file(Path("big.state"), size);
    const RunResult result =
        Render({"--out", Path("o.wav").string(), "--state-in", Path("big.state").string()});
    EXPECT_EQ(result.mExitCode, 2);
    EXPECT_EQ(result.mErr, "tulvo-host: " + Path("big.state").string() +
                               ": not a state chunk of this plug-in (" + std::to_string(size) +
                               " bytes, expected 68)\n");
    // The output is not written.
    EXPECT_EQ(Files(), std::vector<std::string>{"big.state"});
  }
  rusage usage{};
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  EXPECT_LT(usage.ru_maxrss, kMaxResidentKb);
}

TEST_F(HostTest, InputThatDoesNotFitInMemoryFailsWithOneLine)
{
#ifdef TULVO_SANITIZE
  // Skipped under the sanitizers, where the address-space limit would stop the host before it
  // could read the file.
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#else
  // 100 million 8-bit frames, sparse on disk; as floats they take 400 MB, above the limit.
  constexpr uint32_t kFrames = 100'000'000;
  {
    std::ofstream file(Path("long.wav"), std::ios::binary);
    const auto put32 = [&](uint32_t v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&](uint16_t v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    file.write("RIFF", 4);
    // The RIFF size counts the 36 header bytes after this field plus the data.
    put32(36 + kFrames);
    file.write("WAVEfmt ", 8);
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(48000);
    // Byte rate: 48000 frames × 1 byte.
    put32(48000);
    // Block align: 1 byte per frame.
    put16(1);
    // 8 bits per sample.
    put16(8);
    file.write("data", 4);
    put32(kFrames);
  }
  // Extended to the length the header declares without writing data, so it stays sparse.
  fs::resize_file(Path("long.wav"), 44 + kFrames);
  const RunResult result = Run({"render", "--module", TULVO_MODULE, "--in", Path("long.wav").string(),
                                "--out", Path("o.wav").string()},
                               "ulimit -v 300000; ");
  EXPECT_EQ(result.mExitCode, 2);
  // One line naming the file, with no crash or allocation trace.
  EXPECT_EQ(result.mErr, "tulvo-host: " + Path("long.wav").string() + ": does not fit in memory\n");
  // Nothing is written beside the input.
  EXPECT_EQ(Files(), std::vector<std::string>{"long.wav"});
#endif
}

} // namespace
