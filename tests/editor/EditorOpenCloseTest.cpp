// Opening and closing the editor through the editor delegate and the AAX editor object: a new
// context per opening, the kept size and its limits, the editor state, values from the host.
#include "editor/EditorLayout.h"
#include "platform/iplug/IPlugAAXDescribe.h"
#include "platform/iplug/IPlugByteChunk.h"
#include "tests/editor/EditorFixture.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace editor_test
{
namespace
{
// Counts the function objects' calls and the contexts they made, around the installed ones.
struct CountingEditor
{
  // Wraps the function objects already installed on plug, so the instance still builds and lays
  // out its editor as before while each call is logged; the lambdas capture this, so the object
  // must outlive every opening it counts.
  explicit CountingEditor(SpyTulvo& plug)
  {
    auto factory = plug.mEditorFactoryFunc;
    auto layout = plug.mEditorLayoutFunc;
    plug.mEditorFactoryFunc = [this, factory]
    {
      IGraphics* g = factory();
      made.push_back(g);
      // The size is read as soon as the factory returns, before any kept record is applied, which
      // is why every opening is expected at the start size.
      madeAt.push_back({g->Width(), g->Height(), g->GetDrawScale()});
      return g;
    };
    plug.mEditorLayoutFunc = [this, layout](IGraphics* g)
    {
      laidOut.push_back(g);
      layout(g);
    };
  }
  struct Size
  {
    int width;
    int height;
    float scale;
    bool operator==(const Size&) const = default;
  };
  std::vector<IGraphics*> made;
  std::vector<Size> madeAt; // as the factory returned each context
  std::vector<IGraphics*> laidOut;
};

// Builds the 12-byte editor record the state reader expects: width and height as int32, then scale
// as float, in that order.
iplug::ByteChunk EditorRecord(int32_t width, int32_t height, float scale)
{
  iplug::ByteChunk chunk;
  chunk.Put(&width);
  chunk.Put(&height);
  chunk.Put(&scale);
  return chunk;
}

class EditorOpening : public ::testing::Test
{
protected:
  void SetUp() override { UseProgramResources(); }
  SpyTulvo mPlug;
};

TEST_F(EditorOpening, ConstructorInstallsBothFunctionObjects)
{
  // std::function::target returns null unless the stored callable is exactly that type, so these
  // checks fail if anything wraps the installed objects.
  EXPECT_NE(mPlug.mEditorFactoryFunc.target<EditorFactoryFunction>(), nullptr);
  EXPECT_EQ(mPlug.mEditorFactoryFunc.target<EditorFactoryFunction>()->mPlugin, &mPlug);
  EXPECT_NE(mPlug.mEditorLayoutFunc.target<EditorLayoutFunction>(), nullptr);
}

TEST_F(EditorOpening, EveryOpeningMakesAndLaysOutANewContextAndClosingDeletesIt)
{
  CountingEditor counts(mPlug);
  EXPECT_EQ(mPlug.KeptEditorSize().scale, 0.f);
  IGraphics* first = mPlug.OpenEditor(nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(mPlug.OpenEditor(nullptr), first) << "an open editor is not opened twice";
  EXPECT_EQ(first->GetDrawScale(), 1.f);
  EXPECT_EQ(first->GetResourceModule(), gModuleHandle.load());
  EXPECT_TRUE(first->WindowIsOpen());
  // Only this resize of the open context is what closing keeps; until then the kept scale stays 0.
  first->Resize(136, 640, 1.5f);
  mPlug.CloseEditor();
  EXPECT_EQ(mPlug.GetUI(), nullptr);
  EXPECT_EQ(mPlug.KeptEditorSize().width, 136);
  EXPECT_EQ(mPlug.KeptEditorSize().height, 640);
  EXPECT_EQ(mPlug.KeptEditorSize().scale, 1.5f);

  IGraphics* second = mPlug.OpenEditor(nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetDrawScale(), 1.5f);
  EXPECT_EQ(second->NControls(), 8);
  EXPECT_EQ(second->NBubbles(), 1);
  EXPECT_EQ(second->BitmapDecodeCount(), 6) << "each context decodes its own strips";
  EXPECT_EQ(counts.made.size(), 2u);
  // Both made at the start size and scale; the second resized to the kept record afterwards.
  const CountingEditor::Size start{136, 640, 1.f};
  EXPECT_EQ(counts.madeAt, (std::vector<CountingEditor::Size>{start, start}));
  EXPECT_EQ(counts.laidOut, counts.made);
  mPlug.CloseEditor();
}

TEST_F(EditorOpening, TwoInstancesBindTheirOwnContexts)
{
  // Both editors are open at once; pressing row 0 in the other's editor must move only that
  // instance's kBypass.
  SpyTulvo other;
  IGraphics* mine = mPlug.OpenEditor(nullptr);
  IGraphics* theirs = other.OpenEditor(nullptr);
  EXPECT_EQ(&mine->GetDelegate(), &mPlug);
  EXPECT_EQ(&theirs->GetDelegate(), &other);
  const IRECT r = ControlOfRow(*theirs, 0)->GetRECT();
  Press(*theirs, r.MW(), r.MH());
  EXPECT_EQ(other.Value(kBypass), 1.0);
  EXPECT_EQ(mPlug.Value(kBypass), 0.0);
  other.CloseEditor();
  mPlug.CloseEditor();
}

// One case of the table: the record fed to the state reader, then the size and scale the next
// opened editor must show.
struct KeptSizeRow
{
  int32_t width;
  int32_t height;
  float scale;
  int expectedWidth;
  int expectedHeight;
  float expectedScale;
};

// A kept size is applied within 68..272 x 320..1280 and scales 0.5..2; a record with a zero keeps
// the start size. A scale read as not a finite number is not kept (the previous one, 0 here, stays),
// so that record opens at the start size too.
const KeptSizeRow kKeptSizes[] = {
    {300, 1400, 1.0f, 272, 1280, 1.0f},
    {136, 640, 3.0f, 136, 640, 2.0f},
    {136, 640, 0.25f, 136, 640, 0.5f},
    {10, 10, 1.5f, 68, 320, 1.5f},
    {136, 640, 0.0f, 136, 640, 1.0f},
    {0, 640, 1.5f, 136, 640, 1.0f},
    {150, 700, std::numeric_limits<float>::quiet_NaN(), 136, 640, 1.0f},
    {136, 640, std::numeric_limits<float>::infinity(), 136, 640, 1.0f},
};

TEST_F(EditorOpening, KeptSizeAppliesAtOpeningWithinTheLimits)
{
  for (const KeptSizeRow& row : kKeptSizes)
  {
    SCOPED_TRACE(testing::Message() << row.width << " x " << row.height << " at " << row.scale);
    // The reader returns the 12 bytes it consumed; the width is kept as read, even out of range,
    // and clamped only at opening, so 300 x 1400 opens as 272 x 1280.
    EXPECT_EQ(mPlug.ReadEditorState(EditorRecord(row.width, row.height, row.scale), 0), 12);
    EXPECT_EQ(mPlug.KeptEditorSize().width, row.width);
    IGraphics* g = mPlug.OpenEditor(nullptr);
    EXPECT_EQ(g->Width(), row.expectedWidth);
    EXPECT_EQ(g->Height(), row.expectedHeight);
    EXPECT_EQ(g->GetDrawScale(), row.expectedScale);
    // Canvas pixels are units times scale, rounded: 68 units at 1.5 give 102 pixels, 136 at 2 give
    // 272.
    EXPECT_EQ(g->GetCanvas().WidthPx(), int(std::lround(row.expectedWidth * row.expectedScale)));
    mPlug.CloseEditor();
    // Resets the kept record to zeros, so the NaN and infinity rows find the previous scale at 0,
    // as the table's comment assumes.
    mPlug.ReadEditorState(EditorRecord(0, 0, 0.f), 0);
  }
}

TEST_F(EditorOpening, StateReadWithTheEditorOpenResizesItOnlyWithAFullRecord)
{
  IGraphics* g = mPlug.OpenEditor(nullptr);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(mPlug.ReadEditorState(EditorRecord(136, 640, 1.5f), 0), 12);
  EXPECT_EQ(g->GetDrawScale(), 1.5f);
  EXPECT_EQ(mPlug.KeptEditorSize().scale, 0.f) << "the record is left alone while open";
  // While open, a full record resizes the live context directly; an all-zero record is ignored and
  // the scale stays 1.5.
  mPlug.ReadEditorState(EditorRecord(0, 0, 0.f), 0);
  EXPECT_EQ(g->GetDrawScale(), 1.5f);
  // A NaN scale keeps the current 1.5 while the size still changes: 200 units at 1.5 give the
  // 300-pixel canvas checked below.
  mPlug.ReadEditorState(EditorRecord(200, 800, nan), 0);
  EXPECT_EQ(g->GetDrawScale(), 1.5f);
  EXPECT_EQ(g->Width(), 200);
  EXPECT_EQ(g->GetCanvas().WidthPx(), 300);
  // Scale 3 is clamped to 2, the same limit as at opening.
  mPlug.ReadEditorState(EditorRecord(136, 640, 3.0f), 0);
  EXPECT_EQ(g->GetDrawScale(), 2.0f);
  // A short record: missing values read as 0, no resize.
  iplug::ByteChunk shortRecord;
  const int32_t width = 100;
  shortRecord.Put(&width);
  // -1 means the record was too short; the width stays 136.
  EXPECT_EQ(mPlug.ReadEditorState(shortRecord, 0), -1);
  EXPECT_EQ(g->Width(), 136);
  mPlug.CloseEditor();
}

TEST_F(EditorOpening, EditorStateIsTheOpenEditorsSizeElseTheKeptRecord)
{
  // All zero: a new instance with its editor closed has no kept record to write.
  const uint8_t closedNew[12] = {};
  const uint8_t openStart[12] = {0x88, 0, 0, 0, 0x80, 0x02, 0, 0, 0, 0, 0x80, 0x3F};
  iplug::ByteChunk chunk;
  mPlug.WriteEditorState(chunk);
  ASSERT_EQ(chunk.Size(), 12);
  EXPECT_EQ(std::memcmp(chunk.GetData(), closedNew, 12), 0);

  // Once open, the state written is the live context's size rather than the kept record.
  mPlug.OpenEditor(nullptr);
  iplug::ByteChunk open;
  mPlug.WriteEditorState(open);
  ASSERT_EQ(open.Size(), 12);
  EXPECT_EQ(std::memcmp(open.GetData(), openStart, 12), 0);
  mPlug.CloseEditor();
}

TEST_F(EditorOpening, HostValuesReachOpenControlsOnTheIdleTickWithoutAClickAction)
{
  IGraphics* g = mPlug.OpenEditor(nullptr);
  auto* knob = static_cast<IBitmapControl*>(ControlOfRow(*g, 1));
  // Counts click actions, so the test shows that host values move the knob without running the
  // control's action.
  int actions = 0;
  knob->SetClickAction([&](IControl*) { ++actions; });
  mPlug.SetFromHost(kLowGain, 10);
  EXPECT_EQ(knob->FrameShown(), 6) << "not before the idle timer's tick";
  mPlug.OnIdleTick();
  EXPECT_EQ(knob->FrameShown(), 11);
  EXPECT_EQ(actions, 0);
  // The value bubble stays hidden because no mouse gesture caused the change.
  EXPECT_FALSE(g->GetBubble(0)->IsVisible());

  // A value set behind the editor's back shows after a refresh.
  mPlug.ParamAt(kLowGain)->Set(0);
  mPlug.RefreshEditorValues();
  EXPECT_EQ(knob->FrameShown(), 1);
  EXPECT_EQ(actions, 0);
  mPlug.CloseEditor();
  // Refreshing with no editor open must do nothing.
  mPlug.RefreshEditorValues();
}

// Another thread never touches the open editor: what it asks of it waits for the editor's thread.
class EditorFromAnotherThread : public EditorTest
{
protected:
  // Runs the work on a fresh thread and joins it, so every check after the call sees that thread's
  // effects.
  template <typename Work> static void OnAnotherThread(Work work) { std::thread(work).join(); }
  IBitmapControl& LowGainKnob() { return *static_cast<IBitmapControl*>(ControlOfRow(G(), RowOf(kLowGain))); }
  // Copies the written editor state into plain bytes so that whole records compare with ==.
  std::vector<uint8_t> EditorState()
  {
    iplug::ByteChunk chunk;
    mPlug.WriteEditorState(chunk);
    return std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.Size());
  }
};

TEST_F(EditorFromAnotherThread, StateReadAndRefreshWaitForTheIdleTick)
{
  OnAnotherThread(
      [this]
      {
        EXPECT_EQ(mPlug.ReadEditorState(EditorRecord(136, 640, 1.5f), 0), 12);
        mPlug.ParamAt(kLowGain)->Set(10);
        mPlug.RefreshEditorValues();
      });
  // The other thread's requests were only queued: scale and knob frame stay as they were until
  // this thread's idle tick applies both.
  EXPECT_EQ(G().GetDrawScale(), 1.f);
  EXPECT_EQ(LowGainKnob().FrameShown(), 6);
  EXPECT_EQ(mPlug.KeptEditorSize().scale, 0.f) << "the record is left alone while open";
  mPlug.OnIdleTick();
  EXPECT_EQ(G().GetDrawScale(), 1.5f);
  EXPECT_EQ(LowGainKnob().FrameShown(), 11);
  std::vector<uint8_t> saved;
  // The state written from another thread must already see the size applied at the tick.
  OnAnotherThread([&] { saved = EditorState(); });
  EXPECT_EQ(saved, (std::vector<uint8_t>{0x88, 0, 0, 0, 0x80, 0x02, 0, 0, 0, 0, 0xC0, 0x3F}))
      << "136, 640, 1.5";
}

TEST_F(EditorFromAnotherThread, SavedSizeFollowsEveryResizeOfTheOpenEditor)
{
  std::vector<uint8_t> saved;
  // A resize on the editor's thread must show in the state written from another thread.
  G().Resize(136, 640, 2.f);
  OnAnotherThread([&] { saved = EditorState(); });
  EXPECT_EQ(saved, (std::vector<uint8_t>{0x88, 0, 0, 0, 0x80, 0x02, 0, 0, 0, 0, 0, 0x40}));
  // The corner handle, dragged up and left: a smaller scale.
  Press(G(), 127.f, 630.f);
  DragBy(G(), 127.f, 630.f, -40.f, -40.f);
  Release(G(), 87.f, 590.f);
  // The exact scale the drag produces is not asserted; only that the saved float matches it
  // exactly.
  const float scale = G().GetDrawScale();
  EXPECT_LT(scale, 2.f);
  OnAnotherThread([&] { saved = EditorState(); });
  float savedScale = 0.f;
  // The scale follows the two int32 sizes, at byte offset 8.
  std::memcpy(&savedScale, saved.data() + 8, sizeof savedScale);
  EXPECT_EQ(savedScale, scale);
}

TEST_F(EditorFromAnotherThread, ResizeAskedForBeforeClosingBecomesTheKeptRecord)
{
  // This resize never gets an idle tick; closing must still take it as the kept record, so the
  // next opening uses scale 2.
  OnAnotherThread([this] { mPlug.ReadEditorState(EditorRecord(136, 640, 2.f), 0); });
  mPlug.CloseEditor();
  EXPECT_EQ(mPlug.KeptEditorSize().scale, 2.f);
  // Stored back in the fixture's pointer so that TearDown closes this context.
  mGraphics = OpenEditorOf(mPlug);
  EXPECT_EQ(G().GetDrawScale(), 2.f);
}

TEST_F(EditorFromAnotherThread, IdleTickOnAnotherThreadLeavesTheEditorAlone)
{
  mPlug.SetFromHost(kLowGain, 0);
  OnAnotherThread(
      [this]
      {
        mPlug.RefreshEditorValues();
        // This tick runs off the editor's thread and must leave the knob alone, while the refresh
        // asked for stays queued.
        mPlug.OnIdleTick();
        mPlug.SendParameterValueFromDelegate(kLowGain, 1.0, true);
      });
  EXPECT_EQ(LowGainKnob().FrameShown(), 6);
  mPlug.OnIdleTick();
  EXPECT_EQ(LowGainKnob().FrameShown(), 1) << "the refresh asked for is still applied";
}

TEST_F(EditorOpening, AaxEditorObjectAttachesTheEditorToTheHostsView)
{
  auto* gui = static_cast<AAX_IEffectGUI*>(iplug::CreateGuiCallback());
  AAX_ViewContainer view{&mPlug};
  int32_t w = -1;
  int32_t h = -1;
  // Before Initialize the object has no instance, so attaching a view fails with a null-object
  // error.
  EXPECT_EQ(gui->SetViewContainer(&view), AAX_ERROR_NULL_OBJECT);
  ASSERT_EQ(gui->Initialize(&mPlug), AAX_SUCCESS);
  EXPECT_EQ(gui->GetViewSize(&w, &h), AAX_SUCCESS);
  // With no view attached, the reported size is 0.
  EXPECT_EQ(w, 0);
  ASSERT_EQ(gui->SetViewContainer(&view), AAX_SUCCESS);
  ASSERT_NE(mPlug.GetUI(), nullptr);
  EXPECT_EQ(mPlug.GetUI()->GetParentWindow(), &mPlug);
  EXPECT_EQ(gui->GetViewSize(&w, &h), AAX_SUCCESS);
  EXPECT_EQ(w, 136);
  EXPECT_EQ(h, 640);
  // Detaching closes the editor and keeps its size as the record.
  EXPECT_EQ(gui->SetViewContainer(nullptr), AAX_SUCCESS);
  EXPECT_EQ(mPlug.GetUI(), nullptr);
  EXPECT_EQ(mPlug.KeptEditorSize().width, 136);
  // Left attached, so Release must close the editor itself.
  gui->SetViewContainer(&view);
  EXPECT_EQ(gui->Release(), 0u);
  EXPECT_EQ(mPlug.GetUI(), nullptr) << "releasing the editor object closes the editor";
}
} // namespace
} // namespace editor_test
