// The command sweep: every command of a window is triggered through the real
// window with a document open, and something a user can see must follow. A
// window appears (a modal one is recorded and closed again), a message or a
// question is shown, the documents, their layers or pixels change, the
// settings file or a file in the test's folder changes, or the main window's
// status line or title says something new. A command that does nothing by
// design is listed in its window's table with the reason.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "document/forms/view_form.h"
#include "effects/effect_services.h"
#include "engine/engine_instance.h"
#include "engine/texture_parameters_state.h"
#include "form_waits.h"
#include "os/folders.h"
#include "services/forms/message_box.h"
#include "services/forms/modal_dialogs.h"
#include "shell/forms/main_form.h"
#include "shell/main_form_fixture.h"
#include "textures/preset_store.h"
#include "textures/special_recipes.h"
#include "textures/texture_driver.h"
#include "textures/texture_recipes.h"

namespace qtx::test {

// What the user can see of the program at one moment.
struct TSweepState {
  std::set<const QWidget*> Windows;  // visible top-level windows
  std::vector<uint64_t> Documents;   // one fingerprint per open document, in window order
  uint64_t Settings = 0;             // the settings file's bytes
  uint64_t Files = 0;                // names and sizes of the files under the test's folder
  std::string Status, Title;
};

inline uint64_t SweepMix(uint64_t h, uint64_t v) { return (h ^ v) * 0x100000001B3ull; }

inline uint64_t SweepHash(const TBitmap32& b) {
  uint64_t h = SweepMix(0xCBF29CE484222325ull, uint64_t(b.Width()) << 32 | uint32_t(b.Height()));
  const TColor32* p = b.Bits();
  const size_t n = size_t(b.Width()) * size_t(b.Height());
  for (size_t i = 0; i < n; ++i) h = SweepMix(h, p[i]);
  return h;
}

// The document as a user sees it: its layers (pixels, place, visibility and
// order), the selected layer, the background, its mode and its caption.
inline uint64_t DocumentFingerprint(TView& v) {
  TDocument& d = v.Doc();
  uint64_t h = SweepHash(d.Background);
  h = SweepMix(h, uint64_t(d.LayerCount()));
  for (int i = 0; i < d.LayerCount(); ++i) {
    const TBitmapLayer* l = d.Layer(i);
    h = SweepMix(h, SweepHash(l->Bitmap));
    h = SweepMix(h, uint64_t(l->Visible));
    h = SweepMix(h, uint64_t(int64_t(l->Location.Left * 16)) ^ uint64_t(int64_t(l->Location.Top * 16)) << 20 ^
                        uint64_t(int64_t(l->Location.Right * 16)) << 40);
    h = SweepMix(h, uint64_t(int64_t(l->Location.Bottom * 16)));
  }
  h = SweepMix(h, uint64_t(d.IndexOf(d.Selection()) + 2));
  h = SweepMix(h, uint64_t(d.Mode));
  h = SweepMix(h, std::hash<std::string>()(v.windowTitle().toStdString()));
  return h;
}

inline uint64_t FileFingerprint(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return 0;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::hash<std::string>()(bytes) | 1;
}

// The files under `folder` (names, sizes and times), the program's work
// folder `except` left out: an undo point written there is no change a user
// sees.
inline uint64_t FolderFingerprint(const std::filesystem::path& folder, const std::filesystem::path& except = {}) {
  uint64_t h = 0;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!except.empty() && it->path() == except) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(ec)) continue;
    const auto time = it->last_write_time(ec).time_since_epoch().count();
    h += SweepMix(SweepMix(std::hash<std::string>()(it->path().string()), uint64_t(it->file_size(ec))), uint64_t(time));
  }
  return h;
}

// What a triggered command did.
struct TSweepOutcome {
  std::vector<std::string> Dialogs;   // modal dialogs that came up (class, name and title), closed again
  std::vector<std::string> Windows;   // modeless windows that appeared
  std::vector<std::string> Messages;  // message boxes and questions
  bool DocumentsChanged = false;      // a document opened, closed or changed
  bool SettingsChanged = false;
  bool FilesChanged = false;
  bool StatusChanged = false;         // the status line or the main window's title
  bool Any() const {
    return !Dialogs.empty() || !Windows.empty() || !Messages.empty() || DocumentsChanged || SettingsChanged ||
           FilesChanged || StatusChanged;
  }
  std::string Describe() const {
    std::string s;
    for (const auto& d : Dialogs) s += " dialog[" + d + "]";
    for (const auto& w : Windows) s += " window[" + w + "]";
    for (const auto& m : Messages) s += " message[" + m + "]";
    if (DocumentsChanged) s += " documents";
    if (SettingsChanged) s += " settings";
    if (FilesChanged) s += " files";
    if (StatusChanged) s += " status";
    return s.empty() ? " nothing" : s;
  }
};

inline std::string WidgetName(const QWidget* w) {
  return std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() + " \"" +
         w->windowTitle().toStdString() + "\"";
}

// While it lives, the program's modal windows are answered as a user who
// closes them: each new one is recorded in `dialogs`, handed to `respond`,
// then rejected (or closed) when it is still up. With a `popups` list, pop-up
// menus are recorded there and closed too. `keep` is a modal window that is
// the one under test and stays.
class TModalAnswerer {
 public:
  TModalAnswerer(std::vector<std::string>& dialogs, std::function<void(QWidget&)> respond,
                 std::vector<std::string>* popups = nullptr, const QWidget* keep = nullptr) {
    FPoll.setInterval(5);
    QObject::connect(&FPoll, &QTimer::timeout, [this, &dialogs, respond = std::move(respond), popups, keep] {
      if (popups) {
        if (QWidget* p = QApplication::activePopupWidget()) {
          popups->push_back(WidgetName(p));
          p->close();
          return;
        }
      }
      QWidget* m = QApplication::activeModalWidget();
      if (!m || !m->isVisible() || m == keep || FAnswered.count(m)) return;
      FAnswered.insert(m);
      dialogs.push_back(WidgetName(m));
      QPointer<QWidget> guard(m);
      if (respond) respond(*m);
      if (!guard) return;
      if (auto* d = qobject_cast<QDialog*>(guard.data()); d && d->isVisible()) d->reject();
      else if (guard && guard->isVisible()) guard->close();
    });
    FPoll.start();
  }

 private:
  QTimer FPoll;
  std::set<QWidget*> FAnswered;
};

// A shown main window whose questions, messages, modal dialogs and file
// dialogs are recorded and answered (No, Cancel, closed) so that a sweep runs
// through every command without a user.
class TSweepFixture : public TMainFormFixture {
 protected:
  void SetUp() override {
    TMainFormFixture::SetUp();
    SetMessageHandlers(
        [this](QWidget*, const QString& text, QMessageBox::StandardButtons, QMessageBox::Icon) {
          FMessages.push_back(text.toStdString());
          return Answer;
        },
        [this](QWidget*, const QString& text, QMessageBox::Icon) { FMessages.push_back(text.toStdString()); });
    SetFileDialogHandler([this](QFileDialog& d) {
      FDialogs.push_back("QFileDialog \"" + d.windowTitle().toStdString() + "\"");
      return FileDialog ? FileDialog(d) : int(QDialog::Rejected);
    });
  }
  void TearDown() override {
    SetFileDialogHandler({});
    CloseModelessWindows();
    TMainFormFixture::TearDown();
  }

  TSweepState State() {
    TSweepState s;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) s.Windows.insert(w);
    for (TView* v : form->Views()) s.Documents.push_back(DocumentFingerprint(*v));
    s.Settings = FileFingerprint(DefaultSettingsIniPath());
    s.Files = FolderFingerprint(dir.Path, dir.Path / "work");
    s.Status = form->MessagePanel ? form->MessagePanel->text().toStdString() : std::string();
    s.Title = form->windowTitle().toStdString();
    return s;
  }

  static TSweepOutcome Compare(const TSweepState& before, const TSweepState& after) {
    TSweepOutcome o;
    for (const QWidget* w : after.Windows)
      if (!before.Windows.count(w)) o.Windows.push_back(WidgetName(w));
    o.DocumentsChanged = before.Documents != after.Documents;
    o.SettingsChanged = before.Settings != after.Settings;
    o.FilesChanged = before.Files != after.Files;
    o.StatusChanged = before.Status != after.Status || before.Title != after.Title;
    return o;
  }

  // Runs `trigger` as the user's command. A modal dialog that comes up is
  // recorded and handed to `Respond` (by default it is rejected); the sweep
  // then waits, with the forms' bound, until something visible happened.
  // `expectAction` false: the command is listed as inert, nothing is waited for.
  TSweepOutcome Sweep(const std::function<void()>& trigger, bool expectAction = true) {
    FMessages.clear();
    FDialogs.clear();
    const TSweepState before = State();
    TModalAnswerer answerer(FDialogs, Respond);
    trigger();
    QApplication::processEvents();
    TSweepOutcome o;
    auto collect = [&] {
      o = Compare(before, State());
      o.Dialogs = FDialogs;
      o.Messages = FMessages;
      return o.Any();
    };
    if (expectAction) (void)WaitFor(collect);
    else collect();
    return o;
  }

  // Closes the modeless windows a command left open (not the main window and
  // its palettes, which the fixture keeps), so that the next row starts from
  // the same screen.
  void CloseModelessWindows(const std::set<const QWidget*>& keep = {}) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible() || w == form.get() || keep.count(w)) continue;
      if (w == &ToolPal()) continue;
      w->close();
    }
    // Closed windows that delete themselves go before the next row starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }

  // The menu opens as a user opens it, so that its items take their states.
  static void OpenMenu(QMenu* menu) {
    for (QMenu* m = menu; m; m = qobject_cast<QMenu*>(m->parent())) emit m->aboutToShow();
    emit menu->aboutToShow();
  }

  // Answer of the question boxes (No unless a row sets another).
  QMessageBox::StandardButton Answer = QMessageBox::No;
  // Called with each modal dialog once it is up; whatever it leaves open is
  // rejected afterwards.
  std::function<void(QWidget&)> Respond;
  // Answers a file dialog (default: cancelled).
  std::function<int(QFileDialog&)> FileDialog;

  // The messages and questions shown, and the modal dialogs and file dialogs
  // that came up, since the last Sweep began.
  std::vector<std::string> FMessages, FDialogs;
};

// What the program's start sets up for the tools before its main window:
// the gradient presets, the engine, the preset store (the user's copy in the
// user's data folder of the moment) and the texture recipes. The store goes
// back to its files when the object goes.
class TProgramTools {
 public:
  TProgramTools() : FShippedStore(PropertiesForm().ShippedFile()), FUserStore(PropertiesForm().UserFile()) {
    ParametersForm().LoadGradientPresets(GetExeFolder(), GetUserDataFolder());
    SetEffectEngine(&Cal());
    SetInstallPath();
    RegisterSpecialTextureRecipes();
    PropertiesForm().SetStore(GetExeFolder() / kPresetStoreFile, GetUserDataFolder() / kPresetStoreFile);
    RegisterTextureRecipes();
  }
  ~TProgramTools() { PropertiesForm().SetStore(FShippedStore, FUserStore); }
  TProgramTools(const TProgramTools&) = delete;
  TProgramTools& operator=(const TProgramTools&) = delete;

 private:
  std::filesystem::path FShippedStore, FUserStore;
};

// One row of a window's table: the command by its object name, and either
// nothing (it must visibly act) or the reason it is inert in this program.
struct TSweepRow {
  const char* Name;
  const char* InertBecause = nullptr;
};

}  // namespace qtx::test
