#pragma once
// The host's commands; each returns the program's exit code and throws HostError on bad input.

// tulvo-host describe [--module PATH]
int RunDescribeCommand(int argc, char** argv);
// tulvo-host render [--module PATH] [--in FILE] --out FILE.wav [--block N] [--set NAME=VALUE]...
//   [--at FRAME:NAME=VALUE]... [--master-bypass] [--state-in FILE] [--state-out FILE]
int RunRenderCommand(int argc, char** argv);
