#pragma once
// Stand-in for the plug-in framework kit: the editor delegate of its graphics layer, which makes and
// lays out the editor through two function objects and keeps the editor's size.

#include <cstdint>
#include <functional>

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

  // Appends width (int32), height (int32) and scale (float32) of the kept record. Always true.
  bool WriteEditorState(ByteChunk& chunk) const;
  // Reads width, height and scale at startPos by the chunk's reading rule (a value that cannot be
  // read is 0, and after one failure every later read fails too) and keeps them as the record,
  // whatever they are. Returns startPos + 12, or -1 when a value was missing.
  int32_t ReadEditorState(const ByteChunk& chunk, int32_t startPos);

  const EditorSizeRecord& KeptEditorSize() const { return mKeptEditorSize; }

  // Both empty at construction; the plug-in fills them.
  EditorFactoryFunc mEditorFactoryFunc;
  EditorLayoutFunc mEditorLayoutFunc;

protected:
  EditorSizeRecord mKeptEditorSize;
};

} // namespace iplug::igraphics
