/*
 * Recolours pixels near one hue by working from an HSL coding of the saved picture, and drives the
 * dialog's live preview of the result. The coding is made once when the dialog shows; later colour
 * picks rerun the replacement on it and the saved picture, so previews do not build on one
 * another. FormShow must therefore come before a preview, and FormClose drops the coding. A
 * separate function fills the document's target bitmap.
 */
#include "tools/replace_colors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/document.h"
#include "effects/effect_services.h"
#include "numerics/numerics.h"

namespace qtx {

int ReplaceBlendFalloff(int BlendLevel) {
  float k = static_cast<float>((100 - BlendLevel) * 255) / 100.0f;
  // Below 2 the logarithm would be under 1 and enlarge k, and at 1 it would be a division by zero.
  // Level 50 gives 127.5 / 6.99, so K is 18.
  if (k >= 2) k = static_cast<float>(k / std::log2(static_cast<double>(k)));
  return static_cast<int>(Round(k));
}

int ReplaceHueRange(int Range) {
  int64_t r = Round(Range * 127.5 / 100);
  // Keeps the logarithm below off zero; ln 1 is 0, so range 0 still yields 0. Range 10 gives r =
  // 13 and 13 x 2.565 / 4.848, rounded to 7.
  if (r == 0) r = 1;
  // Negative ranges (not offered by the slider) replace nothing.
  if (r < 0) return 0;
  return static_cast<int>(Round(static_cast<double>(r) * std::log(static_cast<double>(r)) / std::log(127.5)));
}

void MakeHslCoded(const TBitmap32& Saved, TBitmap32& Hsl) {
  Hsl.SetSize(Saved.Width(), Saved.Height());
  const size_t n = static_cast<size_t>(Saved.Width()) * static_cast<size_t>(Saved.Height());
  const TColor32* s = Saved.Bits();
  TColor32* d = Hsl.Bits();
  for (size_t i = 0; i < n; ++i) {
    int H, S, L;
    RGBToHSLInt(s[i], H, S, L);
    d[i] = Color32(static_cast<uint8_t>(ClampToByte(H)), static_cast<uint8_t>(ClampToByte(S)),
                   static_cast<uint8_t>(ClampToByte(L)), 255);
  }
  Hsl.Changed();
}

void ReplaceColors(const TBitmap32& HslSource, TBitmap32& Dest, const TBitmap32& Saved,
                   const TReplaceColorsSettings& Settings) {
  if (HslSource.Empty()) return;
  if (Saved.Width() != HslSource.Width() || Saved.Height() != HslSource.Height()) return;
  int Hold, Hnew, unused1, unused2;
  RGBToHSLInt(Settings.OriginalColor, Hold, unused1, unused2);
  RGBToHSLInt(Settings.ChangeColor, Hnew, unused1, unused2);
  Dest.SetSize(HslSource.Width(), HslSource.Height());
  const int K = ReplaceBlendFalloff(Settings.BlendLevel);
  const int R = ReplaceHueRange(Settings.Range);
  const float s = static_cast<float>(Settings.Saturation) / 100.0f;
  const float l = static_cast<float>(Settings.Lightness) / 100.0f;
  const size_t n = static_cast<size_t>(Dest.Width()) * static_cast<size_t>(Dest.Height());
  const TColor32* hsl = HslSource.Bits();
  const TColor32* saved = Saved.Bits();
  TColor32* dest = Dest.Bits();
  for (size_t i = 0; i < n; ++i) {
    const int H = RedComponent(hsl[i]), S = GreenComponent(hsl[i]), L = BlueComponent(hsl[i]);
    const int d = std::abs(H - Hold);
    TColor32 colour = saved[i];
    // Hue is a circle of 255 steps, so the second test catches neighbours across the wrap: hues
    // 252 and 2 have d = 250 but lie 5 apart.
    if (d < R || 255 - d < R) {
      const int m = std::min(d, 255 - d);
      // With K = 18 a pixel 3 steps away gets weight 201; a steep K reaches 0 inside the range,
      // where the saved colour remains.
      const int w = ClampToByte(255 - m * K);
      // The shift is relative to the pixel's own value: S = 200 at +50 % gives 300, clamped to
      // 255, while S = 0 stays 0.
      const int S2 = ClampToByte(S + static_cast<int>(Round(static_cast<double>(S) * s)));
      const int L2 = ClampToByte(L + static_cast<int>(Round(static_cast<double>(L) * l)));
      // A pixel whose coding would not change keeps its own colour: the
      // integer HSL round trip alone is no replacement.
      if (Hnew != H || S2 != S || L2 != L)
        colour = BlendReg(SetAlpha(HSLToRGBInt(Hnew, S2, L2), static_cast<uint8_t>(w)), saved[i]);
    }
    dest[i] = (dest[i] & 0xFF000000u) | (colour & 0x00FFFFFFu);
  }
  Dest.Changed();
}

TBitmap32 HueStripPicture() {
  constexpr int W = 267, H = 25;
  TBitmap32 b(W, H);
  for (int x = 0; x < W; ++x) {
    // Hue runs downwards from left to right; column 0 would be exactly 1.0 and is written as 0,
    // the same red. Column 89 gives 178 / 267, two thirds, which is blue.
    const TColor32 c = HSLtoRGB(static_cast<float>(W - x) / W >= 1.0f ? 0.0f : static_cast<float>(W - x) / W, 1.0f,
                                0.5f);
    for (int y = 0; y < H; ++y) b.SetPixel(x, y, c);
  }
  return b;
}

// ---------------------------------------------------------------- the dialog

TChangeFormModel::TChangeFormModel(IToolHost* host) : FSession(host ? *host : ToolHost()) {}

void TChangeFormModel::FormShow() {
  UndoToggle = false;
  if (FSession.Begin()) MakeHslCoded(FSession.Saved(), FHsl);
  ApplyReplaceColors();
}

void TChangeFormModel::ApplyReplaceColors() {
  // Any new replacement puts the result back on show, so the toggle must return to its undo state
  // even when it came from a pick.
  UndoToggle = false;
  if (!FSession.Active()) return;
  FSession.Preview([this](const TBitmap32& saved, TBitmap32& target) { ReplaceColors(FHsl, target, saved, Settings); });
}

void TChangeFormModel::btnUndoClick() {
  UndoToggle = !UndoToggle;
  if (UndoToggle)
    FSession.ShowSaved();
  else
    ApplyReplaceColors();
}

bool TChangeFormModel::SetButtonColor(const std::string& name, TColor32 color) {
  if (name == "OriginalCl")
    Settings.OriginalColor = color | 0xFF000000u;
  else if (name == "ChangeCl")
    Settings.ChangeColor = color | 0xFF000000u;
  else
    return false;
  return true;
}

void TChangeFormModel::Pick(TColor32 picked) {
  if (ActiveButton.empty()) return;
  if (SetButtonColor(ActiveButton, picked)) ApplyReplaceColors();
}

void TChangeFormModel::HueMouseDown(TColor32 picked) {
  if (ActiveButton.empty()) return;
  // Set only when a button is active, so a drag begun without one changes nothing.
  Dragging = true;
  Pick(picked);
}

void TChangeFormModel::HueMouseMove(TColor32 picked) {
  if (Dragging) Pick(picked);
}

void TChangeFormModel::FormClose() {
  FSession.Close();
  FSession.Reject();
  // Releases the full-size coding; the next FormShow has to build it again before a replacement
  // can run.
  FHsl.SetSize(10, 10);
  Dragging = false;
}

// ---------------------------------------------------------------- fill colour

void ModifyFillColor(TDocument& doc, TColor32 Color, bool MakeTransparent) {
  TBitmap32& target = doc.TargetBitmap();
  target.Clear(MakeTransparent ? 0u : (Color | 0xFF000000u));
  // Comparing addresses tells whether the target is the background itself; another target keeps
  // its draw mode.
  if (&target == &doc.Background) target.DrawMode = MakeTransparent ? dmBlend : dmOpaque;
  target.Changed();
}

}  // namespace qtx
