#pragma once
// Stand-in for the plug-in framework kit: the parameter object.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace iplug
{

// One parameter: its description, fixed at construction, and its current value in its own unit
// (not normalised). The description is written only by the Init* and AddDisplayText calls, on the
// constructing thread before the instance is shared; the current value may be set and read from
// any thread, each access whole (atomic).
class IParam
{
public:
  enum EParamType
  {
    kTypeNone,
    kTypeBool,
    kTypeInt,
    kTypeEnum,
    kTypeDouble
  };

  // Bit set of the flags argument.
  enum EFlags
  {
    kFlagsNone = 0,
    kFlagCannotAutomate = 1,
    kFlagStepped = 2,
    kFlagNegateDisplay = 4,
    kFlagSignDisplay = 8
  };

  // Unit code that the integer initialiser passes; other formats may read it, AAX does not.
  static constexpr int32_t kUnitCodeGeneric = 21;
  // Longest name, label, group or display text kept; longer texts are cut to this many bytes.
  static constexpr int32_t kMaxTextLength = 31;
  static constexpr int32_t kMaxDisplayPrecision = 6;

  // Normalised n in 0..1 and value v relate by v = minimum + n * (maximum - minimum).
  struct ShapeLinear
  {
    double NormalizedToValue(double normalized, const IParam& param) const;
    double ValueToNormalized(double value, const IParam& param) const;
  };

  // Writes the number text of a value in place of the framework's own formatting.
  using DisplayFunc = std::function<void(double value, std::string& text)>;

  IParam();
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  void InitIntParam(const char* name, int32_t defaultValue, int32_t minValue, int32_t maxValue,
                    const char* label = "", int32_t flags = kFlagsNone, const char* group = "");
  void InitDoubleParam(const char* name, double defaultValue, double minValue, double maxValue, double step,
                       const char* label = "", int32_t flags = kFlagsNone, const char* group = "",
                       const ShapeLinear& shape = ShapeLinear{}, int32_t unitCode = kUnitCodeGeneric,
                       DisplayFunc displayFunc = nullptr);
  // Appends one (value, text) pair; the text is copied.
  void AddDisplayText(double value, const char* text);

  // The current value, read whole.
  double ParamValue() const { return mValue.load(std::memory_order_relaxed); }
  double GetNormalized() const { return ToNormalized(ParamValue()); }

  // The value rule: a stepped parameter is taken to the nearest whole step (halves away from zero),
  // then every value is clamped to minimum..maximum. A value that is not a number gives the
  // previous value.
  double Constrain(double value) const;
  // Stores Constrain(value) as one atomic exchange.
  void Set(double value);
  // Stores the value that the shape gives for a normalised value, by the same rule.
  void SetNormalized(double normalized);
  double FromNormalized(double normalized) const { return mShape.NormalizedToValue(normalized, *this); }
  double ToNormalized(double value) const { return mShape.ValueToNormalized(value, *this); }

  EParamType Type() const { return mType; }
  const char* GetName() const { return mName; }
  const char* GetLabel() const { return mLabel; }
  const char* GetGroup() const { return mGroup; }
  double GetDefault() const { return mDefault; }
  double GetDefaultNormalized() const { return ToNormalized(mDefault); }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetStep() const { return mStep; }
  int32_t GetFlags() const { return mFlags; }
  bool GetStepped() const { return (mFlags & kFlagStepped) != 0; }
  bool GetCanAutomate() const { return (mFlags & kFlagCannotAutomate) == 0; }
  int32_t GetUnitCode() const { return mUnitCode; }
  int32_t GetDisplayPrecision() const { return mDisplayPrecision; }

  int32_t NDisplayTexts() const { return int32_t(mDisplayTexts.size()); }
  // The text of entry i, and its value through value when not null; null for no such entry.
  const char* GetDisplayTextAtIdx(int32_t i, double* value = nullptr) const;
  // The first non-empty display text whose value equals value exactly, or null.
  const char* GetDisplayTextForValue(double value) const;

  // The value as the editor shows it: the matching display text, or the number at the display
  // precision; then a blank and the label, when there is a label and the value truncated toward
  // zero has no display text.
  std::string FormatValueWithLabel() const;
  // The number part alone, at the display precision ("-0" is written "0").
  std::string FormatNumber(double value) const;

private:
  struct DisplayText
  {
    double mValue;
    char mText[kMaxTextLength + 1];
  };

  EParamType mType = kTypeNone;
  char mName[kMaxTextLength + 1] = {};
  char mLabel[kMaxTextLength + 1] = {};
  char mGroup[kMaxTextLength + 1] = {};
  double mDefault = 0.0;
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  int32_t mFlags = kFlagsNone;
  int32_t mUnitCode = kUnitCodeGeneric;
  int32_t mDisplayPrecision = 0;
  ShapeLinear mShape;
  DisplayFunc mDisplayFunc;
  std::vector<DisplayText> mDisplayTexts;
  std::atomic<double> mValue{0.0};
};

namespace testing
{
// Test seam of the stand-in: on the calling thread, the initialisation call (InitIntParam,
// InitDoubleParam or AddDisplayText) that follows `successfulCalls` further calls throws
// std::bad_alloc, as a failed allocation of the parameter's storage would; a negative count turns
// the failure off.
void FailParamInitAfter(int32_t successfulCalls);
} // namespace testing

} // namespace iplug
