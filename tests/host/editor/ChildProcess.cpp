/*
 * Starts a program in a forked child whose standard output and error go to two temporary files and
 * whose input is /dev/null. It then polls for the child's exit under a time limit and reads both
 * files back. Child holds the pid and the two paths. Its constructor creates the files and spawns,
 * Finish optionally signals, waits, clears the pid and collects the output, and the destructor
 * kills any child still running and deletes the files. RunProgram is a Child finished at once with
 * no signal, and FindProgram searches PATH on its own.
 */
#include "tests/host/editor/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace host_test
{
namespace
{
std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string TempPath(const char* tag)
{
  const char* dir = std::getenv("TMPDIR");
  // mkstemp fills in the trailing XXXXXX in place, so the name must end with them; an unset or
  // empty TMPDIR falls back to /tmp.
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/tulvo-child-" + tag + "-XXXXXX";
  const int fd = mkstemp(path.data());
  // Only the name is wanted, but the file stays on disk so the child's open, which has no O_CREAT,
  // finds it; the destructor unlinks it.
  if (fd >= 0) close(fd);
  return path;
}

int Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
          const std::string& outPath, const std::string& errPath)
{
  const pid_t pid = fork();
  // The parent returns the child's pid, or -1 when fork fails; everything below runs only in the
  // child.
  if (pid != 0) return pid;
  const int out = open(outPath.c_str(), O_WRONLY | O_TRUNC);
  const int err = open(errPath.c_str(), O_WRONLY | O_TRUNC);
  dup2(out, 1);
  dup2(err, 2);
  const int devNull = open("/dev/null", O_RDONLY);
  dup2(devNull, 0);
  // putenv keeps the pointer instead of copying the text; the strings live on in this process's
  // copy until exec replaces it.
  for (const std::string& entry : extraEnv)
    putenv(const_cast<char*>(entry.c_str()));
  std::vector<char*> args;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  // Reached only when execvp fails; _exit skips atexit handlers and stdio flushing copied from the
  // parent.
  _exit(127);
}

// Waits for the child up to limitSeconds, then kills it.
int Wait(int pid, double limitSeconds)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
  int status = 0;
  for (;;)
  {
    // With WNOHANG, waitpid returns 0 while the child still runs, so the loop polls every 5 ms.
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (std::chrono::steady_clock::now() >= end)
    {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A child ended by a signal also gives -1, as the time limit does.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

ProcessResult RunProgram(const std::vector<std::string>& argv, double limitSeconds,
                         const std::vector<std::string>& extraEnv)
{
  Child child(argv, extraEnv);
  return child.Finish(0, limitSeconds);
}

Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv)
    : mOutPath(TempPath("out")), mErrPath(TempPath("err"))
{
  mPid = Spawn(argv, extraEnv, mOutPath, mErrPath);
}

Child::~Child()
{
  if (mPid > 0)
  {
    kill(mPid, SIGKILL);
    waitpid(mPid, nullptr, 0);
  }
  unlink(mOutPath.c_str());
  unlink(mErrPath.c_str());
}

std::string Child::Out() const
{
  return ReadFile(mOutPath);
}

ProcessResult Child::Finish(int signal, double limitSeconds)
{
  ProcessResult result;
  // After a failed fork or a second Finish this returns the default result: exitCode -1 and empty
  // output.
  if (mPid <= 0) return result;
  if (signal != 0) kill(mPid, signal);
  result.exitCode = Wait(mPid, limitSeconds);
  // Clearing the pid stops the destructor from killing or waiting on a process already reaped.
  mPid = -1;
  result.out = ReadFile(mOutPath);
  result.err = ReadFile(mErrPath);
  return result;
}

std::string FindProgram(const std::string& name)
{
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
  {
    const std::string candidate = dir + "/" + name;
    // The first executable match in PATH order wins.
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}
} // namespace host_test
