#pragma once
// The host's `editor` command: opens the instance's editor through the module's
// editor object in a view of the host's, and either writes a picture of it
// after mouse events or shows it in an X11 window.

// tulvo-host editor [--module PATH] (--out FILE.png | --window [--seconds S])
// [--scale S]
//   [--set NAME=VALUE]... [--events 'press X,Y [shift] [ctrl]; drag DX,DY
//   [shift] [ctrl]; release; ...']
// Runs with the arguments after the command word; returns the exit code, throws
// HostError on bad input.
int RunEditorCommand(int argc, char** argv);
