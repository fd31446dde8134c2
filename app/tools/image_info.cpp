/*
 * Applies tone and saturation adjustments to a bitmap. The record is first turned into one lookup
 * table per colour channel, so the curve is computed 3 x 256 times whatever the picture's size;
 * saturation mixes the channels and is therefore worked out per pixel after the tables. The shared
 * record is only storage: the adjustment uses the record it is passed.
 */
#include "tools/image_info.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "numerics/numerics.h"

namespace qtx {

namespace {

TImageInfo gShared;

// One channel's table: the offset input through the levels, the gamma curve,
// contrast and brightness, then the output range. Single precision, as the
// dialog has always computed it.
std::array<uint8_t, 256> ChannelTable(const TImageInfo& info, int32_t offset) {
  const float b = info.Brightness / 100.0f;
  const float c = info.Contrast / 100.0f;
  // Gamma 0 gives exponent 1, 100 about 3.16 and -100 about 0.316.
  const float g = std::pow(10.0f, info.Gamma / 200.0f);
  const float low = info.Low / 255.0f, mid = info.Mid / 255.0f, high = info.High / 255.0f;
  const float rlow = info.RangeLow / 255.0f, rhigh = info.RangeHigh / 255.0f;
  const float o = offset / 100.0f;
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) {
    const float v = i / 255.0f + o;
    float out;
    // Inputs outside the levels go straight to 0 or 255; contrast, brightness and the output range
    // act only on those between.
    if (v < low) {
      out = 0;
    } else if (v > high) {
      out = 1;
    } else {
      // A zero-width interval of the levels (mid = low or high = mid) has no
      // slope: its side of the curve is the middle value.
      float p;
      // The part below mid is scaled to 0 .. 0.5 and the part above to 0.5 .. 1 before the
      // exponent is applied, so with gamma 0 an input equal to mid comes out as 0.5.
      if (v < mid)
        p = mid > low ? std::pow((v - low) / 2 / (mid - low), g) : std::pow(0.5f, g);
      else
        p = high > mid ? std::pow((v - mid) / 2 / (high - mid) + 0.5f, g) : std::pow(0.5f, g);
      // Contrast stretches the distance from 0.5: at 100 the factor is 2, so 0.75 becomes 1; at
      // -100 everything falls to 0.5 before brightness is added.
      out = (p - 0.5f) * (c + 1) + 0.5f + b;
      if (out < rlow) out = rlow;
      if (out > rhigh) out = rhigh;
    }
    t[static_cast<size_t>(i)] = static_cast<uint8_t>(Clamp(static_cast<int>(Round(out * 255.0)), 0, 255));
  }
  return t;
}

}  // namespace

TImageInfo& SharedImageInfo() { return gShared; }
void ResetImageInfo() { gShared = TImageInfo(); }

void AdjustBitmapByImageInfo(TBitmap32& Dst, const TBitmap32& Src, const TImageInfo& Info) {
  if (Src.Empty()) {
    Dst.SetSize(10, 10);
    return;
  }
  if (&Dst != &Src && (Dst.Width() != Src.Width() || Dst.Height() != Src.Height()))
    Dst.SetSize(Src.Width(), Src.Height());
  TImageInfo neutral;
  // Hue is copied so that a record differing only in hue still counts as neutral. The plain copy
  // matters: through the neutral tables 127 would become 0.5 x 255 = 127.5, rounded to 128.
  neutral.Hue = Info.Hue;
  const bool identity = Info == neutral;
  const auto tr = ChannelTable(Info, Info.Red), tg = ChannelTable(Info, Info.Green), tb = ChannelTable(Info, Info.Blue);
  const float sat = Info.Saturation / 100.0f + 1;
  const size_t n = static_cast<size_t>(Src.Width()) * static_cast<size_t>(Src.Height());
  const TColor32* s = Src.Bits();
  TColor32* d = Dst.Bits();
  for (size_t i = 0; i < n; ++i) {
    const TColor32 p = s[i];
    if (identity) {
      d[i] = p;
      continue;
    }
    int r = tr[(p >> 16) & 0xFF], g = tg[(p >> 8) & 0xFF], bl = tb[p & 0xFF];
    if (Info.Saturation != 0 && !(r == g && g == bl)) {
      // Channels move away from the midpoint of the largest and smallest. With Saturation 100, the
      // colour 200, 100, 50 has midpoint 125 and becomes 275, 75, -25, clamped to 255, 75, 0.
      const int m = (std::max({r, g, bl}) + std::min({r, g, bl})) / 2;
      auto s1 = [&](int v) { return Clamp(static_cast<int>(m + Round((v - m) * sat)), 0, 255); };
      r = s1(r);
      g = s1(g);
      bl = s1(bl);
    }
    d[i] = (p & 0xFF000000u) | (static_cast<TColor32>(r) << 16) | (static_cast<TColor32>(g) << 8) |
           static_cast<TColor32>(bl);
  }
  Dst.Changed();
}

}  // namespace qtx
