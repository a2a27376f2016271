// Stand-in for the plug-in framework kit: the parameter object.

#include "platform/iplug/IPlugParameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace iplug
{
namespace
{

// A value of -1 means off. The counter is per thread, so arming it on one thread leaves other
// threads unaffected.
thread_local int32_t tInitCallsBeforeFailure = -1;

void CountInitCall()
{
  if (tInitCallsBeforeFailure < 0) return;
  if (tInitCallsBeforeFailure == 0)
  {
    // The failure is disarmed before the throw, so each arming throws exactly once.
    tInitCallsBeforeFailure = -1;
    throw std::bad_alloc();
  }
  --tInitCallsBeforeFailure;
}

// Copies at most IParam::kMaxTextLength bytes and terminates; never writes past the destination.
void CopyBounded(char (&destination)[IParam::kMaxTextLength + 1], const char* source)
{
  // A null text is stored as an empty one.
  const char* text = source != nullptr ? source : "";
  size_t length = 0;
  // Copying stops at the terminator or at 31 bytes, so a 40-byte name keeps its first 31.
  while (length < size_t(IParam::kMaxTextLength) && text[length] != '\0')
    ++length;
  std::memcpy(destination, text, length);
  destination[length] = '\0';
}

int32_t DecimalsOfStep(double step)
{
  // The step is scaled by 10 until it is whole within a relative tolerance. For example, 0.25
  // becomes 2.5 and then 25, giving 2 decimals; a step of 1 gives 0; a step of 1/3 never becomes
  // whole and gives 6.
  double scaled = std::fabs(step);
  for (int32_t decimals = 0; decimals < IParam::kMaxDisplayPrecision; ++decimals)
  {
    if (std::fabs(scaled - std::round(scaled)) <= 1e-9 * scaled) return decimals;
    scaled *= 10.0;
  }
  return IParam::kMaxDisplayPrecision;
}

} // namespace

namespace testing
{
void FailParamInitAfter(int32_t successfulCalls)
{
  tInitCallsBeforeFailure = successfulCalls;
}
} // namespace testing

double IParam::ShapeLinear::NormalizedToValue(double normalized, const IParam& param) const
{
  return param.mMin + normalized * (param.mMax - param.mMin);
}

double IParam::ShapeLinear::ValueToNormalized(double value, const IParam& param) const
{
  const double range = param.mMax - param.mMin;
  // A zero range gives 0 instead of dividing by zero.
  return range > 0.0 ? (value - param.mMin) / range : 0.0;
}

IParam::IParam() = default;

void IParam::InitIntParam(const char* name, int32_t defaultValue, int32_t minValue, int32_t maxValue,
                          const char* label, int32_t flags, const char* group)
{
  // The kind is set only while it is none, so the later check in InitDoubleParam keeps kTypeInt.
  if (mType == kTypeNone) mType = kTypeInt;
  InitDoubleParam(name, double(defaultValue), double(minValue), double(maxValue), 1.0, label,
                  flags | kFlagStepped, group, ShapeLinear{}, kUnitCodeGeneric, nullptr);
}

void IParam::InitDoubleParam(const char* name, double defaultValue, double minValue, double maxValue,
                             double step, const char* label, int32_t flags, const char* group,
                             const ShapeLinear& shape, int32_t unitCode, DisplayFunc displayFunc)
{
  // The call is counted first, so an injected failure throws before any field changes.
  CountInitCall();
  if (mType == kTypeNone) mType = kTypeDouble;
  CopyBounded(mName, name);
  CopyBounded(mLabel, label);
  CopyBounded(mGroup, group);
  mMin = minValue;
  // The maximum is raised to at least one step above the minimum: a minimum of 5, maximum of 5 and
  // step of 1 give a maximum of 6.
  mMax = std::max(maxValue, minValue + step);
  mStep = step;
  mDefault = defaultValue;
  mUnitCode = unitCode;
  mFlags = flags;
  mDisplayFunc = std::move(displayFunc);
  mShape = shape;
  // Set runs after the bounds are stored, so the default is constrained too: 12 on a 0..10 range
  // stores 10.
  Set(defaultValue);
  mDisplayPrecision = DecimalsOfStep(step);
}

void IParam::AddDisplayText(double value, const char* text)
{
  CountInitCall();
  DisplayText entry{value, {}};
  CopyBounded(entry.mText, text);
  // Duplicate values are kept; lookups by value return the first match.
  mDisplayTexts.push_back(entry);
}

double IParam::Constrain(double value) const
{
  if (std::isnan(value)) return ParamValue();
  double v = value;
  // With a step of 0.5, a value of 1.3 becomes 2.6, rounds to 3, and gives 1.5.
  if (GetStepped() && mStep > 0.0) v = std::round(v / mStep) * mStep;
  return std::clamp(v, mMin, mMax);
}

void IParam::Set(double value)
{
  mValue.exchange(Constrain(value), std::memory_order_relaxed);
}

void IParam::SetNormalized(double normalized)
{
  Set(FromNormalized(normalized));
}

const char* IParam::GetDisplayTextAtIdx(int32_t i, double* value) const
{
  if (i < 0 || i >= NDisplayTexts()) return nullptr;
  if (value != nullptr) *value = mDisplayTexts[size_t(i)].mValue;
  return mDisplayTexts[size_t(i)].mText;
}

const char* IParam::GetDisplayTextForValue(double value) const
{
  for (const DisplayText& entry : mDisplayTexts)
    if (entry.mValue == value && entry.mText[0] != '\0') return entry.mText;
  return nullptr;
}

std::string IParam::FormatNumber(double value) const
{
  char buffer[64];
  // At zero decimals the value is rounded first with std::round, so halves go away from zero.
  if (mDisplayPrecision == 0)
    std::snprintf(buffer, sizeof(buffer), "%.0f", std::round(value));
  else
    std::snprintf(buffer, sizeof(buffer), "%.*f", int(mDisplayPrecision), value);
  std::string text(buffer);
  // A negative value that prints as zero, such as -0.001 at 2 decimals giving "-0.00", loses its
  // sign.
  if (text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos) text.erase(0, 1);
  return text;
}

std::string IParam::FormatValueWithLabel() const
{
  const double value = ParamValue();
  std::string text;
  if (const char* displayText = GetDisplayTextForValue(value))
    text = displayText;
  else if (mDisplayFunc)
    mDisplayFunc(value, text);
  else
    text = FormatNumber(value);
  // The label is left off when the truncated value has a display text. For example, 2.7 with a
  // text at 2 shows the number alone.
  if (mLabel[0] != '\0' && GetDisplayTextForValue(std::trunc(value)) == nullptr)
  {
    text += ' ';
    text += mLabel;
  }
  return text;
}

} // namespace iplug
