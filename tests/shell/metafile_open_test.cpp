/*
 * Opens a good WMF and a truncated EMF through the main window and checks the resulting document
 * and the error message. SetUp redirects the work and documents folders into a temporary directory
 * and installs message handlers, one answering No and one recording its text in Messages, before
 * it creates the form. The test writes its metafiles there and reads the outcome from the active
 * view, the view count and Messages.
 */
#include <gtest/gtest.h>

#include "document/forms/view_form.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "services/forms/message_box.h"
#include "shell/forms/main_form.h"
#include "metafile_writer.h"
#include "test_support.h"

namespace qtx {
namespace {

using namespace test::metafile;

// Metafiles opened through the main window, as "Open" opens them.
class MetafileOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetWorkFolderOverride(dir.Path / "work");
    SetDocumentsFolderOverride(dir.Path / "docs");
    SetMessageHandlers(
        [](QWidget*, const QString&, QMessageBox::StandardButtons, QMessageBox::Icon) { return QMessageBox::No; },
        [this](QWidget*, const QString& text, QMessageBox::Icon) { Messages.push_back(text.toStdString()); });
    form = std::make_unique<TMainFormQTX>();
    form->show();
  }
  void TearDown() override {
    // The form goes first, while the handlers and folder overrides are still in place; one handler
    // captures this fixture, so it is cleared before the fixture ends.
    form.reset();
    SetMessageHandlers({}, {});
    SetWorkFolderOverride({});
    SetDocumentsFolderOverride({});
  }
  std::string Fixture(const std::string& name, const std::string& bytes) {
    const auto p = dir / name;
    test::WriteBytes(p, bytes);
    return p.string();
  }

  test::TTempDir dir;
  std::unique_ptr<TMainFormQTX> form;
  std::vector<std::string> Messages;
};

TEST_F(MetafileOpenTest, AWmfBecomesADocumentAndADamagedEmfIsCorrupted) {
  TWmfWriter wmf(TPlaceable{0, 0, 1440, 720, 1440});  // 96 x 48 pixels
  // At 1440 units to the inch the 720-unit square covers half an inch, or 48 of the 96 pixels: x =
  // 20 falls inside it, x = 80 on the white beside it.
  wmf.Brush(Rgb(0, 128, 255)).Select(0).Rectangle(0, 0, 720, 720);
  const std::string path = Fixture("drawing.wmf", wmf.Finish());
  ASSERT_TRUE(form->OpenImage(path, false));
  TView* v = form->ActiveView();
  ASSERT_NE(v, nullptr);
  const TDocument& d = v->Doc();
  EXPECT_EQ(d.FileName, path);
  ASSERT_EQ(d.Background.Width(), 96);
  ASSERT_EQ(d.Background.Height(), 48);
  EXPECT_EQ(d.LayerCount(), 0);
  EXPECT_EQ(d.Background.DrawMode, dmOpaque);
  EXPECT_EQ(d.Background.Pixel(20, 20), Color32(0, 128, 255));
  EXPECT_EQ(d.Background.Pixel(80, 20), clWhite32);
  EXPECT_TRUE(Messages.empty());

  const std::string emf = TEmfWriter(20, 20).Rectangle(1, 1, 5, 5).Finish();
  const std::string broken = Fixture("broken.emf", emf.substr(0, emf.size() - 20));  // no end record
  // Taken after the good file opened, so an equal count later shows that the failed load left no
  // view behind.
  const size_t windows = form->Views().size();
  EXPECT_FALSE(form->OpenImage(broken, false));
  EXPECT_EQ(form->Views().size(), windows);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Load Error : File \"" + broken + "\" is corrupted.");
}

}  // namespace
}  // namespace qtx
