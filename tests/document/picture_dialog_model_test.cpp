// The picture dialogs' rules: extension rewrite, preview loading, size
// label and preview placement.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "codecs/png_codec.h"
#include "document/picture_dialog_model.h"
#include "engine/scrambled_picture.h"
#include "numerics/random.h"
#include "test_support.h"

namespace qtx {
namespace {

TEST(PictureDialogModelTest, FileNameTakesTheSelectedTypesExtension) {
  struct Case {
    const char* name;
    const char* type;
    const char* expected;
  } cases[] = {
      {"photo.jpeg", "JPEG Image File (*.jpg *.jpeg)", "photo.jpg"},
      {"a.b.png", "Portable Network Graphics (*.png)", "a.png"},
      {"picture", "GIF Image (*.gif)", "picture.gif"},
      {"scan.bmp", "TIFF Image File (*.tif *.tiff)", "scan.tif"},
      {"photo.jpeg", "All (*.qtx *.jpg *.jpeg)", "photo.jpeg"},  // an "All" type changes nothing
      {"", "Portable Network Graphics (*.png)", ""},
      {"name.png", "Pictures", "name.png"},  // a type text without a dot
  };
  for (const Case& c : cases) EXPECT_EQ(RewriteFileExtension(c.name, c.type), c.expected) << c.name << " / " << c.type;
}

TEST(PictureDialogModelTest, FilterPairsBecomeNameFilters) {
  const auto f = PictureNameFilters(
      "All (*.qtx;*.png)|*.qtx;*.png|JPEG Image File (*.jpg;*.jpeg)|*.jpg;*.jpeg|Bitmaps|*.bmp|dangling");
  EXPECT_EQ(f, (std::vector<std::string>{"All (*.qtx *.png)", "JPEG Image File (*.jpg *.jpeg)", "Bitmaps (*.bmp)"}));
  const auto all = PictureNameFilters(DefaultPictureFilter());
  ASSERT_GT(all.size(), 5u);
  EXPECT_EQ(all[0].rfind("All (", 0), 0u);
  EXPECT_NE(all[0].find("*.png"), std::string::npos);
  EXPECT_NE(all[0].find("*.qtx"), std::string::npos);
}

// What the preview shows for each kind of file; loading errors only leave
// the preview empty. A scrambled picture is read only for the extension
// ".cvx" exactly, and takes the 500 draws of wiping its temporary copy.
TEST(PictureDialogModelTest, PreviewLoadsByExtension) {
  test::TTempDir dir;
  TBitmap32 source = test::NoiseBitmap(64, 48, 3);
  const std::string png = EncodePng(source);
  test::WriteBytes(dir / "p.png", png);
  test::WriteBytes(dir / "clip.cvx", ScrambleCvx(png));
  test::WriteBytes(dir / "CLIP.CVX", ScrambleCvx(png));
  test::WriteBytes(dir / "tool.qvxl", png);
  test::WriteBytes(dir / "bad.png", png.substr(0, 40));
  struct Case {
    const char* file;
    bool loads;
    int draws;
  } cases[] = {
      {"p.png", true, 0},     {"clip.cvx", true, 500}, {"CLIP.CVX", false, 0},
      {"tool.qvxl", false, 0}, {"bad.png", false, 0},   {"missing.png", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TBitmap32 picture(3, 3);
    MainSeed() = 1234;
    EXPECT_EQ(LoadPreviewPicture(dir / c.file, picture), c.loads);
    TRandomLcg expected{1234};
    for (int i = 0; i < c.draws; ++i) expected.Next(255);
    EXPECT_EQ(MainSeed(), expected.Seed);
    if (c.loads) {
      EXPECT_EQ(PictureSizeLabel(picture), "Picture: (64x48)");
      EXPECT_EQ(picture.Pixel(5, 7), source.Pixel(5, 7));
    } else {
      EXPECT_TRUE(picture.Empty());
      EXPECT_EQ(PictureSizeLabel(picture), "Picture:");
    }
  }
  TBitmap32 folder;
  EXPECT_FALSE(LoadPreviewPicture(dir.Path, folder));  // a folder
}

TEST(PictureDialogModelTest, AFileStampChangesWithTheFilesSizeOrTime) {
  test::TTempDir dir;
  const std::filesystem::path file = dir / "a.png";
  test::WriteBytes(file, "12345");
  const TFileStamp first = FileStampOf(file);
  EXPECT_EQ(first.Size, 5u);
  EXPECT_TRUE(first.Path.is_absolute());
  EXPECT_EQ(FileStampOf(file), first);
  test::WriteBytes(file, "54321");
  std::filesystem::last_write_time(file, first.Time);
  EXPECT_EQ(FileStampOf(file), first);  // same size and time: taken as the same
  std::filesystem::last_write_time(file, first.Time + std::chrono::seconds(2));
  EXPECT_NE(FileStampOf(file), first);
  test::WriteBytes(file, "123456");
  std::filesystem::last_write_time(file, first.Time);
  EXPECT_NE(FileStampOf(file), first);
  // No stamp for a folder or a missing file.
  EXPECT_TRUE(FileStampOf(dir.Path).Path.empty());
  EXPECT_TRUE(FileStampOf(dir / "none.png").Path.empty());
  // The open takes what the picture loader read, never a scrambled picture.
  EXPECT_TRUE(PreviewReadsAsOpened("a.png"));
  EXPECT_TRUE(PreviewReadsAsOpened("a.CVX"));
  EXPECT_FALSE(PreviewReadsAsOpened("a.cvx"));
  EXPECT_FALSE(PreviewReadsAsOpened("a.qvxl"));
}

TEST(PictureDialogModelTest, PreviewFitsTheBox) {
  struct Case {
    int pw, ph;
    TRect expected;
  } cases[] = {
      {100, 50, {26, 45, 126, 95}},    // fits: own size, centred
      {153, 141, {0, 0, 153, 141}},
      {1000, 500, {0, 32, 153, 109}},  // 76.5 high, rounded away from zero
      {500, 1000, {41, 0, 112, 141}},  // 70.5 wide
      {200, 190, {2, 0, 150, 141}},    // by width it would be 145 high: by height instead
      {160, 10, {0, 65, 153, 75}},     // 9.56 high
  };
  for (const Case& c : cases) {
    const TRect r = PreviewRect(c.pw, c.ph, 153, 141);
    EXPECT_EQ(r, c.expected) << c.pw << "x" << c.ph << ": " << r.Left << "," << r.Top << "," << r.Right << ","
                             << r.Bottom;
  }
  EXPECT_TRUE(PreviewRect(0, 10, 153, 141).IsEmpty());
}

}  // namespace
}  // namespace qtx
