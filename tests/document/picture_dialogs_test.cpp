// The picture open and save dialogs with their preview panel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <chrono>
#include <filesystem>

#include "codecs/bmp_codec.h"
#include "codecs/png_codec.h"
#include "document/forms/picture_dialogs.h"
#include "engine/scrambled_picture.h"
#include "form_waits.h"
#include "services/forms/modal_dialogs.h"
#include "test_support.h"

namespace qtx {
namespace {

// A folder with pictures of known sizes.
class PictureDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TBitmap32 photo(640, 480);
    photo.Clear(0xFF3060A0u);
    test::WriteBytes(dir / "photo.jpeg.png", EncodePng(photo));
    test::WriteBytes(dir / "photo.png", EncodePng(photo));
    test::WriteBytes(dir / "photo.jpeg", EncodePng(photo));  // content does not matter for names
    test::WriteBytes(dir / "clip.cvx", ScrambleCvx(EncodePng(test::NoiseBitmap(30, 20, 1))));
    test::WriteBytes(dir / "tool.qvxl", EncodePng(photo));
  }
  void TearDown() override { SetFileDialogHandler({}); }
  QString Path(const char* name) const { return QString::fromStdString((dir / name).string()); }
  static QLineEdit* NameBox(QFileDialog& d) { return d.findChild<QLineEdit*>("fileNameEdit"); }

  test::TTempDir dir;
};

TEST_F(PictureDialogsTest, PanelSitsBesideTheDialogWithItsControls) {
  TOpenPictureDialog32 d;
  EXPECT_TRUE(d.testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_EQ(d.PicturePanel->parentWidget(), &d);
  EXPECT_EQ(d.PicturePanel->width(), 169);
  EXPECT_EQ(d.OptionsBtn->text(), QString("Options..."));
  EXPECT_FALSE(d.OptionsBtn->isEnabled());
  EXPECT_EQ(d.PreviewButton->toolTip(), QString("Preview"));
  EXPECT_FALSE(d.PreviewButton->isEnabled());
  EXPECT_TRUE(d.PictureLabel->text().isEmpty());
  ASSERT_NE(NameBox(d), nullptr);
  // The filter starts with every picture format, all of them first.
  ASSERT_GT(d.nameFilters().size(), 5);
  EXPECT_TRUE(d.nameFilters().first().startsWith("All ("));
  d.SetFilter("GIF Image (*.gif)|*.gif|Portable Network Graphics (*.png)|*.png");
  EXPECT_EQ(d.nameFilters(), (QStringList{"GIF Image (*.gif)", "Portable Network Graphics (*.png)"}));
  // Shown: the preview button stays hidden; the panel is placed right of
  // the dialog's own widgets.
  d.show();
  ASSERT_TRUE(test::WaitShown(&d));
  EXPECT_FALSE(d.PreviewButton->isVisible());
  EXPECT_TRUE(d.PicturePanel->isVisible());
  EXPECT_GT(d.PicturePanel->x(), NameBox(d)->mapTo(&d, QPoint(NameBox(d)->width(), 0)).x());
  d.reject();
}

// The preview through the dialog's own selection signal: size label and
// preview button follow the file; nothing is shown for a tool file, a
// missing or a damaged one; a scrambled clipart previews from memory.
TEST_F(PictureDialogsTest, SelectionShowsThePictureAndItsSize) {
  TOpenPictureDialog32 d;
  d.setDirectory(QString::fromStdString(dir.Path.string()));
  test::WriteBytes(dir / "damaged.jpeg", "\xFF\xD8\xFF not a whole JPEG");
  struct Case {
    const char* file;
    const char* label;
  } cases[] = {
      {"photo.png", "Picture: (640x480)"}, {"tool.qvxl", "Picture:"},    {"clip.cvx", "Picture: (30x20)"},
      {"missing.png", "Picture:"},
      {"photo.jpeg", "Picture: (640x480)"},  // a PNG named .jpeg is shown as the PNG it is
      {"damaged.jpeg", "Picture:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    emit d.currentChanged(Path(c.file));
    QApplication::processEvents();
    EXPECT_EQ(d.PictureLabel->text(), QString(c.label));
    EXPECT_EQ(d.PreviewButton->isEnabled(), QString(c.label) != "Picture:");
    EXPECT_EQ(d.Picture().Empty(), QString(c.label) == "Picture:");
  }
  // No clear copy of the scrambled picture was left anywhere in the folder.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path)) files += e.is_regular_file();
  EXPECT_EQ(files, 6);
}

// The save dialog gives a picked or typed name the selected type's
// extension; an "All" type leaves it. The open dialog leaves a picked file's
// name as it is (it must open that file) and rewrites only other names.
TEST_F(PictureDialogsTest, FileNameTakesTheSelectedTypesExtension) {
  struct Case {
    bool save;
    const char* type;
    const char* name;
    const char* expected;
  } cases[] = {
      {true, "JPEG Image File (*.jpg *.jpeg)", "photo.jpeg", "photo.jpg"},
      {true, "Portable Network Graphics (*.png)", "a.b.png", "a.png"},
      {true, "Portable Network Graphics (*.png)", "photo.jpeg.png", "photo.png"},
      {true, "All (*.jpg *.jpeg *.png)", "photo.jpeg", "photo.jpeg"},
      {false, "JPEG Image File (*.jpg *.jpeg)", "photo.jpeg", "photo.jpeg"},
      {false, "Portable Network Graphics (*.png)", "photo.jpeg.png", "photo.jpeg.png"},
      {false, "Portable Network Graphics (*.png)", "newname", "newname.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.save ? "save " : "open ") + c.name + " / " + c.type);
    std::unique_ptr<TOpenPictureDialog32> d =
        c.save ? std::make_unique<TSavePictureDialog32>() : std::make_unique<TOpenPictureDialog32>();
    d->SetFilter(
        "All (*.jpg;*.jpeg;*.png)|*.jpg;*.jpeg;*.png|JPEG Image File (*.jpg;*.jpeg)|*.jpg;*.jpeg|"
        "Portable Network Graphics (*.png)|*.png");
    d->setDirectory(QString::fromStdString(dir.Path.string()));
    d->selectNameFilter(c.type);
    ASSERT_EQ(d->selectedNameFilter(), QString(c.type));
    NameBox(*d)->setText(c.name);
    d->DoSelectionChange(Path(c.name));
    EXPECT_EQ(NameBox(*d)->text(), QString(c.expected));
  }
}

// The options button shows only in a run that asked for it, enabled as the
// owner set it, and reports its clicks; the dialog's answer and file come
// back from Execute.
TEST_F(PictureDialogsTest, OptionsButtonLastsOneRun) {
  TSavePictureDialog32 d;
  EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
  int clicks = 0;
  d.OnClickOptionsButton = [&] { ++clicks; };
  bool shown = false, enabled = false;
  SetFileDialogHandler([&](QFileDialog& dialog) {
    auto& p = dynamic_cast<TOpenPictureDialog32&>(dialog);
    shown = p.OptionsBtn->isVisibleTo(&p) && p.PanelButton->isVisibleTo(&p);
    enabled = p.OptionsBtn->isEnabled();
    if (shown && enabled) p.OptionsBtn->click();
    dialog.selectFile(QString::fromStdString((dir / "out.png").string()));
    return int(QDialog::Accepted);
  });
  d.SetOptionsButtonVisible(true);
  d.SetOptionsButtonEnabled(true);
  EXPECT_TRUE(d.Execute());
  EXPECT_TRUE(shown && enabled);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(d.FileName(), QString::fromStdString((dir / "out.png").string()));
  EXPECT_FALSE(d.OptionsButtonVisible());
  // The next run without asking again: no button.
  EXPECT_TRUE(d.Execute());
  EXPECT_FALSE(shown);
  // Visible but disabled; the writer disables at once.
  d.SetOptionsButtonVisible(true);
  d.SetOptionsButtonEnabled(false);
  EXPECT_FALSE(d.OptionsBtn->isEnabled());
  EXPECT_TRUE(d.Execute());
  EXPECT_TRUE(shown);
  EXPECT_FALSE(enabled);
  EXPECT_EQ(clicks, 1);
  SetFileDialogHandler([](QFileDialog&) { return int(QDialog::Rejected); });
  EXPECT_FALSE(d.Execute());
}

// A large picture takes a while to read: a second selection of the file
// shown, unchanged since, reads nothing again, and the open hands the
// picture over instead of reading the file once more. A file changed since
// (its size or time) is read again and never handed over.
TEST_F(PictureDialogsTest, TheSameUnchangedFileIsReadOnceAndHandedToTheOpen) {
  const auto picture = [](TColor32 colour) {
    TBitmap32 b(8, 6);
    b.Clear(colour);
    return EncodeBmp32(b);
  };
  const std::filesystem::path file = dir / "same.bmp";
  test::WriteBytes(file, picture(0xFFFF0000u));
  TOpenPictureDialog32 d;
  d.DoSelectionChange(Path("same.bmp"));
  ASSERT_EQ(d.Picture().Pixel(0, 0), 0xFFFF0000u);
  // Other pixels of the same size, the time put back: the same file to the dialog.
  const auto time = std::filesystem::last_write_time(file);
  test::WriteBytes(file, picture(0xFF0000FFu));
  std::filesystem::last_write_time(file, time);
  d.DoSelectionChange(Path("same.bmp"));
  EXPECT_EQ(d.Picture().Pixel(0, 0), 0xFFFF0000u);
  TBitmap32 taken;
  EXPECT_FALSE(d.TakePicture(Path("photo.png"), taken));
  EXPECT_TRUE(taken.Empty());
  ASSERT_TRUE(d.TakePicture(Path("same.bmp"), taken));
  EXPECT_EQ(taken.Pixel(0, 0), 0xFFFF0000u);
  EXPECT_TRUE(d.Picture().Empty());
  // Nothing kept: the next selection reads the file.
  d.DoSelectionChange(Path("same.bmp"));
  EXPECT_EQ(d.Picture().Pixel(0, 0), 0xFF0000FFu);
  // Changed after the preview: the open reads it itself.
  test::WriteBytes(file, picture(0xFF00FF00u));
  std::filesystem::last_write_time(file, time + std::chrono::seconds(5));
  TBitmap32 stale;
  EXPECT_FALSE(d.TakePicture(Path("same.bmp"), stale));
  EXPECT_TRUE(stale.Empty());
  d.DoSelectionChange(Path("same.bmp"));
  EXPECT_EQ(d.Picture().Pixel(0, 0), 0xFF00FF00u);
  // A scrambled picture is previewed, but the program opens no such file.
  d.DoSelectionChange(Path("clip.cvx"));
  ASSERT_FALSE(d.Picture().Empty());
  EXPECT_FALSE(d.TakePicture(Path("clip.cvx"), stale));
}

// The preview is painted at its own size when it fits, else fitted with its
// proportions: 1000 x 500 in 153 x 141 is 153 x 77 from row 32.
TEST_F(PictureDialogsTest, PreviewPaintsFittedAndTheEnlargedPreviewShowsItAtItsSize) {
  TBitmap32 wide(1000, 500);
  wide.Clear(0xFFFF0000u);
  test::WriteBytes(dir / "wide.png", EncodePng(wide));
  TOpenPictureDialog32 d;
  d.DoSelectionChange(Path("wide.png"));
  d.PaintBox->setFixedSize(153, 141);
  const QImage shot = d.PaintBox->grab().toImage();
  EXPECT_EQ(shot.pixel(76, 32), 0xFFFF0000u);
  EXPECT_EQ(shot.pixel(76, 108), 0xFFFF0000u);
  EXPECT_NE(shot.pixel(76, 31), 0xFFFF0000u);
  EXPECT_NE(shot.pixel(76, 109), 0xFFFF0000u);
  EXPECT_EQ(shot.pixel(0, 70), 0xFFFF0000u);

  d.DoSelectionChange(Path("clip.cvx"));
  const std::unique_ptr<QDialog> preview = d.MakePreviewForm();
  EXPECT_EQ(preview->objectName(), QString("PreviewForm"));
  EXPECT_EQ(preview->windowTitle(), QString("Preview"));
  auto* panel = preview->findChild<QFrame*>("Panel");
  ASSERT_NE(panel, nullptr);
  preview->layout()->activate();
  EXPECT_EQ(panel->contentsRect().size(), QSize(40, 30));  // 30 x 20 and 5 all round
  auto* image = preview->findChild<QLabel*>("Image");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixmap().size(), QSize(30, 20));
}

}  // namespace
}  // namespace qtx
