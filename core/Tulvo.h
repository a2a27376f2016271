#pragma once
// The plug-in class: one object is one instance of the effect.

#include <cstdint>
#include <mutex>

#include "dsp/ChannelProcessor.h"
#include "dsp/ProcessingHost.h"
#include "platform/iplug/IPlugAAX.h"

class Tulvo : public iplug::IPlugAAX
{
public:
  explicit Tulvo(const iplug::CreationInfo& info);
  ~Tulvo() override;

  // Turns the parameter's current value into processing settings. Host, editor and state-restoring
  // threads, never the audio thread; one call's read and writes are one step against other calls.
  void OnParamChange(int32_t paramIdx) override;

  // The state record, StateChunk: the editor's size record, then the seven values. Always true.
  bool SaveState(iplug::ByteChunk& chunk) const override;
  // Reads the editor's size record, then the values; the position after the record, or -1 when
  // the chunk ended early. Host threads.
  int32_t LoadState(const iplug::ByteChunk& chunk, int32_t startPos) override;
  // Compares the seven stored values that follow the editor's size record with the current ones;
  // the editor fields take no part. Reads nothing at or past dataSize.
  bool CompareParamsWithData(const uint8_t* data, int32_t dataSize, int32_t startPos) const override;

  // Audio thread.
  void ProcessAudioBlock(const double* const* inputs, double* const* outputs,
                         int32_t nFrames) noexcept override;
  // Audio thread, or the initialising thread before audio starts.
  void ResetProcessing() noexcept override;

  // Smoothers, offset, half-band filters, settings, equaliser filters and closing low-passes.
  ChannelProcessor mProcessor;

private:
  // What the processing reads of the processor part, on the audio thread.
  class ProcessorHost final : public ProcessingHost
  {
  public:
    explicit ProcessorHost(iplug::IPlugProcessor& processor) : mProcessor(processor) {}
    double SampleRate() const noexcept override { return mProcessor.SampleRate(); }
    int32_t ReportedLatency() const noexcept override { return mProcessor.ReportedLatency(); }
    void ReportLatency(int32_t latencySamples) noexcept override { mProcessor.ReportLatency(latencySamples); }
    int32_t CountConnectedChannels() const noexcept override
    {
      return mProcessor.CountConnectedChannels(iplug::kOutput);
    }

  private:
    iplug::IPlugProcessor& mProcessor;
  };

  ProcessorHost mProcessorHost{*this};
  // Taken only by OnParamChange, so that a call that read an older value cannot write its settings
  // after a call that read a newer one. The audio thread never takes it.
  std::mutex mParamChangeMutex;
};
