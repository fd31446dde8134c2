// The shipped texture library drawn headless: the codes of the tool palette's
// list with their gallery and toolbox, a renderer that generates any code
// through the generation driver as a preview or as its palette button does
// into a document, and the palette's thumbnail cells. Shared by the library
// and palette sheet tools, the palette check, the resources tests and the
// library benchmark.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gr32/bitmap32.h"

namespace qtx {

// A button of the palette list that lies in a toolbox.
struct TLibraryCode {
  int32_t Code = 0;
  std::string Name;
  std::string Gallery;
  std::string Toolbox;
  int Line = 0;
};
// Every such button, in list order.
std::vector<TLibraryCode> LibraryCodes(const std::vector<std::string>& lines);

// The value of the command-line option `name` ("--list file"), taken out of
// argv; `def` when the option is not given.
std::string TakeOption(int& argc, char** argv, const std::string& name, const std::string& def);

// Digits 5-7 of a built-in code: its P family or special code.
constexpr int CodeFamily(int32_t code) { return (code / 1000) % 1000; }
// Digits 2-4: its MAP number.
constexpr int CodeMapNumber(int32_t code) { return (code / 1000000) % 1000; }
// Digits 8-10: its P preset section.
constexpr int CodePreset(int32_t code) { return code % 1000; }

// The seed a sheet draws a code from: one base seed spread over the codes,
// so that codes of the same random recipe do not all show the same draw.
constexpr uint32_t CodeSeed(int32_t code, uint32_t seed) { return seed ^ (static_cast<uint32_t>(code) * 2654435761u); }

// The codes that change the document themselves (a frame or mask, a clipart
// layer, a colour map) rather than draw a texture.
constexpr bool IsDocumentCode(int32_t code) {
  const int f = CodeFamily(code);
  return f == 994 || f == 996 || f == 998;
}

// How strongly the wrap-around edges of a picture differ, against the steps
// between neighbouring rows and columns inside it: up to about 2 for a
// seamless tile, well above for a visible seam.
double SeamRatio(const TBitmap32& picture);

// True when hardly anything is drawn: fewer than 1 % of the pixels differ
// clearly from the first one (colour or alpha).
bool LooksBlank(const TBitmap32& picture);

// The palette's thumbnail cell: 60 x 64 pixels, the sheet 16 cells across.
constexpr int kThumbnailWidth = 60, kThumbnailHeight = 64;
// The JPEG quality of the shipped sheet.
constexpr int kThumbnailSheetQuality = 95;
// The document a thumbnail stands for: the New Image dialog's default size.
// The recipes work on single pixels in many steps (reliefs, blurs, sprays),
// so a texture drawn at 60 pixels looks otherwise than the same code in a
// document; a thumbnail is the document's picture made small.
constexpr int kThumbnailDocumentSide = 600;

// `picture` reduced into a thumbnail cell (Mitchell kernel, opaque).
TBitmap32 ThumbnailCell(const TBitmap32& picture);

// The sheet's columns of cells.
constexpr int kThumbnailColumns = 16;

// Cell `cell` of a thumbnail sheet.
TBitmap32 SheetCell(const TBitmap32& sheet, int cell);

// A generated cell as a thumbnail sheet's JPEG gives it back: put into its
// place in `sheet`, the 16-pixel-aligned blocks around it coded at the
// sheet's quality and read again (the JPEG's loss on saturated colours is
// then the same on both sides of a comparison).
TBitmap32 AsInSheet(const TBitmap32& sheet, int cell, const TBitmap32& generated);

// How far two thumbnail cells differ: the mean absolute difference of R, G
// and B over 4 x 4 blocks (so that the JPEG's block noise and a pixel's
// shift count little), in levels 0..255.
double CellDifference(const TBitmap32& a, const TBitmap32& b);

// Generates codes headless through GenerateTexture: a texture in preview mode
// at side x side (beside a 512 x 512 document, the size the scatter's cliparts
// are scaled against), a frame, clipart layer or colour map on a side x side
// document whose background is the base picture, flattened over white. The
// program folder gives the gradient presets, cliparts and frames.
class TLibraryRenderer {
 public:
  TLibraryRenderer(const std::filesystem::path& store, const std::filesystem::path& programFolder);
  ~TLibraryRenderer();
  TLibraryRenderer(const TLibraryRenderer&) = delete;
  TLibraryRenderer& operator=(const TLibraryRenderer&) = delete;

  // The picture the document codes work on (stretched to the side).
  void SetBasePicture(const TBitmap32& picture);
  // The user tools a user code names (UserToolFiles of the texture state):
  // code -(1000000000 + i) draws tool file i.
  std::vector<std::string> UserToolFiles;

  // Whether the library offers the code as a tile: a texture of a MAP recipe
  // and a P part (but for the MAP families 12 and 43, whose patterns do not
  // wrap), the plain plasma codes and a clipart scatter that wraps round its
  // edges (its preset's P4 is 18). Gradients, formula patterns, pictures and
  // document codes are single pictures.
  bool PromisesTiling(int32_t code) const;

  // Draws `code` from `seed`. Throws std::runtime_error when the generation
  // shows an error box (a missing picture, a gradient that cannot be read)
  // and passes on what the generation throws.
  TBitmap32 Render(int32_t code, int side, uint32_t seed);
  // Generates `code` into a side x side document whose background is the
  // base picture, with or without a selected layer holding the base picture
  // too, and gives the document flattened over white. Throws as Render.
  TBitmap32 RenderIntoDocument(int32_t code, int side, uint32_t seed, bool layerSelected);
  TBitmap32 RenderIntoDocument(int32_t code, int width, int height, uint32_t seed, bool layerSelected);
  // What a double click on the code's palette button gives in a new side x
  // side document: the texture generated at the document's size into a new
  // layer over a white background, flattened (a frame or colour map over the
  // base picture; a clipart layer, which keeps the clipart's size, alone over
  // white). Throws as Render.
  TBitmap32 RenderAsButton(int32_t code, int side, uint32_t seed);
  // The same in a width x height document (the texture drawn at the larger side).
  TBitmap32 RenderAsButton(int32_t code, int width, int height, uint32_t seed);
  // What each generation runs inside (nothing: GenerateTexture alone): a
  // caller that watches the generation itself (its time, its polls) gets it
  // here as `generate` and calls it once.
  std::function<void(const std::function<void()>& generate)> AroundGeneration;

 private:
  struct TState;
  std::unique_ptr<TState> F;
  // Starts a generation of `code` from `seed` on a fresh document.
  void Prepare(int32_t code, uint32_t seed);
  // Ends it: the document goes, an error box becomes an exception.
  void Finish();
  // GenerateTexture, inside AroundGeneration when there is one.
  void Generate();
};

}  // namespace qtx
