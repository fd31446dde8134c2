// The filter library submission window: a whole submission against the
// loopback SMTP server, a server that refuses STARTTLS, the refused fields,
// the pan and zoom of the before/after picture, the icon's quadrant and the
// shipped sample pictures behind the sample buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "document/forms/bitmap_view.h"
#include "document/picture_helpers.h"
#include "form_waits.h"
#include "gallery/forms/library_form.h"
#include "ini/ini_file.h"
#include "library_mail_server.h"
#include "os/folders.h"
#include "progress/progress.h"
#include "services/forms/message_box.h"
#include "services/language_manager.h"
#include "services/translated_text.h"
#include "test_support.h"
#include "textures/texture_state.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

// Records what the form asks of its host: render, stop and save calls are only counted, and a
// filed tool is stored as a pair, so a test can read afterwards what the form did. No render takes
// place, so a sample handed over is never answered with a finished picture.
class TLibraryFakeHost : public ILibraryHost {
 public:
  // Selects the kind of submission. With true the mail carries six attachments instead of five,
  // and the zoomed view is cut one to one from the result.
  bool Effect = false;
  // Noise instead of flat colour, so that comparing single pixels tells a view cut at the right
  // place from one that is shifted.
  TBitmap32 Preview = test::NoiseBitmap(300, 300, 1);
  TBitmap32 Result = test::NoiseBitmap(600, 400, 2);
  int Renders = 0, Stops = 0, Saves = 0;
  TBitmap32 Rendered;  // the last sample handed over
  // Group and filter name of each ToolAdded call, in call order. The group is the library's own
  // name, not the translated one.
  std::vector<std::pair<std::string, std::string>> Added;

  bool EffectChecked() override { return Effect; }
  const TBitmap32& PreviewPicture() override { return Preview; }
  const TBitmap32& ResultPicture() override { return Result; }
  void RenderSample(const TBitmap32& sample) override {
    ++Renders;
    Rendered.Assign(sample);
  }
  void StopRender() override { ++Stops; }
  void SaveToolSetting() override { ++Saves; }
  void ToolAdded(const std::string& group, const std::string& filterName) override {
    Added.emplace_back(group, filterName);
  }
  std::string CurrentToolName() override { return "Tool 7"; }
};

class LibraryFormTest : public ::testing::Test {
 protected:
  // Both folders are redirected before the form is built, so what it reads or writes there lands
  // in the test's temporary directory.
  void SetUp() override {
    SetDocumentsFolderOverride(dir / "docs");
    SetWorkFolderOverride(dir / "work");
    ResetTextureState();
    TextureState().CurrentTextureCode = 44001;
    // Questions are recorded and answered Yes, plain messages are only recorded. No box opens, so
    // a submission runs through without blocking the test.
    SetMessageHandlers(
        [this](QWidget*, const QString& text, QMessageBox::StandardButtons, QMessageBox::Icon) {
          questions.push_back(text.toStdString());
          return QMessageBox::Yes;
        },
        [this](QWidget*, const QString& text, QMessageBox::Icon) { messages.push_back(text.toStdString()); });
    form = std::make_unique<TLibraryForm>(host);
    form->MailProgress = &progress;
    form->ImageSource = test::NoiseBitmap(600, 400, 3);
  }
  // The form goes first, while the folders and the message handlers are still the test's own: its
  // stored fields are expected in the settings file once it is destroyed, and they must not end up
  // in the real folder.
  void TearDown() override {
    form.reset();
    SetMessageHandlers({}, {});
    SetDocumentsFolderOverride({});
    SetWorkFolderOverride({});
    ResetTextureState();
  }
  // The fields of page 2, then the summary and the pictures of page 3.
  void Fill(const std::string& author, const std::string& email, const std::string& filter, bool publish = true) {
    // The window is shown before the fields are set, so that values it loads on opening cannot
    // overwrite those of the test.
    form->show();
    form->AuthorEdit->setText(QString::fromStdString(author));
    form->EmailEdit->setText(QString::fromStdString(email));
    form->SiteEdit->setText("https://ann.example.org");
    form->CheckBox1->setChecked(publish);
    form->FilterNameEdit->setText(QString::fromStdString(filter));
    form->Memo->setPlainText("Warm\nglow");
    // Both steps are called directly instead of through the Next button, which lets a test carry
    // invalid fields as far as SendButtonClick.
    form->SetValue();
    form->SetImage();
  }
  // Writes the mail account into the settings file. The password is always set here, which is what
  // makes a refused STARTTLS fatal for the submission. An empty caFile will do where no handshake
  // takes place.
  void WriteAccount(int port, const std::string& caFile) {
    TMemIniFile ini;
    ini.WriteString("Library", "SmtpHost", "127.0.0.1");
    ini.WriteInteger("Library", "SmtpPort", port);
    ini.WriteString("Library", "SmtpUser", "sender");
    ini.WriteString("Library", "SmtpPassword", "secret");
    ini.WriteString("Library", "Recipient", "library@example.org");
    ini.WriteString("Library", "CaFile", caFile);
    // The ini is built from nothing and replaces the whole file, so values stored there earlier
    // are gone.
    WriteFileAtomic(DefaultSettingsIniPath(), ini.ToBytes());
  }

  // Members are destroyed in reverse order, so the directory, the host and the progress object
  // outlive the form that uses them.
  test::TTempDir dir;
  TLibraryFakeHost host;
  TSilentProgress progress;
  std::unique_ptr<TLibraryForm> form;
  // Destroyed before the form member, which does no harm because TearDown has already dropped the
  // form and the handlers that write to these lists.
  std::vector<std::string> questions, messages;
};

// Runs two submissions through the same form, each with a new server. The expected files and their
// order come from LibraryFiles and LibraryAttachments, while the number of attachments is fixed by
// hand: five for a texture, six for an effect.
TEST_F(LibraryFormTest, SendMailsTheFilesInOrderAndFilesTheTool) {
  struct TCase {
    bool Effect, Publish;
    size_t Attachments;
  };
  for (const TCase c : {TCase{false, true, 5}, TCase{true, false, 6}}) {
    SCOPED_TRACE(c.Effect);
    host.Effect = c.Effect;
    host.Added.clear();
    messages.clear();
    // The server must exist before the account is written: its port is chosen by the system and
    // its certificate file is made in the constructor.
    test::TMailServer server(test::TMailServerTls::Offered, dir.Path);
    WriteAccount(server.Port, server.CertFile.string());
    Fill("Ann", "ann@example.org", "Glow", c.Publish);
    form->SendButtonClick();
    // Joins the server's thread. The log is filled there without a lock, so it may be read only
    // after this call.
    server.Finish();
    EXPECT_EQ(messages, (std::vector<std::string>{kLibrarySentMessage}));
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(host.Added, (std::vector<std::pair<std::string, std::string>>{
                              {LibraryDefaultGroup(c.Effect), "Glow"}}));
    EXPECT_GT(progress.Completions, 0);

    // With the effect off this gives "Glow@Misc@Ann", the stem shared by the submission's files.
    const std::string base = std::string("Glow@") + LibraryDefaultGroup(c.Effect) + "@Ann";
    const TLibraryFiles files = LibraryFiles(GetWorkFolder(), base, c.Effect);
    const std::vector<fs::path> expected = LibraryAttachments(files);
    const auto parts = test::LibraryMailAttachments(server.Log.Data);
    // Both counts are asserted before the loop, which uses the index of one list to reach into the
    // other.
    ASSERT_EQ(parts.size(), c.Attachments);
    ASSERT_EQ(expected.size(), c.Attachments);
    for (size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i].first, expected[i].filename().string());
      EXPECT_EQ(parts[i].second, test::ReadBytes(expected[i])) << parts[i].first;
    }
    EXPECT_TRUE(server.Log.TlsDone);
    // Only the start is compared, because parameters may follow the address on the MAIL FROM line.
    EXPECT_EQ(server.Log.MailFrom.rfind("<ann@example.org>", 0), 0u);
    EXPECT_NE(server.Log.Data.find("Subject: [QTX] Filter Submission [Glow]"), std::string::npos);
    // The memo held "Warm" and "glow" on two lines; the mail joins them with a space, so the
    // description stays on one line.
    EXPECT_NE(server.Log.Data.find("description : Warm glow\r\n"), std::string::npos);
    // The address is published only when the user allows it.
    const TMemIniFile ini(files.Ini);
    // The default "?" tells a missing key from an empty one: without permission the key must be
    // there and be empty.
    EXPECT_EQ(ini.ReadString("Data", "email", "?"), c.Publish ? "ann@example.org" : "");
    EXPECT_TRUE(fs::exists(PersonalDataFolder() / "My Tools" / "Library" / LibraryDefaultGroup(c.Effect) /
                           (base + ".qvx")));
    // The tool file belongs in the user's folder and must not stay behind beside the library file
    // in the work folder.
    EXPECT_FALSE(fs::exists(files.Qvxl.parent_path() / (base + ".qvx")));
  }
}

// The groups show in the language in use; the library's files and the
// user's tool folder take each group by its own name.
TEST_F(LibraryFormTest, TheGroupsShowInTheLanguageInUseAndTheFilesTakeTheirOwnNames) {
  // SetUp has already built the form and Fill has yet to show it, so the groups must take their
  // language no earlier than the showing.
  TranslationTable() = ReadLanguageConstants(GetExeFolder() / "Francais.lng");
  ASSERT_FALSE(TranslationTable().empty());
  test::TMailServer server(test::TMailServerTls::Offered, dir.Path);
  WriteAccount(server.Port, server.CertFile.string());
  Fill("Ann", "ann@example.org", "Glow");
  EXPECT_EQ(form->ComboBox->itemText(0).toStdString(), "Arri\u00E8re-plans");
  // The item's data keeps the group's own name beside the translated text; files, folders and the
  // host get their group from there.
  EXPECT_EQ(form->ComboBox->itemData(0).toString().toStdString(), "Backgrounds");
  EXPECT_EQ(form->ComboBox->currentText().toStdString(), "Divers");
  EXPECT_EQ(form->ComboBox->currentData().toString().toStdString(), "Misc");
  form->SendButtonClick();
  server.Finish();
  // The table is shared by the whole program. It is emptied before the remaining checks so that
  // later tests run in English.
  TranslationTable().clear();
  EXPECT_EQ(host.Added, (std::vector<std::pair<std::string, std::string>>{{"Misc", "Glow"}}));
  EXPECT_TRUE(fs::exists(PersonalDataFolder() / "My Tools" / "Library" / "Misc" / "Glow@Misc@Ann.qvx"));
}

// The server announces STARTTLS and then answers it with 454. As the account has a password, the
// mail must stop there: an empty Auth shows that the password did not go out in plain text, and an
// empty MailFrom that no mail was begun.
TEST_F(LibraryFormTest, RefusedStartTlsSendsNothingAndSaysSo) {
  test::TMailServer server(test::TMailServerTls::Refused, dir.Path);
  WriteAccount(server.Port, "");
  Fill("Ann", "ann@example.org", "Glow");
  form->SendButtonClick();
  server.Finish();
  EXPECT_EQ(messages, (std::vector<std::string>{kLibraryFailedMessage}));
  EXPECT_EQ(form->result(), QDialog::Rejected);
  EXPECT_EQ(server.Log.Auth, "");
  EXPECT_EQ(server.Log.MailFrom, "");
  EXPECT_EQ(server.Log.Data, "");
  // The tool is filed and the palette shows it all the same.
  EXPECT_EQ(host.Added.size(), 1u);
}

// Without a mail server or a recipient in the settings nothing can be
// sent: the box says so and where to set them (in the language in use),
// not that the web connection should be checked.
TEST_F(LibraryFormTest, WithoutAMailServerTheBoxSaysWhatIsMissing) {
  struct TCase {
    const char* Host;
    const char* Recipient;
    bool French;
  };
  // The recipient " <> " is not an empty string, yet it holds no address once the blanks and
  // brackets are taken away, so it must count as not set.
  for (const TCase c : {TCase{"", "library@example.org", false}, TCase{"127.0.0.1", " <> ", false},
                        TCase{"", "", true}}) {
    SCOPED_TRACE(std::string(c.Host) + "|" + c.Recipient + (c.French ? " French" : ""));
    TMemIniFile ini;
    ini.WriteString("Library", "SmtpHost", c.Host);
    ini.WriteString("Library", "Recipient", c.Recipient);
    WriteFileAtomic(DefaultSettingsIniPath(), ini.ToBytes());
    if (c.French) TranslationTable() = ReadLanguageConstants(GetExeFolder() / "Francais.lng");
    messages.clear();
    host.Added.clear();
    Fill("Ann", "ann@example.org", "Glow");
    form->SendButtonClick();
    // Emptied ahead of the first ASSERT, which could leave the test with the French table still
    // loaded.
    TranslationTable().clear();
    ASSERT_EQ(messages.size(), 1u);
    const std::string& box = messages[0];
    // The path and the section name are the same in each language, so they are checked in all
    // three cases.
    EXPECT_NE(box.find(DefaultSettingsIniPath().string()), std::string::npos) << box;
    EXPECT_NE(box.find("[Library]"), std::string::npos) << box;
    if (c.French) {
      // The English wording must be gone, and "connexion" would mean that the advice about the web
      // connection was shown instead.
      EXPECT_EQ(box.find("mail server"), std::string::npos) << box;
      EXPECT_EQ(box.find("connexion"), std::string::npos) << box;
    } else {
      EXPECT_NE(box.find("mail server or recipient is not set"), std::string::npos) << box;
      EXPECT_EQ(box.find("web connection"), std::string::npos) << box;
    }
    EXPECT_EQ(form->result(), QDialog::Rejected);
    // The files and the tool are kept, as after any failed mail.
    EXPECT_EQ(host.Added.size(), 1u);
  }
}

// "Yes, you can publish my email" starts unticked: an address is published
// only when its owner ticks the box (which is kept for the next time).
TEST_F(LibraryFormTest, PublishingTheAddressStartsUnticked) {
  form->show();
  EXPECT_FALSE(form->CheckBox1->isChecked());
  form->CheckBox1->setChecked(true);
  // The first window is destroyed before the second is made, so the tick can only reach the second
  // through what was stored.
  form.reset();
  TLibraryForm again(host);
  again.show();
  EXPECT_TRUE(again.CheckBox1->isChecked());
}

// Each case spoils one field and leaves the other two valid, so the message shows which check
// refused it. No question may have been asked by then, which places the checks before the
// confirmation.
TEST_F(LibraryFormTest, InvalidFieldsAreRefusedBeforeAnythingHappens) {
  struct TCase {
    const char *Author, *Email, *Filter;
    std::string Message;
  };
  // The authors are blank, end in a Chinese character written in UTF-8, or contain a question
  // mark; the author's name becomes part of file names. The addresses lack a name before the @ or
  // end in a dot, and the filter name is only white space.
  const TCase cases[] = {
      {"  ", "ann@example.org", "Glow", kLibraryAuthorMessage},
      {"Ann \xe4\xb8\xad", "ann@example.org", "Glow", kLibraryAuthorMessage},
      {"Ann?", "ann@example.org", "Glow", kLibraryAuthorMessage},
      {"Ann", "@example.org", "Glow", LibraryInvalidEmailMessage("@example.org")},
      {"Ann", "ann@example.", "Glow", LibraryInvalidEmailMessage("ann@example.")},
      {"Ann", "ann@example.org", " \t", kLibraryFilterNameMessage},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    messages.clear();
    Fill(c.Author, c.Email, c.Filter);
    form->SendButtonClick();
    // Exactly one message: the first check that fails ends the attempt.
    EXPECT_EQ(messages, (std::vector<std::string>{c.Message}));
    EXPECT_TRUE(questions.empty());
    // The window stays open so that the user can correct the field.
    EXPECT_TRUE(form->isVisible());
  }
  // Checked after the loop, so it covers all the cases: none of them got as far as saving the tool
  // or writing a file.
  EXPECT_EQ(host.Saves, 0);
  EXPECT_FALSE(fs::exists(dir / "work" / "name.txt"));
}

TEST_F(LibraryFormTest, DraggingPansTheZoomedPicture) {
  host.Effect = true;  // the view is cut 1:1 from the result
  Fill("Ann", "ann@example.org", "Glow");
  form->mnHalfClick();
  // A view of 256 x 256 centred in 600 x 400: left is (600 - 256) / 2 = 172 and top is (400 - 256)
  // / 2 = 72.
  EXPECT_EQ(form->View().View, (TRect{172, 72, 428, 328}));
  // The cases build on each other: each drag starts from the view the one before it left, so their
  // order matters.
  struct TCase {
    QPoint From, To;
    TRect View;
  };
  // A drag moves the view against the pointer; a side that would leave the
  // picture keeps that direction where it was.
  const TCase cases[] = {
      {{100, 100}, {90, 95}, {182, 77, 438, 333}},
      {{100, 100}, {100, 300}, {182, 77, 438, 333}},
      {{100, 100}, {300, 100}, {182, 77, 438, 333}},
      {{200, 100}, {382, 100}, {0, 77, 256, 333}},
      {{0, 0}, {-500, -10}, {0, 87, 256, 343}},
  };
  // First the pointer moves by -10, -5 and the view by +10, +5. Then top would be 77 - 200 and
  // left 182 - 200, both negative, so neither moves. A drag of 182 brings left to exactly 0, which
  // is allowed. Last, right would be 256 + 500 = 756, past 600, so left stays while top still goes
  // from 77 to 87.
  for (const TCase& c : cases) {
    form->Image1MouseDown(Qt::LeftButton, c.From);
    form->Image1MouseMove(c.To);
    form->Image1MouseUp(Qt::LeftButton);
    EXPECT_EQ(form->View().View, c.View);
    const TBitmap32& shown = form->Image1->Bitmap();
    ASSERT_EQ(shown.Width(), kLibraryPictureSize);
    EXPECT_EQ(shown.Pixel(0, 0), host.Result.Pixel(c.View.Left, c.View.Top));
    // Right and bottom lie just outside the view, so its last pixel is one less: in the first case
    // 255, 255 shows 437, 332 of the result.
    EXPECT_EQ(shown.Pixel(255, 255), host.Result.Pixel(c.View.Right - 1, c.View.Bottom - 1));
  }
  // Released: moving no longer pans. "Before" shows the sample's same part.
  form->Image1MouseMove({0, 0});
  // Still the view of the last drag, although the pointer moved after the button was released.
  EXPECT_EQ(form->View().View, (TRect{0, 87, 256, 343}));
  form->Button6Click();
  EXPECT_EQ(form->Button6->text(), "After");
  // The view starts at 0, 87, so pixel 10, 10 of the picture is 10, 97 of the sample. Sample and
  // result are equally large here, so the same view fits both.
  EXPECT_EQ(form->Image1->Bitmap().Pixel(10, 10), form->ImageSource.Pixel(10, 97));
  // Full size: the whole picture again.
  form->mn100Click();
  EXPECT_EQ(form->View().View, (TRect{0, 0, 600, 400}));
}

TEST_F(LibraryFormTest, ZoomOfATextureDoublesTheViewAndFullSizeShowsThePreview) {
  // Three flat colours tell by one pixel whether the preview, the zoomed part of the result or the
  // rest of the result is on show.
  constexpr TColor32 kPreview = 0xFF204060, kOutside = 0xFF000000, kInside = 0xFFE0C0A0;
  host.Effect = false;
  host.Preview.Clear(kPreview);
  // The result at twice the sample's size; the zoomed view's part in its own colour.
  host.Result.SetSize(1200, 800);
  host.Result.Clear(kOutside);
  // The view is counted in the sample's pixels and the result is twice as large, so the part runs
  // from 344, 144 to 856, 656.
  host.Result.FillRectS(2 * 172, 2 * 72, 2 * 428, 2 * 328, kInside);
  Fill("Ann", "ann@example.org", "Glow");
  EXPECT_EQ(form->View().Z, 1);
  // Unzoomed, a texture shows the host's preview and not the result.
  EXPECT_EQ(form->Image1->Bitmap().Pixel(128, 128), kPreview);
  form->mnHalfClick();
  EXPECT_EQ(form->View().Z, 2);
  // The two opposite corners are included because a view shifted too far either way would bring
  // kOutside into one of them.
  for (const int at : {0, 128, 255}) EXPECT_EQ(form->Image1->Bitmap().Pixel(at, at), kInside);
}

TEST_F(LibraryFormTest, IconStepsRoundTheQuadrants) {
  // The preview in four flat quarters: top-left, top-right, bottom-right, bottom-left.
  const TColor32 quarters[4] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
  host.Preview.FillRectS(0, 0, 150, 150, quarters[0]);
  host.Preview.FillRectS(150, 0, 300, 150, quarters[1]);
  host.Preview.FillRectS(150, 150, 300, 300, quarters[2]);
  host.Preview.FillRectS(0, 150, 150, 300, quarters[3]);
  Fill("Ann", "ann@example.org", "Glow");
  EXPECT_EQ(form->Image2->Bitmap().Pixel(60, 60), quarters[0]);
  // Clockwise from the top right, since the icon starts at the top left. The fifth click repeats
  // the first offset and so proves the wrap.
  const TPoint offsets[] = {{128, 0}, {128, 128}, {0, 128}, {0, 0}, {128, 0}};
  for (int i = 0; i < 5; ++i) {
    form->Image2Click();
    EXPECT_EQ(form->View().IconOffset, offsets[i]);
    const TBitmap32& icon = form->Image2->Bitmap();
    ASSERT_EQ(icon.Width(), kLibraryIconSize);
    // The first click already leaves quarter 0, hence i + 1; the fourth gives 4 % 4 = 0, the top
    // left again. Counted one to one, pixel 60 at offset 128 is 188 in the preview, past the
    // border at 150.
    EXPECT_EQ(icon.Pixel(60, 60), quarters[(i + 1) % 4]);
  }
}

TEST_F(LibraryFormTest, SampleButtonsLoadTheShippedPicturesAndRenderThem) {
  form->show();
  // The first and the last button, which also covers both ends of the numbering: buttons count
  // from 1, the list from 0.
  for (const int button : {1, 12}) {
    SCOPED_TRACE(button);
    form->Button4Click();
    ASSERT_FALSE(form->PanelImage->isHidden());
    // Compared as a difference, because earlier steps may have asked for renders of their own.
    const int renders = host.Renders;
    form->ToolButtons[button - 1]->click();
    // The text after the check is evaluated only when the check fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_TRUE(form->PanelImage->isHidden());
    ASSERT_EQ(form->ImageSource.Width(), 480);
    ASSERT_EQ(form->ImageSource.Height(), 360);
    EXPECT_EQ(host.Renders, renders + 1);
    ASSERT_EQ(host.Rendered.Width(), 480);
    EXPECT_EQ(host.Rendered.Pixel(240, 180), form->ImageSource.Pixel(240, 180));
    // The fake host never delivers a finished render, so sending stays blocked after a new sample
    // is chosen.
    EXPECT_FALSE(form->SendButton->isEnabled());
    EXPECT_EQ(form->View().View, (TRect{0, 0, 480, 360}));
  }
}

// The sample buttons are pictures: each shows its own sample, shrunk, and
// is named by its hint.
TEST_F(LibraryFormTest, EachSampleButtonShowsAPictureOfTheSampleItLoads) {
  const char* const hints[12] = {"Anemones", "Camellia", "Forest", "Horses",        "Housse", "Ladybug",
                                 "Lions",    "Macaw",    "Panther", "Roses", "SenegalParrot", "Tiger"};
  ASSERT_EQ(form->ToolButtons.size(), 12u);
  std::vector<QImage> shown;
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    QToolButton* b = form->ToolButtons[size_t(i)];
    EXPECT_EQ(b->objectName(), QString("ToolButton%1").arg(i + 1));
    EXPECT_EQ(b->toolTip(), hints[i]);
    EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
    ASSERT_FALSE(b->icon().isNull());
    // One fixed pixel format, so the pictures can be read and compared with each other alike.
    const QImage picture = b->icon().pixmap(b->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
    // The shipped samples are 480 x 360: 32 x 24, a pixel for each 15 x 15 block.
    ASSERT_EQ(picture.size(), QSize(32, 24));
    bool noSave = false;
    // The files are numbered from 0 and the object names from 1: ToolButton1 shows 0.cvx.
    const TBitmap32 sample =
        LoadPictureByExtension((GetExeFolder() / "Img" / (std::to_string(i) + ".cvx")).string(), true, noSave);
    ASSERT_EQ(sample.Width(), 480);
    // Two opposite corners and two inner points. The block of 31, 23 ends at 31 * 15 + 14 = 479
    // and 23 * 15 + 14 = 359, the sample's last pixel.
    for (const QPoint p : {QPoint(0, 0), QPoint(31, 23), QPoint(16, 12), QPoint(5, 19)}) {
      int sum[3] = {0, 0, 0};
      for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) {
          const TColor32 c = sample.Pixel(p.x() * 15 + x, p.y() * 15 + y);
          sum[0] += RedComponent(c);
          sum[1] += GreenComponent(c);
          sum[2] += BlueComponent(c);
        }
      const QRgb c = picture.pixel(p);
      // The mean of the 225 pixels of the block; the tolerance of 2 leaves room for rounding when
      // the icon is shrunk.
      EXPECT_NEAR(qRed(c), sum[0] / 225.0, 2) << p.x() << ", " << p.y();
      EXPECT_NEAR(qGreen(c), sum[1] / 225.0, 2) << p.x() << ", " << p.y();
      EXPECT_NEAR(qBlue(c), sum[2] / 225.0, 2) << p.x() << ", " << p.y();
    }
    // Compared with all earlier buttons, so one picture used twice would be noticed.
    for (const QImage& other : shown) EXPECT_NE(picture, other);
    shown.push_back(picture);
  }
}

// Next brings up the page of the user's details with the keyboard on its
// first box, its text selected (not on the Next button that was pressed):
// the name typed at once replaces the one shown.
TEST_F(LibraryFormTest, NextGivesThePagesFirstBoxTheKeyboard) {
  form->show();
  form->activateWindow();
  // A widget gets the keyboard focus only in an active window, so the test cannot go on before
  // this.
  ASSERT_TRUE(test::WaitActive(form.get()));
  form->CheckBox2->setChecked(true);
  // setChecked does not emit clicked, so the click handler is called by hand; it enables the Next
  // button.
  form->CheckBox2Click();
  // The button gets the focus and is pressed with a real key, so the focus has to leave it when
  // the page turns.
  form->Button2->setFocus(Qt::TabFocusReason);
  QTest::keyClick(form->Button2, Qt::Key_Space);
  ASSERT_EQ(form->PageControl1->currentWidget(), form->TabSheet2);
  // The focus may arrive only after further events, hence a wait instead of a single check.
  ASSERT_TRUE(test::WaitFor([this] { return QApplication::focusWidget() == form->AuthorEdit; }))
      << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
  QTest::keyClicks(form->AuthorEdit, "Zoe");
  EXPECT_EQ(form->AuthorEdit->text(), "Zoe");
  form->close();
}

TEST_F(LibraryFormTest, PagesSummaryAndStoredValues) {
  form->show();
  EXPECT_FALSE(form->Button2->isEnabled());
  form->CheckBox2->setChecked(true);
  form->CheckBox2Click();
  form->Button2Click();
  EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet2);
  EXPECT_TRUE(form->Button3->isEnabled());
  // Ctrl+N takes the palette's tool name.
  QKeyEvent ctrlN(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier);
  QApplication::sendEvent(form.get(), &ctrlN);
  // The shortcut was sent to the window itself and not to the name box, so it does not depend on
  // where the focus is.
  EXPECT_EQ(form->FilterNameEdit->text(), "Tool 7");
  form->AuthorEdit->setText("Zo\xc3\xab");
  form->EmailEdit->setText("zoe@example.org");
  form->CheckBox1->setChecked(false);
  form->Memo->setPlainText("one\ntwo");
  form->Button2Click();
  EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet4);
  // This is the last page, so there is nothing for Next to lead to.
  EXPECT_FALSE(form->Button2->isEnabled());
  EXPECT_EQ(form->FilterNameLabel->text(), "Filter name : Tool 7");
  EXPECT_EQ(form->FilterGroupLabel->text(), "Filter group : Misc");
  EXPECT_EQ(form->AuteurLabel->text(), "Author : Zo\xc3\xab");
  // The box holds an address, but the summary leaves it out because publishing is not allowed.
  EXPECT_EQ(form->EmailLabel->text(), "");
  EXPECT_EQ(form->DescriptionMemo->toPlainText(), "one two");
  // A separator item passes the selection on.
  form->ComboBox->insertItem(1, "------");
  form->ComboBox->setCurrentIndex(1);
  form->ComboBoxClick();
  // The separator was put at index 1; choosing it moves the selection on to index 2, so it can
  // never serve as a group.
  EXPECT_EQ(form->ComboBox->currentIndex(), 2);
  // Cancel while the picture renders stops the render.
  form->SendButton->setEnabled(false);
  form->Button1Click();
  EXPECT_EQ(host.Stops, 1);
  form.reset();
  const TMemIniFile ini(DefaultSettingsIniPath());
  EXPECT_EQ(ini.ReadString("TLibraryForm", "author", ""), "Zo\xc3\xab");
  // The address is kept for the next time even though it may not be published.
  EXPECT_EQ(ini.ReadString("TLibraryForm", "email", ""), "zoe@example.org");
  TLibraryForm again(host);
  again.show();
  EXPECT_EQ(again.AuthorEdit->text(), "Zo\xc3\xab");
  EXPECT_FALSE(again.CheckBox1->isChecked());
}

}  // namespace
}  // namespace qtx
