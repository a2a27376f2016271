#pragma once
// Stand-in for the plug-in framework kit: the editor delegate of its graphics layer, which makes and
// lays out the editor through two function objects and keeps the editor's size.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/iplug/IPlugByteChunk.h"
#include "platform/iplug/IPlugEditorDelegate.h"

namespace iplug::igraphics
{

class IGraphics;

// The editor's size as last seen: width and height in editor units, draw scale. All 0 until an
// editor has closed or a state has been read.
struct EditorSizeRecord
{
  int32_t width = 0;
  int32_t height = 0;
  float scale = 0.0f;
};

// Threads: the editor's thread is the one that opened the editor now open; only it touches the
// graphics context. Any other thread that restores or saves a state, or refreshes the editor, goes
// through a small record behind a lock held only to copy it (never while calling out): its resize
// and refresh wait there for the editor's thread to apply them at the next idle tick, and the size
// it saves is the one the editor's thread last published. The audio thread takes no part.

class IGEditorDelegate : public IEditorDelegate
{
public:
  using EditorFactoryFunc = std::function<IGraphics*()>;
  using EditorLayoutFunc = std::function<void(IGraphics*)>;

  explicit IGEditorDelegate(int32_t nParams);
  ~IGEditorDelegate() override;

  // Calls the factory member; null when it is empty (no editor). The caller owns the result.
  IGraphics* CallEditorFactory();
  // Calls the layout member with the context; nothing when it is empty.
  void CallEditorLayout(IGraphics* graphics);

  // Limits of the unscaled editor size (editor units) for every resize of an open editor.
  void SetEditorSizeLimits(int32_t minWidth, int32_t maxWidth, int32_t minHeight, int32_t maxHeight);

  // The host supplies a view for the editor (editor thread): opens the editor in it. Returns the
  // open graphics context, or null when there is no editor.
  IGraphics* AttachEditorToHostView(void* hostView);
  // Makes a context through the factory unless one is held, resizes it to the kept record when all
  // three values are non-zero, then opens its window in parent, which lays it out. The calling
  // thread becomes the editor's thread. Returns the context, or null when the factory made none.
  IGraphics* OpenEditor(void* parent);
  // Applies a resize still waiting for the editor, keeps the context's width, height and draw scale
  // as the record, closes its window and deletes it with everything the layout attached. Nothing
  // while no editor is open. Editor thread.
  void CloseEditor();
  // The open editor's context, or null. Editor thread.
  IGraphics* GetUI() const
  {
#if defined(NO_IGRAPHICS)
    return nullptr;
#else
    return mGraphics.get();
#endif
  }
  // True on the thread that opened the editor, while it is open.
  bool OnEditorThread() const
  {
    return mEditorThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
  }

  // Shows a parameter's value in the open editor's controls, without their click actions (the idle
  // timer's road for values from the host). Nothing on any thread but the editor's.
  void SendParameterValueFromDelegate(int32_t paramIdx, double value, bool normalized) override;
  // Shows every parameter's current value in the open editor; nothing while it is closed. From any
  // thread but the editor's it asks for the refresh at the next idle tick instead.
  void RefreshEditorValues();
  // The idle tick's part (editor thread, editor open): the resize of a state read on another thread,
  // then a refresh asked for from another thread. Nothing elsewhere.
  void ApplyEditorRequests();
  // A context resized itself (editor thread): the size that states save follows the open editor.
  void OnEditorResized(const IGraphics& graphics);

  // Appends width (int32), height (int32) and scale (float32): the open editor's, else the kept
  // record, read whole. Always true. Any thread.
  bool WriteEditorState(ByteChunk& chunk) const;
  // Reads width, height and scale at startPos by the chunk's reading rule (a value that cannot be
  // read is 0, and after one failure every later read fails too). With the editor closed they become
  // the kept record, whatever they are, but for a scale that is not a finite number, in whose place
  // the kept scale stays; with it open they resize it when all three are non-zero,
  // keeping its current scale when the one read is not a finite number: at once on the editor's
  // thread, at its next idle tick (or its closing) from another thread. Returns startPos + 12, or
  // -1 when a value was missing. Any thread.
  int32_t ReadEditorState(const ByteChunk& chunk, int32_t startPos);

  // A copy of the kept record. Any thread.
  EditorSizeRecord KeptEditorSize() const;

  // Both empty at construction; the plug-in fills them.
  EditorFactoryFunc mEditorFactoryFunc;
  EditorLayoutFunc mEditorLayoutFunc;

private:
  // What threads other than the editor's see of it, and hand to it.
  struct EditorSizes
  {
    EditorSizeRecord kept;
    int64_t keptVersion = 0; // counts the changes of kept
    bool open = false;
    EditorSizeRecord shown; // the open editor's size
    bool resizeRequested = false;
    EditorSizeRecord requestedResize;
  };

  // Resizes the open editor to a size that a state read on another thread asked for. Editor thread.
  void ApplyRequestedResize();

  mutable std::mutex mSizesMutex; // held only to copy or change mSizes
  EditorSizes mSizes;
  std::atomic<std::thread::id> mEditorThread{};
  std::atomic<bool> mRefreshRequested{false};
#if !defined(NO_IGRAPHICS)
  std::unique_ptr<IGraphics> mGraphics;
#endif
  bool mHasSizeLimits = false;
  int32_t mMinWidth = 0;
  int32_t mMaxWidth = 0;
  int32_t mMinHeight = 0;
  int32_t mMaxHeight = 0;
};

} // namespace iplug::igraphics
