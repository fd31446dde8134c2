// The main window's remaining commands on a real window: the File menu's
// states, Export to the Web through the options window, the hand-off to the
// sister program (a stand-in script, or none), the web links, and the
// download list against a server on the loopback address.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <chrono>
#include <ctime>

#include "codecs/bmp_codec.h"
#include "document/forms/image_options_form.h"
#include "document/forms/picture_dialogs.h"
#include "document/forms/view_form.h"
#include "form_waits.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "services/forms/message_box.h"
#include "services/forms/modal_dialogs.h"
#include "shell/download_list.h"
#include "shell/forms/download_news_form.h"
#include "shell/forms/http_get_file.h"
#include "shell/forms/download_form.h"
#include "shell/forms/welcome_form.h"
#include "shell/forms/main_form.h"
#include "shell/main_form_fixture.h"
#include "shell/loopback_http_server.h"
#include "shell/sister_program.h"
#include "services/forms/open_link.h"
#include "shell/web_links.h"
#include "test_support.h"
#include "tools/forms/render3d_form.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

// Compared as a whole string with what the message handler recorded, so a change to the program's
// wording has to be made here as well.
constexpr const char* kDownloadsTestWebError = "An error is occurred, verify your web connection and try again.";

// Each test gets a freshly built main window whose folders lie in a temporary directory. Message
// boxes and web addresses go to handlers that answer at once, so no test waits for a user or
// starts a browser.
class MainFormDownloadsTest : public ::testing::Test {
 protected:
  // The folder overrides and handlers go in before the window is constructed, because it reads its
  // settings while being built and would otherwise find the user's own.
  void SetUp() override {
    ResetProgramState();
    SetWorkFolderOverride(dir.Path / "work folder");  // a blank in the exchange file's path
    SetDocumentsFolderOverride(dir.Path / "docs");
    SetUserDataFolderOverride(dir.Path / "data");
    // The first handler answers questions with No and records nothing. Only plain messages reach
    // Messages, so the counts checked in the tests leave questions out.
    SetMessageHandlers([](QWidget*, const QString&, QMessageBox::StandardButtons,
                          QMessageBox::Icon) { return QMessageBox::No; },
                       [this](QWidget*, const QString& text, QMessageBox::Icon) {
                         Messages.push_back(text.toStdString());
                       });
    // Returning true reports the address as opened, so the caller takes the path of success while
    // the test only keeps the text.
    SetWebAddressOpener([this](const std::string& a) {
      Opened.push_back(a);
      return true;
    });
    form = std::make_unique<TMainFormQTX>();
    // No welcome window from the start-up check: it would take the keyboard
    // from the test's windows at a moment of its own.
    form->ShowWelcomeWindow = nullptr;
    form->show();
    // A window the test opened before would lose the keyboard to the palettes.
    ASSERT_TRUE(test::StartedUp(*form));
    form->HTTPGetFile->Options.ConnectTimeout = 5;
  }
  // The window goes first and the overrides after it: its destruction writes settings to the
  // documents folder, and the handlers it may call capture this fixture.
  void TearDown() override {
    // A modified document would ask about saving when its window goes. The loop reads through
    // form, so a test that destroys the window has to make a new one before it ends.
    for (TView* v : form->Views()) v->Doc().UndoRedo().SetModified(false);
    form.reset();
    SetMessageHandlers({}, {});
    SetFileDialogHandler({});
    SetWebAddressOpener({});
    SetWorkFolderOverride({});
    SetDocumentsFolderOverride({});
    SetUserDataFolderOverride({});
  }
  // Settings of the program ([Web]) and of the sister program ([Install]).
  void Settings(const std::string& text) {
    // create_directories accepts a folder that is already there, so a test may call this several
    // times to change settings while the window is open.
    fs::create_directories(dir / "docs" / "Corvalin");
    test::WriteBytes(dir / "docs" / "Corvalin" / "qtx.ini", text);
  }
  void SisterSettings(const std::string& text) {
    fs::create_directories(dir / "docs" / "Corvalin MS");
    test::WriteBytes(dir / "docs" / "Corvalin MS" / "Corvalin MS.ini", text);
  }
  // Runs `act` once `dialog` is the active modal window.
  std::unique_ptr<QTimer> WhenModal(QWidget* dialog, std::function<void()> act) {
    // A modal window blocks its caller in a nested event loop, so the action has to be armed
    // before the command is called. The caller must keep the returned timer: destroying it ends
    // the polling, and the actions refer to locals of the test.
    auto poll = std::make_unique<QTimer>();
    poll->setInterval(5);
    QTimer* p = poll.get();
    // The lambda takes the raw pointer because the unique_ptr is moved out to the caller. The
    // connection belongs to the timer and ends with it.
    QObject::connect(p, &QTimer::timeout, [p, dialog, act] {
      // Only this very window counts. While another modal window is in front, the timer goes on
      // polling; if `dialog` never becomes active, `act` never runs and the test's variables keep
      // their initial values.
      if (QApplication::activeModalWidget() != dialog) return;
      // Stopped before `act`, which may run an event loop itself or leave the window open. Another
      // tick would then run the action a second time.
      p->stop();
      act();
    });
    poll->start();
    return poll;
  }
  // Makes an opaque 6 x 4 image and only gives it a name; nothing is written to disk. The view
  // stays with the form, so the reference is good only while the form keeps it open.
  TView& Document(const std::string& fileName) {
    TView* v = form->CreateNewImage(6, 4, 0xFF336699u);
    v->Doc().FileName = fileName;
    return *v;
  }

  // Declared before form, so it is destroyed after it and the folders outlast the window even
  // without TearDown.
  test::TTempDir dir;
  std::unique_ptr<TMainFormQTX> form;
  std::vector<std::string> Messages;
  std::vector<std::string> Opened;
};

// ------------------------------------------------------------- File menu

TEST_F(MainFormDownloadsTest, FileMenuStatesAsItOpens) {
  // The test passes the action on only through its parent and object name, so FileMenuClick has to
  // find it by these.
  auto* dark = new QAction("Corvalin Dark Theme", form.get());  // the Customize menu's item
  dark->setObjectName("nmDarkTheme");
  dark->setCheckable(true);
  form->FileMenuClick();  // no document
  EXPECT_FALSE(form->mRevert->isEnabled());
  EXPECT_TRUE(form->mnExporttotheWeb->isEnabled());
  EXPECT_FALSE(dark->isChecked());

  const fs::path file = dir / "saved.png";
  TView& v = Document(file.string());
  // Revert needs both a modified document and a file on disk. The steps below supply the change
  // first, then the file, then take the change away.
  v.Doc().UndoRedo().SetModified(true);
  DarkThemeActive() = true;
  form->FileMenuClick();
  EXPECT_FALSE(form->mRevert->isEnabled());  // not on disk
  // One byte is no PNG picture, so the menu's state rests on the file being there and not on its
  // contents.
  test::WriteBytes(file, "x");
  form->FileMenuClick();
  EXPECT_TRUE(form->mRevert->isEnabled());
  EXPECT_TRUE(form->mSave->isEnabled() && form->mSaveAs->isEnabled());
  EXPECT_TRUE(dark->isChecked());
  v.Doc().UndoRedo().SetModified(false);
  form->FileMenuClick();
  EXPECT_FALSE(form->mRevert->isEnabled());
}

// ------------------------------------------------------------- Export to the Web

TEST_F(MainFormDownloadsTest, ExportToTheWebCancelledSavesNothing) {
  // The menu item is enabled without a document too, so the click itself has to cope with there
  // being none.
  form->mnExporttotheWebClick();  // no document: nothing
  EXPECT_FALSE(ProgramState().ExportingToWeb);

  const std::string name = (dir / "photo.jpeg").string();
  TView& v = Document(name);
  TImageOptionsForm& f = *form->ImageOptionsForm;
  // These are copied while the options window is up, because the export puts the flag and the
  // button's caption back before it returns.
  bool exporting = false;
  QWidget* page = nullptr;
  QString caption;
  auto poll = WhenModal(&f, [&] {
    exporting = ProgramState().ExportingToWeb;
    page = f.PageControl->currentWidget();
    caption = f.btnOK->text();
    f.btnCancel->click();
  });
  form->mnExporttotheWebClick();
  EXPECT_TRUE(exporting);
  EXPECT_EQ(page, f.TabSheetJPEG);  // ".jpeg" compared in upper case
  EXPECT_EQ(caption, "Save As...");
  EXPECT_EQ(form->LastOpenedExt, ".JPEG");
  EXPECT_EQ(v.Doc().FileName, name);
  // The same options window serves ordinary use, so the caption borrowed for the export must be
  // gone even after Cancel.
  EXPECT_EQ(f.btnOK->text(), "OK");
  EXPECT_FALSE(ProgramState().ExportingToWeb);
  EXPECT_FALSE(fs::exists(name));
  // The fixture puts only folders at the top of the temporary directory, so a plain file there
  // could only be output of the cancelled export.
  for (const auto& e : fs::directory_iterator(dir.Path)) EXPECT_TRUE(e.is_directory()) << e.path();
}

// The name art.gif opens the GIF page, the user turns to PNG, and from then on the page decides:
// the dialog proposes art.png, and the typed "web" becomes web.png.
TEST_F(MainFormDownloadsTest, ExportToTheWebWritesTheChosenFileInThePagesType) {
  TView& v = Document((dir / "art.gif").string());
  v.Doc().UndoRedo().SetModified(true);
  TImageOptionsForm& f = *form->ImageOptionsForm;
  QString proposed;
  SetFileDialogHandler([&](QFileDialog& d) {
    // value(0) gives an empty string when nothing is proposed, so the check below fails instead of
    // the test crashing.
    proposed = d.selectedFiles().value(0);
    d.selectFile(QString::fromStdString((dir / "web").string()));  // typed without extension
    return int(QDialog::Accepted);
  });
  QWidget* page = nullptr;
  auto poll = WhenModal(&f, [&] {
    page = f.PageControl->currentWidget();
    f.PageControl->setCurrentWidget(f.TabSheetPNG);
    f.btnOK->click();
  });
  form->mnExporttotheWebClick();
  EXPECT_EQ(page, f.TabSheetGIF);
  EXPECT_TRUE(proposed.endsWith("art.png")) << proposed.toStdString();
  const fs::path written = dir / "web.png";
  ASSERT_TRUE(fs::exists(written));
  // A PNG file starts with one non-text byte followed by the letters PNG, hence the three
  // characters from index 1. This shows the contents match the extension.
  EXPECT_EQ(test::ReadBytes(written).substr(1, 3), "PNG");
  // The export counts as a save: the document takes over the new name and is no longer modified.
  EXPECT_EQ(v.Doc().FileName, written.string());
  EXPECT_FALSE(v.Doc().UndoRedo().Modified());
  EXPECT_EQ(f.btnOKModalResult, int(QDialog::Accepted));
  EXPECT_FALSE(ProgramState().ExportingToWeb);
}

// The save dialog's Options... previews what is being saved: the document
// from Save As, the selected layer alone from Save Layer As.
TEST_F(MainFormDownloadsTest, TheSaveDialogsOptionsPreviewWhatIsSaved) {
  // 24 x 16 leaves room for the pixel at (5, 5) that is sampled in the preview.
  TView* v = form->CreateNewImage(24, 16, 0xFF808080u);
  form->mnNewLayerClick(false);  // transparent: saved alone it is black
  ASSERT_TRUE(v->Doc().SelectedBitmapLayer());
  TImageOptionsForm& f = *form->ImageOptionsForm;
  std::vector<TColor32> previewed;
  // Lives outside the handler, which runs once for each save command. Assigning the second timer
  // destroys the first, which has done its work by then.
  std::unique_ptr<QTimer> poll;
  SetFileDialogHandler([&](QFileDialog& d) {
    auto* save = dynamic_cast<TSavePictureDialog32*>(&d);
    // Any other dialog is turned down without a preview, which leaves the list short and fails the
    // comparison at the end.
    if (!save || !save->OnClickOptionsButton) return int(QDialog::Rejected);
    poll = WhenModal(&f, [&] {
      f.btnShowPreview->click();
      // An empty preview is recorded as 0, which neither expected colour equals, instead of
      // reading a pixel outside the bitmap.
      previewed.push_back(f.ImgRGB->Bitmap.Empty() ? 0u : f.ImgRGB->Bitmap.Pixel(5, 5));
      f.btnCancel->click();
    });
    save->OnClickOptionsButton();
    return int(QDialog::Rejected);
  });
  form->SaveAs1Click();
  form->SaveLayerAs();
  SetFileDialogHandler({});
  // The order is that of the two commands: the grey document seen through its transparent layer,
  // then the layer alone as opaque black.
  EXPECT_EQ(previewed, (std::vector<TColor32>{0xFF808080u, 0xFF000000u}));
}

// ------------------------------------------------------------- sister program

class MainFormSisterTest : public MainFormDownloadsTest {
 protected:
  // A stand-in for the sister program: a script that takes exactly one
  // argument and runs `body` on it.
  void StandIn(const std::string& body) {
    // The script's own name has a blank as well, so starting it also fails if the program path is
    // split. The work folder has one too: a split exchange path gives two arguments, and the
    // script leaves with code 3.
    const fs::path script = dir / "motif bench.sh";
    test::WriteBytes(script, "#!/bin/sh\n[ \"$#\" = 1 ] || exit 3\n" + body + "\n");
    // Without the execute permission the script could not be started, and each test would see the
    // failure path instead.
    fs::permissions(script, fs::perms::owner_all);
    SisterSettings("[Install]\r\nVKD=" + script.string() + "\r\n");
  }
  // Looks the bitmap up through the active view at each call, so a document has to be open first.
  TBitmap32& Target() { return form->ActiveView()->Doc().TargetBitmap(); }
};

// Covers two failures, no configured program and a configured path that does not exist. Both must
// end with one message and the pixels as they were.
TEST_F(MainFormSisterTest, WithoutTheProgramTheImageStaysAndTheUserIsTold) {
  form->mnMotifBenchClick();  // no document: nothing
  EXPECT_TRUE(Messages.empty());
  Document("a.png");
  Target().AssignPixels(test::NoiseBitmap(6, 4, 3));
  const TBitmap32 before = Target();
  // The item's visibility is worked out as the Effects menu opens, so the signal is sent by hand
  // in place of opening it.
  emit form->mnEffects->aboutToShow();
  EXPECT_FALSE(form->mnMotifBench->isVisible());
  form->mnMotifBenchClick();
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_TRUE(test::SamePixels(Target(), before));
  // The failed hand-off must also release the window: a work flag left set or a disabled menu bar
  // would lock the user out.
  EXPECT_FALSE(ProgramState().WorkInProgress);
  EXPECT_TRUE(form->menuBar()->isEnabled());

  // A configured path that does not start: told as well, nothing changed.
  SisterSettings("[Install]\r\nVKD=" + (dir / "no such program").string() + "\r\n");
  emit form->mnEffects->aboutToShow();
  // The setting alone makes the item visible. That the file does not exist comes out only when it
  // is started.
  EXPECT_TRUE(form->mnMotifBench->isVisible());
  form->mnMotifBenchClick();
  // Messages is not cleared in between, so 2 means one message for each attempt.
  EXPECT_EQ(Messages.size(), 2u);
  EXPECT_TRUE(test::SamePixels(Target(), before));
}

TEST_F(MainFormSisterTest, AnUntouchedRoundTripKeepsTheSoftAlphaExactly) {
  // The script succeeds without touching the files, so what is read back is what the program
  // wrote. Any loss in the export or the import would show in the noise pixels.
  StandIn("exit 0");
  Document("a.png");
  Target().AssignPixels(test::NoiseBitmap(6, 4, 9));
  const TBitmap32 before = Target();
  form->mnMotifBenchClick();
  // The streamed part is evaluated only when the check fails, so Messages[0] is not read from an
  // empty list.
  EXPECT_TRUE(Messages.empty()) << Messages[0];
  EXPECT_TRUE(test::SamePixels(Target(), before));
  // Both exchange files are still in the work folder after the import.
  EXPECT_TRUE(fs::exists(GetWorkFolder() / "data.QTXX2"));
  EXPECT_TRUE(fs::exists(GetWorkFolder() / "data.bmp"));
}

TEST_F(MainFormSisterTest, TheProgramsResultComesBackAsOneUndoStep) {
  const fs::path result = dir / "result.bmp";
  const fs::path alpha = dir / "result alpha.bmp";
  // 24 pixels fill the 6 x 4 image. Colour and alpha travel in separate files: opaque blue here,
  // and grey 128 in the second one, which the script copies over the .bmp beside the exchange
  // file.
  SaveBitmap32ToBmp(result, test::FromPixels(6, 4, std::vector<TColor32>(24, 0xFF0000FFu)));
  SaveBitmap32ToBmp(alpha, test::FromPixels(6, 4, std::vector<TColor32>(24, Color32(128, 128, 128))));
  // The exchange file arrives as one argument although its path has a blank.
  StandIn("cp '" + result.string() + "' \"$1\" && cp '" + alpha.string() + "' \"${1%.QTXX2}.bmp\"");
  Document("a.png");
  Target().AssignPixels(test::NoiseBitmap(6, 4, 5));
  const TBitmap32 before = Target();
  form->mnMotifBenchClick();
  EXPECT_TRUE(Messages.empty()) << Messages[0];
  // Grey 128 is 0x80 and becomes the alpha, while blue 0x0000FF comes from the result file, giving
  // 0x800000FF. The first and the last of the 24 pixels are checked.
  EXPECT_EQ(Target().Bits()[0], 0x800000FFu);
  EXPECT_EQ(Target().Bits()[23], 0x800000FFu);
  // A single undo has to bring back colour and alpha together.
  form->mUndoExecute();
  EXPECT_TRUE(test::SamePixels(form->ActiveView()->Doc().TargetBitmap(), before));
}

// ------------------------------------------------------------- 3D preview

TEST_F(MainFormDownloadsTest, ThreeDPreviewsSnapshotBecomesANewImage) {
  form->mn3DPreviewClick();  // no document: nothing
  EXPECT_TRUE(form->Views().empty());
  TView& v = Document("a.png");
  const TBitmap32 shot = test::NoiseBitmap(7, 5, 21);
  TRender3DForm& preview = Render3DForm();
  // Puts a picture into the form as if a snapshot had been taken. Its 7 x 5 size differs from the
  // 6 x 4 document, so the two cannot be confused.
  auto poll = WhenModal(&preview, [&] {
    preview.PreviewSnapshot.Assign(shot);
    static_cast<QDialog&>(preview).done(QDialog::Accepted);
  });
  form->mn3DPreviewClick();
  ASSERT_EQ(form->Views().size(), 2u);
  TView* made = form->ActiveView();
  ASSERT_NE(made, &v);
  EXPECT_TRUE(test::SamePixels(made->Doc().Background, shot));
  EXPECT_EQ(made->Doc().Background.Resampler, TLinearResampler());
  EXPECT_TRUE(made->Doc().UndoRedo().Modified());  // closing it asks to save the snapshot
  // Neither the snapshot's width of 7 nor the document's 6 remains: both working bitmaps are back
  // at a small fixed size once the new image has its own pixels.
  EXPECT_EQ(preview.PreviewSnapshot.Width(), 10);
  EXPECT_EQ(form->CompositeBitmap.Width(), 10);
  Messages.clear();  // without a GL context the preview says so
}

// ------------------------------------------------------------- web links and welcome

TEST_F(MainFormDownloadsTest, WebLinksOpenTheConfiguredAddresses) {
  form->mnFacebookClick();
  form->mnFilterLibraryClick();
  ASSERT_EQ(Opened.size(), 2u);
  // rfind with position 0 can match only at the start, so this checks the prefix. No settings file
  // has been written yet, so these are the built-in addresses.
  EXPECT_EQ(Opened[0].rfind("https://", 0), 0u);
  EXPECT_EQ(Opened[1].rfind("https://", 0), 0u);
  // Written while the window is already open. The next clicks use the new values, so the addresses
  // are read at each click and not once at start-up.
  Settings("[Web]\r\nMakerBlog=https://blog.example.org/corvalin\r\nMakerSite=https://maker.example.org\r\n"
           "FilterLibrary=https://maker.example.org/filters/\r\n");
  form->mnBlogClick();
  form->mnFilterLibraryClick();
  EXPECT_EQ(Opened[2], "https://blog.example.org/corvalin");
  EXPECT_EQ(Opened[3], "https://maker.example.org/filters/");
  // SetUp only switched off the automatic welcome window; the menu item must still open it.
  form->mnWelcome->trigger();
  EXPECT_TRUE(form->WelcomeForm->isVisible());
  form->WelcomeForm->close();
}

// ------------------------------------------------------------- download list

class MainFormDownloadListTest : public MainFormDownloadsTest {
 protected:
  // The base part comes first, since it sets the folders that Settings writes to and creates the
  // form that is asked for the list's path. "old list" is a marker by which later tests see
  // whether the file was replaced.
  void SetUp() override {
    MainFormDownloadsTest::SetUp();
    Settings("[Web]\r\nMakerSite=https://maker.example.org/\r\nDownloadList=" + server.Url("/download.cfg") + "\r\n");
    ListFile = form->DownloadListFile();
    test::WriteBytes(ListFile, "old list\r\n");
  }
  // True as soon as no transfer is running, also when none was started; false if the wait runs
  // out.
  bool Idle() {
    return test::WaitFor([this] { return !form->HTTPGetFile->Busy(); });
  }
  // A member of the derived class is destroyed before those of the base, but TearDown has already
  // removed the form by then, so no transfer outlives its server.
  test::TLoopbackHttpServer server;
  fs::path ListFile;
};

TEST_F(MainFormDownloadListTest, AGoodListShowsTheNewsAndTheDownloadCentreAddress) {
  server.Route("/download.cfg", {200, "TP1\r\nVersion=Pattern Loom 3.2\r\nPromo=Two new packs\r\nQTX=32\r\n", false});
  fs::create_directories(dir / "packs" / "Data" / "TPTools" / "Naturals" / "Multiclipart 1");
  test::WriteBytes(dir / "packs" / "Data" / "TPTools" / "Naturals" / "Multiclipart 1" / "Animals1.qvx", "x");
  SetTexturePackFolder(dir / "packs");
  QString news;
  auto poll = WhenModal(form->Downloadv2Form, [&] {
    news = form->Downloadv2Form->Memo->toPlainText();
    // The first button opens the web address and leaves the window up, so the second is needed to
    // end the modal loop.
    form->Downloadv2Form->btnOk->click();
    form->Downloadv2Form->btnClose->click();
  });
  form->mnDownloadCenterClick();
  // The transfer goes on after the click has returned. Waiting for the text and for the closed
  // window makes sure the whole action has run before the checks.
  ASSERT_TRUE(test::WaitFor([&] { return !news.isEmpty() && !form->Downloadv2Form->isVisible(); }));
  SetTexturePackFolder({});
  // The version and the promo text make up the two lines; the TP1 and QTX entries of the list do
  // not appear.
  EXPECT_EQ(news, "Pattern Loom 3.2\nTwo new packs");
  // MakerSite from SetUp, with its closing slash, is followed by the page name. TP1 of the list
  // appears as TP01, with a comma after it.
  EXPECT_EQ(ProgramState().DownloadCentreUrl, "https://maker.example.org/downloadsQTX.php?list_pack=TP01,");
  ASSERT_EQ(Opened.size(), 1u);  // "Go to Corvalin Downloads Site"
  EXPECT_EQ(Opened[0], ProgramState().DownloadCentreUrl);
  EXPECT_EQ(test::ReadBytes(ListFile).substr(0, 5), "TP1\r\n");
  EXPECT_TRUE(Messages.empty());
}

TEST_F(MainFormDownloadListTest, FailuresKeepTheOldListAndAreReportedOnlyWhenAsked) {
  // This answer arrives with status 200, but "three" is not a number, so a completed transfer
  // alone is not enough for a list to be accepted.
  server.Route("/bad.cfg", {200, "Version=3\r\nQTX=three\r\n", false});
  server.Route("/stall.cfg", {200, "", true});
  form->HTTPGetFile->Options.LowSpeedTime = 1;  // the stalled server is given up soon
  // /missing.cfg has no route on the server. A failure the user asked about gives one message,
  // while the automatic check stays silent.
  struct {
    const char* Path;
    bool Manual;
  } cases[] = {{"/missing.cfg", true}, {"/bad.cfg", true}, {"/stall.cfg", true}, {"/missing.cfg", false},
               {"/bad.cfg", false}};
  for (const auto& c : cases) {
    Messages.clear();
    Settings("[Web]\r\nDownloadList=" + server.Url(c.Path) + "\r\n");
    // Has to be set before the fetch, since the outcome is reported according to it.
    form->DownloadCheckManual = c.Manual;
    form->FetchDownloadList();
    ASSERT_TRUE(Idle()) << c.Path;
    // For a manual check this waits until the message is there; for an automatic one the condition
    // holds at once.
    ASSERT_TRUE(test::WaitFor([&] { return !c.Manual || !Messages.empty(); })) << c.Path;
    EXPECT_EQ(Messages, c.Manual ? std::vector<std::string>{kDownloadsTestWebError} : std::vector<std::string>{})
        << c.Path;
    // The old contents must survive each failure, so a download may replace the file only after it
    // has proved good.
    EXPECT_EQ(test::ReadBytes(ListFile), "old list\r\n") << c.Path;
    EXPECT_FALSE(form->Downloadv2Form->isVisible());
  }
}

TEST_F(MainFormDownloadListTest, TheTimerFetchesAListFourteenDaysOld) {
  // A fixed zone without clock changes keeps the count of days the same on every machine; tzset
  // makes the C library take the new value up.
  test::TScopedEnv tz("TZ", "UTC");
  tzset();
  // Both download windows allow the automatic check.
  QCheckBox* box = form->DownloadForm->CheckBox;
  box->setChecked(true);
  server.Route("/download.cfg", {404, "", false});  // answered silently
  // Sets the file's date back by whole days of 24 hours. With 14, the age is slightly over the
  // limit by the time the handler looks.
  auto age = [&](int days) {
    fs::last_write_time(ListFile, fs::file_time_type::clock::now() - std::chrono::hours(24 * days));
  };
  // The interval is one minute, in milliseconds. The test calls the handler itself instead of
  // waiting for it.
  EXPECT_EQ(form->Timer3->interval(), 60000);
  EXPECT_TRUE(form->Timer3->isActive());
  age(13);
  form->Timer3Timer(true);
  EXPECT_FALSE(form->HTTPGetFile->Busy());
  age(14);
  form->Timer3Timer(false);  // not fired by the timer: nothing
  EXPECT_FALSE(form->HTTPGetFile->Busy());
  // The list is old enough now, so only the cleared box holds the fetch back.
  box->setChecked(false);
  form->Timer3Timer(true);
  EXPECT_FALSE(form->HTTPGetFile->Busy());
  box->setChecked(true);
  form->Timer3Timer(true);
  EXPECT_TRUE(form->HTTPGetFile->Busy());
  EXPECT_FALSE(form->DownloadCheckManual);
  ASSERT_TRUE(Idle());
  // Exactly one request shows that the three earlier calls sent nothing, not merely that they had
  // already finished.
  EXPECT_EQ(server.Requests(), 1);
  EXPECT_TRUE(Messages.empty());
  // A missing list is never fetched automatically.
  fs::remove(ListFile);
  form->Timer3Timer(true);
  EXPECT_FALSE(form->HTTPGetFile->Busy());
}

TEST_F(MainFormDownloadListTest, RefreshRereadsTheListWithoutTheNewsWindow) {
  QPushButton* refresh = form->DownloadForm->btnOk;
  refresh->setEnabled(false);
  test::WriteBytes(ListFile, "Version=7\r\nPromo=p\r\nTP1\r\n");
  // click() does nothing on a disabled button, so it has to be enabled again first.
  refresh->setEnabled(true);
  refresh->click();
  EXPECT_TRUE(refresh->isEnabled());
  EXPECT_EQ(ProgramState().DownloadListVersion, "7");
  // "TP1" stands last: never looked at.
  EXPECT_EQ(ProgramState().DownloadCentreUrl, "https://maker.example.org/downloadsQTX.php?list_pack=");
  EXPECT_FALSE(form->Downloadv2Form->isVisible());
  // A list whose version is not a number is refused: the user sees why, nothing changes.
  test::WriteBytes(ListFile, "Version=8\r\nQTX=x\r\n");
  // No sender is given here, unlike in the next test, where HTTPGetFile is passed and the news
  // window opens.
  form->HTTPGetFileDoneFile(nullptr, ListFile.string(), 0);
  EXPECT_EQ(Messages.size(), 1u);
  // Version=8 stands before the bad QTX line and is still not taken over, so the state changes
  // only once the whole list has passed.
  EXPECT_EQ(ProgramState().DownloadListVersion, "7");
}

// The second arrival is handled while the first call still waits in the modal loop of the news
// window.
TEST_F(MainFormDownloadListTest, AListArrivingWhileTheNewsShowsRenewsItsLines) {
  test::WriteBytes(ListFile, "Version=1\r\nPromo=first\r\n");
  QString news;
  int shown = 0;
  auto poll = WhenModal(form->Downloadv2Form, [&] {
    ++shown;
    test::WriteBytes(ListFile, "Version=2\r\nPromo=second\r\n");
    // This call has to return by itself. The timer has already stopped, so nothing would close a
    // second modal window.
    form->HTTPGetFileDoneFile(form->HTTPGetFile, ListFile.string(), 0);  // no second window
    news = form->Downloadv2Form->Memo->toPlainText();
    form->Downloadv2Form->reject();
  });
  form->HTTPGetFileDoneFile(form->HTTPGetFile, ListFile.string(), 0);
  EXPECT_EQ(shown, 1);
  // The lines are replaced, not appended: nothing of version 1 is left.
  EXPECT_EQ(news, "2\nsecond");
}

TEST_F(MainFormDownloadListTest, TheNewsWindowKeepsItsCheckBox) {
  EXPECT_TRUE(form->Downloadv2Form->CheckBox->isChecked());
  EXPECT_EQ(form->Downloadv2Form->CheckBox->text(), "Automatic check of the new downloads");
  form->Downloadv2Form->CheckBox->setChecked(false);
  // Destroying the window writes its settings, so the file can be read right after.
  form.reset();
  const std::string ini = test::ReadBytes(dir / "docs" / "Corvalin" / "qtx.ini");
  const size_t section = ini.find("[TDownloadv2Form]");
  ASSERT_NE(section, std::string::npos);
  // The search starts at the section's heading, so the same key in an earlier section cannot
  // satisfy it.
  EXPECT_NE(ini.find("CheckBox_Checked=False", section), std::string::npos);
  // A second window shows that the stored value is read back, and gives TearDown the form it works
  // on.
  form = std::make_unique<TMainFormQTX>();
  EXPECT_FALSE(form->Downloadv2Form->CheckBox->isChecked());
}

}  // namespace
}  // namespace qtx
