#pragma once
// Stand-in for the plug-in framework kit: the records a plug-in hands to its base class when it is
// constructed.

#include <cstdint>

namespace iplug
{

// What a plug-in tells the framework base about itself. Texts point to constant, zero-terminated
// texts that outlive the record; the record owns nothing. Four-character codes hold their first
// character in the most significant byte.
struct PluginConfig
{
  int32_t paramCount = 0;
  int32_t presetCount = 0;
  const char* channelIO = "";
  const char* pluginName = "";
  const char* productName = "";
  const char* makerName = "";
  int32_t version = 0; // major in bits 16..31, minor in bits 8..15, patch in bits 0..7
  int32_t uniqueId = 0;
  int32_t makerId = 0;
  int32_t latency = 0; // samples
  bool midiIn = false;
  bool midiOut = false;
  bool mpe = false;
  bool stateChunks = false;
  int32_t pluginType = 0;
  bool hasEditor = false;
  int32_t editorWidth = 0; // editor units
  int32_t editorHeight = 0;
  int32_t editorMinWidth = 0;
  int32_t editorMaxWidth = 0;
  int32_t editorMinHeight = 0;
  int32_t editorMaxHeight = 0;
  bool hostResize = false;
  const char* bundleId = "";
};

// The instance information that a plug-in format passes to a new instance; AAX passes nothing.
struct CreationInfo
{
};

} // namespace iplug
