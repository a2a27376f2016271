#pragma once
// Stand-in for the AAX SDK's checked result: assigning a failed result throws.

#include "platform/aax/AAX_Exception.h"

class AAX_CheckedResult
{
public:
  AAX_CheckedResult() = default;
  AAX_CheckedResult(AAX_Result result) { Check(result); }
  AAX_CheckedResult& operator=(AAX_Result result)
  {
    Check(result);
    return *this;
  }
  operator AAX_Result() const noexcept { return mResult; }

private:
  void Check(AAX_Result result)
  {
    if (result != AAX_SUCCESS) throw AAX::Exception::ResultError(result);
    mResult = result;
  }

  AAX_Result mResult = AAX_SUCCESS;
};
