#pragma once
// Stand-in for the AAX host-services interface that the host hands over at ACFStartup.

#include "platform/aax/AAX.h"

class AAX_IHostServices
{
public:
  virtual AAX_Result HandleAssertFailure(const char* sourcePath, int32_t line, const char* expression,
                                         int32_t flags) = 0;

protected:
  ~AAX_IHostServices() = default;
};
