/*
 * Checks the path of a gallery submission from typed text to finished files. Names are cleaned and
 * joined into the base name shared by the written files, the entry and its pictures are saved in a
 * temporary directory and read back from disk, and the mail text is built from the same entry. The
 * other tests cover the preview: one view object carries pan, zoom and icon position between
 * calls, and the renderers draw from it. Sample buttons are tested apart.
 */
#include <gtest/gtest.h>

#include "codecs/jpeg_codec.h"
#include "gallery/library_submission.h"
#include "ini/ini_file.h"
#include "test_support.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

// A rejected character becomes one blank and runs are not collapsed, so the six characters of
// "../../" leave six blanks. The literal "Stra\xC3\x9F" "e" is split because a hex escape takes in
// every hex digit after it, and the "e" would become part of it.
TEST(LibraryNames, CleaningFoldsAndBlanks) {
  const struct {
    const char* typed;
    const char* cleaned;
  } cases[] = {
      {"Rob\xC3\x89rt O'Neil@home", "Robert O Neil home"},  // É -> e, ' and @ -> blanks
      {"\xC3\xA0\xC3\xA7\xC3\xAF\xC3\xB6\xC3\xBC_x", "aciou x"},
      {"a!#$%&()*+.=[\\]^{}b", "a                 b"},
      {"../../etc", "      etc"},
      {"x/y:z*?\"<>|", "x y z      "},
      {"Stra\xC3\x9F" "e", "Stra\xC3\x9F" "e"},  // ß is in the code page and kept
  };
  for (const auto& c : cases) EXPECT_EQ(CleanNamePart(c.typed), c.cleaned) << c.typed;
  // A typed @ is blanked during cleaning, which keeps @ free as the separator between filter,
  // group and author.
  const TLibraryNames n = MakeFileName("My Filter", "Misc", "J\xC3\xA9r\xC3\xB4me");
  EXPECT_EQ(n.Base, "My Filter@Misc@Jerome");
}

TEST(LibraryNames, AuthorAndEmailChecks) {
  EXPECT_TRUE(ValidAuthorName("Jos\xC3\xA9"));
  EXPECT_FALSE(ValidAuthorName("   "));
  EXPECT_FALSE(ValidAuthorName("Who?"));
  EXPECT_FALSE(ValidAuthorName("\xE6\x9D\x8E"));  // outside the code page
  const struct {
    const char* address;
    bool valid;
  } emails[] = {{"a@b.c", true}, {"@b.c", false}, {"ab@c.", false}, {"a@bc", false},
                {"a.b@c", true}, {"", false},     {"x@y.z.", true}};
  for (const auto& e : emails) EXPECT_EQ(ValidEmail(e.address), e.valid) << e.address;
  EXPECT_EQ(LibraryInvalidEmailMessage("x"), "This email address : \"x\" is not valid.");
  // Lines are joined by one blank each, so an empty line shows up as two blanks in a row.
  EXPECT_EQ(JoinLines({"one", "two", "", "three"}), "one two  three");
}

TEST(LibraryFilesTest, FileSetEncodingsPicturesAndOrder) {
  test::TTempDir dir;
  TLibraryEntry e;
  e.FilterName = "Glow";
  e.Group = "Misc Effects";
  e.Description = "Warm caf\xC3\xA9 glow\r\n";
  e.AuthorName = "Ann";
  e.Email = "ann@example.org";
  e.PublishEmail = false;
  e.Site = "https://example.org";
  e.LibraryAuthor = "AnnLib";
  const TLibraryNames n = MakeFileName(e.FilterName, e.Group, e.AuthorName);
  TLibraryPictures pictures;
  pictures.After.SetSize(256, 256);
  pictures.After.Clear(0xFF336699);
  pictures.Icon.SetSize(120, 120);
  pictures.Source.SetSize(256, 256);
  for (bool effect : {false, true}) {
    e.Effect = effect;
    fs::path toolBase;
    // The callback receives the base path without an extension, must write the .qvx itself and
    // reports success by its result. That file is only an intermediate: afterwards it is gone and
    // the .qvxl is there.
    const TLibraryFiles f = WriteLibraryFiles(dir.Path, n, e, pictures, [&](const fs::path& base) {
      toolBase = base;
      test::WriteBytes(fs::path(base.string() + ".qvx"), "tool");
      return true;
    });
    EXPECT_EQ(toolBase, dir / "Glow@Misc Effects@Ann");
    EXPECT_TRUE(fs::exists(f.Qvxl));
    EXPECT_FALSE(fs::exists(toolBase.string() + ".qvx"));
    const std::vector<fs::path> order = LibraryAttachments(f);
    std::vector<std::string> names;
    for (const fs::path& p : order) names.push_back(p.filename().string());
    std::vector<std::string> expected{"Glow@Misc Effects@Ann.ini", "Glow@Misc Effects@Ann.qvxl",
                                      "Glow@Misc Effects@Ann.jpg", "icon_Glow@Misc Effects@Ann.jpg"};
    if (effect) expected.push_back("src_Glow@Misc Effects@Ann.jpg");
    expected.push_back("name.txt");
    EXPECT_EQ(names, expected);
    for (const fs::path& p : order) EXPECT_TRUE(fs::exists(p)) << p;

    // The .ini in Windows-1252; the email withheld.
    const std::string ini = test::ReadBytes(f.Ini);
    // The raw bytes are searched, because reading through an ini class would hide the encoding: é,
    // two bytes in UTF-8, must be the single byte E9.
    EXPECT_NE(ini.find("description=Warm caf\xE9 glow\r\n"), std::string::npos);
    EXPECT_NE(ini.find("email=\r\n"), std::string::npos);
    EXPECT_LT(ini.find("filter=Glow"), ini.find("group=Misc Effects"));
    EXPECT_LT(ini.find("author=Ann"), ini.find("web=https://example.org"));
    // name.txt in UTF-16LE with its mark.
    const std::string nameTxt = test::ReadBytes(f.NameTxt);
    ASSERT_GE(nameTxt.size(), 2u);
    EXPECT_EQ(nameTxt.substr(0, 2), "\xFF\xFE");
    TMemIniFile author;
    author.LoadFromBytes(nameTxt);
    // name.txt carries LibraryAuthor, whereas the author in the .ini is AuthorName, "Ann".
    EXPECT_EQ(author.ReadString("Data", "author", ""), "AnnLib");
    // The pictures' sizes.
    const struct {
      fs::path file;
      int size;
    } jpegs[] = {{f.Jpg, 256}, {f.Icon, 120}};
    for (const auto& j : jpegs) {
      TBitmap32 b;
      LoadJpegToBitmap32(j.file, b);
      EXPECT_EQ(b.Width(), j.size);
      EXPECT_EQ(b.Height(), j.size);
    }
  }
  const std::vector<std::string> body = MakeMessage(n, e);
  // Stops the test on a wrong count, since the indexes up to 9 below would otherwise read past the
  // end.
  ASSERT_EQ(body.size(), 10u);
  EXPECT_EQ(body[0], "filter : Glow");
  EXPECT_EQ(body[6], "email : ann@example.org");  // the mail keeps the address typed
  EXPECT_EQ(body[9], "author : AnnLib");
  // A tool that cannot be written stops the submission.
  EXPECT_THROW(WriteLibraryFiles(dir.Path, n, e, pictures, [](const fs::path&) { return false; }), EFileError);
}

TEST(LibraryView, ResetPanAndZoom) {
  TLibraryView v;
  v.ResetImageView(600, 200, true);
  // The zoomed view is a centred window of 256: (600 - 256) / 2 = 172 and 172 + 256 = 428. The
  // height of 200 is less than 256, so it is taken whole.
  EXPECT_EQ(v.View, (TRect{172, 0, 428, 200}));
  v.ResetImageView(600, 400, false);
  EXPECT_EQ(v.View, (TRect{0, 0, 600, 400}));

  // Each axis is judged alone: in the third case the horizontal move is refused while the vertical
  // one goes from 100 to 50.
  const struct {
    TPoint pan;
    int z;
    TRect view, returned;
  } cases[] = {
      {{10, 20}, 1, {110, 120, 366, 376}, {110, 120, 366, 376}},
      {{-200, 0}, 1, {100, 100, 356, 356}, {100, 100, 356, 356}},  // left would go negative: kept
      {{300, -50}, 1, {100, 50, 356, 306}, {100, 50, 356, 306}},    // right beyond 600: kept
      {{10, 0}, 2, {100, 100, 356, 356}, {200, 200, 712, 712}},     // twice the right edge is beyond
  };
  for (const auto& c : cases) {
    TLibraryView w;
    w.View = {100, 100, 356, 356};
    w.Pan = c.pan;
    w.Z = c.z;
    // At Z = 2 the width is 720, so the resting right edge fits (356 x 2 = 712) but one panned by
    // 10 does not (366 x 2 = 732). View stays unscaled; only the returned rectangle is multiplied
    // by Z.
    EXPECT_EQ(w.PanZoomRect(c.z == 2 ? 720 : 600, 720), c.returned);
    EXPECT_EQ(w.View, c.view);
    // Pan is used up even when the move is refused, so it cannot act again on the next call.
    EXPECT_EQ(w.Pan, (TPoint{0, 0}));
  }
}

TEST(LibraryView, IconQuadrantsAndPictures) {
  TLibraryView v;
  // The steps go clockwise from the top left in halves of the picture, 256 / 2 = 128, and the
  // fourth returns to the start.
  const TPoint expected[] = {{128, 0}, {128, 128}, {0, 128}, {0, 0}};
  for (const TPoint& p : expected) {
    v.StepIcon(256, 256);
    EXPECT_EQ(v.IconOffset, p);
  }
  EXPECT_EQ(v.IconQuadrant, 0);

  // A picture of four coloured quadrants: the icon shows the chosen one.
  TBitmap32 picture;
  picture.SetSize(256, 256);
  picture.FillRectS(0, 0, 128, 128, 0xFFFF0000);
  picture.FillRectS(128, 0, 256, 128, 0xFF00FF00);
  picture.FillRectS(128, 128, 256, 256, 0xFF0000FF);
  picture.FillRectS(0, 128, 128, 256, 0xFFFFFFFF);
  // The colours follow the same clockwise order, beginning at the top right because the view steps
  // before each drawing.
  const TColor32 colours[] = {0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000};
  for (TColor32 c : colours) {
    v.StepIcon(256, 256);
    const TBitmap32 icon = RenderLibraryIcon(v, picture);
    EXPECT_EQ(icon.Width(), 120);
    EXPECT_EQ(icon.Pixel(60, 60), c);
  }

  // Without Effect and zoom the preview fills the picture; zoomed, the
  // result's view part at twice the size.
  TBitmap32 preview, result, sample;
  preview.SetSize(10, 10);
  preview.Clear(0xFF123456);
  result.SetSize(600, 600);
  result.Clear(0xFF654321);
  sample.SetSize(600, 600);
  TLibraryView pv;
  pv.ResetImageView(300, 300, false);
  TBitmap32 shown = RenderLibraryPicture(pv, false, false, true, preview, result, sample);
  EXPECT_EQ(shown.Width(), 256);
  EXPECT_EQ(shown.Pixel(128, 128), 0xFF123456u);
  // The view becomes 22 to 278 on both axes, which doubled is 44 to 556 and lies inside the 600 x
  // 600 result. Preview and result differ in colour, so one pixel tells which was drawn.
  pv.ResetImageView(300, 300, true);
  shown = RenderLibraryPicture(pv, false, true, true, preview, result, sample);
  EXPECT_EQ(pv.Z, 2);
  EXPECT_EQ(shown.Pixel(5, 5), 0xFF654321u);
}

// A sample button's picture: the sample shrunk to fit 32 pixels with its
// proportions, each pixel the mean of the block of the sample it covers.
TEST(LibrarySamples, AButtonShowsItsSampleShrunkByAveraging) {
  EXPECT_EQ(LibrarySampleFile("/p", 0), fs::path("/p/Img/0.cvx"));
  EXPECT_EQ(LibrarySampleFile("/p", 11), fs::path("/p/Img/11.cvx"));

  // 64 x 48 of 2 x 2 blocks, each block black and white on its top row and
  // red and blue below: every picture pixel is their mean.
  TBitmap32 sample;
  sample.SetSize(64, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      sample.SetPixel(x, y, y % 2 ? (x % 2 ? 0xFF0000FFu : 0xFFFF0000u) : (x % 2 ? 0xFFFFFFFFu : 0xFF000000u));
  const TBitmap32 picture = LibrarySampleButtonPicture(sample);
  ASSERT_EQ(picture.Width(), 32);
  ASSERT_EQ(picture.Height(), 24);
  for (const TPoint p : {TPoint{0, 0}, TPoint{31, 23}, TPoint{17, 9}}) {
    const TColor32 c = picture.Pixel(p.X, p.Y);
    // Red and blue average (255 + 255) / 4 = 127.5 and green 255 / 4 = 63.75; the tolerance of 1
    // allows either rounding.
    EXPECT_NEAR(int(RedComponent(c)), 128, 1) << p.X << ", " << p.Y;
    EXPECT_NEAR(int(GreenComponent(c)), 64, 1) << p.X << ", " << p.Y;
    EXPECT_NEAR(int(BlueComponent(c)), 128, 1) << p.X << ", " << p.Y;
    EXPECT_EQ(AlphaComponent(c), 255);
  }

  TBitmap32 tall;
  tall.SetSize(30, 90);
  tall.Clear(0xFF336699u);
  const TBitmap32 narrow = LibrarySampleButtonPicture(tall);
  // The longer side sets the scale: 90 becomes 32, and 30 x 32 / 90 = 10.67 rounds to 11. Blocks
  // then cover fractions of pixels, yet a flat colour must come out unchanged.
  EXPECT_EQ(narrow.Width(), 11);
  EXPECT_EQ(narrow.Height(), 32);
  EXPECT_EQ(narrow.Pixel(5, 16), 0xFF336699u);
  EXPECT_TRUE(LibrarySampleButtonPicture(TBitmap32()).Empty());
}

}  // namespace
}  // namespace qtx
