// Runs a program as a child process with its output collected, and a time limit.
#pragma once

#include <string>
#include <vector>

namespace host_test
{
struct ProcessResult
{
  int exitCode = -1; // -1 when it did not exit normally (killed at the time limit or by a signal)
  std::string out;
  std::string err;
};

// Runs argv[0] with the arguments; extraEnv entries ("NAME=VALUE") are added to the environment.
ProcessResult RunProgram(const std::vector<std::string>& argv, double limitSeconds = 30.0,
                         const std::vector<std::string>& extraEnv = {});

// A child left running, with its output collected into files until Finish.
class Child
{
public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  int Pid() const { return mPid; }
  // The output so far.
  std::string Out() const;
  // Sends the signal and waits up to limitSeconds (then kills it).
  ProcessResult Finish(int signal, double limitSeconds);

private:
  int mPid = -1;
  std::string mOutPath;
  std::string mErrPath;
};

// The program's path when it is on PATH, else "".
std::string FindProgram(const std::string& name);
} // namespace host_test
