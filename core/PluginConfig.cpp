/*
 * Fills the record that the framework base is constructed with. The version and the four-character
 * ids are the same values as kAaxPackageVersion, kAaxProductId and kAaxManufacturerId.
 */
#include "core/PluginConfig.h"

#include "core/Params.h"
#include "platform/aax/AAX.h"

PluginConfig MakePluginConfig()
{
  PluginConfig config;
  config.paramCount = kParamCount;
  config.presetCount = 1;
  config.channelIO = "1-1 2-2";
  config.pluginName = "R271m";
  config.productName = "R271m";
  config.makerName = "TarnHollow";
  config.version = 0x00020000; // 2.0.0
  config.uniqueId = int32_t(FourCharCode("R271"));
  config.makerId = int32_t(FourCharCode("Qesk"));
  config.latency = 0;
  config.midiIn = false;
  config.midiOut = false;
  config.mpe = false;
  config.stateChunks = true;
  config.pluginType = 0; // audio effect
  config.hasEditor = true;
  config.editorWidth = 136;
  config.editorHeight = 640;
  // The size limits are half and twice the default 136 by 640, which keeps its aspect ratio at
  // both ends.
  config.editorMinWidth = 68;
  config.editorMaxWidth = 272;
  config.editorMinHeight = 320;
  config.editorMaxHeight = 1280;
  config.hostResize = false;
  config.bundleId = "";
  return config;
}
