#include "tools/flare_fx.h"

#include <algorithm>
#include <cmath>

#include "numerics/numerics.h"
#include "parallel/parallel_for.h"
#include "progress/progress.h"

namespace qtx {

namespace {

constexpr TFlareColor Rgb(int r, int g, int b) { return TFlareColor{r / 255.0, g / 255.0, b / 255.0}; }

struct TReflectionSpec {
  int Kind;
  double SizeFactor;
  double K;
  TFlareColor Color;
};

// Kind, size as a share of the flare's size, place along the line (k), colour.
// Entry 13 (k = 1) sits exactly at the far end of the line.
const TReflectionSpec kReflections[kFlareReflections] = {
    {1, 0.027, 0.6699, Rgb(0, 14, 113)},   {1, 0.01, 0.2692, Rgb(90, 181, 142)},
    {1, 0.005, -0.0112, Rgb(56, 140, 106)}, {2, 0.031, 0.649, Rgb(9, 29, 19)},
    {2, 0.015, 0.4696, Rgb(24, 14, 0)},     {2, 0.037, 0.4087, Rgb(24, 14, 0)},
    {2, 0.022, -0.2003, Rgb(42, 19, 0)},    {2, 0.025, -0.4103, Rgb(0, 9, 17)},
    {2, 0.058, -0.4503, Rgb(0, 4, 10)},     {2, 0.017, -0.5112, Rgb(5, 5, 14)},
    {2, 0.2, -1.496, Rgb(9, 4, 0)},         {2, 0.5, -1.496, Rgb(9, 4, 0)},
    {3, 0.075, 0.4487, Rgb(34, 19, 0)},     {3, 0.1, 1, Rgb(14, 26, 0)},
    {3, 0.039, -1.301, Rgb(10, 25, 13)},    {4, 0.19, 1.309, Rgb(9, 0, 17)},
    {4, 0.195, 1.309, Rgb(9, 16, 5)},       {4, 0.2, 1.309, Rgb(17, 4, 0)},
    {4, 0.038, -1.301, Rgb(17, 4, 0)},
};

// The distance of two pixel positions, in single precision.
float Distance(double dx, double dy) { return static_cast<float>(std::hypot(dx, dy)); }

// A disc whose weight falls from 1 at its centre to 0 at radius r; squared or
// linear. A radius of 0 draws nothing.
void AddDisc(TColor32& v, double r, float h, bool squared, const TFlareColor& c) {
  if (!(r > 0)) return;
  const double p = (r - h) / r;
  if (p > 0) FlareAddColor(v, squared ? p * p : p, c);
}

// A thin ring of radius r and relative width `width`.
void AddRing(TColor32& v, double r, float h, double width, const TFlareColor& c) {
  const double w = r * width;
  if (!(w > 0)) return;
  const double q = std::fabs((h - r) / w);
  if (q < 1) FlareAddColor(v, 1 - q, c);
}

void AddReflection(TColor32& v, const TFlareReflection& f, float d) {
  const double s = f.Size;
  if (!(s > 0)) return;
  switch (f.Kind) {
    case 1: {
      const double p = (s - d) / s;
      if (p > 0) FlareAddColor(v, p * p, f.Color);
      break;
    }
    case 2: {
      const double p = (s - d) / (s * 0.15);
      if (p > 0) FlareAddColor(v, std::min(p, 1.0), f.Color);
      break;
    }
    case 3: {
      const double p = (s - d) / (s * 0.12);
      if (p > 0) FlareAddColor(v, p <= 1 ? p : 1 - p * 0.12, f.Color);
      break;
    }
    case 4:
      AddRing(v, s, d, 0.04, f.Color);
      break;
    default:
      break;
  }
}

}  // namespace

TFlareRings SetupFlareRings(int Matt) {
  TFlareRings r;
  r.ColorRadius = Matt * 0.0375;
  r.GlowRadius = Matt * 0.078125;
  r.InnerRadius = Matt * 0.1796875;
  r.OuterRadius = Matt * 0.3359375;
  r.HaloRadius = Matt * 0.084375;
  r.ColorColor = Rgb(239, 239, 239);
  r.GlowColor = Rgb(245, 245, 245);
  r.InnerColor = Rgb(255, 38, 43);
  r.OuterColor = Rgb(69, 59, 64);
  r.HaloColor = Rgb(80, 15, 4);
  return r;
}

TFlareReflections SetupFlareReflections(int X, int Y, int Width, int Height, int Matt, int LengthPercent) {
  const int xh = Width / 2, yh = Height / 2;
  // The vector from the flare's centre to the image's centre, scaled by L percent.
  const double scale = LengthPercent != 0 ? 100.0 / LengthPercent : 0;
  const int dx = scale != 0 ? RoundInt32((double(xh) - X) / scale) : 0;
  const int dy = scale != 0 ? RoundInt32((double(yh) - Y) / scale) : 0;
  TFlareReflections t;
  for (int i = 0; i < kFlareReflections; ++i) {
    const TReflectionSpec& s = kReflections[i];
    TFlareReflection& f = t[i];
    f.Kind = s.Kind;
    f.Size = Matt * s.SizeFactor;
    f.Color = s.Color;
    if (s.K == 1) {
      f.Xp = RoundInt32(double(xh) + dx);
      f.Yp = RoundInt32(double(yh) + dy);
    } else {
      f.Xp = RoundInt32(dx * s.K + xh);
      f.Yp = RoundInt32(dy * s.K + yh);
    }
  }
  return t;
}

void FlareAddColor(TColor32& Pixel, double Weight, const TFlareColor& Colour) {
  const double w[3] = {Colour.B, Colour.G, Colour.R};  // memory order of the channels
  TColor32 out = Pixel & 0xFF000000u;
  for (int k = 0; k < 3; ++k) {
    const int c = (Pixel >> (8 * k)) & 0xFF;
    // With Weight and the colour's weights in 0..1 the channel stays in 0..255;
    // the clamp keeps other arguments from spilling into the next channel.
    const int64_t n = c + Trunc((255 - c) * Weight * w[k]);
    out |= TColor32(std::clamp<int64_t>(n, 0, 255)) << (8 * k);
  }
  Pixel = out;
}

int FlareMatt(int Width, int Size) {
  if (Size < 1) Size = 1;
  return RoundInt32(Width / (100.0 / Size));
}

int FlareLength(int Length) {
  if (Length < 1) Length = 1;
  return Length / 2 + 50;
}

void RenderFlare(const TBitmap32& Source, TBitmap32& Dest, int X, int Y, int Length, int Size) {
  const int W = Source.Width(), H = Source.Height();
  if (&Dest != &Source) Dest.SetSize(W, H);
  if (Source.Empty()) {
    Dest.Changed();
    return;
  }
  const int matt = FlareMatt(W, Size);
  const TFlareRings rings = SetupFlareRings(matt);
  const TFlareReflections refl = SetupFlareReflections(X, Y, W, H, matt, FlareLength(Length));
  // Each pixel depends on its own value and position alone. The rows go in
  // blocks of 4 (fewer on a picture wider than 4096 pixels: at most 16K
  // pixels, at least one row) that the threads take as they come free;
  // between two blocks of its own the calling thread lets the user stop the
  // preview. A block is small, so that the others finish theirs at once
  // when it does.
  const int blockRows = std::clamp(16384 / W, 1, 4);
  ParallelForPolled(
      H, blockRows,
      [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          const TColor32* s = Source.ScanLine(y);
          TColor32* d = Dest.ScanLine(y);
          for (int x = 0; x < W; ++x) {
            TColor32 v = s[x];
            const float h = Distance(double(x) - X, double(y) - Y);
            AddDisc(v, rings.ColorRadius, h, true, rings.ColorColor);
            AddDisc(v, rings.GlowRadius, h, true, rings.GlowColor);
            AddDisc(v, rings.InnerRadius, h, true, rings.InnerColor);
            AddDisc(v, rings.OuterRadius, h, false, rings.OuterColor);
            AddRing(v, rings.HaloRadius, h, 0.07, rings.HaloColor);
            for (const TFlareReflection& f : refl) AddReflection(v, f, Distance(double(x) - f.Xp, double(y) - f.Yp));
            d[x] = (s[x] & 0xFF000000u) | (v & 0x00FFFFFFu);
          }
        }
      },
      [] { PumpOrStop(); });
  Dest.Changed();
}

// ---------------------------------------------------------------- the dialog's model

void TFlareFX::Show() {
  Accepted = false;
  FSession.Begin();
}

void TFlareFX::ShowFlareFX() {
  struct TComplete {
    IToolHost& Host;
    ~TComplete() { Host.ProgressComplete(); }
  } complete{Host()};
  if (!FSession.Active()) return;
  const int x = RoundInt32(EditX), y = RoundInt32(EditY), k = RoundInt32(EditK), s = RoundInt32(EditS);
  TBusyScope busy;
  FSession.Preview([&](const TBitmap32& saved, TBitmap32& target) { RenderFlare(saved, target, x, y, k, s); });
}

void TFlareFX::Close() {
  if (Accepted)
    FSession.Accept();
  else
    FSession.Reject();
  FSession.Close();
}

}  // namespace qtx
