// The exports of the test module that links the editor's resources.
#pragma once

#include "platform/win/Windows.h"

#include <cstddef>

#define TULVO_TEST_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

// The module's own handle.
TULVO_TEST_MODULE_EXPORT HINSTANCE TestModuleHandle();

// FindModuleResource, run from inside the module.
TULVO_TEST_MODULE_EXPORT bool TestModuleFindResource(HINSTANCE module, const char* name, const char* type,
                                                     const unsigned char** data, size_t* size);

struct TestModuleStrip
{
  bool valid;
  int widthPx;
  int heightPx;
  int scale;
  int frames;
  float frameWidth;  // editor units
  float frameHeight; // editor units
  int decodeCount;   // images the module's cache has decoded so far
};

// Loads a strip through a bitmap cache inside the module, with the module's handle, frames stacked top to
// bottom and target scale 0.
TULVO_TEST_MODULE_EXPORT TestModuleStrip TestModuleLoadStrip(const char* fileName, int frames,
                                                             float screenScale);
