#pragma once
// The configuration record that the plug-in hands to the framework base when it is constructed.

#include "platform/iplug/IPlugConfig.h"

using iplug::PluginConfig;

// The plug-in's 24 configuration values, fixed when the module is built.
PluginConfig MakePluginConfig();
