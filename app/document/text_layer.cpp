/*
 * Renders the lines of a text, with optional shadow, border and texture, into one bitmap and puts
 * it into a document layer. The size is worked out from the parameters and the measured lines and
 * checked against the memory budget before a bitmap is made. Each effect draws white text on a
 * transparent black scratch bitmap, turns its coverage into alpha, and goes into a layer that is
 * blended over the picture in the order shadow, text, texture. DrawTextToLayer swaps the finished
 * picture into the layer and refits its location.
 */
#include "document/text_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "numerics/number_text.h"
#include "numerics/numerics.h"
#include "progress/progress.h"

namespace qtx {

// ---------------------------------------------------------------- arithmetic

TTextMargins TextMargins(const TTextParams& p) {
  return {p.XOffset + 2 * p.SoftEdge + 10, p.YOffset + 2 * p.SoftEdge};
}

TRect TextRect(const TTextParams& p, int w, int h) {
  const TTextMargins m = TextMargins(p);
  return TRect{m.TextMarginX, m.TextMarginY, w - m.TextMarginX, h - m.TextMarginY};
}

TTextLayerSize TextLayerSize(const TTextParams& p, int widestLine, int lineHeight, int lineCount) {
  const TTextMargins m = TextMargins(p);
  const double k = p.ShadowSize > 100 ? p.ShadowSize / 100.0 : 1.0;
  // Widened to 64 bits, since a line count held only to INT32_MAX would overflow an int once
  // multiplied by the line height.
  const int64_t textHeight = int64_t(lineHeight) * lineCount;
  const int w = RoundInt32((double(widestLine) + m.TextMarginX + p.XOffset) * k + 2.0 * p.SoftEdge + 10);
  const int h = RoundInt32((double(textHeight) + m.TextMarginY + p.YOffset) * k + 2.0 * p.SoftEdge + 10);
  return {std::max(w, 50), std::max(h, 50)};
}

TTextLayerSize MeasureTextLayer(const TTextParams& p, const std::vector<std::string>& lines) {
  const TTextFont font = p.Font();
  return TextLayerSize(p, WidestLineWidth(font, lines), TextLineHeight(font),
                       int(std::min<size_t>(lines.size(), size_t(INT32_MAX))));
}

int64_t TextPictureBytesPerPixel(bool textured, bool antiAlias) {
  constexpr int64_t kBitmap = int64_t(sizeof(TColor32));
  // Textured is tested first because the peaks do not add up: the textured copy's bitmaps are gone
  // by the time smoothing runs, so the larger figure covers both.
  if (textured) return 4 * kBitmap;
  return antiAlias ? 3 * kBitmap + 1 : 3 * kBitmap;
}

void CheckTextPictureMemory(TTextLayerSize size, bool textured, bool antiAlias, int64_t memoryBudget) {
  try {
    CheckPictureMemory(size.Width, size.Height, TextPictureBytesPerPixel(textured, antiAlias), "The text layer",
                       memoryBudget, TPictureWork::Draw);
  } catch (const EPictureError& e) {
    // Thrown again with the same kind, so callers that tell errors apart by kind see no
    // difference; only the advice is added.
    throw EPictureError(std::string(e.what()) + ". A smaller font or shadow, or fewer or shorter lines, make it smaller.",
                        e.Kind());
  }
}

void CheckTextLinesMemory(const TTextParams& p, size_t lineCount, bool textured, bool antiAlias,
                          int64_t memoryBudget) {
  const int count = int(std::min<size_t>(lineCount, size_t(INT32_MAX)));
  // A widest line of 0 gives a lower bound: the width only grows with the widest line, so a text
  // refused here would also be refused once measured.
  CheckTextPictureMemory(TextLayerSize(p, 0, TextLineHeight(p.Font()), count), textured, antiAlias, memoryBudget);
}

TTextLayerSize CheckedTextLayerSize(const TTextParams& p, const std::vector<std::string>& lines, bool textured,
                                    bool antiAlias, int64_t memoryBudget) {
  CheckTextLinesMemory(p, lines.size(), textured, antiAlias, memoryBudget);
  const TTextLayerSize size = MeasureTextLayer(p, lines);
  CheckTextPictureMemory(size, textured, antiAlias, memoryBudget);
  return size;
}

int WidestLineWidth(const TTextFont& font, const std::vector<std::string>& lines) {
  int widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, TextLineWidth(font, line));
  return widest;
}

TBitmap32 PrepareTextLayer(int w, int h) {
  TBitmap32 b(w, h);
  b.Clear(0);
  b.DrawMode = dmBlend;
  return b;
}

// The divisor shrinks as the font grows, so large text gets a wider blur. Soft edge 10 at size 40
// gives q = (1 + 0.9) / 2 = 0.95 and radius 11; at size 100, k is 3 and the radius 16. The early
// return keeps 0 away from the logarithm.
int ShadowBlurRadius(int softEdge, int fontSize) {
  if (softEdge <= 0) return 0;
  const int k = fontSize <= 32 ? 1 : (fontSize <= 82 ? 2 : 3);
  const float q = static_cast<float>((std::log10(double(softEdge)) + 0.9) / k);
  return RoundInt32(double(softEdge) / double(q));
}

namespace {

// One run of n values at stride `step` blurred in place through `tmp`
// (which holds the run extended by r copies of each end pixel).
void BoxBlurRun(TColor32* first, int n, ptrdiff_t step, int r, uint32_t w, std::vector<TColor32>& ext) {
  ext.resize(size_t(n + 2 * r));
  // The copy is needed because the run is overwritten while later windows still need the old
  // values. ext[i] holds pixel i - r, so the window of pixel x is ext[x] to ext[x + 2r].
  for (int i = 0; i < n + 2 * r; ++i) ext[size_t(i)] = first[std::clamp(i - r, 0, n - 1) * step];
  uint32_t sum[4] = {0, 0, 0, 0};
  for (int i = 0; i < 2 * r + 1; ++i)
    for (int c = 0; c < 4; ++c) sum[c] += (ext[size_t(i)] >> (8 * c)) & 0xFF;
  for (int x = 0; x < n; ++x) {
    TColor32 out = 0;
    // Rounded, so that weights a hair under 1 keep a flat run flat.
    for (int c = 0; c < 4; ++c) out |= TColor32(std::min<uint32_t>((sum[c] * w + 32768) >> 16, 255)) << (8 * c);
    first[x * step] = out;
    // No slide after the last pixel: the entering index would be n + 2r, one past the end of ext.
    if (x + 1 < n) {
      const TColor32 leave = ext[size_t(x)], enter = ext[size_t(x + 2 * r + 1)];
      // A darker entering pixel makes the unsigned difference wrap, but the addition wraps back,
      // so the sum stays exact.
      for (int c = 0; c < 4; ++c) sum[c] += ((enter >> (8 * c)) & 0xFF) - ((leave >> (8 * c)) & 0xFF);
    }
  }
}

TTextFont ScaledFont(const TTextParams& p, int percent) {
  TTextFont f = p.Font();
  // Held to at least 1, so a small font at a small percentage cannot end up with size 0. Size 22
  // at 150 % gives 33.
  f.Size = std::max(1, RoundInt32(double(p.FontSize) * percent / 100.0));
  return f;
}

TRect Shifted(TRect r, int dx, int dy) { return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

// A bitmap of the target's size, cleared to transparent black.
TBitmap32 Scratch(const TBitmap32& like) {
  TBitmap32 t(like.Width(), like.Height());
  t.Clear(0);
  return t;
}

}  // namespace

void BoxBlur(TBitmap32& bitmap, int r, int passes) {
  if (r <= 0 || bitmap.Empty()) return;
  const float inv = 1.0f / float(2 * r + 1);
  // The weight is 1 / (2r + 1) in 16.16 fixed point, which replaces a division per channel. For r
  // = 1 it is 21845; a flat 200 sums to 600, and 600 x 21845 is just under 200 x 65536, so the
  // rounding in BoxBlurRun is what brings back 200 instead of 199.
  const uint32_t w = uint32_t(Round(double(inv) * 65536.0));
  std::vector<TColor32> ext;
  const int W = bitmap.Width(), H = bitmap.Height();
  for (int y = 0; y < H; ++y)
    for (int i = 0; i < passes; ++i) BoxBlurRun(bitmap.ScanLine(y), W, 1, r, w, ext);
  // Columns are walked with the bitmap width as stride, which relies on rows lying next to each
  // other without padding.
  for (int x = 0; x < W; ++x)
    for (int i = 0; i < passes; ++i) BoxBlurRun(bitmap.Bits() + x, H, W, r, w, ext);
}

void KeepSmallerAlpha(const TBitmap32& A, TBitmap32& B) {
  const int w = std::min(A.Width(), B.Width()), h = std::min(A.Height(), B.Height());
  for (int y = 0; y < h; ++y) {
    const TColor32* a = A.ScanLine(y);
    TColor32* b = B.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const uint8_t aa = AlphaComponent(a[x]);
      // The alpha goes into the grey level as well, which is where DrawTexturedText reads the
      // result from.
      if (aa < AlphaComponent(b[x])) b[x] = Gray32(aa);
    }
  }
}

void TextToColour(TBitmap32& bitmap, TColor32 colour) {
  // The colour's own alpha is dropped; the coverage takes its place.
  const TColor32 rgb = colour & 0x00FFFFFFu;
  TColor32* p = bitmap.Bits();
  for (int64_t i = 0, n = int64_t(bitmap.Width()) * bitmap.Height(); i < n; ++i)
    if (p[i] != 0) p[i] = rgb | (TColor32(BlueComponent(p[i])) << 24);
}

void DrawTextShadow(const TTextParams& p, int Dx, int Dy, TBitmap32& bitmap, const std::vector<std::string>& lines,
                    const TTextFont& font, TColor32 colour, int softEdge, int transparency) {
  if (bitmap.Empty()) return;
  // Transparency turns into its opposite: 40 % gives 102, and the shadow is drawn with a master
  // alpha of 255 - 102 = 153.
  const int f = RoundInt32(transparency * 255 / 100.0);
  const int g = softEdge;
  TBitmap32 t = Scratch(bitmap);
  const TRect r = TextRect(p, bitmap.Width(), bitmap.Height());
  // The text is drawn at the shadow's offset and again at four diagonal shifts by the soft edge,
  // which thickens it before the blur spreads it out. With soft edge 0 the five drawings coincide.
  const int shifts[5][2] = {{Dx, Dy}, {Dx + g, Dy + g}, {Dx - g, Dy + g}, {Dx - g, Dy - g}, {Dx + g, Dy - g}};
  for (const auto& s : shifts) DrawTextLines(t, Shifted(r, s[0], s[1]), lines, font, TTextAlign(p.TextAlignment));
  TextToColour(t, colour);
  t.DrawMode = dmBlend;
  t.MasterAlpha = uint8_t(std::clamp(255 - f, 0, 255));
  bitmap.Draw(0, 0, t);
  // Blurs the whole target, not just the new text, so the bitmap passed in should hold nothing
  // else that must stay sharp.
  if (softEdge != 0) BoxBlur(bitmap, ShadowBlurRadius(softEdge, font.Size), 3);
}

void DrawTextBorder(const TTextParams& p, TBitmap32& bitmap, const std::vector<std::string>& lines,
                    const TTextFont& font, TColor32 colour, int width) {
  if (bitmap.Empty()) return;
  TBitmap32 t = Scratch(bitmap);
  const TRect r = TextRect(p, bitmap.Width(), bitmap.Height());
  const int b = width;
  const int shifts[4][2] = {{b, b}, {-b, b}, {-b, -b}, {b, -b}};
  for (const auto& s : shifts) DrawTextLines(t, Shifted(r, s[0], s[1]), lines, font, TTextAlign(p.TextAlignment));
  TextToColour(t, colour);
  // Opaque drawing replaces the bitmap's pixels, transparent ones included, so the border has to
  // come before the coloured text, which then covers its middle.
  t.DrawMode = dmOpaque;
  bitmap.Draw(0, 0, t);
}

void DrawColoredText(const TTextParams& p, TBitmap32& bitmap, const std::vector<std::string>& lines,
                     const TTextFont& font, TColor32 colour) {
  if (bitmap.Empty()) return;
  TBitmap32 t = Scratch(bitmap);
  DrawTextLines(t, TextRect(p, bitmap.Width(), bitmap.Height()), lines, font, TTextAlign(p.TextAlignment));
  TextToColour(t, colour);
  t.DrawMode = dmBlend;
  bitmap.Draw(0, 0, t);
}

void DrawTexturedText(const TTextParams& p, TBitmap32& texture, TBitmap32& bitmap,
                      const std::vector<std::string>& lines, const TTextFont& font) {
  if (bitmap.Empty()) return;
  TBitmap32 t1 = Scratch(bitmap);
  DrawTextLines(t1, TextRect(p, bitmap.Width(), bitmap.Height()), lines, font, TTextAlign(p.TextAlignment));
  if (!texture.Empty()) {
    // These settings are made on the caller's texture and stay on it afterwards.
    texture.Resampler = TKernelResampler(TKernelKind::Spline);
    texture.DrawMode = dmBlend;
    bitmap.Draw(bitmap.BoundsRect(), texture.BoundsRect(), texture);
  }
  // White text on black has an intensity equal to its coverage, so this makes the coverage the
  // alpha that KeepSmallerAlpha compares.
  for (int64_t i = 0, n = int64_t(t1.Width()) * t1.Height(); i < n; ++i)
    t1.Bits()[i] = SetAlpha(t1.Bits()[i], uint8_t(Intensity(t1.Bits()[i])));
  TBitmap32 t2 = bitmap;
  for (int64_t i = 0, n = int64_t(t2.Width()) * t2.Height(); i < n; ++i) {
    const uint8_t a = AlphaComponent(t2.Bits()[i]);
    t2.Bits()[i] = Gray32(a, a);
  }
  KeepSmallerAlpha(t1, t2);
  // The final alpha is the smaller of text coverage and texture alpha: coverage 100 over an opaque
  // texture gives 100, coverage 200 over texture alpha 80 gives 80. With an empty texture it is 0
  // throughout.
  for (int64_t i = 0, n = int64_t(t2.Width()) * t2.Height(); i < n; ++i)
    bitmap.Bits()[i] = SetAlpha(bitmap.Bits()[i], uint8_t(Intensity(t2.Bits()[i])));
  bitmap.DrawMode = dmBlend;
}

// ---------------------------------------------------------------- rendering

TBitmap32 RenderTextPicture(const TTextParams& p, const std::vector<std::string>& lines, TBitmap32* texture,
                            bool antiAlias, int64_t memoryBudget) {
  IProgress& progress = Progress();
  progress.StepIt();
  // Needs both the record's flag and a texture; the result also selects the memory figure for the
  // check.
  const bool textured = p.Textured && texture;
  // Nothing is made for a layer whose drawing would not fit the budget.
  const TTextLayerSize size = CheckedTextLayerSize(p, lines, textured, antiAlias, memoryBudget);
  const TTextFont font = p.Font();
  progress.StepIt();
  progress.StepIt();

  // The compositor's own bitmap, and its three layers (shadow, text,
  // texture) each blended over it as soon as it is drawn, so that one layer
  // is held at a time. A layer left transparent black (the shadow when it is
  // off, the texture when there is none) blends to nothing and is not made.
  const TColor32 shadowColour = Color32FromWin(p.ShadowColor);
  TBitmap32 picture(size.Width, size.Height);
  // Shadow colour at alpha 0 rather than black. The shadow layer is cleared the same way, because
  // the blur averages colour channels separately from alpha and would otherwise mix black into the
  // soft edge.
  picture.Clear(SetAlpha(shadowColour, 0));
  auto blend = [&](TBitmap32& layer) {
    layer.DrawMode = dmBlend;
    picture.Draw(0, 0, layer);
  };

  const TTextFont shadowFont = ScaledFont(p, p.ShadowSize);
  // Steps stand outside the conditions, so the count is the same whichever effects are on.
  progress.StepIt();
  if (p.Shadow) {
    TBitmap32 shadow = PrepareTextLayer(size.Width, size.Height);
    shadow.Clear(SetAlpha(shadowColour, 0));
    DrawTextShadow(p, p.ShadowDirX * p.XOffset, p.ShadowDirY * p.YOffset, shadow, lines, shadowFont, shadowColour,
                   p.SoftEdge, p.Transparency);
    blend(shadow);
  }
  progress.StepIt();

  {
    // The enclosing block frees this layer before the textured one is made; holding both would
    // exceed the bytes per pixel that the budget check assumed.
    TBitmap32 text = PrepareTextLayer(size.Width, size.Height);
    if (p.Border) DrawTextBorder(p, text, lines, font, Color32FromWin(p.BorderColor), 1);
    progress.StepIt();
    DrawColoredText(p, text, lines, font, Color32FromWin(p.FontColor));
    progress.StepIt();
    blend(text);
  }

  if (textured) {
    TBitmap32 texturedText = PrepareTextLayer(size.Width, size.Height);
    DrawTexturedText(p, *texture, texturedText, lines, font);
    blend(texturedText);
  }
  progress.StepIt();
  progress.StepIt();
  if (antiAlias) Cal().AntiAliasPicture(picture, nullptr);
  return picture;
}

void DrawTextToLayer(TDocument& doc, TBitmapLayerPlus& layer, const TTextParams& p,
                     const std::vector<std::string>& lines, bool antiAlias, int64_t memoryBudget) {
  // A destructor, so the progress bar also completes when the rendering throws.
  struct TComplete {
    ~TComplete() { Progress().Complete(); }
  } complete;
  TBitmap32 picture = RenderTextPicture(p, lines, layer.Texture.get(), antiAlias, memoryBudget);
  // Read before the swap, after which picture holds the layer's former pixels.
  const int W = picture.Width(), H = picture.Height();
  layer.Bitmap.SwapPixels(picture);
  layer.Bitmap.Changed();
  // The selection frame follows the new size.
  TBitmapLayer* selected = doc.Selection();
  doc.SetSelection(nullptr);
  layer.Location.Right = layer.Location.Left + float(W);
  layer.Location.Bottom = layer.Location.Top + float(H);
  doc.SetSelection(selected);
}

}  // namespace qtx
