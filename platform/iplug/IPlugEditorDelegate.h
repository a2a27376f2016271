#pragma once
// Stand-in for the plug-in framework kit: the editor delegate, which owns the parameter objects and
// is the side of an instance that an editor talks to.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/iplug/IPlugParameter.h"

namespace iplug
{

// Where a parameter change came from.
enum EParamSource
{
  kReset,
  kHost,
  kPresetRecall,
  kUI,
  kDelegate,
  kUnknown
};

class IEditorDelegate
{
public:
  // Creates nParams parameter objects without a kind.
  explicit IEditorDelegate(int32_t nParams);
  IEditorDelegate(const IEditorDelegate&) = delete;
  IEditorDelegate& operator=(const IEditorDelegate&) = delete;
  virtual ~IEditorDelegate();

  int32_t NParams() const { return int32_t(mParams.size()); }
  // The parameter object of an index, or null when the index is not below NParams.
  IParam* ParamAt(int32_t paramIdx) const;

  // The parameter-change hook, called after a new value of the parameter has been stored, on the
  // thread that stored it. Does nothing here.
  virtual void OnParamChange(int32_t paramIdx);

  // A control of the editor changed a parameter (normalised value, editor thread).
  virtual void SetParamFromEditor(int32_t paramIdx, double normalizedValue);

  // Passes a parameter's value to the open editor's controls (editor thread). Does nothing while no
  // editor is open.
  virtual void SendParameterValueFromDelegate(int32_t paramIdx, double value, bool normalized);

protected:
  // The notification between storing a value and the hook; it hands on only the index.
  void NotifyParamChange(int32_t paramIdx, EParamSource source, int32_t sampleOffset);

private:
  std::vector<std::unique_ptr<IParam>> mParams;
};

} // namespace iplug
