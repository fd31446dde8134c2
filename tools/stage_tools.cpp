// The filter tools the program ships in its own tool folder,
// Data/Tools/Effects/Stages/<name>.qvx: stage lists of the filter gallery kept
// as tools of the texture families 043 (stages that draw a pattern, then the
// relief and the MAP texture of the code's MAP part) and 044 (stages over the
// picture the user works on). The palette lists them in the gallery
// "Effects", toolbox "Stages"; "Parameters" opens their stage list in the
// gallery's stage editor.
//
//   qtx_stage_tools <resources folder> [picture folder]
//
// Each tool is written by the Add to ToolPalette writer (as the filter
// library writes one: with a description and an author), generated through
// the generation driver with the real gallery window (offscreen), and
// written again with its picture as the icon. With a picture folder, every
// tool's picture goes there as PNG, over the landscape the 044 tools work on.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <utility>
#include <vector>

#include "document/document.h"
#include "hosts/test_hosts.h"
#include "gallery/forms/filter_gallery_form.h"
#include "gallery/gallery_list.h"
#include "gallery/gallery_macro.h"
#include "gallery/gallery_values.h"
#include "textures/stage_list.h"
#include "gr32/qimage_view.h"
#include "landscape_picture.h"
#include "os/folders.h"
#include "services/forms/message_box.h"
#include "texture_library.h"
#include "textures/preset_store.h"
#include "textures/texture_code.h"
#include "textures/texture_driver.h"
#include "engine/texture_parameters_state.h"
#include "textures/texture_state.h"
#include "textures/tool_file.h"

using namespace qtx;
namespace fs = std::filesystem;

namespace {

// One stage: the effect, the values that differ from the page's defaults
// (sliders, check boxes, colour buttons and combo boxes by item index), a
// gradient for the gradient effects, and its seed.
struct TStageDef {
  std::string Effect;
  std::vector<std::pair<std::string, int>> Values;
  std::string Gradient;  // "GradientEditor4" of "Colors Change" and the like
  int32_t Seed = 1;
};

struct TToolDef {
  std::string Name;
  std::string Description;
  int32_t Code;           // family 043 or 044, preset 000
  std::string MapSection;  // the MAP record (family 043), from the preset store
  std::vector<TStageDef> Stages;
};

// Colour ramps of "Colors Change" ($AARRGGBB colours, then stops of 0..10000).
constexpr const char* kStone = "$FF5A5448$FF9A927E$FFCFC6AE$FFF4EFE2,$0000$0D05$1A0A$2710";
constexpr const char* kOcean = "$FF03183F$FF0B5A96$FF3AAED6$FFDDF7FF,$0000$0BB8$1B58$2710";
constexpr const char* kLava = "$FF120200$FF7E1204$FFE2560A$FFFFD648,$0000$0DAC$1B58$2710";
constexpr const char* kJade = "$FF06281B$FF1D7A50$FF70C896$FFE4FFF1,$0000$0BB8$1964$2710";
constexpr const char* kSepia = "$FF1D1108$FF5C3C1F$FFAA865C$FFF2E3C4,$0000$0D05$1A0A$2710";

const std::vector<TToolDef>& ToolDefs() {
  static const std::vector<TToolDef> tools = {
      {"Cell Stone",
       "Stone cells: cellular cells, marbled, in stone colours, raised over the MAP.",
       10043000,
       "MAP10",
       {{"Cellular", {{"Slider93", 30}, {"Slider95", 60}, {"Slider97", 1}, {"CheckBox16", 1}}, "", 4711},
        {"Marble", {{"Slider49", 15}, {"Slider50", 2}}, "", 815},
        {"Colors Change", {}, kStone, 12}}},
      {"Caustic Pool",
       "Light on water: caustics rippled and coloured like a pool, raised over the MAP.",
       20043000,
       "MAP20",
       {{"Caustics", {{"Slider107", 60}, {"Slider108", 24}}, "", 3141},
        {"Ripple", {{"Slider52", 15}, {"Slider53", 20}, {"Slider54", 15}, {"Slider55", 20}}, "", 27},
        {"Colors Change", {}, kOcean, 5}}},
      {"Lava Flow",
       "Molten rock: glowing caustics marbled in the colours of lava, raised over the MAP.",
       10043000,
       "MAP10",
       {{"Caustics", {{"Slider107", 90}, {"Slider108", 30}, {"Slider109", 20}}, "", 2024},
        {"Marble", {{"Slider49", 20}, {"Slider50", 2}}, "", 9},
        {"Colors Change", {}, kLava, 77}}},
      {"Painted Relief",
       "The picture oil-painted, embossed in colour and laid on canvas.",
       44000,
       "",
       {{"Oil Paint", {{"Slider41", 4}, {"Slider42", 60}}, "", 101},
        {"Color Emboss 2", {}, "", 102},
        {"Canvas 2", {{"Slider76", 6}, {"Slider77", 70}}, "", 103}}},
      {"Rippled Glass",
       "The picture rippled, seen through textured glass, its contrast raised.",
       44000,
       "",
       {{"Ripple", {{"Slider52", 8}, {"Slider53", 25}, {"Slider54", 8}, {"Slider55", 25}}, "", 201},
        {"Glass", {{"Slider63", 10}, {"Slider64", 20}, {"cbg", 3}}, "", 202},
        {"Gain", {{"Slider11", 60}, {"Slider18", 40}}, "", 203}}},
      {"Crystal Jade",
       "The picture crystallized, embossed and toned in jade colours.",
       44000,
       "",
       {{"Crystallize", {{"Slider66", 70}, {"Slider68", 30}, {"Slider69", 20}}, "", 301},
        {"Color Emboss 2", {}, "", 302},
        {"Colors Change", {}, kJade, 303}}},
      {"Marbled Sepia",
       "The picture marbled, toned in sepia and laid on rough paper.",
       44000,
       "",
       {{"Marble", {{"Slider49", 15}, {"Slider50", 2}}, "", 401},
        {"Colors Change", {}, kSepia, 402},
        {"Rough 2", {{"Slider76", 8}, {"Slider77", 35}}, "", 403}}},
  };
  return tools;
}

std::vector<std::string> StageLines(const TToolDef& tool) {
  const TGalleryList& list = TGalleryList::BuiltIn();
  std::vector<std::string> lines;
  for (const TStageDef& stage : tool.Stages) {
    TGalleryValues values;
    for (const auto& [name, value] : stage.Values) values.SetValue(name, value);
    if (!stage.Gradient.empty()) values.SetGradient("GradientEditor4", stage.Gradient);
    lines.push_back(FilterToMacro(values, list, stage.Effect, stage.Effect, stage.Seed));
  }
  lines.push_back(MakeSeamlessLine(false, 5));
  return lines;
}

// The tool's records: the preset store's defaults of its family ("430" or
// "440"), the seed factor 1000 (stages run with their own seeds), and for
// family 043 the MAP record of its section.
void SetRecords(const TToolDef& tool) {
  const bool family43 = (tool.Code / 1000) % 1000 == 43;
  PropertiesForm().ReadParams(family43 ? "430" : "440");
  TSetting p = CurrentSetting();
  if (family43) {
    p.P2 = 1000;
  } else {
    p.P1 = 1000;
  }
  TSetting map = p;
  if (family43) {
    PropertiesForm().ReadParams(tool.MapSection);
    map = CurrentSetting();
  }
  ParametersForm().SettingP = p;
  ParametersForm().SettingMAP = map;
}

bool WriteTool(const TToolDef& tool, const fs::path& base, const TBitmap32& picture) {
  ResetTextureState();
  SetRecords(tool);
  TextureState().CurrentTextureCode = tool.Code;
  StageList() = StageLines(tool);
  TAddToolRequest request;
  request.FlagSaveFilter = true;
  request.FilterFileName = base.string();
  request.Description = tool.Description;
  request.Author = "Corvalin Team";
  // The dialog's picture: light blue, the tool's picture drawn over it.
  request.Image.SetSize(100, 100);
  request.Image.Clear(0xFF9FD0FFu);
  if (!picture.Empty()) {
    TBitmap32 p(picture);
    p.DrawMode = dmBlend;
    request.Image.Draw(request.Image.BoundsRect(), p.BoundsRect(), p);
  }
  const TAddToolOutcome out = WriteToolFile(request);
  return out.Result == TAddToolResult::Written;
}

// The gallery works on the document the generation draws into.
class TGenerationDocumentHost : public test::TTestGalleryProgramHost {
 public:
  TDocument* ActiveDocument() override { return TextureGenerationHost().ActiveDocument(); }
};

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: qtx_stage_tools <resources folder> [picture folder]\n");
    return 2;
  }
  const fs::path resources = argv[1];
  const fs::path pictures = argc > 2 ? fs::path(argv[2]) : fs::path();
  const fs::path folder = resources / "Data" / "Tools" / "Effects" / "Stages";
  fs::create_directories(folder);
  if (!pictures.empty()) fs::create_directories(pictures);
  const fs::path scratch = fs::temp_directory_path() / ("qtx_stage_tools_" + std::to_string(getpid()));
  fs::create_directories(scratch);
  SetWorkFolderOverride(scratch / "work");
  SetDocumentsFolderOverride(scratch / "docs");
  std::vector<std::string> errors;
  SetMessageHandlers([](QWidget*, const QString&, QMessageBox::StandardButtons, QMessageBox::Icon) {
    return QMessageBox::No;
  }, [&errors](QWidget*, const QString& text, QMessageBox::Icon) { errors.push_back(text.toStdString()); });

  int failures = 0;
  {
    TLibraryRenderer renderer(resources / "presets.cfg", resources);
    renderer.SetBasePicture(tools::LandscapePicture());
    TGenerationDocumentHost galleryHost;
    CreateFilterGallery(nullptr, galleryHost, false);
    const std::vector<TToolDef>& tools = ToolDefs();
    // First the tools without icons, so that every code names its file.
    for (const TToolDef& tool : tools) {
      renderer.UserToolFiles.push_back((folder / (tool.Name + ".qvx")).string());
      if (!WriteTool(tool, folder / tool.Name, TBitmap32())) {
        std::fprintf(stderr, "%s: cannot write the tool\n", tool.Name.c_str());
        ++failures;
      }
    }
    for (size_t i = 0; i < tools.size(); ++i) {
      const TToolDef& tool = tools[i];
      const int32_t code = -(kUserTextureBase + int32_t(i));
      TBitmap32 picture;
      try {
        picture = renderer.RenderIntoDocument(code, 240, CodeSeed(int32_t(i) + 1, 20261214), false);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", tool.Name.c_str(), e.what());
        ++failures;
        continue;
      }
      for (const std::string& e : errors) std::fprintf(stderr, "%s: %s\n", tool.Name.c_str(), e.c_str());
      failures += int(errors.size());
      errors.clear();
      if (!WriteTool(tool, folder / tool.Name, picture)) {
        std::fprintf(stderr, "%s: cannot write the tool\n", tool.Name.c_str());
        ++failures;
        continue;
      }
      std::printf("%s\n", (folder / (tool.Name + ".qvx")).string().c_str());
      if (!pictures.empty()) {
        const fs::path png = pictures / (tool.Name + ".png");
        AsQImage(picture).save(QString::fromStdString(png.string()));
        std::printf("%s\n", png.string().c_str());
      }
    }
    DestroyFilterGallery();
  }
  SetMessageHandlers({}, {});
  SetWorkFolderOverride({});
  SetDocumentsFolderOverride({});
  std::error_code ec;
  fs::remove_all(scratch, ec);
  return failures == 0 ? 0 : 1;
}
