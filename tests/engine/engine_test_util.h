// Small inputs and observers for the engine's tests.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "engine/cal.h"
#include "hosts/test_hosts.h"
#include "gr32/bitmap32.h"
#include "numerics/random.h"
#include "progress/progress.h"
#include "test_support.h"  // SamePixels

namespace qtx::test {

// A bitmap of the given grey values, row after row, with one alpha.
inline TBitmap32 GreyBitmap(int w, int h, std::initializer_list<int> values, uint8_t alpha = 255) {
  TBitmap32 b(w, h);
  int i = 0;
  for (int v : values) b.Bits()[i++] = Gray32(static_cast<uint8_t>(v), alpha);
  return b;
}

inline TBitmap32 Flat(int w, int h, TColor32 c) {
  TBitmap32 b(w, h);
  b.Clear(c);
  return b;
}

// Fixed-seed noise, all four channels.
inline TBitmap32 Noise(int w, int h, uint32_t seed = 7) {
  TBitmap32 b(w, h);
  TRandomLcg g{seed};
  for (int i = 0; i < w * h; ++i) b.Bits()[i] = g.Step();
  return b;
}

// Grey ramp along x: value = step * x, opaque.
inline TBitmap32 RampX(int w, int h, int step) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, Gray32(static_cast<uint8_t>(step * x)));
  return b;
}

// Records what the engine asks of its host.
class TRecordingHost : public test::TTestEngineHost {
 public:
  void SetBusyCursor(bool busy) override {
    Busy = busy;
    ++(busy ? BusyOn : BusyOff);
  }
  void VisibleResultChanged(const TBitmap32&) override { ++Repaints; }
  bool Busy = false;
  int BusyOn = 0, BusyOff = 0, Repaints = 0;
};

// Installs a counting progress sink for the test's life.
class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override { SetProgress(&Steps); }
  void TearDown() override { SetProgress(nullptr); }
  TSilentProgress Steps;
};

// A fresh engine with a recording host and a counting progress sink.
class EngineTest : public ProgressTest {
 protected:
  TRecordingHost Host;
  TCal Cal{&Host};
};

}  // namespace qtx::test
