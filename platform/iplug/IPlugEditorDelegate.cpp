// Stand-in for the plug-in framework kit: the editor delegate, which owns the parameter objects and
// is the side of an instance that an editor talks to.

#include "platform/iplug/IPlugEditorDelegate.h"

namespace iplug
{

IEditorDelegate::IEditorDelegate(int32_t nParams)
{
  mParams.reserve(size_t(nParams > 0 ? nParams : 0));
  for (int32_t i = 0; i < nParams; ++i)
    mParams.push_back(std::make_unique<IParam>());
}

IEditorDelegate::~IEditorDelegate() = default;

IParam* IEditorDelegate::ParamAt(int32_t paramIdx) const
{
  if (paramIdx < 0 || paramIdx >= NParams()) return nullptr;
  return mParams[size_t(paramIdx)].get();
}

void IEditorDelegate::OnParamChange(int32_t) {}

void IEditorDelegate::SetParamFromEditor(int32_t paramIdx, double normalizedValue)
{
  if (IParam* param = ParamAt(paramIdx))
  {
    param->SetNormalized(normalizedValue);
    NotifyParamChange(paramIdx, kUI, 0);
  }
}

void IEditorDelegate::SendParameterValueFromDelegate(int32_t, double, bool) {}

void IEditorDelegate::NotifyParamChange(int32_t paramIdx, EParamSource, int32_t)
{
  OnParamChange(paramIdx);
}

} // namespace iplug
