#pragma once
// Stand-in for the AAX SDK's basic types and result codes.

#include <cstdint>

using AAX_Result = int32_t;
using AAX_CTypeID = uint32_t;
using AAX_CParamID = const char*;
using AAX_CPropertyValue = int32_t;
using AAX_CBoolean = uint8_t;

// Result codes. The values of the codes that the plug-in's own code returns or tests are fixed;
// the rest belong to this stand-in.
enum AAX_EError : AAX_Result
{
  AAX_SUCCESS = 0,
  AAX_ERROR_INVALID_PARAMETER_ID = -20001,
  AAX_ERROR_NULL_OBJECT = -20004,
  AAX_ERROR_INVALID_CHUNK_INDEX = -20006,
  AAX_ERROR_INVALID_CHUNK_ID = -20007,
  AAX_ERROR_NULL_ARGUMENT = -20008,
  AAX_ERROR_INVALID_ARGUMENT = -20009,
  AAX_ERROR_UNIMPLEMENTED = -20010,
};

// Four-character code with the first character in the most significant byte.
constexpr uint32_t FourCharCode(const char (&code)[5])
{
  return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
         (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}
