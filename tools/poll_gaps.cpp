// How long the program's long runs hold it between two polls. A run lets the
// program answer the user only where it polls the progress/abort interface
// (IProgress::Pump, then Aborted): a key, a click or a close that comes in
// between waits for the next poll. Each case below starts one run as the
// program starts it (a gallery effect, a palette tool's generation, the
// stage gallery's Generate, a tool's preview, the resynthesizer) on a
// picture of the given size, with the progress sink of this program, which
// reads the processor time (user and system, of the whole process) at every
// poll. Printed per case: the longest stretch between two polls (from the
// start of the run to its first poll and from its last poll to its end
// included), the minor page faults in that stretch, the number of polls and
// the run's processor time; with --where, the two polls that bound the
// longest stretch.
//
//   qtx_poll_gaps [--size 4000x3000] [--threads 1] [--only REGEX] [--skip REGEX]
//                 [--budget SECONDS] [--limit 0.25] [--gaps SECONDS] [--where] [--list]
//                 [--smoke] [--digest]
//
//   --threads  the pixel loops' threads (1: everything on the program's own
//              thread, the longest stretches)
//   --only     only the cases whose name matches (ECMAScript regex); --skip
//              leaves out those that match
//   --budget   a run still going after this much processor time is asked to
//              stop (its later stretches are not measured; marked "stopped")
//   --limit    a longest stretch above it is marked "OVER"
//   --gaps     every stretch longer than this many seconds is listed with
//              the polls that bound it
//   --smoke    a quick look: a 160 x 120 picture and a few cases of each kind,
//              without the pauses that only show a state (a stage list's
//              Generate shows each line's name for 2 s: idle, and no
//              processor time of a stretch)
//   --digest   instead of the stretches, a digest of the picture each case
//              leaves (a stage list's Generate: the document's picture and
//              the list's result): two builds that must give the same pixels
//              give the same lines
//
// Cases: gallery/<effect> <default|max|min> (the plain gallery on a noise
// picture; max and min set every slider of the effect's page to its end),
// stage/<effect> <...> (an effect only the stage gallery offers, as a stage
// list of one line generated into a noise picture), palette/<tool> (a double
// click on a button of the palette list, into a white picture; the stage
// tools of the program folder too), stages/<tool> Generate (the stage
// gallery's Generate of a stage tool into a noise picture), tool/... (Flare
// FX, Deformation and the resynthesizer, from the answer Yes to its question
// of a large picture). The exit
// code is 2 for a usage error, 1 when a case fails, 0 otherwise; the
// stretches never change it.
#include <QApplication>
#include <QTimer>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/document.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "gallery/effect_wrappers.h"
#include "gallery/forms/filter_gallery_form.h"
#include "gallery/gallery_controls.h"
#include "gallery/gallery_list.h"
#include "gallery/gallery_macro.h"
#include "gallery/gallery_values.h"
#include "hosts/test_hosts.h"
#include "numerics/number_text.h"
#include "numerics/random.h"
#include "os/folders.h"
#include "parallel/parallel_for.h"
#include "progress/progress.h"
#include "services/app_flags.h"
#include "services/forms/message_box.h"
#include "texture_library.h"
#include "textures/preset_store.h"
#include "textures/recipe_steps.h"
#include "textures/stage_list.h"
#include "textures/texture_driver.h"
#include "textures/texture_state.h"
#include "textures/tool_palette_list.h"
#include "tools/deform_model.h"
#include "tools/flare_fx.h"
#include "tools/resynthesizer_model.h"

using namespace qtx;
namespace fs = std::filesystem;

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

long MinorFaults() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return r.ru_minflt;
}

// The frames of a poll, for --where.
struct TFrames {
  void* Frames[40];
  int Count = 0;
  void Take() { Count = backtrace(Frames, 40); }
};

// The names of the functions of the frames (addr2line reads the program's
// own symbols, also those of its internal functions).
std::vector<std::string> FrameNames(const TFrames& f) {
  std::vector<std::string> names(size_t(f.Count), "?");
  std::string offsets;
  std::vector<int> asked;
  std::string object;
  for (int i = 0; i < f.Count; ++i) {
    Dl_info info{};
    // (A return address: the call lies just before it.)
    const auto at = reinterpret_cast<uintptr_t>(f.Frames[i]) - 1;
    if (!dladdr(reinterpret_cast<void*>(at), &info) || !info.dli_fname) continue;
    if (info.dli_sname) {
      int status = 0;
      char* d = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
      names[size_t(i)] = status == 0 && d ? d : info.dli_sname;
      std::free(d);
    }
    if (object.empty()) object = info.dli_fname;
    if (object != info.dli_fname) continue;
    char hex[32];
    std::snprintf(hex, sizeof hex, " 0x%lx", static_cast<unsigned long>(at - reinterpret_cast<uintptr_t>(info.dli_fbase)));
    offsets += hex;
    asked.push_back(i);
  }
  if (asked.empty()) return names;
  const std::string command = "addr2line -f -C -e '" + object + "'" + offsets + " 2>/dev/null";
  if (FILE* p = popen(command.c_str(), "r")) {
    char line[4096];
    for (int i : asked) {
      if (!std::fgets(line, sizeof line, p)) break;
      std::string name = line;
      while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
      if (!std::fgets(line, sizeof line, p)) break;  // the file and line
      if (name != "??") names[size_t(i)] = name;
    }
    pclose(p);
  }
  return names;
}

// The first frames of `f` that are the run's own (not this sink, the poll
// helpers or the dispatcher's sink in front of this one).
std::string RunFrames(const TFrames& f) {
  if (f.Count == 0) return "the start or the end of the run";
  std::string out;
  int shown = 0;
  const std::vector<std::string> names = FrameNames(f);
  for (int i = 1; i < f.Count && shown < 3; ++i) {
    std::string s = names[size_t(i)];
    // A lambda called through std::function: the lambda's own name.
    if (s.rfind("std::_Function_handler<", 0) == 0) {
      const size_t lambda = s.find("{lambda"), to = s.rfind(">::_M_invoke");
      const size_t from = lambda == std::string::npos ? s.find(", ") : s.rfind(", ", lambda);
      if (from != std::string::npos && to != std::string::npos && to > from) s = s.substr(from + 2, to - from - 2);
    }
    // A lambda: its function and number.
    if (const size_t lambda = s.find("::{lambda("); lambda != std::string::npos) {
      const size_t number = s.find(")#", lambda);
      std::string function = s.substr(0, lambda);
      if (const size_t paren = function.find('('); paren != std::string::npos) function.resize(paren);
      s = function + "::lambda" + (number == std::string::npos ? "" : "#" + s.substr(number + 2, s.find('}', number) - number - 2));
    }
    // (The argument lists say little here and make the line long.)
    if (const size_t paren = s.find('('); paren != std::string::npos && paren > 0) s.resize(paren);
    static const char* const kPollers[] = {"TGapMeter", "PollAbort", "TPacedPoll", "PumpOrStop", "TRunProgress",
                                           "TCompleteOnceScope", "::Polled", "ForEachRow", "::Pump"};
    bool poller = s == "?";
    for (const char* p : kPollers) poller = poller || s.find(p) != std::string::npos;
    if (poller) continue;
    out += (shown++ ? " < " : "") + s;
  }
  return out.empty() ? "?" : out;
}

// The program-wide progress sink of this program: it measures.
class TGapMeter : public IProgress {
 public:
  bool Where = false;
  double Budget = 0;
  // What the run does at a poll (the texture recipes: their last step), for --where.
  std::function<std::string()> Doing;
  std::string LongestDoing;
  // Every stretch longer than this (0: none) is kept with its polls (--gaps).
  double Over = 0;
  struct TStretch {
    double Seconds;
    TFrames From, To;
    std::string Doing;
  };
  std::vector<TStretch> Stretches;  // processor seconds a run may take before it is asked to stop (0: no end)

  void Begin() {
    Longest = 0;
    LongestDoing.clear();
    Stretches.clear();
    Polls = 0;
    LongestFaults = 0;
    FStopped = false;
    FFrom.Count = 0;
    LongestFrom.Count = LongestTo.Count = 0;
    FLastFaults = MinorFaults();
    FStart = FLast = CpuSeconds();
  }
  void End() {
    FCurrentEnd = true;
    Mark();
    FCurrentEnd = false;
    Total = CpuSeconds() - FStart;
  }
  bool Stopped() const { return FStopped; }

  void StepIt() override {}
  void Complete() override {}
  void Pump() override {
    ++Polls;
    Mark();
  }
  bool Aborted() const override {
    if (Budget > 0 && CpuSeconds() - FStart > Budget) FStopped = true;
    return FStopped;
  }
  void BeginWork() override {}
  void EndWork() override {}

  double Longest = 0, Total = 0;
  long LongestFaults = 0;
  int Polls = 0;
  TFrames LongestFrom, LongestTo;

 private:
  void Mark() {
    const double now = CpuSeconds();
    const long faults = MinorFaults();
    if (now - FLast > Longest) {
      Longest = now - FLast;
      LongestFaults = faults - FLastFaults;
      if (Where) {
        LongestDoing = Doing ? Doing() : "";
        LongestFrom = FFrom;
        LongestTo.Count = 0;
        if (!FCurrentEnd) LongestTo.Take();
      }
    }
    if (Over > 0 && now - FLast > Over) {
      TStretch stretch{now - FLast, FFrom, {}, Doing ? Doing() : ""};
      if (!FCurrentEnd) stretch.To.Take();
      Stretches.push_back(stretch);
    }
    if (Where || Over > 0) {
      if (FCurrentEnd)
        FFrom.Count = 0;
      else
        FFrom.Take();
    }
    FLastFaults = MinorFaults();
    FLast = CpuSeconds();
  }
  double FStart = 0, FLast = 0;
  long FLastFaults = 0;
  mutable bool FStopped = false;
  bool FCurrentEnd = false;
  TFrames FFrom;
};

TGapMeter gMeter;

// What a case leaves (its pictures), folded into one number for --digest.
uint64_t gDigest = 0;
void TakeDigest(std::initializer_list<const TBitmap32*> pictures) {
  uint64_t d = 1469598103934665603ull;
  auto fold = [&d](uint32_t v) {
    for (int i = 0; i < 4; ++i) d = (d ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
  };
  for (const TBitmap32* b : pictures) {
    fold(uint32_t(b->Width()));
    fold(uint32_t(b->Height()));
    for (size_t i = 0; i < size_t(b->Width()) * b->Height(); ++i) fold(b->Bits()[i]);
  }
  gDigest = d;
}
void TakeDigest(const TBitmap32& b) { TakeDigest({&b}); }

// A stage list's Generate: the document's picture, and the list's result
// (a pattern of family 043 goes to the engine's picture or a new layer, not
// into the picture it was generated over).
void TakeStageDigest(const TDocument& doc, TFilterGalleryForm& gallery) {
  TakeDigest({&doc.Background, &gallery.Run().ResultBitmap});
}

// While it lives, the texture recipes' steps are traced: the stretch that
// ends at a poll ran the last step traced then (a step polls first).
class TRecipeTraceScope {
 public:
  explicit TRecipeTraceScope(bool on) : FOn(on) {
    if (!FOn) return;
    SetRecipeTrace(&FTrace);
    gMeter.Doing = [this] { return FTrace.empty() ? std::string() : FTrace.back(); };
  }
  ~TRecipeTraceScope() {
    if (!FOn) return;
    SetRecipeTrace(nullptr);
    gMeter.Doing = nullptr;
  }
  TRecipeTraceScope(const TRecipeTraceScope&) = delete;
  TRecipeTraceScope& operator=(const TRecipeTraceScope&) = delete;

 private:
  bool FOn;
  std::vector<std::string> FTrace;
};

// A picture of fixed-seed noise, opaque: every effect changes it.
TBitmap32 NoisePicture(int w, int h) {
  TBitmap32 b(w, h);
  TRandomLcg g{4711};
  for (size_t i = 0; i < size_t(w) * h; ++i) b.Bits()[i] = g.Step() | 0xFF000000u;
  return b;
}

// The gallery's side of the program: the document of the case, else the
// generation's document.
class TGalleryHost : public test::TTestGalleryProgramHost {
 public:
  TDocument* Doc = nullptr;
  TDocument* ActiveDocument() override { return Doc ? Doc : TextureGenerationHost().ActiveDocument(); }
};

// A tool's side of the program: one open document.
class TToolHost : public test::TTestToolHost {
 public:
  TDocument* Doc = nullptr;
  TDocument* ActiveDocument() override { return Doc; }
};

struct TCase {
  std::string Name;
  // Runs the case; `measured` is to be called with the run itself, once.
  std::function<void(const std::function<void(const std::function<void()>&)>& measured)> Run;
};

struct TOptions {
  int Width = 4000, Height = 3000;
  unsigned Threads = 1;
  std::string Only, Skip;
  double Budget = 0, Limit = 0.25, Gaps = 0;
  bool Where = false, List = false, Smoke = false, Digest = false;
};

std::string SettingName(int setting) { return setting == 0 ? "default" : setting == 1 ? "max" : "min"; }

// The sliders of an effect's parameter page.
std::vector<const TGalleryControl*> PageSliders(const std::string& effect) {
  std::vector<const TGalleryControl*> sliders;
  const TGalleryEntry* e = TGalleryList::BuiltIn().Find(effect);
  if (!e || e->Page < 0) return sliders;
  for (const TGalleryControl& c : GalleryControls())
    if (c.Page == e->Page && c.Kind == TControlKind::Slider) sliders.push_back(&c);
  return sliders;
}

// The effects of a gallery (plain or with stages), in list order.
std::vector<std::string> GalleryEffects(bool stageEditMode) {
  std::vector<std::string> names;
  const TGalleryList& list = TGalleryList::BuiltIn();
  for (const TShownCategory& shown : list.Shown(stageEditMode)) {
    const TGalleryCategory& category = list.Categories()[size_t(shown.Category)];
    if (category.IsEnd()) continue;
    for (int i : shown.Entries) names.push_back(category.Entries[size_t(i)].Name);
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
      return argv[++i];
    };
    try {
      if (a == "--size") {
        const std::string v = next();
        if (std::sscanf(v.c_str(), "%dx%d", &o.Width, &o.Height) != 2 || o.Width < 1 || o.Height < 1)
          throw std::invalid_argument("--size takes WIDTHxHEIGHT");
      } else if (a == "--threads") {
        o.Threads = unsigned(std::max(1, std::atoi(next().c_str())));
      } else if (a == "--only") {
        o.Only = next();
      } else if (a == "--skip") {
        o.Skip = next();
      } else if (a == "--budget") {
        o.Budget = std::atof(next().c_str());
      } else if (a == "--limit") {
        o.Limit = std::atof(next().c_str());
      } else if (a == "--gaps") {
        o.Gaps = std::atof(next().c_str());
      } else if (a == "--digest") {
        o.Digest = true;
      } else if (a == "--where") {
        o.Where = true;
      } else if (a == "--list") {
        o.List = true;
      } else if (a == "--smoke") {
        o.Smoke = true;
        o.Width = 160;
        o.Height = 120;
      } else {
        throw std::invalid_argument("unknown option " + a);
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr,
                   "qtx_poll_gaps: %s\nusage: qtx_poll_gaps [--size WxH] [--threads N] [--only REGEX] [--skip REGEX] "
                   "[--budget S] [--limit S] [--gaps S] [--where] [--list] [--smoke] [--digest]\n",
                   e.what());
      return 2;
    }
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // (The offscreen platform's notes on what it cannot do are no news here.)
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg && !text.startsWith("This plugin does not support"))
      std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  });
  QApplication app(argc, argv);
  SetParallelThreads(o.Threads);
  if (o.Smoke) ProgramState().ShowingPauses = false;
  const fs::path program = GetExeFolder();
  const fs::path scratch = fs::temp_directory_path() / ("qtx_poll_gaps_" + std::to_string(getpid()));
  fs::create_directories(scratch / "work");
  fs::create_directories(scratch / "docs");
  SetWorkFolderOverride(scratch / "work");
  SetDocumentsFolderOverride(scratch / "docs");
  std::vector<std::string> errors;
  SetMessageHandlers([](QWidget*, const QString&, QMessageBox::StandardButtons, QMessageBox::Icon) {
    return QMessageBox::No;
  }, [&errors](QWidget*, const QString& text, QMessageBox::Icon) { errors.push_back(text.toStdString()); });

  int failures = 0;
  {
    TLibraryRenderer renderer(program / kPresetStoreFile, program);
    renderer.SetBasePicture(NoisePicture(512, 512));
    TGalleryHost galleryHost;
    TFilterGalleryForm* gallery = CreateFilterGallery(nullptr, galleryHost, false);
    gMeter.Where = o.Where;
    gMeter.Over = o.Gaps;
    gMeter.Budget = o.Budget;
    SetProgress(&gMeter);
    const int W = o.Width, H = o.Height;
    std::unique_ptr<TDocument> doc;
    auto freshDocument = [&] {
      galleryHost.Doc = nullptr;
      doc = std::make_unique<TDocument>(scratch / "work");
      doc->Background.Assign(NoisePicture(W, H));
      doc->ImageWidth = W;
      doc->ImageHeight = H;
      return doc.get();
    };
    using TMeasured = std::function<void(const std::function<void()>&)>;
    std::vector<TCase> cases;

    // ---- the plain gallery
    const std::vector<std::string> effects = GalleryEffects(false);
    for (size_t e = 0; e < effects.size(); ++e) {
      const std::string effect = effects[e];
      if (o.Smoke && e % 8 != 0) continue;
      for (int setting = 0; setting < (o.Smoke ? 1 : 3); ++setting) {
        if (setting > 0 && PageSliders(effect).empty()) continue;
        cases.push_back({"gallery/" + effect + " " + SettingName(setting), [&, effect, setting](const TMeasured& measured) {
                           if (gallery->isVisible()) gallery->hide();
                           if (gallery->Model().StageEditMode) gallery->HideEdit();
                           galleryHost.Doc = freshDocument();
                           if (!gallery->SelectEffect(effect)) throw std::runtime_error("no such effect");
                           gallery->show();
                           gallery->Timers[2]->stop();
                           for (const TGalleryControl* c : PageSliders(effect))
                             if (setting > 0) gallery->Model().Values.SetValue(c->Name, setting == 1 ? c->MaxValue : c->MinValue);
                           measured([&] {
                             gallery->ComboBoxClick(nullptr);
                             gallery->ComboBoxChange(nullptr);
                           });
                           TakeDigest(doc->Background);
                           gallery->hide();
                           galleryHost.Doc = nullptr;
                         }});
      }
    }

    // ---- the effects only the stage gallery offers: a stage list of one
    // line, the stage gallery's Generate into a noise picture
    const std::vector<std::string> stageEffects = GalleryEffects(true);
    for (size_t e = 0; e < stageEffects.size(); ++e) {
      const std::string effect = stageEffects[e];
      if (std::find(effects.begin(), effects.end(), effect) != effects.end()) continue;
      if (o.Smoke && e % 8 != 0) continue;
      for (int setting = 0; setting < (o.Smoke ? 1 : 3); ++setting) {
        if (setting > 0 && PageSliders(effect).empty()) continue;
        cases.push_back({"stage/" + effect + " " + SettingName(setting), [&, effect, setting](const TMeasured& measured) {
                           if (gallery->isVisible()) gallery->hide();
                           TGalleryValues values = gallery->Model().Values;
                           for (const TGalleryControl* c : PageSliders(effect))
                             if (setting > 0) values.SetValue(c->Name, setting == 1 ? c->MaxValue : c->MinValue);
                           StageList() = {FilterToMacro(values, TGalleryList::BuiltIn(), effect, "", 1)};
                           galleryHost.Doc = freshDocument();
                           // (As a tool hands its stages over: the editor's tree made from the list.)
                           gallery->InitFilter();
                           gallery->show();
                           gallery->Timers[2]->stop();
                           measured([&] { gallery->Dispatcher().btnGenerateClick(); });
                           TakeStageDigest(*doc, *gallery);
                           gallery->hide();
                           galleryHost.Doc = nullptr;
                         }});
      }
    }

    // ---- the palette: every button of its list, and the stage tools
    const std::vector<std::string> lines = ReadPaletteList(program / kToolPaletteFile);
    const std::vector<TLibraryCode> codes = LibraryCodes(lines);
    for (size_t i = 0; i < codes.size(); ++i) {
      if (o.Smoke && i % 40 != 0) continue;
      const TLibraryCode c = codes[i];
      char code[16];
      std::snprintf(code, sizeof code, "%010d", c.Code);
      cases.push_back({"palette/" + c.Name + " " + code, [&, c](const TMeasured& measured) {
                         TRecipeTraceScope trace(o.Where || o.Gaps > 0);
                         renderer.AroundGeneration = measured;
                         TakeDigest(renderer.RenderAsButton(c.Code, W, H, CodeSeed(c.Code, 20261213)));
                         renderer.AroundGeneration = nullptr;
                       }});
    }
    std::vector<fs::path> stageTools;
    for (const auto& entry : fs::directory_iterator(program / "Data" / "Tools" / "Effects" / "Stages"))
      if (entry.path().extension() == ".qvx") stageTools.push_back(entry.path());
    std::sort(stageTools.begin(), stageTools.end());
    for (const fs::path& f : stageTools) renderer.UserToolFiles.push_back(f.string());
    for (size_t i = 0; i < stageTools.size(); ++i) {
      if (o.Smoke && i > 0) continue;
      const std::string tool = stageTools[i].stem().string();
      const int32_t code = -(kUserTextureBase + int32_t(i));
      cases.push_back({"palette/" + tool + " (stages)", [&, code](const TMeasured& measured) {
                         TRecipeTraceScope trace(o.Where || o.Gaps > 0);
                         renderer.AroundGeneration = measured;
                         TakeDigest(renderer.RenderIntoDocument(code, W, H, CodeSeed(code, 20261213), false));
                         renderer.AroundGeneration = nullptr;
                       }});
      // The stage gallery's Generate: the tool's stages (its palette run
      // installed them) into a noise picture.
      cases.push_back({"stages/" + tool + " Generate", [&, code](const TMeasured& measured) {
                         renderer.RenderIntoDocument(code, 64, 48, CodeSeed(code, 20261213), false);
                         if (gallery->isVisible()) gallery->hide();
                         galleryHost.Doc = freshDocument();
                         if (!gallery->Model().StageEditMode) gallery->ShowEdit();
                         gallery->show();
                         gallery->Timers[2]->stop();
                         measured([&] { gallery->Dispatcher().btnGenerateClick(); });
                         TakeStageDigest(*doc, *gallery);
                         gallery->hide();
                         galleryHost.Doc = nullptr;
                       }});
    }

    // ---- the tools with a long preview or run
    TToolHost toolHost;
    for (int setting = 0; setting < 2; ++setting) {
      cases.push_back({"tool/Flare FX " + std::string(setting ? "max" : "default"), [&, setting](const TMeasured& measured) {
                         toolHost.Doc = freshDocument();
                         TFlareFX flare(toolHost);
                         flare.Show();
                         if (setting) flare.EditS = flare.EditK = 1000;
                         measured([&] { flare.ShowFlareFX(); });
                         TakeDigest(doc->Background);
                         flare.Close();
                         toolHost.Doc = nullptr;
                       }});
      cases.push_back({"tool/Deformation " + std::string(setting ? "max" : "default"), [&, setting](const TMeasured& measured) {
                         toolHost.Doc = freshDocument();
                         TDeformModel deform(&toolHost);
                         deform.FormShow();
                         if (setting) deform.SliderSmooth = deform.SliderTwist = 100;
                         measured([&] { deform.SliderChanged(); });
                         TakeDigest(doc->Background);
                         deform.FormClose();
                         toolHost.Doc = nullptr;
                       }});
    }
    cases.push_back({"tool/Resynthesizer", [&](const TMeasured& measured) {
                       toolHost.Doc = freshDocument();
                       TResynthesizerModel model(&toolHost);
                       model.FormShow();
                       TSeededResynthRandom random(1234);
                       model.FResynth.SetRandom(&random);
                       // (The run begins as the user answers Yes to the question of a large picture.)
                       measured([&] { model.Generate(0, [] { gMeter.Begin(); return true; }); });
                       TakeDigest(doc->Background);
                       model.FormClose();
                       toolHost.Doc = nullptr;
                     }});

    const std::regex only(o.Only.empty() ? std::string(".") : o.Only), skip(o.Skip.empty() ? std::string("$^") : o.Skip);
    std::printf("# longest stretch between two polls, in processor seconds (user + system) at %d thread%s, %d x %d\n",
                int(o.Threads), o.Threads == 1 ? "" : "s", W, H);
    std::printf("# case\tlongest\tfaults\tpolls\trun\n");
    for (const TCase& c : cases) {
      if (!std::regex_search(c.Name, only) || std::regex_search(c.Name, skip)) continue;
      if (o.List) {
        std::printf("%s\n", c.Name.c_str());
        continue;
      }
      bool ran = false;
      errors.clear();
      gDigest = 0;
      try {
        c.Run([&](const std::function<void()>& run) {
          ran = true;
          gMeter.Begin();
          try {
            run();
          } catch (const EAbort&) {
          }
          gMeter.End();
        });
      } catch (const std::exception& e) {
        std::printf("%s\tFAILED: %s\n", c.Name.c_str(), e.what());
        ++failures;
        std::fflush(stdout);
        continue;
      }
      if (!ran) {
        std::printf("%s\tFAILED: the run did not start\n", c.Name.c_str());
        ++failures;
        continue;
      }
      if (o.Digest) {
        // (Only what the case leaves: the same pixels before and after a change that must keep them.)
        std::printf("%s\t%016llx%s\n", c.Name.c_str(), static_cast<unsigned long long>(gDigest),
                    gMeter.Stopped() ? "\tstopped" : "");
        std::fflush(stdout);
        continue;
      }
      std::printf("%s\t%.3f\t%ld\t%d\t%.2f%s%s%s\n", c.Name.c_str(), gMeter.Longest, gMeter.LongestFaults, gMeter.Polls,
                  gMeter.Total, gMeter.Longest > o.Limit ? "\tOVER" : "", gMeter.Stopped() ? "\tstopped" : "",
                  errors.empty() ? "" : ("\t(box: " + errors.front() + ")").c_str());
      if (o.Where) {
        std::printf("    from: %s\n    to:   %s\n", RunFrames(gMeter.LongestFrom).c_str(), RunFrames(gMeter.LongestTo).c_str());
        if (!gMeter.LongestDoing.empty()) std::printf("    step: %s\n", gMeter.LongestDoing.c_str());
      }
      for (const TGapMeter::TStretch& g : gMeter.Stretches) {
        std::printf("    %.3f s from %s\n          to %s\n", g.Seconds, RunFrames(g.From).c_str(), RunFrames(g.To).c_str());
        if (!g.Doing.empty()) std::printf("          step: %s\n", g.Doing.c_str());
      }
      std::fflush(stdout);
    }
    SetProgress(nullptr);
    DestroyFilterGallery();
  }
  SetMessageHandlers({}, {});
  SetWorkFolderOverride({});
  SetDocumentsFolderOverride({});
  std::error_code ec;
  fs::remove_all(scratch, ec);
  return failures ? 1 : 0;
}
