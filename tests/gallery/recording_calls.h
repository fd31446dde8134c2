// A recording fake of the effect routines and engine operations: every call a
// wrapper makes through fx:: is written as one line, "Routine(arg, arg, ...)",
// with the gallery's bitmaps by name ("Source", "Result", "Original",
// "Expanded", "Buffer1".."Buffer3", "bmap", "tBufr") and any other bitmap as
// "bitmap WxH". By default the real routines do not run, so that a test sees
// the arguments alone; RunReal lets them run as well.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "gallery/effect_calls.h"
#include "gallery/gallery_run_state.h"

namespace qtx::test {

class TRecordingCalls : public IEffectCallObserver {
 public:
  explicit TRecordingCalls(TGalleryRunState& run, bool runReal = false) : RunReal(runReal), FRun(run) {
    SetEffectCallObserver(this);
  }
  ~TRecordingCalls() override { SetEffectCallObserver(nullptr); }
  TRecordingCalls(const TRecordingCalls&) = delete;
  TRecordingCalls& operator=(const TRecordingCalls&) = delete;

  std::vector<std::string> Calls;
  bool RunReal;

  std::string BitmapName(const TBitmap32& b) override {
    if (&b == &FRun.SourceBitmap) return "Source";
    if (&b == &FRun.ResultBitmap) return "Result";
    if (&b == &FRun.OriginalBitmap) return "Original";
    if (&b == &FRun.ExpandedSource) return "Expanded";
    for (int n = 1; n <= 3; ++n)
      if (&b == &FRun.BufferBitmap(n)) return "Buffer" + std::to_string(n);
    if (&b == &Cal().bmap) return "bmap";
    if (&b == &Cal().tBufr) return "tBufr";
    return "bitmap " + std::to_string(b.Width()) + "x" + std::to_string(b.Height());
  }
  bool Called(std::string_view routine, const std::vector<std::string>& args) override {
    std::string line(routine);
    line += "(";
    for (size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + args[i];
    Calls.push_back(line + ")");
    return RunReal;
  }

  // The calls of one routine, in order.
  std::vector<std::string> Of(std::string_view routine) const {
    std::vector<std::string> out;
    for (const auto& c : Calls)
      if (c.compare(0, routine.size(), routine) == 0 && c.size() > routine.size() && c[routine.size()] == '(')
        out.push_back(c);
    return out;
  }

 private:
  TGalleryRunState& FRun;
};

}  // namespace qtx::test
