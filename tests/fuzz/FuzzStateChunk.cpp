// The state chunk through the module's exports: any bytes read as the chunk and compared, then the
// state saved and restored again, with the editor closed and open. A new instance with its editor
// closed takes every chunk. The editor roads are slow (an opening takes a quarter of a second under
// the sanitizers, a check with the editor open a few milliseconds), so they run for a share of the
// inputs: an instance whose editor stays open for the whole run takes one chunk in
// kInputsPerOpenEditorCheck, and at most one input in kInputsPerReopening (the first whose selector
// asks for it once as many inputs have passed) also opens and closes a new editor on the instance
// that read the chunk with its editor closed. The first input of a run takes every road that its
// selector names, so a reproducer replayed alone does.
#include <cstdint>
#include <memory>

#include "tests/fuzz/FuzzHost.h"

namespace
{
constexpr AAX_CTypeID kStateChunkId = 'R271';
constexpr uint64_t kInputsPerOpenEditorCheck = 8;
constexpr uint64_t kInputsPerReopening = 1024;
// Reads the bytes as the state chunk under the identifier, compares it, and answers the requests
// that follow; returns the result code of the read.
AAX_Result ReadChunk(HostInstance& instance, AAX_CTypeID id, const std::vector<uint8_t>& bytes)
{
  std::vector<uint8_t> storage(kAaxChunkDataOffset + bytes.size(), 0);
  AaxChunk* record = reinterpret_cast<AaxChunk*>(storage.data());
  record->mSize = int32_t(bytes.size());
  record->mChunkId = int32_t(id);
  if (!bytes.empty()) std::memcpy(AaxChunkData(record), bytes.data(), bytes.size());
  const AAX_Result result = instance.Effect()->ReadChunk(id, record);
  AAX_CBoolean equal = 0;
  if (instance.Effect()->CompareChunk(record, &equal) != AAX_SUCCESS) fuzz::Fail("CompareChunk failed");
  instance.AnswerRequests();
  return result;
}

// Reads the chunk and checks what follows; the editor, when given, is open on the instance.
void ReadAndCheck(HostInstance& instance, OpenEditor* editor, AAX_CTypeID id,
                  const std::vector<uint8_t>& bytes)
{
  const std::vector<uint8_t> before = instance.SaveState();
  const AAX_Result result = ReadChunk(instance, id, bytes);
  if (id != kStateChunkId && (result == AAX_SUCCESS || instance.SaveState() != before))
    fuzz::Fail("a chunk of another identifier was taken");
  if (editor != nullptr) fuzz::CheckOpenEditor(*editor, instance);
  fuzz::CheckParameters(instance);
  fuzz::CheckStateRoundTrip(instance, instance.SaveState());
  if (editor != nullptr) fuzz::CheckOpenEditor(*editor, instance);
}

// Each input starts from the session's first state, the editor at its own size.
struct OpenSession
{
  HostInstance mInstance{fuzz::Module().Description(), fuzz::Component(2), 48000.0};
  OpenEditor mEditor{fuzz::Module().Description(), mInstance};
  std::vector<uint8_t> mStart = mInstance.SaveState();
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzz::Input input(data, size);
  const uint8_t selector = input.Take<uint8_t>();
  // Mostly the plug-in's own identifier; sometimes another one, which must change nothing.
  const AAX_CTypeID id = (selector & 0x0F) == 0x0F ? AAX_CTypeID(input.Take<uint32_t>()) : kStateChunkId;
  const bool reopen = (selector & 0x70) == 0x70;
  const std::vector<uint8_t> bytes = input.Rest();

  // Inputs since each editor road last ran, this one included; the first input takes both.
  static uint64_t sSinceOpenEditorCheck = kInputsPerOpenEditorCheck - 1;
  static uint64_t sSinceReopening = kInputsPerReopening - 1;
  ++sSinceOpenEditorCheck;
  ++sSinceReopening;
  if (sSinceOpenEditorCheck >= kInputsPerOpenEditorCheck)
  {
    sSinceOpenEditorCheck = 0;
    static const std::unique_ptr<OpenSession> session = std::make_unique<OpenSession>();
    session->mInstance.RestoreState(session->mStart, "the first state");
    ReadAndCheck(session->mInstance, &session->mEditor, id, bytes);
  }

  HostInstance instance(fuzz::Module().Description(), fuzz::Component(2), 48000.0);
  ReadAndCheck(instance, nullptr, id, bytes);
  fuzz::CheckFiniteRender(instance, 2, 256, 128);
  if (!reopen || sSinceReopening < kInputsPerReopening) return 0;
  sSinceReopening = 0;
  // The editor opens with what the state left in the kept size record, and closes again.
  std::vector<uint8_t> open;
  {
    OpenEditor editor(fuzz::Module().Description(), instance);
    fuzz::CheckOpenEditor(editor, instance);
    ReadAndCheck(instance, &editor, id, bytes);
    open = instance.SaveState();
  }
  // Closing keeps the open editor's size record; the values stay as they were.
  fuzz::CheckStateRoundTrip(instance, open);
  return 0;
}
