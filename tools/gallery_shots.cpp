// Pictures of the filter gallery window for a look by eye: the plain layout,
// the stage layout with three stages and several parameter pages, each
// grabbed from the window as it shows on a sample document.
//
//   qtx_gallery_shots <output folder> [--french]
//     (--french: in the language of Francais.lng beside the program)
//   qtx_gallery_shots --help-pictures <help pictures folder>
//     (the plain and the stage layout, reduced for the help pages)
//
// Run it on a real display (xvfb-run) for the platform's own look. Effects
// whose wrappers are not registered get a simple stand-in here, so that the
// preview shows a processed picture.
#include <QApplication>
#include <QPushButton>
#include <QComboBox>
#include <QEventLoop>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdio>
#include <filesystem>
#include <string>

#include "document/document.h"
#include "hosts/test_hosts.h"
#include "effects/colour_filters.h"
#include "effects/smoothing.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "gr32/qimage_view.h"
#include "gallery/effect_wrappers.h"
#include "gallery/forms/filter_gallery_form.h"
#include "help_pictures.h"
#include "landscape_picture.h"
#include "os/folders.h"
#include "services/forms/message_box.h"
#include "services/language_manager.h"

using namespace qtx;

namespace {

// Gives the gallery whatever document Doc points at, and null until the caller sets it. The
// pointer isn't owned: main declares the document before the host and the form, so it is destroyed
// after both.
class TShotHost : public test::TTestGalleryProgramHost {
 public:
  TDocument* Doc = nullptr;
  TDocument* ActiveDocument() override { return Doc; }
};

void RegisterMissing(const char* name, TEffectWrapper wrapper) {
  if (!EffectWrapperFor(name)) RegisterEffectWrapper(name, std::move(wrapper));
}

void RegisterStandIns() {
  RegisterMissing("Gaussian Blur", [](TGalleryContext& g) {
    g.LoadEngine(g.SourceBitmap());
    g.ProgressStepIt();
    g.ProgressStepIt();
    // Dividing by 100.0 keeps the fraction: a slider value of 25 gives 2.5, where whole-number
    // division would give 0.
    Cal().GaussianBlur(g.Value("Slider6") / 100.0 * 10);
    g.TakeEngineResult();
  });
  RegisterMissing("Posterize", [](TGalleryContext& g) {
    g.BeginResult();
    PosterizeFilter(g.ResultBitmap(), g.Value("Slider19"));
  });
  RegisterMissing("Median", [](TGalleryContext& g) {
    g.BeginResult();
    g.RepeatRoutine(g.Value("Slider188"), MedianFilter);
  });
}

// Runs a nested event loop until the timer fires, so that queued signals, timers and repaints get
// their turn between two scripted steps. It waits a fixed time and doesn't check that the gallery
// has finished its work.
void Settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Chooses an effect as a user would. The box lists display names, which depend on the language, so
// the name is mapped through the model before the search. An effect not found is reported and
// skipped; callers go on and still take their shot.
void Pick(TFilterGalleryForm& form, const char* effect) {
  const int index = form.ComboBox->findText(QString::fromStdString(form.Model().DisplayName(effect)));
  if (index < 0) {
    std::fprintf(stderr, "no effect %s in the combo box\n", effect);
    return;
  }
  form.ComboBox->setCurrentIndex(index);
  // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is emitted by hand
  // for the slots connected to it.
  emit form.ComboBox->activated(index);
  Settle(150);
}

// A failed save is only printed and the run goes on. With --help-pictures it still shows in the
// exit code if one of the two copied pictures is missing.
void Shot(TFilterGalleryForm& form, const std::filesystem::path& file) {
  Settle(200);
  if (!form.grab().save(QString::fromStdString(file.string())))
    std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
  else
    std::printf("%s\n", file.string().c_str()), std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2 || (std::string(argv[1]) == "--help-pictures" && argc < 3)) {
    std::fprintf(stderr,
                 "usage: qtx_gallery_shots <output folder>\n"
                 "       qtx_gallery_shots --help-pictures <help pictures folder>\n");
    return 2;
  }
  const bool helpPictures = std::string(argv[1]) == "--help-pictures";
  // The help run shoots into a scratch folder, since only reduced copies of two shots go to the
  // folder named on the command line.
  const std::filesystem::path out =
      helpPictures ? std::filesystem::temp_directory_path() / "qtx_help_gallery_shots" : std::filesystem::path(argv[1]);
  std::filesystem::create_directories(out);
  RegisterStandIns();
  // Questions (a modified stage list on closing) are answered "No".
  SetMessageHandlers([](QWidget*, const QString&, QMessageBox::StandardButtons, QMessageBox::Icon) {
    return QMessageBox::No;
  }, [](QWidget*, const QString&, QMessageBox::Icon) {});

  TDocument doc(GetWorkFolder());
  const TBitmap32 land = tools::LandscapePicture();
  // 768 x 576 is three times the 256 x 192 landscape both ways, so ignoring the aspect ratio
  // distorts nothing.
  const QImage big = AsQImage(land).scaled(768, 576, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  doc.Background.SetSize(big.width(), big.height());
  for (int y = 0; y < big.height(); ++y)
    for (int x = 0; x < big.width(); ++x) doc.Background.SetPixel(x, y, big.pixel(x, y));
  doc.ImageWidth = big.width();
  doc.ImageHeight = big.height();
  TShotHost host;
  host.Doc = &doc;

  TFilterGalleryForm form(nullptr, host);
  // In a help run argv[2] is the target folder, so the language switch is looked for only in the
  // other mode.
  if (!helpPictures && argc > 2 && std::string(argv[2]) == "--french") {
    TLanguageManager& languages = LanguageManager();
    languages.ScanForLangFiles(GetExeFolder(), "Francais.lng", false);
    // 1036 is the ID that the language file tool writes into Francais.lng; a negative index means
    // the scan didn't find it.
    const int index = languages.IndexOfLanguageID(1036);
    if (index < 0) {
      std::fprintf(stderr, "no Francais.lng beside the program\n");
      return 1;
    }
    languages.SetLanguageID(1036);
    // The table must be filled before the form receives it on the next line. All this precedes the
    // first DisplayName call, so later lookups use the names the form then shows.
    TranslationTable() = ReadLanguageConstants(languages.LanguageResources(index));
    form.SetTranslation(TranslationTable());
    form.UpdateFilterGallery();
  }
  form.HideEdit();
  form.SelectEffect(form.Model().DisplayName("Gaussian Blur"));
  form.show();
  Settle(600);
  Shot(form, out / "gallery_plain.png");
  form.reject();

  form.ShowEdit();
  form.show();
  Settle(500);
  for (const char* effect : {"Median", "Gaussian Blur", "Posterize"}) {
    form.btnNew->click();
    Settle(100);
    Pick(form, effect);
  }
  // Rows count from 0, so this selects the second of the tree's top-level rows.
  form.EditTree->setCurrentItem(form.EditTree->topLevelItem(1));
  Shot(form, out / "gallery_stages.png");

  const std::pair<const char*, const char*> pages[] = {{"Glass", "gallery_page_glass.png"},
                                                       {"Painterly", "gallery_page_painterly.png"},
                                                       {"Cellular 2", "gallery_page_cellular2.png"},
                                                       {"Glint", "gallery_page_glint.png"},
                                                       {"Halftone", "gallery_page_halftone.png"},
                                                       {"Watercolor Painting", "gallery_page_watercolor.png"}};
  // Nothing is cleared between pages, so each effect is added after the earlier ones: with the
  // three stages above, the last page comes after nine clicks on btnNew.
  for (const auto& [effect, file] : pages) {
    form.btnNew->click();
    Settle(100);
    Pick(form, effect);
    Shot(form, out / file);
  }
  // A distortion alone, then after another stage: its preview beside the
  // same part of the applied result. Each pair should show the same pixels,
  // edges included.
  const auto previewAndApplied = [&](const std::string& name) {
    // The preview and its rectangle are copied before btnGenerate is clicked, so the saved pair
    // keeps the state from before the run.
    const TBitmap32 preview = form.Run().PreviewBitmap;
    const TRect shown = form.Run().PreviewRect;
    form.btnGenerate->click();
    Settle(300);
    // The target is exactly as large as the rectangle read from the result, so the stretch copies
    // pixel for pixel and the two files can be compared directly.
    TBitmap32 applied(shown.Width(), shown.Height());
    StretchBltNearest(applied, applied.BoundsRect(), form.Run().ResultBitmap, shown);
    AsQImage(preview).save(QString::fromStdString((out / (name + "_preview.png")).string()));
    AsQImage(applied).save(QString::fromStdString((out / (name + "_applied.png")).string()));
  };
  form.mnClear->trigger();
  form.btnNew->click();
  Settle(100);
  Pick(form, "Ripple");
  Shot(form, out / "gallery_page_ripple.png");
  previewAndApplied("ripple");
  form.mnClear->trigger();
  for (const char* effect : {"Posterize", "Ripple"}) {
    form.btnNew->click();
    Settle(100);
    Pick(form, effect);
  }
  // No Shot comes before this comparison, so its 200 ms wait is made here.
  Settle(200);
  previewAndApplied("ripple_after_posterize");
  form.reject();
  if (!helpPictures) return 0;
  const std::filesystem::path helpFolder = argv[2];
  std::filesystem::create_directories(helpFolder);
  bool ok = true;
  // SaveHelpPicture stands before "&& ok" so that the second picture is still tried when the first
  // fails; one failure is enough for exit code 1.
  for (const char* name : {"gallery_plain.png", "gallery_stages.png"})
    ok = tools::SaveHelpPicture(out / name, helpFolder / name, tools::kHelpPictureWidth) && ok;
  // Only now can the scratch folder go, as the loop above reads its shots from there.
  std::filesystem::remove_all(out);
  return ok ? 0 : 1;
}
