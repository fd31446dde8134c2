#include "gallery/texture_overlay_wrappers.h"

#include "document/file_errors.h"

#include <algorithm>
#include <exception>

#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "gallery/effect_calls.h"
#include "gallery/effect_wrappers.h"
#include "gallery/gallery_context.h"
#include "numerics/numerics.h"
#include "textures/texture_driver.h"
#include "textures/texture_state.h"

namespace qtx {

std::string TextureFileName(const std::string& Name) {
  std::string path = ResolveTexturePath(Name);
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
  return path + ".jpg";
}

bool IsFineGrainedTexture(std::string_view FileName) {
  return kFineGrainedTextures.find(FileName) != std::string_view::npos;
}

int TextureLightCoeff(int Intensity, int Relief) {
  const double I = Intensity, R = Relief;
  const float inner = static_cast<float>(I - I * (I / (std::max(R, 25.0) * 4.5)));
  return static_cast<int>(Round(static_cast<double>(inner) / 100 * 50));
}

bool LoadTexturePicture(TGalleryContext& g, const std::string& FileName, TBitmap32& bitmap) {
  try {
    return fx::LoadImageByExtension(FileName, bitmap);
  } catch (const std::exception& e) {
    // A damaged picture: said once, and the effect goes on with what the
    // bitmap held, as for a missing one.
    g.Host.ShowError(PictureLoadErrorText(FileName, e));
    return false;
  }
}

namespace {

// The five controls of an overlay page.
struct TOverlayPage {
  int Size, Relief, Direction, Intensity;
  bool Invert;
};

TOverlayPage ReadPage(const TGalleryContext& g, const char* size, const char* relief, const char* direction,
                      const char* intensity, const char* invert) {
  return {g.Value(size), g.Value(relief), g.Value(direction), g.Value(intensity), g.Checked(invert)};
}

// a / b, or 1 (no change of size) for an empty bitmap.
double SideRatio(int a, int b) { return b > 0 ? static_cast<double>(a) / b : 1.0; }

// `bmap` stretched to w x h.
void StretchEngineBitmap(int w, int h) {
  const TBitmap32& bmap = Cal().bmap;
  fx::ResizeLayerLanczos(Cal().bmap, SideRatio(w, bmap.Width()), SideRatio(h, bmap.Height()));
}

// The relief of `bmap`: embossed by the page's relief and light direction
// (the kernel divisor Round(Relief x 2); the engine takes 0 as 1), inverted
// on request. The engine runs in fast mode from here on.
void EmbossRelief(const TOverlayPage& page) {
  Cal().SetFastMode(true);
  fx::EdgeEmbossLess2(static_cast<uint16_t>(Round(page.Relief / 100.0 * 200)), static_cast<uint16_t>(page.Direction));
  if (page.Invert) fx::Negative();
}

// `bmap` := k x k reduced copies of itself.
void TileRelief(int k) {
  TBitmap32 T;
  T.Assign(Cal().bmap);
  fx::Spread(T, Cal().bmap, k, k, 0, 0);
}

// The relief in `bmap` lights SourceBitmap into ResultBitmap.
void LightPicture(TGalleryContext& g, const TOverlayPage& page) {
  TCal& cal = Cal();
  cal.tBufr.Assign(cal.bmap);
  g.LoadEngine(g.SourceBitmap());
  fx::MapTexture2(static_cast<float>(TextureLightCoeff(page.Intensity, page.Relief)));
  g.TakeEngineResult();
}

// A preview run of a stage list on the shown part of an image larger than
// the preview: the relief, tiled over the whole image, is cut to that part,
// so that it has the scale it will have on the full image.
void CutToPreview(TGalleryContext& g) {
  const TGalleryRunState& R = g.Run;
  const TBitmap32& image = R.OriginalBitmap;
  if (!g.StageEditMode() || R.StagesOnWholeImage() ||
      (image.Width() <= R.PreviewSize && image.Height() <= R.PreviewSize))
    return;
  TBitmap32& bmap = Cal().bmap;
  TBitmap32 T;
  T.Assign(bmap);
  T.SetSize(R.PreviewWidth, R.PreviewHeight);
  T.Clear(0xFF000000u);
  T.Draw(T.BoundsRect(), R.PreviewRect, bmap);
  bmap.Assign(T);
}

}  // namespace

void ExeTexture(TGalleryContext& g, const std::string& FileName) {
  g.ProgressStepIt();
  g.ProgressStepIt();
  const TOverlayPage page = ReadPage(g, "Slider76", "Slider77", "Slider78", "Slider79", "CheckBox5");
  g.RefreshFilter();
  TCal& cal = Cal();
  const std::string& chosen = g.Run.TextureFile;
  LoadTexturePicture(g, chosen.empty() ? TextureFileName(FileName) : chosen, cal.bmap);
  const TBitmap32& base = g.StageEditMode() ? g.OriginalBitmap() : g.SourceBitmap();
  StretchEngineBitmap(base.Width(), base.Height());
  EmbossRelief(page);
  TileRelief((11 - page.Size) * (IsFineGrainedTexture(FileName) ? 4 : 1));
  CutToPreview(g);
  LightPicture(g, page);
}

void ExeTextureFromBuffer(TGalleryContext& g, int Index) {
  g.ProgressStepIt();
  g.ProgressStepIt();
  const TOverlayPage page = ReadPage(g, "Slider140", "Slider141", "Slider142", "Slider143", "CheckBox27");
  g.RefreshFilter();
  const TBitmap32& buffer = g.BufferBitmap(Index);
  // An empty buffer: the stage's own input is the texture.
  g.LoadEngine(buffer.Empty() ? g.SourceBitmap() : buffer);
  StretchEngineBitmap(g.SourceBitmap().Width(), g.SourceBitmap().Height());
  EmbossRelief(page);
  TileRelief(11 - page.Size);
  LightPicture(g, page);
}

void RegisterTextureOverlayWrappers() {
  for (const TNamedTexture& t : kNamedTextures) {
    const std::string name(t.File);
    RegisterEffectWrapper(t.Effect, [name](TGalleryContext& g) { ExeTexture(g, name); });
  }
  for (int n = 1; n <= 3; ++n)
    RegisterEffectWrapper("Mix From Buffer#" + std::to_string(n), [n](TGalleryContext& g) { ExeTextureFromBuffer(g, n); });
}

}  // namespace qtx
