// Files through the main window's own windows, as a user names them: the save
// dialogs ask before they replace the file that is really written, and a
// folder, a named pipe or a device named to be opened is refused with a
// message, whichever way it comes, without anything waiting on it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QtTest/QTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "codecs/jpeg_codec.h"
#include "document/file_errors.h"
#include "document/forms/image_options_form.h"
#include "document/forms/picture_dialogs.h"
#include "document/forms/view_form.h"
#include "form_waits.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "services/forms/message_box.h"
#include "services/language_manager.h"
#include "shell/forms/main_form.h"
#include "shell/main_form_fixture.h"
#include "test_support.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

class MainFormFilesTest : public test::TMainFormFixture {
 protected:
  void SetUp() override {
    test::TMainFormFixture::SetUp();
    SetMessageHandlers(
        [this](QWidget*, const QString& text, QMessageBox::StandardButtons, QMessageBox::Icon) {
          Questions.push_back(text.toStdString());
          return Answer;
        },
        [this](QWidget*, const QString& text, QMessageBox::Icon) { Messages.push_back(text.toStdString()); });
  }

  std::vector<std::string> Questions;
  QMessageBox::StandardButton Answer = QMessageBox::No;
};

// ------------------------------------------------------------- replacing a file

// What a user does in the save windows: the web export's options window is
// left with its "Save As..." button; in the save dialog the file type is
// chosen, the name typed and Enter pressed. Once the question about the
// existing file was answered, a dialog still open (No leaves the save dialog
// open for another name) is cancelled.
class TSaveWindowsUser {
 public:
  TSaveWindowsUser(const std::vector<std::string>& questions, int type, const fs::path& folder, const QString& typed)
      : FQuestions(questions), FAsked(questions.size()) {
    FPoll.setInterval(5);
    QObject::connect(&FPoll, &QTimer::timeout, [this, type, folder, typed] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!d || !d->isVisible()) return;
      if (FQuestions.size() > FAsked) {
        d->reject();
        return;
      }
      if (auto* save = dynamic_cast<TSavePictureDialog32*>(d)) {
        if (FTyped) return;
        FTyped = true;
        save->selectNameFilter(save->nameFilters().value(type));
        save->setDirectory(QString::fromStdString(folder.string()));
        auto* name = save->findChild<QLineEdit*>("fileNameEdit");
        name->setText(typed);
        QTest::keyClick(name, Qt::Key_Return);
      } else if (auto* options = dynamic_cast<TImageOptionsForm*>(d)) {
        // Its save dialog runs inside the click: after this look ends, so
        // that the next look finds it.
        QMetaObject::invokeMethod(options->btnOK, &QPushButton::click, Qt::QueuedConnection);
      }
    });
    FPoll.start();
  }
  bool Typed() const { return FTyped; }

 private:
  const std::vector<std::string>& FQuestions;
  size_t FAsked;
  bool FTyped = false;
  QTimer FPoll;
};

TEST_F(MainFormFilesTest, EverySaveAsksBeforeItReplacesTheFileItReallyWrites) {
  TBitmap32 photo(8, 6);
  photo.Clear(0xFF3060A0u);
  const std::string photoBytes = EncodeJpeg(photo, 90);
  // Each save proposes or is given the name "a"; the file it writes is "a"
  // with the chosen type's extension, which is already there.
  const struct {
    const char* What;
    bool OpenedPhoto;  // the document is a.jpg opened (else a new image)
    std::function<void(TMainFormQTX&)> Save;
    int Type;  // the file type chosen in the save dialog
    const char* Written;
    bool Renames;  // the document takes the written file's name
  } cases[] = {
      {"Save As of the opened photo", true, [](TMainFormQTX& f) { f.SaveAs1Click(); }, 2, "a.jpg", true},
      {"Save of a new image", false, [](TMainFormQTX& f) { f.Save1Click(); }, 2, "a.jpg", true},
      {"Save Layer As", false, [](TMainFormQTX& f) { f.SaveLayerAs(); }, 4, "a.png", false},
      {"the web export's Save As", true, [](TMainFormQTX& f) { f.mnExporttotheWebClick(); }, 0, "a.jpg", true},
  };
  int folderNumber = 0;
  for (const auto& c : cases) {
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
      SCOPED_TRACE(std::string(c.What) + (answer == QMessageBox::Yes ? ", Yes" : ", No"));
      const fs::path folder = dir / ("case" + std::to_string(++folderNumber));
      fs::create_directories(folder);
      const fs::path written = folder / c.Written;
      test::WriteBytes(folder / "a.jpg", photoBytes);
      const std::string before = "the file that was there";
      if (written.extension() != ".jpg") test::WriteBytes(written, before);
      const std::string old = test::ReadBytes(written);
      TView* v = nullptr;
      if (c.OpenedPhoto) {
        ASSERT_TRUE(form->OpenImage((folder / "a.jpg").string(), false));
        v = form->ActiveView();
      } else {
        v = form->CreateNewImage(8, 6, 0xFFFFFFFFu);
      }
      ASSERT_NE(v, nullptr);
      // The document changed since: what a save writes differs from the file.
      v->Doc().Background.Clear(0xFF00C000u);
      if (TBitmapLayerPlus* layer = v->Doc().NewBitmapLayer(4, 4)) {
        layer->Bitmap.Clear(0xFFC00000u);
        v->Doc().SetSelection(layer);
      }
      v->Doc().UndoRedo().SetModified(true);
      const std::string name = v->Doc().FileName;
      Questions.clear();
      Messages.clear();
      Answer = answer;
      TSaveWindowsUser user(Questions, c.Type, folder, "a");
      c.Save(*form);
      EXPECT_TRUE(user.Typed());
      ASSERT_EQ(Questions.size(), 1u);
      EXPECT_EQ(Questions[0], "File " + written.string() + " exists, Overwrite?");
      EXPECT_EQ(Messages, std::vector<std::string>());
      if (answer == QMessageBox::No) {
        EXPECT_EQ(test::ReadBytes(written), old);
        EXPECT_EQ(v->Doc().FileName, name);
        EXPECT_TRUE(v->Doc().UndoRedo().Modified());
      } else {
        EXPECT_NE(test::ReadBytes(written), old);
        EXPECT_EQ(v->Doc().FileName, c.Renames ? written.string() : name);
      }
      // No other file was written beside it.
      int files = 0;
      for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++files;
      EXPECT_EQ(files, written.extension() == ".jpg" ? 1 : 2);
    }
  }
}

// A name typed with the type's extension is asked about once, by the
// program, not also by the file dialog; a new name is not asked about.
TEST_F(MainFormFilesTest, OneQuestionForATypedExistingNameNoneForANewOne) {
  for (const char* typed : {"b.png", "c"}) {
    SCOPED_TRACE(typed);
    test::WriteBytes(dir / "b.png", "the file that was there");
    TView* v = form->CreateNewImage(8, 6, 0xFFFFFFFFu);
    Questions.clear();
    Answer = QMessageBox::Yes;
    TSaveWindowsUser user(Questions, 4, dir.Path, typed);
    form->SaveAs1Click();
    EXPECT_EQ(Questions.size(), std::string(typed) == "b.png" ? 1u : 0u);
    EXPECT_EQ(v->Doc().FileName, (dir / (std::string(typed) == "b.png" ? "b.png" : "c.png")).string());
    EXPECT_FALSE(v->Doc().UndoRedo().Modified());
  }
}

// ------------------------------------------------------------- image options

// File > Image Options... is always enabled: it shows every page of the
// options window (JPEG, GIF, PNG), whatever pages a save dialog left, with the
// page of the active document's file type, the one its Save writes, in front;
// for a type without a page the page in front stays as it was.
TEST_F(MainFormFilesTest, ImageOptionsShowsEveryPageWithTheDocumentsTypeInFront) {
  // The File menu opened and its item chosen: "disabled", or the window's
  // tabs that show and, after "/", the page in front ("none" when hidden).
  QAction* item = form->findChild<QAction*>("mnImageOptions");
  ASSERT_NE(item, nullptr);
  const auto imageOptions = [this, item]() -> std::string {
    emit form->FileMenu->aboutToShow();
    if (!item->isEnabled()) return "disabled";
    std::string seen = "not shown";
    TImageOptionsForm* f = form->ImageOptionsForm;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (QApplication::activeModalWidget() != f) return;
      poll.stop();
      QStringList shown;
      for (int i = 0; i < f->PageControl->count(); ++i)
        if (f->PageControl->isTabVisible(i)) shown << f->PageControl->tabText(i);
      const int current = f->PageControl->currentIndex();
      const bool front = current >= 0 && f->PageControl->isTabVisible(current);
      seen = shown.join(",").toStdString() + " / " +
             (front ? f->PageControl->tabText(current).toStdString() : std::string("none"));
      f->btnCancel->click();
    });
    poll.start();
    item->trigger();
    return seen;
  };
  // No document: the options are set all the same.
  EXPECT_EQ(imageOptions().substr(0, 15), "JPEG,GIF,PNG / ");
  // A save dialog that used the PNG type hid the pages of the types it does
  // not offer options for: they show again.
  TView* saved = form->CreateNewImage(8, 6, 0xFFFFFFFFu);
  {
    TSaveWindowsUser user(Questions, 4, dir.Path, "a");
    form->SaveAs1Click();
    ASSERT_TRUE(user.Typed());
  }
  ASSERT_EQ(saved->Doc().FileName, (dir / "a.png").string());
  EXPECT_EQ(imageOptions(), "JPEG,GIF,PNG / PNG");
  TBitmap32 photo(8, 6);
  photo.Clear(0xFF3060A0u);
  test::WriteBytes(dir / "photo.jpg", EncodeJpeg(photo, 90));
  ASSERT_TRUE(form->OpenImage((dir / "photo.jpg").string(), false));
  EXPECT_EQ(imageOptions(), "JPEG,GIF,PNG / JPEG");
  const struct {
    const char* Name;  // the document's file name, "" for a new image
    const char* Front;
  } cases[] = {{"b.GIF", "GIF"},  {"c.bmp", "GIF"}, {"d.JPEG", "JPEG"}, {"e.qtx", "JPEG"},
               {"f.png", "PNG"},  {"g.tif", "PNG"}, {"", "PNG"},         {"h.jpg", "JPEG"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TView* v = form->CreateNewImage(8, 6, 0xFFFFFFFFu);
    if (*c.Name) v->Doc().FileName = (dir / c.Name).string();
    EXPECT_EQ(imageOptions(), std::string("JPEG,GIF,PNG / ") + c.Front);
  }
  // The PNG document active again shows its page in front again.
  form->MDIArea->setActiveSubWindow(form->MDIArea->subWindowList().at(0));
  ASSERT_EQ(form->ActiveView()->Doc().FileName, (dir / "a.png").string());
  EXPECT_EQ(imageOptions(), "JPEG,GIF,PNG / PNG");
}

// ------------------------------------------------------------- special files

// Lets a reader held on a named pipe go after a bound (a writer opens the
// pipe and closes it again), so that a test of a hang fails instead of
// hanging.
class TPipeRelease {
 public:
  explicit TPipeRelease(fs::path pipe) : FPipe(std::move(pipe)), FThread([this] { Run(); }) {}
  ~TPipeRelease() {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FDone = true;
    }
    FChanged.notify_all();
    FThread.join();
  }
  bool Released() const { return FReleased; }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(FMutex);
    if (FChanged.wait_for(lock, std::chrono::milliseconds(test::kFormWaitMs), [this] { return FDone; })) return;
    FReleased = true;
    while (!FDone) {
      const int writer = ::open(FPipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
      FChanged.wait_for(lock, std::chrono::milliseconds(50), [this] { return FDone; });
    }
  }
  fs::path FPipe;
  std::mutex FMutex;
  std::condition_variable FChanged;
  bool FDone = false;
  std::atomic<bool> FReleased{false};
  std::thread FThread;
};

// Types the path into the open dialog and presses Enter.
void AnswerTheOpenDialog(QTimer& poll, const fs::path& path) {
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&poll, path] {
    auto* open = dynamic_cast<TOpenPictureDialog32*>(QApplication::activeModalWidget());
    if (!open || !open->isVisible()) return;
    poll.stop();
    open->setDirectory(QString::fromStdString(path.parent_path().string()));
    auto* name = open->findChild<QLineEdit*>("fileNameEdit");
    name->setText(QString::fromStdString(path.filename().string()));
    QTest::keyClick(name, Qt::Key_Return);
  });
  poll.start();
}

TEST_F(MainFormFilesTest, WhatIsNoFileIsRefusedWithAMessageFromEveryWayToOpenIt) {
  const fs::path pipe = dir / "fifo.png";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
  const fs::path folder = dir / "x.png";
  fs::create_directories(folder);
  const fs::path device = "/dev/zero";
  const struct {
    const char* Way;
    std::function<void(const fs::path&)> Open;
    bool Folders;  // a folder can be named this way (the open dialog goes into it)
  } ways[] = {
      {"File > Open",
       [this](const fs::path& p) {
         QTimer poll;
         AnswerTheOpenDialog(poll, p);
         form->mOpen1->trigger();
       },
       false},
      {"the command line", [this](const fs::path& p) { form->OpenExternalFile(p.string()); }, true},
      {"a second start",
       [this](const fs::path& p) {
         form->WMOpenFile(QString::fromStdString(p.string()));
         ASSERT_TRUE(test::WaitFor([this] {
           form->AppEventsIdle();
           return ProgramState().PendingFiles.empty() && !Messages.empty();
         }));
       },
       true},
      {"a drop",
       [this](const fs::path& p) {
         QMimeData data;
         data.setUrls({QUrl::fromLocalFile(QString::fromStdString(p.string()))});
         QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(form.get(), &enter);
         QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(form.get(), &drop);
       },
       true},
      {"the recent files", [this](const fs::path& p) { form->MRUManagerClick(p.string()); }, true},
  };
  for (const auto& way : ways) {
    for (const fs::path& file : {pipe, device, folder}) {
      if (file == folder && !way.Folders) continue;
      SCOPED_TRACE(std::string(way.Way) + ": " + file.string());
      Messages.clear();
      const size_t views = form->Views().size();
      TPipeRelease release(pipe);
      way.Open(file);
      EXPECT_FALSE(release.Released()) << "the program waited on the pipe";
      EXPECT_EQ(Messages, std::vector<std::string>{NotAFileText(file)});
      EXPECT_EQ(form->Views().size(), views);
    }
  }
  // The program goes on: a picture opens.
  TBitmap32 picture(4, 3);
  picture.Clear(0xFF102030u);
  test::WriteBytes(dir / "fine.jpg", EncodeJpeg(picture, 90));
  form->OpenExternalFile((dir / "fine.jpg").string());
  EXPECT_EQ(form->Views().size(), 1u);
}

// A file the system cannot read (a link to the memory of this process:
// reading it fails with EIO, though its size reads as 0) is told as one that
// cannot be read, with the system's reason, in the language in use; no
// reader calls it damaged, and no document is left open.
TEST_F(MainFormFilesTest, AFileThatFailsToReadIsToldSoWithTheSystemsReason) {
  const std::string reason = std::strerror(EIO);
  const struct {
    const char* Name;  // a picture, a document, the two exchange files
    bool French;
  } cases[] = {{"memory.png", false}, {"memory.qtx", true}, {"memory.qtxx", false}, {"memory.qtxx2", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + (c.French ? " in French" : ""));
    const fs::path link = dir / c.Name;
    fs::create_symlink("/proc/self/mem", link);
    if (c.French) TranslationTable() = ReadLanguageConstants(GetExeFolder() / "Francais.lng");
    Messages.clear();
    QTimer poll;
    AnswerTheOpenDialog(poll, link);
    form->mOpen1->trigger();
    TranslationTable().clear();
    EXPECT_EQ(Messages, std::vector<std::string>{c.French ? "Erreur de chargement : Impossible de lire \"" +
                                                                 link.string() + "\" : " + reason
                                                           : "Load Error : Cannot read \"" + link.string() +
                                                                 "\": " + reason});
    EXPECT_EQ(form->Views().size(), 0u);
  }
}

}  // namespace
}  // namespace qtx
