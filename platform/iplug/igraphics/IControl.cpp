// Stand-in for the framework's editor controls: the control base.
#include "platform/iplug/igraphics/IControl.h"

#include "platform/iplug/IGEditorDelegate.h"
#include "platform/iplug/igraphics/IGraphics.h"

#include <algorithm>

namespace iplug::igraphics
{
IControl::IControl(const IRECT& bounds, int paramIdx) : mRECT(bounds), mParamIdx(paramIdx) {}

IControl::~IControl() = default;

void IControl::OnMouseDown(float, float, const IMouseMod&) {}
void IControl::OnMouseDrag(float, float, float, float, const IMouseMod&) {}
void IControl::OnMouseUp(float, float, const IMouseMod&) {}

void IControl::OnInit()
{
  // Without a bound parameter the value stays at 0 until something sets it.
  if (const IParam* param = GetParam()) mValue = param->GetNormalized();
}

const IParam* IControl::GetParam() const
{
  // This is null before Attach has set the delegate.
  return mDelegate ? mDelegate->ParamAt(mParamIdx) : nullptr;
}

void IControl::Attach(IGraphics& graphics, IGEditorDelegate& delegate, int tag, const char* group)
{
  mGraphics = &graphics;
  mDelegate = &delegate;
  mTag = tag;
  mGroup = group ? group : "";
  // OnInit runs last so that its GetParam call, and any override, sees the delegate, tag and group
  // already set.
  OnInit();
}

void IControl::SetValueFromDelegate(double normalizedValue)
{
  // The value is only shown and not sent back to the delegate, so a value that came from the host
  // does not echo back to it.
  mValue = std::clamp(normalizedValue, 0.0, 1.0);
  SetDirty();
}

void IControl::SetValueFromUserInput(double normalizedValue)
{
  mValue = std::clamp(normalizedValue, 0.0, 1.0);
  SetDirty();
  // A control with no parameter keeps the change to itself. A bound control passes on the value
  // after clamping.
  if (mDelegate && GetParam()) mDelegate->SetParamFromEditor(mParamIdx, mValue);
  // The action reads the parameter's value, so it runs only after the delegate has stored it.
  if (mClickAction) mClickAction(this);
}

IControl* IControl::SetClickAction(IActionFunction action)
{
  mClickAction = std::move(action);
  return this;
}

void IControl::SetDirty()
{
  // The dirty flag marks the whole context for redrawing. Before attachment this does nothing.
  if (mGraphics) mGraphics->SetDirty();
}
} // namespace iplug::igraphics
