// Time of one full redraw of the laid-out editor (every control, the corner handle and the value
// bubble into the window's surface), at the editor's scales, against the frame time at the editor's
// 60 frames per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "core/ModuleEntry.h"
#include "core/Params.h"
#include "core/Tulvo.h"
#include "platform/iplug/igraphics/IGraphics.h"
#include "platform/win/WinResources.h"

namespace
{
using iplug::igraphics::IGraphics;

constexpr double kFrameBudgetMs = 1000.0 / 60.0;

void BM_FullRedraw(benchmark::State& state, float scale)
{
  // The editor's images and font are linked into this program.
  gModuleHandle.store(MainProgramHandle(), std::memory_order_relaxed);
  Tulvo plug{iplug::CreationInfo{}};
  IGraphics* graphics = plug.OpenEditor(nullptr);
  if (graphics == nullptr)
  {
    state.SkipWithError("the editor did not open");
    return;
  }
  graphics->Resize(graphics->Width(), graphics->Height(), scale);
  // A bubble on show, as while a knob is dragged.
  const float s = graphics->WindowScale();
  graphics->OnMouseDown(68.f * s, 530.f * s, {});
  graphics->OnMouseDrag(68.f * s, 520.f * s, 0.f, -10.f * s, {});
  graphics->OnFrame(0.0);
  graphics->OnFrame(1.0);

  for (auto _ : state)
  {
    graphics->Draw();
    benchmark::DoNotOptimize(graphics->GetCanvas().GetSurface());
    benchmark::ClobberMemory();
  }
  state.counters["width_px"] = graphics->WindowWidth();
  state.counters["height_px"] = graphics->WindowHeight();
  graphics->OnMouseUp(68.f * s, 520.f * s, {});
  plug.CloseEditor();
}

// Keeps the fastest milliseconds per redraw of each benchmark, for the frame-budget lines at the end.
class FrameBudgetReporter : public benchmark::ConsoleReporter
{
public:
  void ReportRuns(const std::vector<Run>& runs) override
  {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred)
      {
        const double ms = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
        const auto [it, inserted] = mMsPerRedraw.emplace(run.run_name.function_name, ms);
        if (!inserted && ms < it->second) it->second = ms;
      }
  }

  void PrintBudget() const
  {
    std::printf("\nfull redraw against one frame at 60 fps (%.2f ms; target: well under 1):\n",
                kFrameBudgetMs);
    for (const auto& [name, ms] : mMsPerRedraw)
      std::printf("  %-22s %7.3f ms  %6.3f of a frame\n", name.c_str(), ms, ms / kFrameBudgetMs);
  }

private:
  std::map<std::string, double> mMsPerRedraw;
};
} // namespace

int main(int argc, char** argv)
{
  for (float scale : {0.5f, 1.f, 2.f})
  {
    char name[32];
    std::snprintf(name, sizeof name, "FullRedraw/Scale%.1f", double(scale));
    benchmark::RegisterBenchmark(name, BM_FullRedraw, scale)->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FrameBudgetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintBudget();
  benchmark::Shutdown();
  return 0;
}
