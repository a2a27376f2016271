#pragma once
// Stand-in for the AAX SDK's exception carrying a failed call's result.

#include "platform/aax/AAX.h"

#include <exception>

namespace AAX::Exception
{
class ResultError : public std::exception
{
public:
  explicit ResultError(AAX_Result result) noexcept : mResult(result) {}
  AAX_Result Result() const noexcept { return mResult; }
  const char* what() const noexcept override { return "AAX call failed"; }

private:
  AAX_Result mResult;
};
} // namespace AAX::Exception
