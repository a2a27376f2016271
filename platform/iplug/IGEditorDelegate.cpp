// Stand-in for the plug-in framework kit: the editor delegate of its graphics layer, which makes and
// lays out the editor through two function objects and keeps the editor's size.

#include "platform/iplug/IGEditorDelegate.h"

#include <cmath>

#if !defined(NO_IGRAPHICS)
#include "platform/iplug/igraphics/IGraphics.h"
#endif

namespace iplug::igraphics
{

IGEditorDelegate::IGEditorDelegate(int32_t nParams) : IEditorDelegate(nParams) {}

IGEditorDelegate::~IGEditorDelegate()
{
#if !defined(NO_IGRAPHICS)
  mGraphics.reset();
#endif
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

#if defined(NO_IGRAPHICS)
// Without the graphics layer no context is ever made: the editor never opens, and only the size
// record is kept, read and written.
IGraphics* IGEditorDelegate::OpenEditor(void*)
{
  return nullptr;
}

void IGEditorDelegate::CloseEditor() {}

void IGEditorDelegate::SendParameterValueFromDelegate(int32_t, double, bool) {}

void IGEditorDelegate::RefreshEditorValues() {}

#else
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

#endif

bool IGEditorDelegate::WriteEditorState(ByteChunk& chunk) const
{
#if defined(NO_IGRAPHICS)
  const EditorSizeRecord record = mKeptEditorSize;
#else
  const EditorSizeRecord record =
      mGraphics ? EditorSizeRecord{mGraphics->Width(), mGraphics->Height(), mGraphics->GetDrawScale()}
                : mKeptEditorSize;
#endif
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
#if !defined(NO_IGRAPHICS)
  if (mGraphics)
  {
    // A NaN scale compares non-zero: Resize keeps the current scale in place of one that is not finite.
    if (record.width != 0 && record.height != 0 && record.scale != 0.f)
      mGraphics->Resize(record.width, record.height, record.scale);
    return pos;
  }
#endif
  // The kept record is applied at the next opening, where a scale that is not a finite number
  // would count as set: the previous scale stays instead.
  if (!std::isfinite(record.scale)) record.scale = mKeptEditorSize.scale;
  mKeptEditorSize = record;
  return pos;
}

} // namespace iplug::igraphics
