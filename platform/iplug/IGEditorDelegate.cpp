// Stand-in for the plug-in framework kit: the editor delegate of its graphics layer, which makes and
// lays out the editor through two function objects and keeps the editor's size.

#include "platform/iplug/IGEditorDelegate.h"

namespace iplug::igraphics
{

IGEditorDelegate::IGEditorDelegate(int32_t nParams) : IEditorDelegate(nParams) {}

IGEditorDelegate::~IGEditorDelegate() = default;

IGraphics* IGEditorDelegate::CallEditorFactory()
{
  return mEditorFactoryFunc ? mEditorFactoryFunc() : nullptr;
}

void IGEditorDelegate::CallEditorLayout(IGraphics* graphics)
{
  if (mEditorLayoutFunc) mEditorLayoutFunc(graphics);
}

bool IGEditorDelegate::WriteEditorState(ByteChunk& chunk) const
{
  chunk.Put(&mKeptEditorSize.width);
  chunk.Put(&mKeptEditorSize.height);
  chunk.Put(&mKeptEditorSize.scale);
  return true;
}

int32_t IGEditorDelegate::ReadEditorState(const ByteChunk& chunk, int32_t startPos)
{
  EditorSizeRecord record;
  int32_t pos = chunk.Get(&record.width, startPos);
  pos = chunk.Get(&record.height, pos);
  pos = chunk.Get(&record.scale, pos);
  mKeptEditorSize = record;
  return pos;
}

} // namespace iplug::igraphics
