#include "tools/color_balance.h"

#include <algorithm>

#include "numerics/numerics.h"
#include "parallel/parallel_for.h"

namespace qtx {

namespace {

double Ramp(int i) { return 1.075 - 1.0 / (i / 16.0 + 1.0); }

double Hump(int i) {
  const double t = (i - 127) / 127.0;
  return 0.667 * (1.0 - t * t);
}

TColorTransfer MakeColorTransfer() {
  TColorTransfer t;
  for (int i = 0; i < 256; ++i) {
    const size_t k = static_cast<size_t>(i);
    t.ShadowRaise[k] = Hump(i);
    t.ShadowLower[k] = Ramp(255 - i);
    t.MidtoneRaise[k] = Hump(i);
    t.MidtoneLower[k] = Hump(i);
    t.HighlightRaise[k] = Ramp(i);
    t.HighlightLower[k] = Hump(i);
  }
  return t;
}

// One channel's table: i through the three ranges' steps in turn.
void BuildChannel(const std::array<int, 3>& settings, std::array<uint8_t, 256>& lookup) {
  const TColorTransfer& transfer = ColorTransfer();
  for (int i = 0; i < 256; ++i) {
    int v = i;
    for (int range = tmShadows; range <= tmHighlights; ++range) {
      const int setting = settings[static_cast<size_t>(range)];
      const double weight = transfer.Table(range, setting)[static_cast<size_t>(v)];
      v = ClampColorByte(v + static_cast<int>(Round(setting * weight)));
    }
    lookup[static_cast<size_t>(i)] = static_cast<uint8_t>(v);
  }
}

// One channel of the HLS model at hue h (degrees, brought into 0..360 once).
float HlsChannel(float m1, float m2, float h) {
  if (h > 360.0f)
    h -= 360.0f;
  else if (h < 0.0f)
    h += 360.0f;
  if (h < 60.0f) return m1 + (m2 - m1) * h / 60.0f;
  if (h < 180.0f) return m2;
  if (h < 240.0f) return m1 + (m2 - m1) * (240.0f - h) / 60.0f;
  return m1;
}

int HlsByte(float x) { return ClampColorByte(static_cast<int>(Round(static_cast<double>(x * 255.0f)))); }

}  // namespace

const TColorTransfer::TTable& TColorTransfer::Table(int range, int setting) const {
  const bool raise = setting > 0;
  switch (range) {
    case tmShadows: return raise ? ShadowRaise : ShadowLower;
    case tmHighlights: return raise ? HighlightRaise : HighlightLower;
    default: return raise ? MidtoneRaise : MidtoneLower;
  }
}

const TColorTransfer& ColorTransfer() {
  static const TColorTransfer transfer = MakeColorTransfer();
  return transfer;
}

int ColorLightness(TColor32 Color) {
  const int r = RedComponent(Color), g = GreenComponent(Color), b = BlueComponent(Color);
  return (std::max({r, g, b}) + std::min({r, g, b})) / 2;
}

void ColorToHLSInt(TColor32 Color, int& H, int& L, int& S) {
  const float r = RedComponent(Color) / 255.0f, g = GreenComponent(Color) / 255.0f, b = BlueComponent(Color) / 255.0f;
  const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const float l = (mx + mn) / 2.0f;
  float s = 0.0f, h = 0.0f;
  if (mx != mn) {
    const float d = mx - mn;
    s = l <= 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
    if (r == mx)
      h = (g - b) * 60.0f / d;
    else if (g == mx)
      h = (b - r) * 60.0f / d + 120.0f;
    else
      h = (r - g) * 60.0f / d + 240.0f;
    if (h < 0.0f) h += 360.0f;
  }
  H = static_cast<int>(Round(h));
  L = static_cast<int>(Round(static_cast<double>(l * 255.0f)));
  S = static_cast<int>(Round(static_cast<double>(s * 255.0f)));
}

TColor32 HLSIntToColor(int A, int H, int L, int S) {
  const float h = static_cast<float>(H), l = L / 255.0f, s = S / 255.0f;
  const float m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
  const float m1 = 2.0f * l - m2;
  const int r = HlsByte(HlsChannel(m1, m2, h + 120.0f));
  const int g = HlsByte(HlsChannel(m1, m2, h));
  const int b = HlsByte(HlsChannel(m1, m2, h - 120.0f));
  return Color32(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                 static_cast<uint8_t>(A));
}

std::array<int, 3>& TColorBalance::Axis(int axis) {
  return axis == baMagentaGreen ? MagentaGreen : (axis == baYellowBlue ? YellowBlue : CyanRed);
}

const std::array<int, 3>& TColorBalance::Axis(int axis) const {
  return axis == baMagentaGreen ? MagentaGreen : (axis == baYellowBlue ? YellowBlue : CyanRed);
}

bool TColorBalance::Neutral() const {
  for (int range = 0; range < 3; ++range) {
    const size_t k = static_cast<size_t>(range);
    if (CyanRed[k] != 0 || MagentaGreen[k] != 0 || YellowBlue[k] != 0) return false;
  }
  return true;
}

void TColorBalance::Reset() {
  CyanRed = {};
  MagentaGreen = {};
  YellowBlue = {};
  BuildLut();
}

void TColorBalance::BuildLut() {
  BuildChannel(CyanRed, RedLookup);
  BuildChannel(MagentaGreen, GreenLookup);
  BuildChannel(YellowBlue, BlueLookup);
}

void TColorBalance::Apply(const TBitmap32& Source, TBitmap32& Dest) const {
  if (&Dest != &Source) Dest.SetSize(Source.Width(), Source.Height());
  const int W = Source.Width();
  // Settings of 0 leave every colour as it is; the lightness round trip below
  // would otherwise move some of them by one.
  const bool neutral = Neutral();
  // Each pixel on its own: rows in parallel bands.
  ParallelFor(Source.Height(), 32, [&](int y0, int y1) {
    const TColor32* s = Source.Bits() + size_t(y0) * size_t(W);
    TColor32* d = Dest.Bits() + size_t(y0) * size_t(W);
    const size_t n = size_t(y1 - y0) * size_t(W);
    if (!neutral && !PreserveLuminosity) {
      // The tables alone; each pixel keeps the alpha already in Dest.
      MapPixelChannels(s, d, d, n, RedLookup.data(), GreenLookup.data(), BlueLookup.data());
      return;
    }
    for (size_t i = 0; i < n; ++i) {
      const TColor32 src = s[i];
      const TColor32 alpha = d[i] & 0xFF000000u;
      if (neutral) {
        d[i] = alpha | (src & 0x00FFFFFFu);
        continue;
      }
      const TColor32 balanced = alpha | (TColor32(RedLookup[RedComponent(src)]) << 16) |
                                (TColor32(GreenLookup[GreenComponent(src)]) << 8) | BlueLookup[BlueComponent(src)];
      if (!PreserveLuminosity) {
        d[i] = balanced;
        continue;
      }
      int h, l, sat;
      ColorToHLSInt(balanced, h, l, sat);
      sat = ClampSaturation(sat);
      l = ClampColorByte(ColorLightness(src));
      d[i] = HLSIntToColor(static_cast<int>(alpha >> 24), h, l, sat);
    }
  });
  Dest.Changed();
}

TColorBalance& ColorBalance() {
  static TColorBalance balance;
  return balance;
}

void ResetColorBalance() { ColorBalance().Reset(); }
void BuildColorBalanceLut() { ColorBalance().BuildLut(); }
void ApplyColorBalance(const TBitmap32& Source, TBitmap32& Dest) { ColorBalance().Apply(Source, Dest); }

}  // namespace qtx
