// Stand-in for the plug-in framework kit: the editor delegate of its graphics layer, which makes and
// lays out the editor through two function objects and keeps the editor's size.

#include "platform/iplug/IGEditorDelegate.h"

#include <cmath>

#include "platform/iplug/igraphics/IGraphics.h"

namespace iplug::igraphics
{

IGEditorDelegate::IGEditorDelegate(int32_t nParams) : IEditorDelegate(nParams) {}

IGEditorDelegate::~IGEditorDelegate()
{
  mGraphics.reset();
}

IGraphics* IGEditorDelegate::CallEditorFactory()
{
  return mEditorFactoryFunc ? mEditorFactoryFunc() : nullptr;
}

void IGEditorDelegate::CallEditorLayout(IGraphics* graphics)
{
  if (mEditorLayoutFunc) mEditorLayoutFunc(graphics);
}

void IGEditorDelegate::SetEditorSizeLimits(int32_t minWidth, int32_t maxWidth, int32_t minHeight,
                                           int32_t maxHeight)
{
  mHasSizeLimits = true;
  mMinWidth = minWidth;
  mMaxWidth = maxWidth;
  mMinHeight = minHeight;
  mMaxHeight = maxHeight;
}

IGraphics* IGEditorDelegate::AttachEditorToHostView(void* hostView)
{
  return OpenEditor(hostView);
}

IGraphics* IGEditorDelegate::OpenEditor(void* parent)
{
  if (mGraphics && mGraphics->WindowIsOpen()) return mGraphics.get();
  if (!mGraphics) mGraphics.reset(CallEditorFactory());
  if (!mGraphics) return nullptr;
  if (mHasSizeLimits) mGraphics->SetSizeConstraints(mMinWidth, mMaxWidth, mMinHeight, mMaxHeight);
  const EditorSizeRecord& kept = mKeptEditorSize;
  if (kept.width != 0 && kept.height != 0 && kept.scale != 0.f)
    mGraphics->Resize(kept.width, kept.height, kept.scale);
  mGraphics->OpenWindow(parent);
  return mGraphics.get();
}

void IGEditorDelegate::CloseEditor()
{
  if (!mGraphics) return;
  mKeptEditorSize = EditorSizeRecord{mGraphics->Width(), mGraphics->Height(), mGraphics->GetDrawScale()};
  mGraphics->CloseWindow();
  mGraphics.reset();
}

void IGEditorDelegate::SendParameterValueFromDelegate(int32_t paramIdx, double value, bool normalized)
{
  const IParam* param = ParamAt(paramIdx);
  if (!mGraphics || param == nullptr) return;
  mGraphics->SetControlValueFromDelegate(paramIdx, normalized ? value : param->ToNormalized(value));
}

void IGEditorDelegate::RefreshEditorValues()
{
  if (!mGraphics) return;
  for (int32_t i = 0; i < NParams(); ++i)
    SendParameterValueFromDelegate(i, ParamAt(i)->GetNormalized(), true);
}

bool IGEditorDelegate::WriteEditorState(ByteChunk& chunk) const
{
  const EditorSizeRecord record =
      mGraphics ? EditorSizeRecord{mGraphics->Width(), mGraphics->Height(), mGraphics->GetDrawScale()}
                : mKeptEditorSize;
  chunk.Put(&record.width);
  chunk.Put(&record.height);
  chunk.Put(&record.scale);
  return true;
}

int32_t IGEditorDelegate::ReadEditorState(const ByteChunk& chunk, int32_t startPos)
{
  EditorSizeRecord record;
  int32_t pos = chunk.Get(&record.width, startPos);
  pos = chunk.Get(&record.height, pos);
  pos = chunk.Get(&record.scale, pos);
  if (!mGraphics)
  {
    // The kept record is applied at the next opening, where a scale that is not a finite number
    // would count as set: the previous scale stays instead.
    if (!std::isfinite(record.scale)) record.scale = mKeptEditorSize.scale;
    mKeptEditorSize = record;
  }
  else if (record.width != 0 && record.height != 0 && record.scale != 0.f)
  {
    // A NaN scale compares non-zero: Resize keeps the current scale in place of one that is not finite.
    mGraphics->Resize(record.width, record.height, record.scale);
  }
  return pos;
}

} // namespace iplug::igraphics
