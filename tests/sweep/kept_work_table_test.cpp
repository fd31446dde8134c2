// Nothing a user made is lost or changed behind their back: one table of the
// commands that change pixels (the Image, Layers and Effects menus, a few
// textures of the tool palette and a stage list of the gallery), each run
// through the real main window on three documents: an opaque JPEG (the
// background alone), a PNG with transparency (it opens as Layer 1, selected),
// and the JPEG with a layer over it, selected, set to Multiply at 50 % and
// moved. After the command (OK with its defaults, or with a value set where
// the defaults change nothing), the document is saved with Save As as PNG and
// as .qtx, closed, and each file opened again with Open:
//  - the reopened PNG shows what the document showed, within 8-bit rounding;
//  - the reopened .qtx shows exactly that, and every layer comes back with its
//    pixels, opacity, blend mode, visibility and place;
//  - the selected layer kept its opacity, blend mode and place, and no layer
//    and no background was emptied, unless the command's own rule changes
//    them (the row says which rule).
// What the document shows is what its window builds (TImageView::Compose):
// the background and the visible layers, each by its draw mode, over the
// checkerboard when the background has transparency. A picture with
// transparency is compared over both colours of the checkerboard, so that a
// file that loses or adds transparency shows where the document did not.
// Left out: the commands that change no pixel (New Layer, Change Layer Name,
// Save Layer As, Select Layer, Scaled, the order of a single layer, Set as
// Wallpaper, 3D Preview, whose snapshot goes to a new document), Edit Text
// Layer (the text window, which has tests of its own) and Motif Bench (the
// sister program).
// QTX_KEPT_ROWS=<text> runs only the rows whose name holds the text;
// QTX_KEPT_VERBOSE=1 prints each row and document as it ends.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSpinBox>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "codecs/jpeg_codec.h"
#include "codecs/png_codec.h"
#include "document/blend_modes.h"
#include "document/forms/image_size_forms.h"
#include "document/forms/mask_editor_form.h"
#include "sweep/command_sweep.h"
#include "textures/forms/tool_palette_form.h"
#include "tools/forms/color_balance_form.h"
#include "tools/forms/curves_form.h"
#include "tools/forms/deform_form.h"
#include "tools/forms/levels_form.h"
#include "tools/forms/liquify_form.h"
#include "tools/forms/lut_form.h"
#include "tools/forms/projective_form.h"
#include "tools/forms/resynthesizer_form.h"
#include "tools/forms/tiling_forms.h"

namespace qtx::test {
namespace {

namespace fs = std::filesystem;

// The three documents of every row.
enum TKeptDocument : unsigned {
  kOpaqueJpeg = 1u << 0,      // a JPEG: the background alone, opaque
  kTransparentPng = 1u << 1,  // a PNG with transparency: Layer 1 over a transparent background
  kMultiplyLayer = 1u << 2,   // the JPEG with a layer at Multiply, 50 %, moved, selected
  kEveryDocument = kOpaqueJpeg | kTransparentPng | kMultiplyLayer,
};

const char* DocumentName(unsigned doc) {
  switch (doc) {
    case kOpaqueJpeg:
      return "opaque JPEG";
    case kTransparentPng:
      return "PNG with transparency";
    default:
      return "Multiply layer at 50 %, moved";
  }
}

// What a command's own rule lets it change.
enum TMayChange : unsigned {
  kMayMove = 1u << 0,     // the selected layer's place (and size)
  kMayOpacity = 1u << 1,  // the selected layer's opacity
  kMayBlend = 1u << 2,    // the selected layer's blend mode
  kMayEmpty = 1u << 3,    // a layer or the background left without a visible pixel
  kMayLayers = 1u << 4,   // layers added or taken away (the selected one too)
  kMayNothing = 1u << 5,  // the document may stay as it was
};

class KeptWorkTable;

// After an effect a layer is cut down to the part of it that shows: where
// its edges are clear, its place shrinks to the rest.
constexpr const char* kCutToWhatShows = "after an effect a layer is cut down to the part of it that shows";

// One row: the user's command, the documents it is run on, and what its own
// rule lets it change, with that rule in words.
struct TKeptRow {
  std::string Name;
  // Runs the command as a user does; answers why it could not, else empty.
  std::function<std::string(KeptWorkTable&)> Run;
  unsigned Documents = kEveryDocument;
  unsigned May = 0;
  const char* Because = "";
};

// --------------------------------------------------------------- looks

// What the document window shows: the picture over the checkerboard's grey
// and over its white (one picture twice for an opaque background).
struct TShown {
  TBitmap32 Grey, White;
};

TShown ShownPictures(const TDocument& d) {
  TShown s;
  if (d.Background.DrawMode == dmOpaque) {
    d.PaintTo(s.Grey, true, 1.0);
    s.White = s.Grey;
  } else {
    d.PaintOver(s.Grey, kCheckerGrey, 1.0);
    d.PaintOver(s.White, kCheckerWhite, 1.0);
  }
  return s;
}

// A layer as the user set it and sees it.
struct TLayerLook {
  const TBitmapLayer* Object = nullptr;
  std::string Name;
  TBitmap32 Bitmap;
  TFloatRect Location;
  int Opacity = 255;
  int Blend = 0;
  TDrawMode DrawMode = dmOpaque;
  bool Visible = true;
};

struct TDocumentLook {
  TShown Shown;
  TBitmap32 Background;
  bool OpaqueBackground = true;
  std::vector<TLayerLook> Layers;
  const TBitmapLayer* Selected = nullptr;
};

TDocumentLook LookAt(const TDocument& d) {
  TDocumentLook l;
  l.Shown = ShownPictures(d);
  l.Background = d.Background;
  l.OpaqueBackground = d.Background.DrawMode == dmOpaque;
  for (int i = 0; i < d.LayerCount(); ++i) {
    const TBitmapLayer* layer = d.Layer(i);
    TLayerLook y;
    y.Object = layer;
    const auto* plus = dynamic_cast<const TBitmapLayerPlus*>(layer);
    y.Name = plus && !plus->LayerName.empty() ? plus->LayerName : "layer " + std::to_string(i + 1);
    y.Bitmap = layer->Bitmap;
    y.Location = layer->Location;
    y.Opacity = layer->Bitmap.MasterAlpha;
    y.Blend = ViewBlendIndexOf(layer->Bitmap.OnPixelCombine);
    y.DrawMode = layer->Bitmap.DrawMode;
    y.Visible = layer->Visible;
    l.Layers.push_back(std::move(y));
  }
  l.Selected = d.Selection();
  return l;
}

bool SameBits(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  const size_t n = size_t(a.Width()) * size_t(a.Height());
  return n == 0 || std::memcmp(a.Bits(), b.Bits(), n * sizeof(TColor32)) == 0;
}

// Whether a picture shows anything: an opaque background always does; a
// layer or a background with transparency where some pixel is not clear.
bool ShowsSomething(const TBitmap32& b, bool opaque) {
  if (b.Empty()) return false;
  if (opaque) return true;
  const size_t n = size_t(b.Width()) * size_t(b.Height());
  for (size_t i = 0; i < n; ++i)
    if (AlphaComponent(b.Bits()[i]) != 0) return true;
  return false;
}

std::string BlendName(int index) {
  const std::vector<std::string> names = ViewBlendModeNames();
  return index >= 0 && index < int(names.size()) ? names[size_t(index)] : "blend #" + std::to_string(index);
}

std::string RectText(const TFloatRect& r) {
  std::ostringstream s;
  s << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
  return s.str();
}

std::string DrawModeName(TDrawMode m) {
  switch (m) {
    case dmOpaque:
      return "opaque";
    case dmBlend:
      return "blended";
    case dmCustom:
      return "blend-mode";
    default:
      return "transparent-colour";
  }
}

std::string Percent(int masterAlpha) { return std::to_string(int(std::lround(masterAlpha * 100.0 / 255))) + " %"; }

// The transparency and colour a pixel shows, read back from the picture over
// the two colours of the checkerboard: what shows through is the backdrop's.
struct TSeenPixel {
  int Alpha;
  TColor32 Colour;
};

TSeenPixel SeenPixel(TColor32 overGrey, TColor32 overWhite) {
  const int grey = RedComponent(kCheckerGrey), white = RedComponent(kCheckerWhite);
  const double through =
      ((RedComponent(overWhite) - RedComponent(overGrey)) + (GreenComponent(overWhite) - GreenComponent(overGrey)) +
       (BlueComponent(overWhite) - BlueComponent(overGrey))) /
      (3.0 * (white - grey));
  const double a = std::clamp(1.0 - through, 0.0, 1.0);
  auto channel = [&](int g) {
    return a < 1.0 / 255 ? 0 : int(std::clamp(std::lround((g - (1 - a) * grey) / a), 0L, 255L));
  };
  return {int(std::lround(a * 255)), Color32(channel(RedComponent(overGrey)), channel(GreenComponent(overGrey)),
                                             channel(BlueComponent(overGrey)))};
}

std::string ColourText(TColor32 c) {
  char s[16];
  std::snprintf(s, sizeof s, "#%02X%02X%02X", RedComponent(c), GreenComponent(c), BlueComponent(c));
  return s;
}

// What differs between what a reopened file shows and what the document
// showed, each channel allowed `tolerance`; empty when nothing does.
std::string ShownDifference(const TShown& file, const TShown& doc, int tolerance, const TBitmap32* held = nullptr) {
  if (file.Grey.Width() != doc.Grey.Width() || file.Grey.Height() != doc.Grey.Height())
    return "the file is " + std::to_string(file.Grey.Width()) + " x " + std::to_string(file.Grey.Height()) +
           ", the document " + std::to_string(doc.Grey.Width()) + " x " + std::to_string(doc.Grey.Height());
  const int W = doc.Grey.Width(), H = doc.Grey.Height();
  auto spread = [](TColor32 a, TColor32 b) {
    return std::max({std::abs(int(RedComponent(a)) - int(RedComponent(b))),
                     std::abs(int(GreenComponent(a)) - int(GreenComponent(b))),
                     std::abs(int(BlueComponent(a)) - int(BlueComponent(b)))});
  };
  int count = 0, alphaOff = 0, darker = 0;
  std::map<std::pair<int, int>, int> alphas;  // (file, document) alpha -> pixels
  // The pixel named: the one most off, the most visible of those.
  std::pair<int, int> worst{-1, -1};
  std::string named;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const TColor32 fg = file.Grey.Pixel(x, y), fw = file.White.Pixel(x, y);
      const TColor32 dg = doc.Grey.Pixel(x, y), dw = doc.White.Pixel(x, y);
      const int by = std::max(spread(fg, dg), spread(fw, dw));
      if (by <= tolerance) continue;
      ++count;
      const TSeenPixel f = SeenPixel(fg, fw), d = SeenPixel(dg, dw);
      if (std::abs(f.Alpha - d.Alpha) > 2 * tolerance) {
        ++alphaOff;
        ++alphas[{f.Alpha, d.Alpha}];
      }
      if (Intensity(fg) + Intensity(fw) < Intensity(dg) + Intensity(dw)) ++darker;
      if (std::make_pair(by, d.Alpha) <= worst) continue;
      worst = {by, d.Alpha};
      named =
          "at (" + std::to_string(x) + ", " + std::to_string(y) + ") the file " +
          (held && held->Width() == W && held->Height() == H ? "holds ARGB " + Hex(held->Pixel(x, y)) + " and " : "") +
          "shows " + ColourText(f.Colour) + " alpha " + std::to_string(f.Alpha) + " where the document shows " +
          ColourText(d.Colour) + " alpha " + std::to_string(d.Alpha);
    }
  }
  if (count == 0) return {};
  std::string s = std::to_string(count) + " of " + std::to_string(W * H) + " pixels differ";
  if (alphaOff > 0) {
    const auto most = std::max_element(alphas.begin(), alphas.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    s += ", " + std::to_string(alphaOff) + " of them in transparency (mostly alpha " +
         std::to_string(most->first.first) + " where the document shows " + std::to_string(most->first.second) + ")";
  } else {
    s += " in colour only";
  }
  if (darker > 0) s += ", the file darker at " + std::to_string(darker);
  return s + "; " + named;
}

// What differs between the layers of a reopened document and the document's.
std::string LayerDifference(const TDocumentLook& file, const TDocumentLook& doc) {
  std::string s;
  auto add = [&s](const std::string& t) { s += (s.empty() ? "" : "; ") + t; };
  if (!SameBits(file.Background, doc.Background)) add("the background's pixels differ");
  if (file.Layers.size() != doc.Layers.size()) {
    add(std::to_string(file.Layers.size()) + " layers where the document has " + std::to_string(doc.Layers.size()));
    return s;
  }
  for (size_t i = 0; i < doc.Layers.size(); ++i) {
    const TLayerLook &f = file.Layers[i], &d = doc.Layers[i];
    const std::string layer = d.Name + ": ";
    if (!SameBits(f.Bitmap, d.Bitmap)) add(layer + "pixels differ");
    if (!(f.Location == d.Location))
      add(layer + "place " + RectText(f.Location) + " where it was " + RectText(d.Location));
    if (f.Opacity != d.Opacity) add(layer + "opacity " + Percent(f.Opacity) + " where it was " + Percent(d.Opacity));
    if (f.Blend != d.Blend) add(layer + BlendName(f.Blend) + " where it was " + BlendName(d.Blend));
    if (f.DrawMode != d.DrawMode)
      add(layer + DrawModeName(f.DrawMode) + " drawing where it was " + DrawModeName(d.DrawMode));
    if (f.Visible != d.Visible) add(layer + (f.Visible ? "shown" : "hidden") + " where it was not");
  }
  return s;
}

// --------------------------------------------------------------- the fixture

// While it lives, the program's modal windows are answered as a user
// answers them: each one that comes up is handed to `answer` at every tick
// of the event loop until it says it has answered (a window that is still
// working is looked at again later, never waited for inside a tick). One
// that is not answered within the forms' bound is noted in `unanswered` and
// closed.
class TKeptAnswerer {
 public:
  TKeptAnswerer(std::function<bool(QWidget&)> answer, std::vector<std::string>& unanswered) {
    FPoll.setInterval(5);
    QObject::connect(&FPoll, &QTimer::timeout, [this, answer = std::move(answer), &unanswered] {
      QWidget* m = QApplication::activeModalWidget();
      if (!m) {
        FAnswered.clear();
        FSince.clear();
        return;
      }
      if (FBusy || !m->isVisible() || FAnswered.count(m)) return;
      QElapsedTimer& since = FSince[m];
      if (!since.isValid()) since.start();
      FBusy = true;
      QPointer<QWidget> guard(m);
      const bool answered = answer(*m);
      FBusy = false;
      if (answered || !guard) {
        FAnswered.insert(m);
        return;
      }
      if (since.elapsed() < kFormWaitMs) return;
      unanswered.push_back(WidgetName(m) + " could not be answered with OK");
      FAnswered.insert(m);
      if (auto* d = qobject_cast<QDialog*>(m))
        d->reject();
      else
        m->close();
    });
    FPoll.start();
  }

 private:
  QTimer FPoll;
  bool FBusy = false;
  std::set<QWidget*> FAnswered;
  std::map<QWidget*, QElapsedTimer> FSince;
};

// A failure of the table, counted so that a verbose run can say which rows failed.
#define KEPT_FAILURE() ++Failures, ADD_FAILURE()

class KeptWorkTable : public TCommandSweep {
 public:
  // The command `name` of the menu bar, reached through its menus as a user
  // opens them; a dialog it brings up is answered with OK after `fill` set
  // its fields. Answers why the command cannot be reached, else empty.
  std::string Command(const std::string& name, const std::function<void(QWidget&)>& fill = {}) {
    QAction* a = NamedAction(name);
    QMenu* menu = a ? MenuBarMenuOf(a) : nullptr;
    if (!menu) return "not in the menus";
    if (std::string why = OpenMenuBarMenu(menu); !why.empty()) return why;
    if (!Reachable(a)) return "hidden or disabled";
    AnswerOk(fill);
    a->trigger();
    return {};
  }

  // Modal dialogs are answered with OK, after `fill` set their fields.
  void AnswerOk(const std::function<void(QWidget&)>& fill) {
    ModalAnswer = [fill](QWidget& w) {
      if (fill) fill(w);
      QAbstractButton* ok = OkButton(w);
      if (ok) ok->click();
      return ok != nullptr;
    };
  }
  // The dialog's OK button, found by its caption as a user finds it.
  static QAbstractButton* OkButton(QWidget& w) {
    for (QPushButton* b : w.findChildren<QPushButton*>())
      if (b->window() == &w && b->isVisible() && b->isEnabled() && b->text().remove('&') == "OK") return b;
    return nullptr;
  }

  // A slider stepped `steps` times to the right with the arrow key.
  static void StepSlider(TKvoCustomSlider* slider, int steps) {
    slider->setFocus();
    for (int i = 0; i < steps; ++i) QTest::keyClick(slider, Qt::Key_Right);
  }

  // A drag with the left button: pressed at `from`, moved there in steps,
  // released at `to`.
  static void Drag(QWidget* w, QPoint from, QPoint to) {
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4; ++i) {
      const QPoint at = from + (to - from) * i / 4;
      QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
      QApplication::sendEvent(w, &move);
    }
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
  }

  // The file dialog answered with `file`.
  void AnswerFile(const fs::path& file) {
    FileDialog = [file](QFileDialog& d) {
      d.selectFile(QString::fromStdString(file.string()));
      return int(QDialog::Accepted);
    };
  }

  // A file opened by its name through the program's open path (as a file
  // named on the command line or dropped on the window); the document it
  // opened, or null.
  TView* OpenFile(const fs::path& file) {
    FMessages.clear();
    form->OpenExternalFile(file.string());
    Settle();
    TView* v = form->ActiveView();
    return v && fs::path(v->Doc().FileName) == file ? v : nullptr;
  }

  // Save As with a file name: the program's save path, whose format the
  // name's extension chooses. Answers what went wrong, else empty.
  std::string SaveAs(const fs::path& file) {
    FMessages.clear();
    TView* v = form->ActiveView();
    if (!v) return "Save As: no document";
    const bool written = form->WriteDocument(*v, file.string());
    Settle();
    std::error_code ec;
    if (!written || !fs::exists(file, ec)) {
      std::string s = "Save As wrote no " + file.filename().string();
      for (const std::string& m : FMessages) s += " [" + m + "]";
      return s;
    }
    return {};
  }

  // Closes every document as a user does, with No to the save question.
  void CloseDocuments() {
    Answer = QMessageBox::No;
    for (TView* v : form->Views())
      if (QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(v->parentWidget())) sub->close();
    // The closed windows delete themselves as the event loop comes round.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(WaitFor([this] { return form->Views().empty() && form->MDIArea->subWindowList().isEmpty(); }));
  }

  // The selected layer dragged by (dx, dy) image pixels at 100 %, pressed
  // inside it.
  void DragSelectedLayer(TView& v, int dx, int dy) {
    TBitmapLayer* layer = v.Doc().Selection();
    ASSERT_NE(layer, nullptr);
    const TFloatRect r = layer->Location;
    const QPoint from = v.ImageView->ImageToView((r.Left + r.Right) / 2 - 2, (r.Top + r.Bottom) / 2 - 2).toPoint();
    Drag(v.ImageView->viewport(), from, from + QPoint(dx, dy));
    QApplication::processEvents();
  }

  // Image > Free Transform, the angle typed in the tool bar, then Validate.
  std::string FreeTransform(int angle) {
    if (std::string why = Command("mnFreeTransform"); !why.empty()) return why;
    if (!WaitFor([this] { return form->ToolBar3->isVisible(); })) return "the free-transform bar did not show";
    form->EditAngle->setValue(angle);
    auto* validate = qobject_cast<QAbstractButton*>(form->ToolBar3->widgetForAction(form->tbbValid));
    if (!validate || !validate->isEnabled()) return "no Validate button";
    validate->click();
    Settle();
    return {};
  }

  // Selection > Make a Selection, a rectangle drawn over the image (image
  // pixels at 100 %), then Image > Crop to Selection.
  std::string CropToSelection(QRect r) {
    if (std::string why = Command("mMakeSelection"); !why.empty()) return "Make a Selection " + why;
    TView* v = form->ActiveView();
    Drag(v->ImageView->viewport(), v->ImageView->ImageToView(r.left(), r.top()).toPoint(),
         v->ImageView->ImageToView(r.right() + 1, r.bottom() + 1).toPoint());
    Settle();
    if (v->Doc().Selector < 0) return "no selection was made";
    return Command("mnCrop2");
  }

  // Image > Levels: the window beside the document, its low input set, OK.
  std::string Levels(int lowInput) {
    if (std::string why = Command("mnLevels"); !why.empty()) return why;
    TfrmQTXLevelsTool& levels = frmQTXLevelsTool();
    if (!WaitShown(&levels)) return "the levels window did not show";
    levels.updwnLevelsLowInput->setValue(lowInput);
    levels.btbtnOK->click();
    if (!WaitFor([&levels] { return !levels.isVisible(); })) return "the levels window stayed";
    Settle();
    return {};
  }

  // An entry of the Effects menu that opens the filter gallery on its
  // effect: OK once the gallery has run the effect on the document.
  std::string GalleryEffect(const QString& category, const QString& entry,
                            const std::function<void(TFilterGalleryForm&)>& fill = {}) {
    QAction* a = nullptr;
    for (QAction* c : form->mnEffects->actions())
      if (c->menu() && c->menu()->objectName() == category)
        for (QAction* e : c->menu()->actions())
          if (e->objectName() == entry) a = e;
    if (!a) return "not in the Effects menu";
    if (std::string why = OpenMenuBarMenu(qobject_cast<QMenu*>(a->parent())); !why.empty()) return why;
    if (!Reachable(a)) return "hidden or disabled";
    // The user waits until the gallery has run the effect (and, with a value
    // set, until it has run it again), then clicks OK.
    auto filled = std::make_shared<bool>(!fill);
    ModalAnswer = [fill, filled](QWidget& w) {
      auto* g = qobject_cast<TFilterGalleryForm*>(&w);
      if (!g || !GalleryRan(*g)) return false;
      if (!*filled) {
        *filled = true;
        fill(*g);
        return false;
      }
      QAbstractButton* ok = OkButton(w);
      if (ok) ok->click();
      return ok != nullptr;
    };
    a->trigger();
    return {};
  }
  // The gallery has run its effect on the document and waits for the user.
  static bool GalleryRan(TFilterGalleryForm& g) {
    return !g.Run().LastEffectName.empty() && !g.Run().FilterRunning && g.Timers[2] && !g.Timers[2]->isActive();
  }

  // A tool of the tool palette, chosen in its toolbox and applied with its
  // Engage button; the run is over once the program takes commands again.
  std::string PaletteTool(const char* gallery, const char* group, const char* name) {
    TToolPal& p = ToolPal();
    if (p.RolledUp()) p.RollUp();
    p.SetFilterFocus(gallery, group, "");
    const TToolPaletteModel& m = p.Model();
    QWidget* button = nullptr;
    for (size_t i = 0; i < m.Page.Buttons.size() && i < p.Buttons.size(); ++i)
      if (m.Page.Buttons[i].Visible && m.Page.Buttons[i].Name == name) button = p.Buttons[i];
    if (!button) return std::string("no button ") + name + " in the palette";
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(40, 50));
    if (!WaitFor([&p] { return p.btnEngage->isEnabled(); })) return "Engage stays disabled";
    AnswerOk({});
    p.btnEngage->click();
    if (!WaitFor([this] {
          return !ProgramState().WorkInProgress && !ProgramState().ToolLock && form->menuBar()->isVisible();
        }))
      return "the tool's run did not end";
    Settle();
    return {};
  }

  // Image > Resynthesizer: the window beside the documents makes new
  // texture from the active document with Generate.
  std::string Resynthesizer() {
    if (std::string why = Command("mnResynthesizer"); !why.empty()) return why;
    TResynthesizerForm* r = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<TResynthesizerForm*>(w); f && f->isVisible()) r = f;
    if (!r || !WaitShown(r)) return "the resynthesizer did not show";
    r->btnOk->click();
    if (!WaitFor([r] { return !r->isVisible(); })) return "the resynthesizer stayed";
    Settle();
    return {};
  }

  // Layers > New Bitmap Layer with the patch picture.
  std::string NewBitmapLayer() {
    AnswerFile(LayerPicture);
    std::string why = Command("mnNewBitmapLayer");
    FileDialog = {};
    Settle();
    return why;
  }

  // --- the documents ---

  void WriteSources() {
    // The JPEG: soft colours with a fine grain, 64 x 48.
    TBitmap32 photo(64, 48);
    const TBitmap32 grain = NoiseBitmap(64, 48, 17);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        const TColor32 g = grain.Pixel(x, y);
        photo.SetPixel(x, y,
                       Color32(40 + x * 3 + (RedComponent(g) & 15), 60 + y * 3 + (GreenComponent(g) & 15),
                               200 - x * 2 + (BlueComponent(g) & 15)));
      }
    WriteBytes(Jpeg, EncodeJpeg(photo, 95));
    // The PNG: an opaque disc with a soft edge on a clear ground, and a
    // half-clear band.
    TBitmap32 cutout(64, 48);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        const double r = std::hypot(x - 31.5, y - 23.5);
        int a = r < 16 ? 255 : r < 22 ? int(255 * (22 - r) / 6) : 0;
        if (y >= 40 && y < 44) a = std::max(a, 128);
        const TColor32 g = grain.Pixel(x, y);
        cutout.SetPixel(x, y,
                        Color32(180 - x * 2 + (RedComponent(g) & 31), 40 + y * 4 + (GreenComponent(g) & 31),
                                20 + x * 3 + (BlueComponent(g) & 31), a));
      }
    SaveBitmap32ToPng(Png.string(), cutout);
    // The layer put over the JPEG: 24 x 24, nowhere clear.
    TBitmap32 patch(24, 24);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        const TColor32 g = grain.Pixel(x + 20, y + 10);
        patch.SetPixel(x, y,
                       Color32(220 - x * 8 + (RedComponent(g) & 31), 110 + y * 5 + (GreenComponent(g) & 31),
                               80 + x * 6 + (BlueComponent(g) & 31), 160 + (x + y) * 2));
      }
    SaveBitmap32ToPng(LayerPicture.string(), patch);
  }

  // Opens the row's document as a user makes it.
  TView* MakeDocument(unsigned doc) {
    TView* v = OpenFile(doc == kTransparentPng ? Png : Jpeg);
    if (!v || doc != kMultiplyLayer) return v;
    // Layers > New Bitmap Layer: the picture, put over the middle.
    if (std::string why = NewBitmapLayer(); !why.empty()) {
      KEPT_FAILURE() << "Layers > New Bitmap Layer: " << why;
      return nullptr;
    }
    if (!v->Doc().SelectedBitmapLayer()) {
      KEPT_FAILURE() << "the new bitmap layer is not selected";
      return nullptr;
    }
    const TBitmapLayerPlus* l = v->Doc().SelectedBitmapLayer();
    const TFloatRect put = l->Location;
    // Multiply, picked in the blend box with the arrow key.
    form->BlendComboBox->setFocus();
    QTest::keyClick(form->BlendComboBox, Qt::Key_Down);
    // 50 %, stepped down with the arrow key.
    form->OpacitySlider->setFocus();
    for (int i = 0; i < 200 && form->OpacitySlider->Value() > 50; ++i)
      QTest::keyClick(form->OpacitySlider, Qt::Key_Left);
    DragSelectedLayer(*v, 9, -5);
    Settle();
    if (l != v->Doc().SelectedBitmapLayer() || BlendName(ViewBlendIndexOf(l->Bitmap.OnPixelCombine)) != "Multiply" ||
        l->Bitmap.MasterAlpha != 128 || l->Location == put) {
      KEPT_FAILURE() << "the layer over the JPEG is not selected at Multiply, 50 % and moved from " << RectText(put);
      return nullptr;
    }
    return v;
  }

  // --- one row on one document ---

  void RunRow(size_t index, const TKeptRow& row, unsigned doc) {
    const std::string where = row.Name + " / " + DocumentName(doc);
    // Every modal window of the row is answered: with OK where a step asks
    // for it, else closed.
    FUnanswered.clear();
    ModalAnswer = {};
    TKeptAnswerer answerer(
        [this](QWidget& w) {
          if (ModalAnswer) return ModalAnswer(w);
          // No step of the row expects a window here.
          FUnanswered.push_back("an unexpected window came up: " + WidgetName(&w));
          if (auto* d = qobject_cast<QDialog*>(&w))
            d->reject();
          else
            w.close();
          return true;
        },
        FUnanswered);
    CloseDocuments();
    TView* v = MakeDocument(doc);
    ModalAnswer = {};
    if (!v) {
      KEPT_FAILURE() << where << ": the document could not be made";
      return;
    }
    Settle();
    const TDocumentLook before = LookAt(v->Doc());

    // The command.
    FMessages.clear();
    FDialogs.clear();
    const std::string why = row.Run(*this);
    Settle();
    ModalAnswer = {};
    if (!why.empty()) {
      KEPT_FAILURE() << where << ": the command cannot be given: " << why;
      return;
    }
    for (const std::string& d : FUnanswered) KEPT_FAILURE() << where << ": " << d;
    v = form->ActiveView();
    if (!v) {
      KEPT_FAILURE() << where << ": no document after the command";
      return;
    }
    const TDocumentLook after = LookAt(v->Doc());
    std::string messages;
    for (const std::string& m : FMessages) messages += " [" + m + "]";

    // The command did something.
    const bool changed = !SameBits(after.Shown.Grey, before.Shown.Grey) ||
                         !SameBits(after.Shown.White, before.Shown.White) ||
                         !SameBits(after.Background, before.Background) || after.Layers.size() != before.Layers.size();
    if (!changed && !(row.May & kMayNothing)) KEPT_FAILURE() << where << ": the document did not change" << messages;

    // The selected layer keeps what the user set; nothing is emptied.
    CheckKept(where, row, before, after);

    // Save As PNG and .qtx, close, open each again.
    const std::string stem = "row" + std::to_string(index) + "-" + std::to_string(doc);
    const fs::path png = dir.Path / (stem + ".png"), qtx = dir.Path / (stem + ".qtx");
    if (std::string e = SaveAs(png); !e.empty()) KEPT_FAILURE() << where << ": " << e;
    if (std::string e = SaveAs(qtx); !e.empty()) KEPT_FAILURE() << where << ": " << e;
    {
      const TDocumentLook saved = LookAt(form->ActiveView()->Doc());
      if (!SameBits(saved.Shown.Grey, after.Shown.Grey) || !SameBits(saved.Shown.White, after.Shown.White))
        KEPT_FAILURE() << where << ": saving changed the document";
    }
    CloseDocuments();
    if (TView* p = OpenFile(png)) {
      TBitmap32 held;
      LoadPngToBitmap32(png.string(), held);
      const std::string d = ShownDifference(ShownPictures(p->Doc()), after.Shown, kPngTolerance, &held);
      if (!d.empty()) KEPT_FAILURE() << where << " / PNG: " << d;
    } else {
      KEPT_FAILURE() << where << " / PNG: the file does not open";
    }
    CloseDocuments();
    if (TView* q = OpenFile(qtx)) {
      const TDocumentLook file = LookAt(q->Doc());
      std::string d = ShownDifference(file.Shown, after.Shown, 0);
      const std::string layers = LayerDifference(file, after);
      if (!layers.empty()) d += (d.empty() ? "" : "; ") + layers;
      if (!d.empty()) KEPT_FAILURE() << where << " / .qtx: " << d;
    } else {
      KEPT_FAILURE() << where << " / .qtx: the file does not open";
    }
    CloseDocuments();
  }

  void CheckKept(const std::string& where, const TKeptRow& row, const TDocumentLook& before,
                 const TDocumentLook& after) {
    const std::string because = row.Because[0] ? std::string(" (the row allows: ") + row.Because + ")" : std::string();
    auto find = [&after](const TBitmapLayer* o) -> const TLayerLook* {
      for (const TLayerLook& l : after.Layers)
        if (l.Object == o) return &l;
      return nullptr;
    };
    if (before.Selected) {
      const TLayerLook* was = nullptr;
      for (const TLayerLook& l : before.Layers)
        if (l.Object == before.Selected) was = &l;
      const TLayerLook* now = find(before.Selected);
      if (was && !now && !(row.May & kMayLayers))
        KEPT_FAILURE() << where << ": the selected layer " << was->Name << " went" << because;
      if (was && now) {
        const std::string layer = ": the selected layer " + was->Name + "'s ";
        if (now->Opacity != was->Opacity && !(row.May & kMayOpacity))
          KEPT_FAILURE() << where << layer << "opacity went from " << Percent(was->Opacity) << " to "
                         << Percent(now->Opacity) << because;
        if (now->Blend != was->Blend && !(row.May & kMayBlend))
          KEPT_FAILURE() << where << layer << "blend mode went from " << BlendName(was->Blend) << " to "
                         << BlendName(now->Blend) << because;
        if (!(now->Location == was->Location) && !(row.May & kMayMove))
          KEPT_FAILURE() << where << layer << "place went from " << RectText(was->Location) << " to "
                         << RectText(now->Location) << because;
      }
    }
    if (row.May & kMayEmpty) return;
    for (const TLayerLook& was : before.Layers) {
      const TLayerLook* now = find(was.Object);
      if (!now || !ShowsSomething(was.Bitmap, false) || was.Opacity == 0) continue;
      if (!ShowsSomething(now->Bitmap, false) || now->Opacity == 0)
        KEPT_FAILURE() << where << ": " << was.Name << " was emptied: no pixel of its " << now->Bitmap.Width() << " x "
                       << now->Bitmap.Height() << " shows" << because;
    }
    if (ShowsSomething(before.Background, before.OpaqueBackground) &&
        !ShowsSomething(after.Background, after.OpaqueBackground))
      KEPT_FAILURE() << where << ": the background was emptied: no pixel of its " << after.Background.Width() << " x "
                     << after.Background.Height() << " shows" << because;
  }

  static constexpr int kPngTolerance = 3;
  int Failures = 0;

  fs::path Jpeg, Png, LayerPicture;
  std::optional<TProgramTools> FTools;
  // Answers a modal window of the program: true once it has (OK clicked),
  // false while the window is not ready for it yet.
  std::function<bool(QWidget&)> ModalAnswer;
  std::vector<std::string> FUnanswered;

 protected:
  void SetUp() override {
    TCommandSweep::SetUp();
    FTools.emplace();
    ToolPal().UpDateToolPal();
    Jpeg = dir.Path / "sources" / "photo.jpg";
    Png = dir.Path / "sources" / "cutout.png";
    LayerPicture = dir.Path / "sources" / "patch.png";
    fs::create_directories(Jpeg.parent_path());
    WriteSources();
  }
  void TearDown() override {
    CloseDocuments();
    TCommandSweep::TearDown();
    FTools.reset();
  }
};

// --------------------------------------------------------------- the table

std::vector<TKeptRow> KeptWorkRows() {
  using T = KeptWorkTable;
  auto menu = [](const char* name, std::function<void(QWidget&)> fill = {}) {
    return [name, fill](T& t) { return t.Command(name, fill); };
  };
  const unsigned layered = kTransparentPng | kMultiplyLayer;
  const char* cutToWhatShows = kCutToWhatShows;
  return {
      {"Save As right after opening", [](T&) { return std::string(); }, kEveryDocument, kMayNothing,
       "nothing is done: the files keep the document as it was opened"},
      // ---- Image
      {"Image > Resize Image",
       menu("mnResize",
            [](QWidget& w) {
              auto& f = static_cast<TResizeForm&>(w);
              f.CheckBox->setChecked(false);
              f.ImageWidth->setValue(40);
            }),
       kEveryDocument, kMayMove, "the layers are scaled with the image"},
      {"Image > Expand Canvas",
       menu("mnExpand", [](QWidget& w) { static_cast<TExpandForm&>(w).ImageRight->setValue(10); }), kEveryDocument,
       kMayMove, "the layers stay on the picture, which moves by the border added at the left and top"},
      {"Image > Crop to Selection", [](T& t) { return t.CropToSelection(QRect(8, 6, 36, 28)); }, kEveryDocument,
       kMayMove, "the layers move with the picture's new corner"},
      {"Image > Flip Horizontal", menu("mnFlipHorz")},
      {"Image > Flip Vertical", menu("mnFlipVert")},
      {"Image > 180°", menu("mnRotate180")},
      {"Image > 90° Right", menu("mnRotate270"), kEveryDocument, kMayMove, "a layer turns about its centre"},
      {"Image > 90° Left", menu("mnRotate90"), kEveryDocument, kMayMove, "a layer turns about its centre"},
      // The seamless turns take square pictures only: the layer over the JPEG is one.
      {"Image > 45° Left Seamless", menu("mnRotate45Left"), kMultiplyLayer},
      {"Image > 45° Right Seamless", menu("mnRotate45Right"), kMultiplyLayer},
      {"Image > Free Transform", [](T& t) { return t.FreeTransform(20); }, layered, kMayMove,
       "the turned layer takes the frame it is turned in"},
      {"Image > Auto Adjust", menu("mnAutoAdjust")},
      {"Image > Levels", [](T& t) { return t.Levels(40); }},
      {"Image > Curves",
       menu("mnCurves",
            [](QWidget& w) { T::Drag(static_cast<TfrmQTXCurves&>(w).img32Graph, QPoint(128, 128), QPoint(128, 80)); })},
      {"Image > Color Balance",
       menu("mnColorBalance", [](QWidget& w) { static_cast<TColorBalanceForm&>(w).trckbrCyanToRed->setValue(60); })},
      {"Image > Adjust Colors",
       menu("mnColor", [](QWidget& w) { T::StepSlider(static_cast<TLutForm&>(w).SliderBrightness, 15); })},
      {"Image > Colors Change", menu("mnRecolor")},
      {"Image > Replace Colors", menu("mnColorExchange")},
      {"Image > Modify Fill Color", menu("mnModifyColor")},
      {"Image > Equalize Brightness", menu("mnEqualizeBrightness")},
      {"Image > Flare FX", menu("mnFlareFX"), kEveryDocument, kMayMove, cutToWhatShows},
      {"Image > Resynthesizer", [](T& t) { return t.Resynthesizer(); }},
      {"Image > Scrolling", menu("mnScroll", [](QWidget& w) { static_cast<TRollForm&>(w).OffsetX->setValue(10); })},
      {"Image > Spread", menu("mnSpread", [](QWidget& w) { static_cast<TSpreadForm&>(w).OffsetX->setValue(2); })},
      {"Image > Make Seamless", menu("mnMakeSeamless")},
      {"Image > Deformation",
       menu("mnDeformation", [](QWidget& w) { T::StepSlider(static_cast<TDeformForm&>(w).SliderTwist, 10); })},
      {"Image > Image Warping",
       menu("mnLiquify",
            [](QWidget& w) { T::Drag(static_cast<TLiquifyForm&>(w).View, QPoint(24, 20), QPoint(34, 26)); }),
       kEveryDocument, kMayMove, cutToWhatShows},
      {"Image > Transforming Perspective",
       menu("mnTransformingPerspective",
            [](QWidget& w) {
              auto& f = static_cast<TProjectiveForm&>(w);
              f.ButtonReset->click();
              const TFloatPoint corner = f.Tool.ScreenVertex(0);
              const QPoint at(int(std::lround(corner.X)), int(std::lround(corner.Y)));
              T::Drag(f.Src, at, at + QPoint(6, 4));
            }),
       kEveryDocument, kMayMove, "the layer takes the size of the straightened picture"},
      {"Image > Spherize", menu("mnSpherize"), kEveryDocument, kMayMove, "the layer takes the size of the sphere"},
      // ---- Layers
      {"Layers > New Bitmap Layer", [](T& t) { return t.NewBitmapLayer(); }, kEveryDocument, kMayLayers,
       "a layer is added"},
      {"Layers > New Layer From Background", menu("mnLayerFromBackground"), kEveryDocument, kMayEmpty | kMayLayers,
       "the background moves into a new layer at the bottom and is left clear"},
      {"Layers > Mask for Transparency",
       menu("mnMaskAlpha", [](QWidget& w) { static_cast<TRGBALoaderForm&>(w).mnInvert->trigger(); }), layered},
      {"Layers > Flatten Layer", menu("mnFlattenOne"), kMultiplyLayer, kMayLayers,
       "the selected layer is merged into the background"},
      {"Layers > Flatten All Layers", menu("mnFlatten"), layered, kMayLayers,
       "every layer is merged into the background"},
      {"Layers > Resize as background", menu("mSetSize"), kMultiplyLayer, kMayMove,
       "the layer takes the background's place and size"},
      {"Layers > Hide Layer", menu("mnShowHide"), layered},
      {"Layers > Delete", menu("mnDelete"), layered, kMayLayers, "the selected layer is taken away"},
      // ---- Effects: the plain commands
      {"Effects > Color Emboss", menu("mnColorEmboss3"), kEveryDocument, kMayMove, cutToWhatShows},
      {"Effects > Edge Emboss", menu("mnEdgeEmboss3"), kEveryDocument, kMayMove, cutToWhatShows},
      {"Effects > Emboss", menu("mnEmboss3"), kEveryDocument, kMayMove, cutToWhatShows},
      {"Effects > Find Edges", menu("mnFindEdges3"), kEveryDocument, kMayMove, cutToWhatShows},
      {"Effects > Find Edges More", menu("mnFindEdgesMore3"), kEveryDocument, kMayMove, cutToWhatShows},
      {"Effects > Trace Edges", menu("mnTraceEdges3"), kEveryDocument, kMayMove, cutToWhatShows},
      {"Effects > Anti-alias", menu("mnAntialias3"), kEveryDocument, kMayMove, cutToWhatShows},
      {"Effects > Blur", menu("mnBlur3"), kEveryDocument, kMayMove, cutToWhatShows},
      {"Effects > Blur More", menu("mnBlurMore3"), kEveryDocument, kMayMove, cutToWhatShows},
      {"Effects > Soften", menu("mnSoften3"), kEveryDocument, kMayMove, cutToWhatShows},
      {"Effects > Soften More", menu("mnSoftenMore3"), kEveryDocument, kMayMove, cutToWhatShows},
      {"Effects > Sharpen", menu("mnSharpen2"), kEveryDocument, kMayMove, cutToWhatShows},
      {"Effects > Sharpen More", menu("mnSharpenMore2"), kEveryDocument, kMayMove, cutToWhatShows},
      {"Effects > Unsharp Mask", menu("mnUnsharpMask2"), kEveryDocument, kMayMove, cutToWhatShows},
      {"Effects > Grayed", menu("mnGrayed3"), kEveryDocument, kMayMove, cutToWhatShows},
      {"Effects > Grayscale", menu("mnGrayscale3"), kEveryDocument, kMayMove, cutToWhatShows},
      {"Effects > Negative", menu("mnNegative3"), kEveryDocument, kMayMove, cutToWhatShows},
      {"Effects > Old Photo", menu("mnOldPhoto3"), kEveryDocument, kMayMove, cutToWhatShows},
      {"Effects > Solarize", menu("mnSolarize3"), kEveryDocument, kMayMove, cutToWhatShows},
      // ---- the tool palette: textures and a stage list of the gallery
      {"Palette > Textures > Copper Ovals", [](T& t) { return t.PaletteTool("Textures", "Mixable", "Copper Ovals"); }},
      {"Palette > Naturals > Grey Marble", [](T& t) { return t.PaletteTool("Naturals", "Material", "Grey Marble"); }},
      {"Palette > Gradients > Cream Flow", [](T& t) { return t.PaletteTool("Gradients", "Gradient 3", "Cream Flow"); }},
      {"Palette > Effects > Old Photo", [](T& t) { return t.PaletteTool("Effects", "Colors Change", "Old Photo"); }},
      {"Palette > stage list Crystal Jade", [](T& t) { return t.PaletteTool("Effects", "Stages", "Crystal Jade"); }},
  };
}

// One row for each entry of the Effects menu that opens the filter gallery.
std::vector<TKeptRow> GalleryRows(TMainFormQTX& form) {
  // Values set where the effect's defaults change nothing on these pictures.
  const std::map<QString, std::function<void(TFilterGalleryForm&)>> fills = {
      // Glint starts at the brightest pixels alone: the threshold to its lowest.
      {"mnGlint3", [](TFilterGalleryForm& g) { QTest::keyClick(g.ControlWidget("Slider88"), Qt::Key_Home); }},
  };
  std::vector<TKeptRow> rows;
  for (QAction* c : form.mnEffects->actions()) {
    if (!c->menu()) continue;
    for (QAction* a : c->menu()->actions()) {
      if (a->isSeparator() || a->data().toBool()) continue;
      const QString category = c->menu()->objectName(), entry = a->objectName();
      rows.push_back({"Effects > " + QString(a->text()).remove('&').remove("...").toStdString(),
                      [category, entry, fill = fills.count(entry) ? fills.at(entry) : nullptr](KeptWorkTable& t) {
                        return t.GalleryEffect(category, entry, fill);
                      },
                      kEveryDocument, kMayMove, kCutToWhatShows});
    }
  }
  return rows;
}

TEST_F(KeptWorkTable, EveryPixelCommandKeepsWhatTheUserMadeAndSavesWhatTheDocumentShows) {
  const char* only = std::getenv("QTX_KEPT_ROWS");
  const bool verbose = std::getenv("QTX_KEPT_VERBOSE") != nullptr;
  std::vector<TKeptRow> rows = KeptWorkRows();
  for (TKeptRow& r : GalleryRows(*form)) rows.push_back(std::move(r));
  for (size_t i = 0; i < rows.size(); ++i) {
    const TKeptRow& row = rows[i];
    if (only && row.Name.find(only) == std::string::npos) continue;
    for (unsigned doc : {kOpaqueJpeg, kTransparentPng, kMultiplyLayer}) {
      if (!(row.Documents & doc)) continue;
      QElapsedTimer clock;
      clock.start();
      const int failures = Failures;
      RunRow(i, row, doc);
      if (verbose)
        std::printf("%-40s %-32s %s %lld ms\n", row.Name.c_str(), DocumentName(doc),
                    Failures > failures ? "FAIL" : "ok", static_cast<long long>(clock.elapsed()));
    }
  }
}

}  // namespace
}  // namespace qtx::test
