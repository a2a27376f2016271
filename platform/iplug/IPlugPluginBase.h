#pragma once
// Stand-in for the plug-in framework kit: the format-independent plug-in base, with the plug-in's
// identity, its presets and the writing and reading of the parameter values in a state.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/iplug/IGEditorDelegate.h"
#include "platform/iplug/IPlugByteChunk.h"
#include "platform/iplug/IPlugConfig.h"

namespace iplug
{

class IPluginBase : public igraphics::IGEditorDelegate
{
public:
  explicit IPluginBase(const PluginConfig& config);
  ~IPluginBase() override;

  const char* GetPluginName() const { return mPluginName.c_str(); }
  const char* GetProductName() const { return mProductName.c_str(); }
  const char* GetMakerName() const { return mMakerName.c_str(); }
  const char* GetBundleId() const { return mBundleId.c_str(); }
  int32_t GetPluginVersion() const { return mVersion; }
  int32_t GetUniqueId() const { return mUniqueId; }
  int32_t GetMakerId() const { return mMakerId; }
  int32_t GetPluginType() const { return mPluginType; }
  bool DoesStateChunks() const { return mStateChunks; }
  bool DoesMidiIn() const { return mMidiIn; }
  bool DoesMidiOut() const { return mMidiOut; }
  bool DoesMpe() const { return mMpe; }
  bool HasEditor() const { return mHasEditor; }
  bool GetHostResize() const { return mHostResize; }
  int32_t GetEditorWidth() const { return mEditorWidth; }
  int32_t GetEditorHeight() const { return mEditorHeight; }
  int32_t GetEditorMinWidth() const { return mEditorMinWidth; }
  int32_t GetEditorMaxWidth() const { return mEditorMaxWidth; }
  int32_t GetEditorMinHeight() const { return mEditorMinHeight; }
  int32_t GetEditorMaxHeight() const { return mEditorMaxHeight; }

  int32_t NPresets() const { return int32_t(mPresetNames.size()); }
  // Null for an index outside the list.
  const char* GetPresetName(int32_t presetIdx) const;

  // Appends every parameter's current value as a float64, in index order. Always true.
  bool SerializeParams(ByteChunk& chunk) const;
  // Reads one float64 per parameter in index order while the position is not negative, and sets
  // the parameter to it by the value rule; the value that a short chunk lacks is set as 0.0 and the
  // position becomes -1. Then calls the hook for every parameter (NotifyAllParamsChanged), whatever
  // happened. Returns the position after the last value, or -1.
  int32_t UnserializeParams(const ByteChunk& chunk, int32_t startPos);
  // Calls the parameter-change hook for every parameter in index order, on the calling thread.
  void NotifyAllParamsChanged();

  // The plug-in's state writer: here only the parameter values.
  virtual bool SaveState(ByteChunk& chunk) const;
  // The plug-in's state reader: here only the parameter values. Returns the position after the
  // state, or -1 when the chunk is too short.
  virtual int32_t LoadState(const ByteChunk& chunk, int32_t startPos);
  // True when a stored state equals the current parameter values: here the float64 values from
  // startPos on, one per parameter, each matching when its difference taken in single precision is
  // below 1e-5. No byte at or beyond dataSize is read; a value that is missing does not match.
  virtual bool CompareParamsWithData(const uint8_t* data, int32_t dataSize, int32_t startPos) const;

private:
  std::string mPluginName;
  std::string mProductName;
  std::string mMakerName;
  std::string mBundleId;
  int32_t mVersion;
  int32_t mUniqueId;
  int32_t mMakerId;
  int32_t mPluginType;
  bool mStateChunks;
  bool mMidiIn;
  bool mMidiOut;
  bool mMpe;
  bool mHasEditor;
  bool mHostResize;
  int32_t mEditorWidth;
  int32_t mEditorHeight;
  int32_t mEditorMinWidth;
  int32_t mEditorMaxWidth;
  int32_t mEditorMinHeight;
  int32_t mEditorMaxHeight;
  std::vector<std::string> mPresetNames;
};

} // namespace iplug
