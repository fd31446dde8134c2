// Contact sheets of the shipped texture library: every button code of the
// tool palette's list generated through the driver as a preview (the
// picture at the sheet's side), laid out as PNG pages with the code and name under each
// picture. A code the library offers as a tile is shown 2 x 2, so that a seam
// shows; the others once at twice the side.
//
//   qtx_library_sheet <output folder> [--list ToolPal.cfg] [--store presets.cfg]
//                     [--side 128] [--seed 20261213] [--cols 5] [--rows 4]
//
// The list and the store default to the shipped files beside the executable.
// Besides the pages (library-01.png, ...) the folder gets library.tsv: per
// code its gallery and toolbox, the time it took, the seam ratio of a tile
// (up to about 2 for a seamless one), whether it looks blank, the code whose
// picture is nearest to it (by colour and by pattern) with their distance,
// and its mean colour (0xRRGGBB as a number).
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "gr32/bitmap32.h"
#include "gr32/qimage_view.h"
#include "numerics/number_text.h"
#include "os/folders.h"
#include "texture_library.h"
#include "textures/preset_store.h"
#include "textures/tool_palette_list.h"

using namespace qtx;

namespace {

constexpr int kGap = 10, kLabelH = 36, kSignatureSide = 12;
// The first texture of the library is the picture the frames and colour maps
// are shown on.
constexpr int kBaseSide = 512;

struct TSheetEntry {
  TLibraryCode Code;
  QImage Picture;  // as shown (2 x 2 for a tile)
  bool Tiled = false;
  double Seam = 0;
  bool Blank = false;
  double Ms = 0;
  std::string Error;
  std::vector<double> Colour, Pattern;  // small signatures for the nearest neighbour
  int Nearest = -1;
  double Distance = 0;
  TColor32 Mean = 0;  // the mean colour
};

// A checkerboard under transparent pixels, as the program shows them.
QImage OverCheckers(const QImage& picture) {
  QImage out(picture.size(), QImage::Format_ARGB32);
  QPainter p(&out);
  for (int y = 0; y < out.height(); y += 8)
    for (int x = 0; x < out.width(); x += 8)
      p.fillRect(x, y, 8, 8, ((x + y) / 8) % 2 ? QColor(204, 204, 204) : QColor(255, 255, 255));
  p.drawImage(0, 0, picture);
  return out;
}

// The picture in kSignatureSide x kSignatureSide blocks: mean colours, and
// the grey pattern made zero-mean and unit-deviation.
void Signatures(const TBitmap32& b, std::vector<double>& colour, std::vector<double>& pattern) {
  colour.assign(size_t(kSignatureSide * kSignatureSide * 3), 0);
  pattern.assign(size_t(kSignatureSide * kSignatureSide), 0);
  std::vector<int> count(pattern.size(), 0);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const size_t k = size_t((y * kSignatureSide / b.Height()) * kSignatureSide + x * kSignatureSide / b.Width());
      const TColor32 c = b.Pixel(x, y);
      colour[k * 3] += RedComponent(c);
      colour[k * 3 + 1] += GreenComponent(c);
      colour[k * 3 + 2] += BlueComponent(c);
      pattern[k] += Intensity(c);
      ++count[k];
    }
  double mean = 0, dev = 0;
  for (size_t k = 0; k < pattern.size(); ++k) {
    const double n = std::max(count[k], 1);
    for (int c = 0; c < 3; ++c) colour[k * 3 + size_t(c)] /= n;
    pattern[k] /= n;
    mean += pattern[k];
  }
  mean /= double(pattern.size());
  for (double v : pattern) dev += (v - mean) * (v - mean);
  dev = std::sqrt(dev / double(pattern.size()));
  for (double& v : pattern) v = (v - mean) / std::max(dev, 4.0);
}

double MeanAbs(const std::vector<double>& a, const std::vector<double>& b) {
  double d = 0;
  for (size_t i = 0; i < a.size(); ++i) d += std::abs(a[i] - b[i]);
  return d / double(std::max<size_t>(a.size(), 1));
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path list = TakeOption(argc, argv, "--list", (GetExeFolder() / kToolPaletteFile).string());
  const std::filesystem::path store = TakeOption(argc, argv, "--store", (GetExeFolder() / kPresetStoreFile).string());
  const int side = StrToIntDef(TakeOption(argc, argv, "--side", "128"), 128);
  const auto seed = static_cast<uint32_t>(StrToIntDef(TakeOption(argc, argv, "--seed", "20261213"), 20261213));
  const int cols = std::max(1, StrToIntDef(TakeOption(argc, argv, "--cols", "5"), 5));
  const int pageRows = std::max(1, StrToIntDef(TakeOption(argc, argv, "--rows", "4"), 4));
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() != 1 || side < 16) {
    std::fprintf(stderr,
                 "usage: qtx_library_sheet <output folder> [--list ToolPal.cfg] [--store presets.cfg] [--side N] "
                 "[--seed S] [--cols C] [--rows R]\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const std::filesystem::path out = args[0];
  try {
    std::filesystem::create_directories(out);
    std::vector<TSheetEntry> entries;
    for (const TLibraryCode& c : LibraryCodes(ReadPaletteList(list))) {
      TSheetEntry e;
      e.Code = c;
      entries.push_back(std::move(e));
    }
    if (entries.empty()) throw std::runtime_error("no button in " + list.string());

    TLibraryRenderer renderer(store, GetExeFolder());
    for (const TSheetEntry& e : entries)
      if (!IsDocumentCode(e.Code.Code) && CodeFamily(e.Code.Code) != 995) {
        renderer.SetBasePicture(renderer.Render(e.Code.Code, kBaseSide, CodeSeed(e.Code.Code, seed)));
        break;
      }
    for (TSheetEntry& e : entries) {
      e.Tiled = renderer.PromisesTiling(e.Code.Code);
      TBitmap32 b;
      const auto t0 = std::chrono::steady_clock::now();
      try {
        b = renderer.Render(e.Code.Code, e.Tiled ? side : 2 * side, CodeSeed(e.Code.Code, seed));
      } catch (const std::exception& ex) {
        e.Error = ex.what();
      }
      e.Ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      if (b.Empty()) {
        e.Blank = true;
        continue;
      }
      e.Blank = LooksBlank(b);
      double sum[3] = {0, 0, 0};
      const size_t n = size_t(b.Width()) * size_t(b.Height());
      for (size_t i = 0; i < n; ++i) {
        sum[0] += RedComponent(b.Bits()[i]);
        sum[1] += GreenComponent(b.Bits()[i]);
        sum[2] += BlueComponent(b.Bits()[i]);
      }
      e.Mean = Color32(uint8_t(sum[0] / double(n)), uint8_t(sum[1] / double(n)), uint8_t(sum[2] / double(n)));
      e.Seam = SeamRatio(b);
      Signatures(b, e.Colour, e.Pattern);
      const QImage tile = OverCheckers(AsQImage(b).copy());
      if (!e.Tiled) {
        e.Picture = tile;
      } else {
        e.Picture = QImage(2 * tile.width(), 2 * tile.height(), QImage::Format_ARGB32);
        QPainter p(&e.Picture);
        for (int ty = 0; ty < 2; ++ty)
          for (int tx = 0; tx < 2; ++tx) p.drawImage(tx * tile.width(), ty * tile.height(), tile);
      }
    }
    // The nearest other picture: colour (0..255) and pattern (0..~2) weighed alike.
    for (size_t i = 0; i < entries.size(); ++i) {
      double best = std::numeric_limits<double>::max();
      for (size_t j = 0; j < entries.size(); ++j) {
        if (i == j || entries[i].Colour.empty() || entries[j].Colour.empty()) continue;
        const double d = MeanAbs(entries[i].Colour, entries[j].Colour) / 64 +
                         MeanAbs(entries[i].Pattern, entries[j].Pattern);
        if (d < best) {
          best = d;
          entries[i].Nearest = int(j);
        }
      }
      entries[i].Distance = entries[i].Nearest < 0 ? 0 : best;
    }

    std::ofstream tsv(out / "library.tsv");
    tsv << "code\tname\tgallery\ttoolbox\tms\ttiled\tseam\tblank\tnearest\tdistance\tmean\terror\n";
    char code[16];
    for (const TSheetEntry& e : entries) {
      std::snprintf(code, sizeof code, "%010d", e.Code.Code);
      char nearest[16] = "";
      if (e.Nearest >= 0) std::snprintf(nearest, sizeof nearest, "%010d", entries[size_t(e.Nearest)].Code.Code);
      tsv << code << '\t' << e.Code.Name << '\t' << e.Code.Gallery << '\t' << e.Code.Toolbox << '\t'
          << FloatToStr(std::round(e.Ms * 10) / 10) << '\t' << e.Tiled << '\t' << FloatToStr(std::round(e.Seam * 100) / 100)
          << '\t' << e.Blank << '\t' << nearest << '\t' << FloatToStr(std::round(e.Distance * 1000) / 1000) << '\t'
          << (e.Mean & 0xFFFFFFu) << '\t' << e.Error << '\n';
    }

    const int cell = 2 * side, perPage = cols * pageRows;
    QFont bold("Sans"), small("Sans");
    bold.setPixelSize(12);
    bold.setBold(true);
    small.setPixelSize(11);
    int pages = 0;
    for (size_t first = 0; first < entries.size(); first += size_t(perPage), ++pages) {
      const size_t last = std::min(entries.size(), first + size_t(perPage));
      const int rows = int((last - first + cols - 1) / cols);
      QImage page(cols * (cell + kGap) + kGap, rows * (cell + kLabelH + kGap) + kGap, QImage::Format_ARGB32);
      page.fill(QColor(48, 48, 48));
      QPainter p(&page);
      for (size_t i = first; i < last; ++i) {
        const TSheetEntry& e = entries[i];
        const int k = int(i - first);
        const int x = kGap + (k % cols) * (cell + kGap), y = kGap + (k / cols) * (cell + kLabelH + kGap);
        if (!e.Picture.isNull()) p.drawImage(QRect(x, y, cell, cell), e.Picture);
        std::snprintf(code, sizeof code, "%010d", e.Code.Code);
        p.setPen(e.Error.empty() && !e.Blank ? QColor(240, 240, 240) : QColor(255, 90, 90));
        p.setFont(bold);
        p.drawText(QRect(x, y + cell + 2, cell, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(std::string(code) + "  " + e.Code.Name));
        p.setPen(QColor(180, 180, 180));
        p.setFont(small);
        std::string info = e.Code.Toolbox;
        if (e.Tiled) info += "  seam " + FloatToStr(std::round(e.Seam * 10) / 10);
        if (!e.Error.empty()) info = e.Error;
        p.drawText(QRect(x, y + cell + 18, cell, 14), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(info));
      }
      p.end();
      char name[32];
      std::snprintf(name, sizeof name, "library-%02d.png", pages + 1);
      if (!page.save(QString::fromStdString((out / name).string()), "PNG"))
        throw std::runtime_error("cannot write " + (out / name).string());
    }
    std::printf("%zu codes on %d pages written to %s\n", entries.size(), pages, out.c_str());
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "qtx_library_sheet: %s\n", ex.what());
    return 1;
  }
  return 0;
}
