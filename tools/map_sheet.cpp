// Contact sheets of the presets: every MAP section of a preset store drawn by
// its family's MAP recipe, or with --textures every P section drawn by its
// family's P recipe, laid out as PNG pages for a look by eye.
//
//   qtx_map_sheet <output folder> [preset store] [--textures]
//
// The store defaults to the shipped presets.cfg beside the executable. Each
// section "MAP" + n with a recipe for family n div 10 (working sections left
// out) is drawn at 192 x 192 from one fixed seed and shown tiled 2 x 2, so
// that seams show, with the section name and its values under it. A P section
// n (n >= 10) is drawn by the P recipe of family n div 10 over the MAP of the
// same number (the plain gradient MAP420 when that family has no MAP); the
// gallery family 44 gives no engine image and is left out.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "gr32/bitmap32.h"
#include "gr32/qimage_view.h"
#include "numerics/number_text.h"
#include "numerics/random.h"
#include "os/folders.h"
#include "textures/map_recipes.h"
#include "textures/preset_store.h"
#include "textures/texture_recipes.h"
#include "textures/texture_state.h"

using namespace qtx;

namespace {

constexpr int kSide = 192, kCell = 2 * kSide, kCols = 4, kRows = 3;
constexpr int kGap = 10, kLabelH = 34;

struct TMapSection {
  std::string Name;
  int Family = 0;
};

// The MAP sections of the store that a recipe draws, in file order.
std::vector<TMapSection> MapSections(const TPropertiesForm& form) {
  std::vector<TMapSection> sections;
  for (const std::string& name : form.SectionNames()) {
    if (name.size() < 4 || name.compare(0, 3, "MAP") != 0 || TPropertiesForm::IsWorkingSection(name)) continue;
    const int number = StrToIntDef(name.substr(3), -1);
    if (number < 10 || !MapRecipeFor(number / 10)) continue;
    sections.push_back({name, number / 10});
  }
  return sections;
}

// The P sections of the store that a recipe draws into the engine, in file order.
std::vector<TMapSection> TextureSections(const TPropertiesForm& form) {
  std::vector<TMapSection> sections;
  for (const std::string& name : form.SectionNames()) {
    const int number = StrToIntDef(name, -1);
    if (number < 10 || number / 10 == 44 || !PRecipeFor(number / 10)) continue;
    sections.push_back({name, number / 10});
  }
  return sections;
}

// The P section drawn over the MAP of its own number (or the plain gradient).
void DrawTexture(const TMapSection& section) {
  TTextureState& state = TextureState();
  state.GroupText = MapRecipeFor(section.Family) ? section.Name : "420";
  state.MapFamily = StrToIntDef(state.GroupText, 0) / 10;
  PRecipeFor(section.Family)(section.Name);
}

// The values of the section just read, in short.
std::string Values() {
  const TSetting& s = CurrentSetting();
  std::string text;
  for (int n = 1; n <= 9; ++n)
    if (s.P(n) != 0) text += "P" + std::to_string(n) + "=" + FloatToStr(s.P(n)) + " ";
  text += "GS=" + std::to_string(static_cast<int>(s.GradientStyle));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool textures = std::erase(args, "--textures") > 0;
  if (args.empty()) {
    std::fprintf(stderr, "usage: qtx_map_sheet <output folder> [preset store] [--textures]\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const std::filesystem::path out = args[0];
  const std::filesystem::path store = args.size() > 1 ? std::filesystem::path(args[1]) : GetExeFolder() / kPresetStoreFile;
  try {
    std::filesystem::create_directories(out);
    TPropertiesForm form;
    form.SetStore(store, {});
    SetPropertiesForm(&form);
    TCal engine;
    SetCal(&engine);
    TextureState().TextureWidth = TextureState().TextureHeight = kSide;

    const std::vector<TMapSection> sections = textures ? TextureSections(form) : MapSections(form);
    const int perPage = kCols * kRows;
    const int pageW = kCols * (kCell + kGap) + kGap;
    QFont nameFont("Sans"), valueFont("Sans");
    nameFont.setPixelSize(13);
    nameFont.setBold(true);
    valueFont.setPixelSize(11);
    int pages = 0;
    for (size_t first = 0; first < sections.size(); first += perPage, ++pages) {
      const int rows = static_cast<int>((std::min(sections.size() - first, size_t(perPage)) + kCols - 1) / kCols);
      QImage page(pageW, rows * (kCell + kLabelH + kGap) + kGap, QImage::Format_ARGB32);
      page.fill(QColor(48, 48, 48));
      QPainter p(&page);
      for (size_t i = first; i < std::min(sections.size(), first + perPage); ++i) {
        const TMapSection& section = sections[i];
        MainSeed() = 20261213;
        if (textures) {
          DrawTexture(section);
        } else {
          MapRecipeFor(section.Family)(section.Name);
          engine.EndDrawLayers();
        }
        const std::string values = Values();
        const int k = static_cast<int>(i - first);
        const int x = kGap + (k % kCols) * (kCell + kGap), y = kGap + (k / kCols) * (kCell + kLabelH + kGap);
        const QImage tile = AsQImage(textures ? engine.Prima : engine.buf).copy();
        for (int ty = 0; ty < 2; ++ty)
          for (int tx = 0; tx < 2; ++tx) p.drawImage(x + tx * kSide, y + ty * kSide, tile);
        p.setPen(QColor(240, 240, 240));
        p.setFont(nameFont);
        p.drawText(QRect(x, y + kCell + 2, kCell, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(section.Name));
        p.setPen(QColor(190, 190, 190));
        p.setFont(valueFont);
        p.drawText(QRect(x, y + kCell + 18, kCell, 14), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(values));
      }
      p.end();
      char name[32];
      std::snprintf(name, sizeof name, textures ? "textures-%02d.png" : "maps-%02d.png", pages + 1);
      if (!page.save(QString::fromStdString((out / name).string()), "PNG"))
        throw std::runtime_error("cannot write " + (out / name).string());
    }
    SetCal(nullptr);
    SetPropertiesForm(nullptr);
    std::printf("%zu %s presets on %d pages written to %s\n", sections.size(), textures ? "P" : "MAP", pages,
                out.c_str());
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "qtx_map_sheet: %s\n", ex.what());
    return 1;
  }
  return 0;
}
