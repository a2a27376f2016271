// The export of a module built as the plug-in's module is, with the editor and its resources.
#pragma once

#include "platform/win/Windows.h"

#if defined(_WIN32)
#define TULVO_PROBE_EXPORT extern "C" __declspec(dllexport)
#else
#define TULVO_PROBE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

struct EditorProbe
{
  HINSTANCE moduleHandle;   // the module's load address
  HINSTANCE recordedHandle; // gModuleHandle, as the module entry recorded it
  HINSTANCE resourceModule; // the open editor context's
  int stripsFound;          // controls with a decoded strip, background included
  bool fontFound;
  int stripsFoundWithoutModule; // the same layout in a context left without the module handle
};

// Creates an instance, opens its editor through the editor delegate and reports what it found.
TULVO_PROBE_EXPORT EditorProbe ProbeEditorResources();
