#pragma once
// The host's `editor` command.

// Runs `tulvo-host editor` with the arguments after the command word; returns the exit code.
int RunEditorCommand(int argc, char** argv);
