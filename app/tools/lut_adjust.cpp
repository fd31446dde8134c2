/*
 * Recolours bitmaps in an integer HSL model and drives a live preview in two stages. The model
 * builds a work copy with everything but hue applied, then turns that copy's hue into the target,
 * so moving hue alone skips the first stage. FormShow must succeed before ProcessAdjust can work,
 * and FormClose settles whether the result stays.
 */
#include "tools/lut_adjust.h"

#include "effects/effect_services.h"
#include "numerics/numerics.h"

namespace qtx {

void HueShift(const TBitmap32& Src, TBitmap32& Dst, int HueDegrees, int SatDelta, int LightDelta) {
  if (Src.Empty()) return;
  if (&Dst != &Src) Dst.SetSize(Src.Width(), Src.Height());
  // The turn in hue steps, taken modulo the circle so that no sum can
  // overflow; for the dialog's -180..180 this is the same colour as the
  // single wrap of HSLToRGBInt.
  const int turn = static_cast<int>(Round(HueDegrees / 360.0 * 255.0) % 255);
  // A delta of 255 already spans the whole byte range, and the limit keeps the sums below from
  // overflowing.
  const int dS = Clamp(SatDelta, -255, 255), dL = Clamp(LightDelta, -255, 255);
  const size_t n = static_cast<size_t>(Src.Width()) * static_cast<size_t>(Src.Height());
  const TColor32* s = Src.Bits();
  TColor32* d = Dst.Bits();
  if (turn == 0 && dS == 0 && dL == 0) {
    // Nothing to turn: the colours stay exactly (the integer round trip
    // would move some of them).
    for (size_t i = 0; i < n; ++i) d[i] = (d[i] & 0xFF000000u) | (s[i] & 0x00FFFFFFu);
  } else {
    for (size_t i = 0; i < n; ++i) {
      int h, sat, l;
      RGBToHSLInt(s[i], h, sat, l);
      // turn lies in -254..254, so adding 255 keeps the left side of % non-negative: hue 10 turned
      // by -64 gives 201.
      h = (h + turn + 255) % 255;
      sat = ClampToByte(sat + dS);
      l = ClampToByte(l + dL);
      d[i] = (d[i] & 0xFF000000u) | (HSLToRGBInt(h, sat, l) & 0x00FFFFFFu);
    }
  }
  Dst.Changed();
}

TBitmap32 HueSpectrum(int width, int height) {
  TBitmap32 b(width, height);
  for (int x = 0; x < b.Width(); ++x) {
    // Multiplying before dividing keeps the precision; at width 100, column 0 gives 255 % 255 = 0
    // and column 25 gives 191.
    const int h = (b.Width() - x) * 255 / b.Width() % 255;
    const TColor32 c = HSLToRGBInt(h, 255, 128) | 0xFF000000u;
    for (int y = 0; y < b.Height(); ++y) b.SetPixel(x, y, c);
  }
  return b;
}

void ShiftHueStrip(const TBitmap32& Spectrum, TBitmap32& Strip, int hue) {
  Strip.SetSize(Spectrum.Width(), Spectrum.Height());
  const int w = Spectrum.Width();
  if (w == 0) return;
  const int s = static_cast<int>(Round(w / 2.0 * (hue / 180.0)));
  // C++ % keeps the sign, hence the second wrap: width 200 and hue -90 give s = -50 and shift =
  // 150. Strip must be a separate bitmap, or columns would be overwritten before they are read.
  const int shift = ((s % w) + w) % w;
  for (int y = 0; y < Spectrum.Height(); ++y)
    for (int x = 0; x < w; ++x) Strip.SetPixel((x + shift) % w, y, Spectrum.Pixel(x, y));
  Strip.Changed();
}

TLutModel::TLutModel(IToolHost* host)
    : FSession(host ? std::make_unique<TToolSession>(*host) : std::make_unique<TToolSession>()) {}

bool TLutModel::FormShow() {
  FCancelled = true;
  FLastInfo.reset();
  FWorkBuilds = 0;
  if (!FSession->Begin()) return false;
  FWork = FSession->Saved();
  return true;
}

void TLutModel::ProcessAdjust(const TImageInfo& Info) {
  if (!FSession->Active()) return;
  TImageInfo withoutHue = Info;
  // Borrowing the last hue makes the comparison below ignore hue.
  if (FLastInfo) withoutHue.Hue = FLastInfo->Hue;
  if (!FLastInfo || !(withoutHue == *FLastInfo)) {
    AdjustBitmapByImageInfo(FWork, FSession->Saved(), Info);
    ++FWorkBuilds;
  }
  FSession->Preview([&](const TBitmap32&, TBitmap32& target) {
    if (Info.Hue != 0)
      HueShift(FWork, target, Info.Hue, 0, 0);
    else
      target.AssignPixels(FWork);
  });
  FLastInfo = Info;
}

void TLutModel::SliderChanged(int Brightness, int Contrast, int Gamma, int Saturation, int Hue) {
  ResetImageInfo();
  TImageInfo& info = SharedImageInfo();
  info.Brightness = Brightness;
  info.Contrast = Contrast;
  info.Gamma = Gamma;
  info.Saturation = Saturation;
  info.Hue = Hue;
  ProcessAdjust(info);
}

void TLutModel::FormClose() {
  if (FCancelled) FSession->Reject();
  else FSession->Accept();
  FSession->Close();
  FCancelled = true;
  // Shrinks the work copy to a token size; FLastInfo still describes the old one until FormShow
  // clears it.
  FWork.SetSize(10, 10);
}

}  // namespace qtx
