// Stand-in for the plug-in framework kit: the editor delegate of its graphics layer, which makes and
// lays out the editor through two function objects and keeps the editor's size.

#include "platform/iplug/IGEditorDelegate.h"

#include <cmath>

#if !defined(NO_IGRAPHICS)
#include "platform/iplug/igraphics/IGraphics.h"
#endif

namespace iplug::igraphics
{
namespace
{
#if !defined(NO_IGRAPHICS)
EditorSizeRecord SizeOf(const IGraphics& graphics)
{
  return EditorSizeRecord{graphics.Width(), graphics.Height(), graphics.GetDrawScale()};
}
#endif

// A record that resizes an editor: width, height and scale all non-zero.
bool HasEverySizeValue(const EditorSizeRecord& record)
{
  return record.width != 0 && record.height != 0 && record.scale != 0.f;
}
} // namespace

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

void IGEditorDelegate::ApplyEditorRequests() {}

void IGEditorDelegate::ApplyRequestedResize() {}

void IGEditorDelegate::OnEditorResized(const IGraphics&) {}

#else
IGraphics* IGEditorDelegate::OpenEditor(void* parent)
{
  if (mGraphics && mGraphics->WindowIsOpen()) return mGraphics.get();
  mEditorThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
  if (!mGraphics) mGraphics.reset(CallEditorFactory());
  if (!mGraphics)
  {
    mEditorThread.store(std::thread::id(), std::memory_order_relaxed);
    return nullptr;
  }
  if (mHasSizeLimits) mGraphics->SetSizeConstraints(mMinWidth, mMaxWidth, mMinHeight, mMaxHeight);
  // The editor counts as open from the moment it has the kept record that is current then: a record
  // that a state read on another thread keeps in the meantime is applied before that.
  EditorSizeRecord kept;
  int64_t keptVersion = -1;
  for (;;)
  {
    {
      std::lock_guard<std::mutex> lock(mSizesMutex);
      if (mSizes.keptVersion == keptVersion)
      {
        mSizes.open = true;
        mSizes.shown = SizeOf(*mGraphics);
        break;
      }
      kept = mSizes.kept;
      keptVersion = mSizes.keptVersion;
    }
    if (HasEverySizeValue(kept)) mGraphics->Resize(kept.width, kept.height, kept.scale);
  }
  mGraphics->OpenWindow(parent);
  return mGraphics.get();
}

void IGEditorDelegate::CloseEditor()
{
  if (!mGraphics) return;
  // A resize asked for by a state read on another thread still applies: it becomes the kept record.
  for (;;)
  {
    ApplyRequestedResize();
    std::lock_guard<std::mutex> lock(mSizesMutex);
    if (mSizes.resizeRequested) continue;
    mSizes.kept = SizeOf(*mGraphics);
    ++mSizes.keptVersion;
    mSizes.open = false;
    break;
  }
  mGraphics->CloseWindow();
  mGraphics.reset();
  mEditorThread.store(std::thread::id(), std::memory_order_relaxed);
}

void IGEditorDelegate::SendParameterValueFromDelegate(int32_t paramIdx, double value, bool normalized)
{
  const IParam* param = ParamAt(paramIdx);
  if (!OnEditorThread() || !mGraphics || param == nullptr) return;
  mGraphics->SetControlValueFromDelegate(paramIdx, normalized ? value : param->ToNormalized(value));
}

void IGEditorDelegate::RefreshEditorValues()
{
  if (!OnEditorThread())
  {
    mRefreshRequested.store(true, std::memory_order_release);
    return;
  }
  if (!mGraphics) return;
  for (int32_t i = 0; i < NParams(); ++i)
    SendParameterValueFromDelegate(i, ParamAt(i)->GetNormalized(), true);
}

void IGEditorDelegate::ApplyEditorRequests()
{
  if (!OnEditorThread() || !mGraphics) return;
  ApplyRequestedResize();
  if (mRefreshRequested.exchange(false, std::memory_order_acq_rel)) RefreshEditorValues();
}

void IGEditorDelegate::ApplyRequestedResize()
{
  EditorSizeRecord record;
  {
    std::lock_guard<std::mutex> lock(mSizesMutex);
    if (!mSizes.resizeRequested) return;
    mSizes.resizeRequested = false;
    record = mSizes.requestedResize;
  }
  mGraphics->Resize(record.width, record.height, record.scale);
}

void IGEditorDelegate::OnEditorResized(const IGraphics& graphics)
{
  if (&graphics != mGraphics.get()) return;
  std::lock_guard<std::mutex> lock(mSizesMutex);
  if (mSizes.open) mSizes.shown = SizeOf(graphics);
}
#endif

EditorSizeRecord IGEditorDelegate::KeptEditorSize() const
{
  std::lock_guard<std::mutex> lock(mSizesMutex);
  return mSizes.kept;
}

bool IGEditorDelegate::WriteEditorState(ByteChunk& chunk) const
{
  EditorSizeRecord record;
  {
    std::lock_guard<std::mutex> lock(mSizesMutex);
    record = mSizes.open ? mSizes.shown : mSizes.kept;
  }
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
  // A NaN scale compares non-zero: Resize keeps the current scale in place of one that is not finite.
  const bool resizes = HasEverySizeValue(record);
#if !defined(NO_IGRAPHICS)
  if (OnEditorThread() && mGraphics)
  {
    if (resizes)
    {
      {
        // An older request from another thread gives way to this record.
        std::lock_guard<std::mutex> lock(mSizesMutex);
        mSizes.resizeRequested = false;
      }
      mGraphics->Resize(record.width, record.height, record.scale);
    }
    return pos;
  }
#endif
  std::lock_guard<std::mutex> lock(mSizesMutex);
  if (!mSizes.open)
  {
    // The kept record is applied at the next opening, where a scale that is not a finite number
    // would count as set: the previous scale stays instead.
    if (!std::isfinite(record.scale)) record.scale = mSizes.kept.scale;
    mSizes.kept = record;
    ++mSizes.keptVersion;
  }
  else if (resizes)
  {
    mSizes.requestedResize = record;
    mSizes.resizeRequested = true;
  }
  return pos;
}

} // namespace iplug::igraphics
