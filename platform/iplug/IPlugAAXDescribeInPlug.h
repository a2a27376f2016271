#pragma once
// Stand-in for the plug-in framework kit's AAX wrapper: the effect creation procedure, which needs
// the plug-in's class. Included by exactly one unit of the plug-in, after the declarations of the
// plug-in class and of CreatePluginInstance(iplug::CreationInfo&).

#include "platform/aax/AAX_CEffectParameters.h"
#include "platform/iplug/IPlugAAXDescribe.h"
#include "platform/iplug/IPlugConfig.h"

void* iplug::CreateEffectCallback() noexcept
{
  // No exception reaches the host: a creation that fails gives it no instance.
  try
  {
    CreationInfo info;
    AAX_CEffectParameters* parameters = CreatePluginInstance(info);
    return static_cast<AAX_IEffectParameters*>(parameters);
  }
  catch (...)
  {
    return nullptr;
  }
}
