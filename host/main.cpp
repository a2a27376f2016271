// tulvo-host: a stand-in AAX host that loads the plug-in module with dlopen and drives it only
// through what the module registers.
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <csignal>
#endif

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "host/Commands.h"
#include "host/EditorCommand.h"
#include "host/HostError.h"
#include "platform/win/FileNames.h"

namespace
{
void PrintUsage(std::FILE* stream)
{
  std::fputs("usage: tulvo-host describe [--module PATH]\n"
             "       tulvo-host render [--module PATH] [--in FILE] --out FILE.wav [--block N]\n"
             "                  [--set NAME=VALUE]... [--at FRAME:NAME=VALUE]... [--master-bypass]\n"
             "                  [--state-in FILE] [--state-out FILE]\n"
             "       tulvo-host editor [--module PATH] --out FILE.png [--scale S] [--set NAME=VALUE]...\n"
             "                  [--events 'press X,Y; drag DX,DY; release; press X,Y shift']\n"
#if !defined(_WIN32)
             "       tulvo-host editor [--module PATH] --window [--seconds S] [--scale S]\n"
             "                  [--set NAME=VALUE]...\n"
#endif
             "       tulvo-host --help\n",
             stream);
}

int Run(int argc, char** argv)
{
  if (argc < 2)
  {
    PrintUsage(stderr);
    return kExitBadInput;
  }
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help")
  {
    PrintUsage(stdout);
    return 0;
  }
  try
  {
    if (command == "describe") return RunDescribeCommand(argc - 2, argv + 2);
    if (command == "render") return RunRenderCommand(argc - 2, argv + 2);
    if (command == "editor") return RunEditorCommand(argc - 2, argv + 2);
    PrintUtf8(stderr, "tulvo-host: unknown command \"" + command + "\"\n");
    return kExitBadInput;
  }
  catch (const HostError& error)
  {
    PrintUtf8(stderr, std::string("tulvo-host: ") + error.what() + "\n");
    return kExitBadInput;
  }
  catch (const std::bad_alloc&)
  {
    std::fprintf(stderr, "tulvo-host: out of memory\n");
    return kExitBadInput;
  }
  catch (const std::exception& error)
  {
    PrintUtf8(stderr, std::string("tulvo-host: failed: ") + error.what() + "\n");
    return 1;
  }
}
} // namespace

#if defined(_WIN32)
// The wide command line (linked with -municode), so that file names outside the code page arrive
// whole; inside, text is UTF-8.
int wmain(int argc, wchar_t** wideArgv)
{
  // Lines end in "\n" alone, as on Linux.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i)
    arguments.push_back(Utf8FromWide(wideArgv[i]));
  std::vector<char*> argv;
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  return Run(argc, argv.data());
}
#else
int main(int argc, char** argv)
{
  // A write past the file-size limit fails with EFBIG, as on a full disk, instead of ending the
  // program before it removes its temporaries.
  std::signal(SIGXFSZ, SIG_IGN);
  return Run(argc, argv);
}
#endif
