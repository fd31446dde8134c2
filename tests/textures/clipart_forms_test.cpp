// The clipart and frame dialogs, the Add to ToolPalette dialog, the
// texture-pack page and the clipart maker on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codecs/png_codec.h"
#include "hosts/test_hosts.h"
#include "document/document.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "form_waits.h"
#include "ini/ini_file.h"
#include "os/folders.h"
#include "progress/progress.h"
#include "services/app_flags.h"
#include "services/forms/message_box.h"
#include "services/forms/modal_dialogs.h"
#include "test_support.h"
#include "textures/forms/add_form.h"
#include "textures/forms/clipart_forms.h"
#include "textures/forms/picture_view.h"
#include "textures/forms/texture_pack_forms.h"
#include "textures/preset_store.h"
#include "textures/special_recipes.h"
#include "textures/texture_code.h"
#include "textures/texture_driver.h"
#include "engine/texture_parameters_state.h"
#include "textures/texture_state.h"
#include "textures/tool_file.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

// The document is a borrowed pointer that stays null until the fixture's Document() sets it, so a
// test that skips that call runs with no active document.
class TFormsHost : public test::TTestTextureGenerationHost {
 public:
  TDocument* ActiveDocument() override { return Doc; }
  TDocument* Doc = nullptr;
};

// Runs `act` once `dialog` is the active modal window (polled, never after a
// fixed delay); the poll stops when the test's scope ends.
class TWhenModal {
 public:
  // Create the driver before the call that opens the dialog. Modal execution blocks the test, and
  // the timer can fire only inside the dialog's own event loop. The dialog is held by reference
  // and must outlive this object.
  TWhenModal(QWidget& dialog, std::function<void()> act) {
    FTimer.setInterval(5);
    QObject::connect(&FTimer, &QTimer::timeout, [this, &dialog, act] {
      if (QApplication::activeModalWidget() != &dialog || !dialog.isVisible()) return;
      // The timer stops before the action runs. The action may itself process events, and a live
      // timer could then start it a second time.
      FTimer.stop();
      Ran = true;
      act();
    });
    FTimer.start();
  }
  // Expectations placed inside the action are silently skipped if it never runs, so tests check
  // this flag as well.
  bool Ran = false;

 private:
  // Destroying the timer drops its connection, so the captured `this` is not used after the driver
  // is gone.
  QTimer FTimer;
};

// Delivers a key press straight to the widget and returns once it is handled, so the keyboard
// focus does not matter. No release event follows.
void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, mods);
  QApplication::sendEvent(w, &press);
}

// Each test gets a private temporary folder and its own services, which SetUp registers as the
// program's global ones. Messages, questions and opened addresses go into vectors instead of onto
// the screen, so no test waits for a user.
class TextureForms : public ::testing::Test {
 protected:
  void SetUp() override {
    // The texture and program state are global, so they are reset here and again in TearDown to
    // keep one test's values out of the next.
    ResetTextureState();
    ResetProgramState();
    SetDocumentsFolderOverride(dir / "docs");
    SetWorkFolderOverride(dir / "work");
    SetTexturePackFolder(dir.Path);
    // From here on the globals point at members of this fixture, and TearDown has to clear them
    // before those members are destroyed.
    SetCal(&cal);
    SetProgress(&progress);
    SetPropertiesForm(&store);
    SetParametersForm(&parameters);
    SetTextureGenerationHost(&host);
    TTexturePrompts prompts;
    prompts.ShowError = [this](const std::string& t) { errors.push_back(t); };
    prompts.OpenUrl = [this](const std::string& u) { urls.push_back(u); };
    SetTexturePrompts(prompts);
    // The handlers capture `this` and not the answer, so a test can change `answer` between two
    // questions. Message boxes and texture prompts report into the same `errors` vector.
    SetMessageHandlers(
        [this](QWidget*, const QString& text, QMessageBox::StandardButtons, QMessageBox::Icon) {
          questions.push_back(text.toStdString());
          return answer;
        },
        [this](QWidget*, const QString& text, QMessageBox::Icon) { errors.push_back(text.toStdString()); });
    RegisterSpecialTextureRecipes();
    cal.Prima.SetSize(32, 32);
  }
  // Runs while the fixture's members still exist. The handlers and pointers go first and the state
  // resets last.
  void TearDown() override {
    SetFileDialogHandler({});
    SetMessageHandlers({}, {});
    SetTexturePrompts({});
    SetTextureGenerationHost(nullptr);
    SetParametersForm(nullptr);
    SetPropertiesForm(nullptr);
    SetProgress(nullptr);
    SetCal(nullptr);
    SetTexturePackFolder({});
    SetWorkFolderOverride({});
    SetDocumentsFolderOverride({});
    ResetTextureState();
    ResetProgramState();
  }

  // Writes a preset file whose section [5] carries the given picture and makes that preset
  // current. The ASSERT only leaves this helper, so on failure the calling test still continues.
  void Tool(int family, const std::string& map) {
    WriteFileAtomic(dir / "presets.cfg", "[Default]\nP1=0\n\n[5]\nP1=2\nMap=" + map + "\n\n");
    store.SetStore(dir / "presets.cfg", dir / "user.cfg");
    // The code is family x 1000 + preset: family 996 gives 996005, whose preset 5 is the section
    // written above.
    TextureState().CurrentTextureCode = family * 1000 + 5;
    ASSERT_TRUE(ValidateTextureCode());
  }
  // Saves a one-colour PNG, creating its folders as needed, and returns the path as text to
  // compare with an edit box.
  std::string Picture(const fs::path& file, int w, int h, TColor32 c) {
    fs::create_directories(file.parent_path());
    TBitmap32 b(w, h);
    b.Clear(c);
    SaveBitmap32ToPng(file, b);
    return file.string();
  }
  // Makes a new document the active one. A second call destroys the earlier document, so
  // references returned before it become invalid.
  TDocument& Document(int w, int h, TColor32 fill) {
    doc = std::make_unique<TDocument>(dir.Path);
    doc->Background.SetSize(w, h);
    doc->Background.Clear(fill);
    host.Doc = doc.get();
    return *doc;
  }
  // The file dialogs answer with `file` (empty: cancelled).
  void Choose(const std::string& file) {
    // The handler keeps its own copy of the path and stays installed until the next Choose or
    // TearDown. The file is selected before the dialog reports Accepted, so the form can read the
    // selection back.
    SetFileDialogHandler([file](QFileDialog& d) {
      if (file.empty()) return int(QDialog::Rejected);
      d.selectFile(QString::fromStdString(file));
      return int(QDialog::Accepted);
    });
  }
  // Joins the lines with a newline after each one, so a search such as "Tag=996000\n" cannot match
  // a longer number.
  std::string ToolText(const fs::path& file) {
    std::vector<std::string> lines;
    ReadToolFileText(file, lines);
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    return text;
  }
  fs::path MyTools() { return PersonalDataFolder() / "My Tools"; }

  // Members are destroyed in reverse order, so the folder declared first outlives the document
  // that was built on its path.
  test::TTempDir dir;
  TCal cal;
  TSilentProgress progress;
  TPropertiesForm store;
  TParametersFormState parameters;
  TFormsHost host;
  std::unique_ptr<TDocument> doc;
  std::vector<std::string> errors, questions, urls;
  QMessageBox::StandardButton answer = QMessageBox::No;
};

// ---------------------------------------------------------------- the clipart dialog

TEST_F(TextureForms, TheClipartDialogShowsLoadsGeneratesAndAddsItsPicture) {
  // The tool names this file as TP/star.png, and the form finds it in Data/Cliparts under the
  // texture-pack folder. The two pictures differ in size and colour, so a width or a pixel tells
  // which one is loaded.
  Picture(dir / "Data/Cliparts/star.png", 20, 10, 0xFF00FF00u);
  const std::string other = Picture(dir / "pics/Rose.png", 6, 6, 0xFFFF0000u);
  TDocument& d = Document(12, 12, 0xFFFFFFFFu);
  Tool(996, "TP/star.png");
  TLoadClipartForm form;
  EXPECT_EQ(form.windowTitle(), "Clipart Parameters");
  EXPECT_EQ(form.Label1->text(), "Clipart filename");
  EXPECT_EQ(form.btnAdd->toolTip(), "Add this clipart to the ToolPalette");
  form.show();
  EXPECT_EQ(form.EditFileName->text(), "star.png");
  EXPECT_EQ(form.EditFileName->toolTip(), "star.png");
  EXPECT_EQ(form.Image->Picture().Width(), 20);
  // The picture covers the middle of the view only, so a point near the corner still shows the
  // view's own background colour.
  EXPECT_EQ(form.Image->Displayed().Pixel(50, 50), 0xFF00FF00u);
  EXPECT_EQ(form.Image->Displayed().Pixel(5, 5), kClipartViewColor);

  // Cancelling the picture dialog changes nothing.
  Choose("");
  form.btnLoad->click();
  EXPECT_EQ(form.EditFileName->text(), "star.png");
  Choose(other);
  form.btnLoad->click();
  EXPECT_EQ(form.EditFileName->text().toStdString(), other);
  EXPECT_EQ(form.EditFileName->toolTip().toStdString(), other);
  EXPECT_EQ(form.Image->Picture().Width(), 6);
  form.btnOk->click();
  // OK puts the generated clipart into a new layer, which is also the selected one.
  ASSERT_EQ(d.LayerCount(), 1);
  EXPECT_EQ(d.SelectedBitmapLayer()->Bitmap.Pixel(2, 2), 0xFFFF0000u);

  // Add: the Add dialog offers the picture's name and its picture, writes
  // the tool and gets its own settings back afterwards.
  TAddForm& add = AddForm();
  // The name is a marker to recognise after the dialog closes. Category and group are left blank,
  // so the tool lands in the default Custom1 and Group1 folders.
  add.EditName->setText("kept");
  add.EditCategory->clear();
  add.EditGroup->clear();
  TWhenModal driver(add, [&] {
    EXPECT_EQ(add.EditName->text(), "Rose");
    EXPECT_EQ(add.Image->Color(), kClipartViewColor);
    EXPECT_EQ(add.Image->Displayed().Pixel(50, 50), 0xFFFF0000u);
    add.btnOK->click();
  });
  // Blocks until the driver has pressed OK in the Add dialog.
  form.btnAdd->click();
  EXPECT_TRUE(driver.Ran);
  EXPECT_EQ(add.EditName->text(), "kept");
  EXPECT_EQ(add.Image->Color(), clWhite32);
  const fs::path tool = MyTools() / "Custom1" / "Group1" / "Rose.qvx";
  ASSERT_TRUE(fs::exists(tool));
  const std::string text = ToolText(tool);
  // The current tool is 996005, but the file says 996000 with a section [0]: the new tool carries
  // its chosen picture as its own preset 0.
  EXPECT_NE(text.find("Tag=996000\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[0]\n"), std::string::npos);
  EXPECT_NE(text.find("Map=" + other + "\n"), std::string::npos) << text;
  EXPECT_EQ(LastToolName(), "Rose");

  Key(&form, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(form.Model.FlagFocused);
  EXPECT_TRUE(errors.empty());
}

TEST_F(TextureForms, AMissingPictureIsSaidOnceAndTheDialogStaysOpen) {
  Tool(996, (dir / "gone.png").string());
  TLoadClipartForm form;
  form.show();
  // Activation comes after showing, and the errors are counted only once the window is active. A
  // second message raised by the activation would make the count 2.
  form.activateWindow();
  ASSERT_TRUE(test::WaitActive(&form));
  ASSERT_EQ(errors.size(), 1u);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(errors[0].rfind("This Clipart use a file '", 0), 0u) << errors[0];
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.Image->Picture().Empty());
  form.btnClose->click();
}

TEST_F(TextureForms, TheFrameDialogTurnsAndInvertsItsPictureAndRegeneratesInPlace) {
  TBitmap32 frame(8, 4);
  // The left half is white and the right half black, because the rectangle's right and bottom
  // edges are exclusive. Against the 16 x 8 document, column 14 corresponds to picture column 7 in
  // the black half and column 2 to column 1 in the white half.
  frame.Clear(0xFFFFFFFFu);
  frame.FillRectS(4, 0, 8, 4, 0xFF000000u);
  SaveBitmap32ToPng(dir / "half.png", frame);
  TDocument& d = Document(16, 8, 0xFF336699u);
  Tool(994, (dir / "half.png").string());
  TLoadFrameForm form;
  EXPECT_EQ(form.windowTitle(), "Frame or Mask Parameters");
  EXPECT_EQ(form.Label1->text(), "Frame or Mask Filename");
  EXPECT_EQ(form.btnAdd->toolTip(), "Add this frame to the ToolPalette");
  EXPECT_EQ(form.btnInvert->text(), "&Invert");
  EXPECT_EQ(form.btnRotate->text(), "&Rotate");
  form.show();
  // Each Return generates again. The undo position must not advance, since a repeated run replaces
  // the earlier frame.
  for (int i = 0; i < 3; ++i) Key(&form, Qt::Key_Return);
  EXPECT_EQ(d.UndoRedo().UndoPos(), 0);  // one frame
  EXPECT_EQ(d.Background.Pixel(14, 4), 0xFFFFFFFFu);
  EXPECT_EQ(d.Background.Pixel(2, 4), 0xFF336699u);

  form.btnRotate->click();
  // The turned picture no longer matches the file the tool names, and Add is off from here. The 8
  // x 4 picture has become 4 wide.
  EXPECT_FALSE(form.btnAdd->isEnabled());
  EXPECT_EQ(form.Image->Picture().Width(), 4);
  form.btnInvert->click();
  // The edited picture is kept as a file in the work folder, and the edit box shows that path
  // until the dialog closes and the file is deleted.
  const fs::path temp = GetWorkFolder() / kFrameTempFileName;
  EXPECT_TRUE(fs::exists(temp));
  EXPECT_EQ(form.EditFileName->text().toStdString(), temp.string());
  form.btnOk->click();
  EXPECT_EQ(d.UndoRedo().UndoPos(), 0);  // still one frame: the turned one

  form.btnClose->click();
  EXPECT_FALSE(fs::exists(temp));
  // Shown again for the tool, Add is back.
  Tool(994, (dir / "half.png").string());
  form.show();
  EXPECT_TRUE(form.btnAdd->isEnabled());
  form.btnClose->click();
  // The streamed text is evaluated only when the check fails, and then errors[0] exists.
  EXPECT_TRUE(errors.empty()) << errors[0];
}

// ---------------------------------------------------------------- the Add to ToolPalette dialog

TEST_F(TextureForms, AddRefusesNamesThatAreNoSingleFileNameAndWritesGoodOnes) {
  TextureState().CurrentTextureCode = 996000;
  TAddForm form;
  EXPECT_EQ(form.windowTitle(), "Add to ToolPalette");
  // The first row is the only valid one. The others put separators, parent folders, a control
  // character or reserved characters into the name or the category.
  const struct {
    const char* Name;
    const char* Category;
    bool Written;
  } cases[] = {
      {"Stone", "Custom1", true},  {"a|b", "Custom1", false}, {"..", "Custom1", false},
      {"x/y", "Custom1", false},   {"ok", "../up", false},    {"tab\tname", "Custom1", false},
      {"a<b", "Custom1", false},   {"Stone", "..", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    errors.clear();
    form.EditName->setText(c.Name);
    form.EditCategory->setText(c.Category);
    form.EditGroup->setText("Group1");
    // Calls the handler directly, without a modal loop, to get the outcome as a return value.
    const TAddToolOutcome out = form.btnOKClick(nullptr);
    EXPECT_EQ(out.Result == TAddToolResult::Written, c.Written);
    if (c.Written) {
      EXPECT_EQ(out.FileName, MyTools() / "Custom1" / "Group1" / "Stone.qvx");
      EXPECT_TRUE(fs::exists(out.FileName));
    } else {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0], kInvalidFileNameMessage);
    }
  }
  // Nothing but the good tool was made anywhere.
  int files = 0;
  // Searches the whole documents folder, so a tool that escaped through ".." into a neighbouring
  // folder would be counted too.
  for (const auto& e : fs::recursive_directory_iterator(dir.Path / "docs"))
    if (e.is_regular_file() && e.path().extension() == ".qvx") ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(TextureForms, AddAsksBeforeOverwritingAndKeysWork) {
  TextureState().CurrentTextureCode = 996000;
  TAddForm form;
  form.EditName->clear();
  form.EditCategory->clear();
  form.EditGroup->clear();
  form.show();
  // Showing the form fills blank fields with defaults.
  EXPECT_EQ(form.EditName->text(), "Texture 1");
  EXPECT_EQ(form.EditCategory->text(), "Custom1");
  EXPECT_EQ(form.EditGroup->text(), "Group1");
  // The odd capitals show that this category name is refused whatever its case: the field is
  // emptied as soon as the text is set.
  form.EditCategory->setText("sEARCH rESULT");
  EXPECT_EQ(form.EditCategory->text(), "");
  form.EditCategory->setText("Custom1");
  form.hide();
  // The window the user asks from has the keyboard, and has it back after
  // each opening (the offscreen platform would leave it with the hidden
  // dialog, which then never gets it back as it shows again).
  QWidget opener;
  opener.show();
  opener.activateWindow();
  ASSERT_TRUE(test::WaitActive(&opener));
  const fs::path file = MyTools() / "Custom1" / "Group1" / "Texture 1.qvx";
  fs::create_directories(file.parent_path());
  // The content "old" tells later whether the form has rewritten the file.
  WriteFileAtomic(file, "old");

  // Declined: the old file stays and the dialog closes with Cancel.
  answer = QMessageBox::No;
  // Neither Rejected (0) nor Accepted (1), so the value checked below must come from the dialog.
  int result = -1;
  {
    TWhenModal driver(form, [&] { Key(&form, Qt::Key_Return); });
    result = ExecModal(form);
    EXPECT_TRUE(driver.Ran);
  }
  EXPECT_EQ(result, QDialog::Rejected);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "File \"Texture 1\"  exists, Overwrite?");
  EXPECT_EQ(test::ReadBytes(file), "old");

  // Accepted: written, OK, and the palette is told.
  answer = QMessageBox::Yes;
  std::vector<fs::path> told;
  // The callback also records how often it is called: the list must hold exactly one path.
  form.OnToolWritten = [&](const TAddToolOutcome& o) {
    EXPECT_TRUE(o.Existed);
    told.push_back(o.FileName);
  };
  {
    TWhenModal driver(form, [&] { form.btnOK->click(); });
    result = ExecModal(form);
  }
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(told, std::vector<fs::path>{file});
  EXPECT_NE(test::ReadBytes(file), "old");

  // Ctrl+N brings back the last name; Esc cancels.
  {
    TWhenModal driver(form, [&] {
      // The field is emptied first, so the name can only come back through Ctrl+N.
      form.EditName->clear();
      Key(&form, Qt::Key_N, Qt::ControlModifier);
      EXPECT_EQ(form.EditName->text(), "Texture 1");
      Key(&form, Qt::Key_Escape);
    });
    result = ExecModal(form);
  }
  EXPECT_EQ(result, QDialog::Rejected);
}

// ---------------------------------------------------------------- the texture-pack page and the clipart maker

TEST_F(TextureForms, TheTexturePackPageOffersTheNeededPackAndKeepsTheBusyFlag) {
  // Banner is the picture index the page should show, with -1 for none. An empty and an unknown
  // pack both get the general caption, and their button opens no address.
  const struct {
    const char* Pack;
    int Banner;
    const char* Caption;
    bool Opens;
  } cases[] = {
      {"TP23", 1, "Download and Install Free Texture Pack 23", true},
      {"TP22", 0, "Download and Install Free Texture Pack 22", true},
      {"", -1, "Download Texture Packs", false},
      {"TP99", -1, "Download Texture Packs", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Pack);
    urls.clear();
    TextureState().RequiredTexturePack = c.Pack;
    // The flag is set before the form exists, must read false while the page is shown and must be
    // true again after it closes.
    ProgramState().PaletteGenerationBusy = true;
    TLoadTPForm form;
    EXPECT_EQ(form.windowTitle(), "Download Texture Pack");
    // Starts as true, so the check below fails if the driver never ran.
    bool busyWhileShown = true;
    TWhenModal driver(form, [&] {
      busyWhileShown = ProgramState().PaletteGenerationBusy;
      EXPECT_EQ(form.Button2->text(), c.Caption);
      EXPECT_EQ(form.ShownBanner, c.Banner);
      // The click closes the page with Accepted in every row, even where no address is opened.
      form.Button2->click();
    });
    EXPECT_EQ(ExecModal(form), QDialog::Accepted);
    EXPECT_TRUE(driver.Ran);
    EXPECT_FALSE(busyWhileShown);
    EXPECT_TRUE(ProgramState().PaletteGenerationBusy);
    EXPECT_EQ(urls.size(), c.Opens ? 1u : 0u);
  }
  const QImage banner = TLoadTPForm::Banner(2);
  EXPECT_EQ(banner.size(), QSize(450, 230));
}

TEST_F(TextureForms, TheClipartMakerTakesTheChosenPathIntoItsEditAndHint) {
  TMakeClipartForm form;
  EXPECT_EQ(form.windowTitle(), "Make Clipart");
  EXPECT_EQ(form.Start->value(), 1);
  form.Edit1->setText("before");
  Choose("");
  form.Button3->click();
  EXPECT_EQ(form.Edit1->text(), "before");
  // The hint must match the edit's text after a cancelled choice as well.
  EXPECT_EQ(form.Edit1->toolTip(), "before");
  const std::string file = Picture(dir / "a/long/folder/pic.png", 2, 2, 0xFF000000u);
  Choose(file);
  form.Button3->click();
  EXPECT_EQ(form.Edit1->text().toStdString(), file);
  EXPECT_EQ(form.Edit1->toolTip().toStdString(), file);
}

}  // namespace
}  // namespace qtx
