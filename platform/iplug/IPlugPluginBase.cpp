// Stand-in for the plug-in framework kit: the format-independent plug-in base, with the plug-in's
// identity, its presets and the writing and reading of the parameter values in a state.

#include "platform/iplug/IPlugPluginBase.h"

#include <cmath>
#include <cstring>

namespace iplug
{
namespace
{

// A null config string becomes an empty one, so none of the std::string name members is built from
// a null pointer and every name getter returns a valid C string.
const char* TextOrEmpty(const char* text)
{
  return text != nullptr ? text : "";
}

} // namespace

IPluginBase::IPluginBase(const PluginConfig& config)
    : IGEditorDelegate(config.paramCount), mPluginName(TextOrEmpty(config.pluginName)),
      mProductName(TextOrEmpty(config.productName)), mMakerName(TextOrEmpty(config.makerName)),
      mBundleId(TextOrEmpty(config.bundleId)), mVersion(config.version), mUniqueId(config.uniqueId),
      mMakerId(config.makerId), mPluginType(config.pluginType), mStateChunks(config.stateChunks),
      mMidiIn(config.midiIn), mMidiOut(config.midiOut), mMpe(config.mpe), mHasEditor(config.hasEditor),
      mHostResize(config.hostResize), mEditorWidth(config.editorWidth), mEditorHeight(config.editorHeight),
      mEditorMinWidth(config.editorMinWidth), mEditorMaxWidth(config.editorMaxWidth),
      mEditorMinHeight(config.editorMinHeight), mEditorMaxHeight(config.editorMaxHeight)
{
  // Each of config.presetCount presets starts named "empty"; a zero or negative count leaves the
  // list empty, so NPresets is 0 and GetPresetName returns null for every index.
  for (int32_t i = 0; i < config.presetCount; ++i)
    mPresetNames.emplace_back("empty");
  // The limits kept in the members above are also handed to SetEditorSizeLimits.
  SetEditorSizeLimits(config.editorMinWidth, config.editorMaxWidth, config.editorMinHeight,
                      config.editorMaxHeight);
}

IPluginBase::~IPluginBase() = default;

const char* IPluginBase::GetPresetName(int32_t presetIdx) const
{
  if (presetIdx < 0 || presetIdx >= NPresets()) return nullptr;
  return mPresetNames[size_t(presetIdx)].c_str();
}

bool IPluginBase::SerializeParams(ByteChunk& chunk) const
{
  // Parameter i lands at startPos + 8 * i in the chunk, which is the layout UnserializeParams and
  // CompareParamsWithData read back: three parameters make 24 bytes.
  for (int32_t i = 0; i < NParams(); ++i)
  {
    const double value = ParamAt(i)->ParamValue();
    chunk.Put(&value);
  }
  return true;
}

int32_t IPluginBase::UnserializeParams(const ByteChunk& chunk, int32_t startPos)
{
  int32_t pos = startPos;
  // The loop stops after the first read that turns pos negative; that parameter is still set (0.0
  // if Get left the value untouched), and later parameters keep their values.
  for (int32_t i = 0; i < NParams() && pos >= 0; ++i)
  {
    double value = 0.0;
    pos = chunk.Get(&value, pos);
    ParamAt(i)->Set(value);
  }
  // This runs even after a failed read, so listeners also see the parameters that were set before
  // the failure.
  NotifyAllParamsChanged();
  return pos;
}

void IPluginBase::NotifyAllParamsChanged()
{
  for (int32_t i = 0; i < NParams(); ++i)
    NotifyParamChange(i, kPresetRecall, -1);
}

bool IPluginBase::SaveState(ByteChunk& chunk) const
{
  return SerializeParams(chunk);
}

int32_t IPluginBase::LoadState(const ByteChunk& chunk, int32_t startPos)
{
  return UnserializeParams(chunk, startPos);
}

bool IPluginBase::CompareParamsWithData(const uint8_t* data, int32_t dataSize, int32_t startPos) const
{
  if (data == nullptr || startPos < 0) return false;
  for (int32_t i = 0; i < NParams(); ++i)
  {
    // The offset is computed in 64 bits, so startPos plus a large parameter count times 8 cannot
    // overflow int32.
    const int64_t offset = int64_t(startPos) + int64_t(i) * int64_t(sizeof(double));
    // With startPos 4 and dataSize 20, the offsets 4 and 12 fit (12 + 8 = 20), and a third
    // parameter at offset 20 makes the comparison false.
    if (offset + int64_t(sizeof(double)) > int64_t(dataSize)) return false;
    double stored = 0.0;
    // memcpy reads the double from any byte offset, aligned or not.
    std::memcpy(&stored, data + offset, sizeof(double));
    // Both values are narrowed to float first, so doubles that differ only beyond single precision
    // compare equal.
    const float difference = float(stored) - float(ParamAt(i)->ParamValue());
    // The test is written as a negation so that a NaN difference counts as a mismatch.
    if (!(double(std::fabs(difference)) < 0.00001)) return false;
  }
  // With no parameters there is nothing to differ, so the result is true.
  return true;
}

} // namespace iplug
