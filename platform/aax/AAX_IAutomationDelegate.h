#pragma once
// Stand-in for the AAX SDK's automation delegate: the instance's requests to the host to change
// one of its parameters. The host answers a set-value request by setting the value on the
// instance, now or later, on a thread of its choosing.

#include "platform/aax/AAX.h"

class AAX_IAutomationDelegate
{
public:
  virtual AAX_Result PostTouchRequest(AAX_CParamID parameterId) = 0;
  // normalizedValue in 0..1.
  virtual AAX_Result PostSetValueRequest(AAX_CParamID parameterId, double normalizedValue) = 0;
  virtual AAX_Result PostReleaseRequest(AAX_CParamID parameterId) = 0;

protected:
  ~AAX_IAutomationDelegate() = default;
};
