// The download list, its download and the sister program's exchange files,
// headless: which packs a list reports as installed, when the list is due
// again, and a download against a server on the loopback address.
#include <gtest/gtest.h>

#include <chrono>
#include <string_view>

#include "codecs/bmp_codec.h"
#include "os/folders.h"
#include "shell/download_list.h"
#include "shell/http_download.h"
#include "shell/loopback_http_server.h"
#include "shell/sister_program.h"
#include "test_support.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

// One list file and the packs it should report. Packs is the exact result string, in which each
// identifier is followed by a comma, the last one included.
struct TDownloadListCase {
  const char* Name;
  std::string Text;
  std::vector<std::string> InstalledFiles;  // under the pack folder
  std::string Packs;
};

class DownloadListCases : public ::testing::TestWithParam<TDownloadListCase> {};

// A pack named in the list counts as installed only if its marker file exists: this one belongs to
// the line "TP1", the next to "TP3".
const std::string kMarker1 = "Data/TPTools/Naturals/Multiclipart 1/Animals1.qvx";
const std::string kMarker3 = "Data/TPTools/Naturals/Multiclipart 1/Apple1.qvx";

// Twelve lines: line n holds "TPn" for n = 11 and 12, others hold news.
std::string DownloadListTwelveLines(const std::string& last) {
  std::string text = "Version=2.5\r\nPromo=New packs\r\n";
  for (int n = 3; n <= 10; ++n) text += "x" + std::to_string(n) + "\r\n";
  return text + "TP11\r\nTP12\r\n" + last;
}

TEST_P(DownloadListCases, ReportsTheInstalledPacks) {
  const TDownloadListCase& c = GetParam();
  test::TTempDir dir;
  const fs::path packs = dir / "packs";
  for (const std::string& f : c.InstalledFiles) {
    fs::create_directories((packs / f).parent_path());
    // One byte is enough, since the cases depend on whether a file is there and not on what it
    // holds.
    test::WriteBytes(packs / f, "x");
  }
  test::WriteBytes(dir / "download.cfg", c.Text);
  EXPECT_EQ(ReadDownloadList(dir / "download.cfg", packs).Packs, c.Packs);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, DownloadListCases,
    ::testing::Values(
        TDownloadListCase{"MarkersOfPacksOneAndThree", "TP1\r\nTP2\r\nTP3\r\nVersion=1\r\n", {kMarker1, kMarker3},
                          "TP01,TP03,"},
        // The same list with the third pack standing last: never looked at.
        TDownloadListCase{"LastLineNeverExamined", "TP1\nTP2\nTP3\n", {kMarker1, kMarker3}, "TP01,"},
        TDownloadListCase{"NamedPackWithoutItsMarker", "TP1\nTP3\nVersion=1\n", {kMarker1}, "TP01,"},
        // Line 12 holding "TP12" with TP12.cfg present; line 11 without its file.
        TDownloadListCase{"NumberedPackFromTen", DownloadListTwelveLines("Promo2=x"), {"Data/TPTools/TP12.cfg"},
                          "TP12,"},
        // "TP8" counts on line 8 only.
        TDownloadListCase{"NumberedPackOnItsOwnLineOnly", "1\n2\n3\n4\n5\n6\n7\nTP8\nTP8\nend\n",
                          {"Data/TPTools/TP8.cfg"}, "TP08,"},
        // A named pack's identifier comes from the line it stands on.
        TDownloadListCase{"NamedPackIdentifiedByPosition", "news\nTP1\nend", {kMarker1}, "TP02,"},
        TDownloadListCase{"LettersCaseCounts", "tp1\nTP1 \nend", {kMarker1}, ""},
        TDownloadListCase{"Empty", "", {kMarker1}, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(DownloadList, ReadsTheNewsAndRefusesABadVersionNumber) {
  test::TTempDir dir;
  // The lower-case "promo" is still recognised, unlike pack names, whose case matters. Its value
  // runs from the first equals sign to the line's end, so the second sign stays in the text.
  test::WriteBytes(dir / "good.cfg", "Version=Pattern Loom 3.1\r\npromo=Two new packs=free\r\nQTX=31\r\nTP1\r\n");
  const TDownloadList list = ReadDownloadList(dir / "good.cfg", dir.Path);
  EXPECT_EQ(list.Version, "Pattern Loom 3.1");
  EXPECT_EQ(list.Promo, "Two new packs=free");
  EXPECT_EQ(list.LatestVersion, 31);

  // Version is free text and may hold "3.1", but QTX must be a whole number, so the second line
  // alone makes the read throw.
  test::WriteBytes(dir / "bad.cfg", "Version=3.1\r\nQTX=3.1\r\n");
  EXPECT_THROW(ReadDownloadList(dir / "bad.cfg", dir.Path), EDownloadListError);
  // One byte over the limit is the smallest size that must be refused.
  test::WriteBytes(dir / "huge.cfg", std::string(size_t(kDownloadListMaxBytes) + 1, 'x'));
  EXPECT_THROW(ReadDownloadList(dir / "huge.cfg", dir.Path), EDownloadListError);
  // No file: an empty list.
  EXPECT_EQ(ReadDownloadList(dir / "missing.cfg", dir.Path).Packs, "");
}

TEST(DownloadList, IsDueFromFourteenCalendarDays) {
  // Days are the whole part and the time of day is the fraction, so .75 is 18:00. Due dates
  // compare whole days: 45986.99 is only 13.76 days earlier but 14 dates back, so it is due, while
  // 45987.01 is 13 dates back and is not.
  const TDateTime today = 46000.75;  // an evening
  struct {
    TDateTime Written;
    bool Due;
  } cases[] = {
      {today, false},         {today - 13, false},       {46000 - 13 + 0.01, false},
      {46000 - 14 + 0.99, true}, {today - 14, true},     {today - 400, true},
      {today + 14, true},     // a date in the future counts the same way
      {-700000.0, false},     // before the year 1
      {3000000.0, false},     // after the year 9999
  };
  for (const auto& c : cases) EXPECT_EQ(DownloadListDue(today, c.Written), c.Due) << c.Written;
  // A current date outside the calendar's range also means not due, whichever of the two arguments
  // is at fault.
  EXPECT_FALSE(DownloadListDue(-700000.0, today));
}

TEST(DownloadList, FileTimesAreThoseOfTheFile) {
  test::TTempDir dir;
  // Fixing the zone keeps the expected day number the same on every machine.
  test::TScopedEnv tz("TZ", "UTC");
  const fs::path file = dir / "download.cfg";
  test::WriteBytes(file, "x");
  // 2020-01-02 03:04:05 UTC.
  const auto when = std::chrono::file_clock::from_sys(std::chrono::sys_days{std::chrono::year{2020} / 1 / 2} +
                                                      std::chrono::hours(3) + std::chrono::minutes(4) +
                                                      std::chrono::seconds(5));
  fs::last_write_time(file, when);
  TDateTime created = -1, accessed = -1, written = -1;
  ASSERT_TRUE(GetFileTimes(file, created, accessed, written));
  // 43832 is the day number of 2020-01-02, and 03:04:05 is 11045 seconds, about 0.1278 of a day.
  // The tolerance of 1e-6 day is a little under a tenth of a second.
  EXPECT_NEAR(written, 43832.0 + (3 * 3600 + 4 * 60 + 5) / 86400.0, 1e-6);
  // Setting the write time does not set the creation time, so only a lower bound can be expected
  // here.
  EXPECT_GT(created, 43832.0);
  TDateTime kept = 7;
  // One variable serves as all three outputs, so a write to any of them on failure would show as a
  // change from 7.
  EXPECT_FALSE(GetFileTimes(dir / "missing", kept, kept, kept));
  EXPECT_EQ(kept, 7);
}

// ------------------------------------------------------------- the download

class HttpDownloadTest : public ::testing::Test {
 protected:
  // Each test starts with an old list in place, which lets a failed download be told from one that
  // replaced or removed the target.
  void SetUp() override { test::WriteBytes(Target, "old list"); }
  THttpDownloadOptions Quick() const {
    THttpDownloadOptions o;
    o.ConnectTimeout = 5;
    o.TotalTimeout = 30;
    return o;
  }
  test::TTempDir dir;
  test::TLoopbackHttpServer server;
  // The initializer uses dir, so dir must stay declared above this member.
  fs::path Target = dir / "download.cfg";
};

TEST_F(HttpDownloadTest, AGoodFileReplacesTheOldOne) {
  server.Route("/download.cfg", {200, "Version=1\r\nTP1\r\n", false});
  const THttpDownloadResult r = HttpDownloadFile(server.Url("/download.cfg"), Target, Quick());
  ASSERT_TRUE(r.Ok) << r.Error;
  // "Version=1" and "TP1" with their line ends take 11 and 5 bytes.
  EXPECT_EQ(r.Size, 16);
  EXPECT_EQ(test::ReadBytes(Target), "Version=1\r\nTP1\r\n");
  EXPECT_FALSE(fs::exists(Target.string() + ".part"));
}

TEST_F(HttpDownloadTest, FailuresKeepTheOldFile) {
  // The final true makes the server stall instead of completing the reply. No route is set for
  // "/missing", "/big" exceeds its limit of 1000 bytes, and "/bad" arrives whole but is turned
  // down by the validator.
  server.Route("/stall", {200, "", true});
  server.Route("/big", {200, std::string(5000, 'x'), false});
  server.Route("/bad", {200, "QTX=abc\r\n", false});
  struct {
    const char* Path;
    long MaxBytes;
    bool Validate;
  } cases[] = {{"/missing", 1 << 20, false}, {"/stall", 1 << 20, false}, {"/big", 1000, false},
               {"/bad", 1 << 20, true}};
  for (const auto& c : cases) {
    // Options are built afresh for each case so that one case's limit, slowness setting or
    // validator does not carry over to the next.
    THttpDownloadOptions o = Quick();
    o.MaxBytes = c.MaxBytes;
    // Only the stalled server is given up for slowness, soon; the others
    // answer at once, however busy the machine.
    if (std::string_view(c.Path) == "/stall") o.LowSpeedTime = 1;
    // The validator answers with an empty string to accept the file, or with the reason to refuse
    // it. "QTX=abc" makes ReadDownloadList throw, and the old list must survive that, so the check
    // has to come before the target is replaced.
    if (c.Validate)
      o.Validate = [](const fs::path& p) -> std::string {
        try {
          ReadDownloadList(p, p.parent_path());
          return {};
        } catch (const std::exception& e) {
          return e.what();
        }
      };
    const THttpDownloadResult r = HttpDownloadFile(server.Url(c.Path), Target, o);
    EXPECT_FALSE(r.Ok) << c.Path;
    EXPECT_FALSE(r.Error.empty()) << c.Path;
    EXPECT_EQ(test::ReadBytes(Target), "old list") << c.Path;
    EXPECT_FALSE(fs::exists(Target.string() + ".part")) << c.Path;
  }
}

TEST_F(HttpDownloadTest, OnlyWebAddressesAreFetched) {
  // The file really exists, so the refusal cannot be put down to a missing source.
  test::WriteBytes(dir / "secret", "secret");
  const THttpDownloadResult r = HttpDownloadFile("file://" + (dir / "secret").string(), Target, Quick());
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(test::ReadBytes(Target), "old list");
}

// ------------------------------------------------------------- sister program

TEST(SisterProgram, PathIsReadFromItsOwnSettingsFile) {
  test::TTempDir dir;
  SetDocumentsFolderOverride(dir.Path);
  EXPECT_EQ(GetSharedIniPath(), dir.Path / "Corvalin MS" / "Corvalin MS.ini");
  // With no settings file yet the path is empty and nothing is thrown.
  EXPECT_EQ(ReadSisterProgramPath(), "");
  fs::create_directories(dir / "Corvalin MS");
  test::WriteBytes(dir / "Corvalin MS" / "Corvalin MS.ini", "[Install]\r\nVKD=/opt/motif bench/mb\r\n");
  EXPECT_EQ(ReadSisterProgramPath(), "/opt/motif bench/mb");
  SetDocumentsFolderOverride({});
}

TEST(SisterProgram, ExchangeFilesCarryTheImageAndItsAlphaExactly) {
  test::TTempDir dir;
  TBitmap32 image = test::NoiseBitmap(5, 3, 11);  // soft alpha everywhere
  // The copy is the reference for the round trip, because image itself is cleared and filled again
  // below.
  const TBitmap32 before = image;
  const fs::path name = SisterExchangeFile(dir.Path);
  EXPECT_EQ(name.filename(), "data.QTXX2");
  WriteSisterExchangeFiles(image, name);
  EXPECT_EQ(SisterAlphaFile(name).filename(), "data.bmp");
  // The 54-byte header: "BM", size, offset 54, 40-byte info header, top-down rows.
  const std::string bytes = test::ReadBytes(name);
  // 54 header bytes and 60 pixel bytes make 114, the value expected in the file size field at
  // offset 2. Header numbers are stored low byte first.
  ASSERT_EQ(bytes.size(), 54u + 5 * 3 * 4);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  EXPECT_EQ(bytes.substr(2, 4), test::Bytes({114, 0, 0, 0}));
  EXPECT_EQ(bytes.substr(6, 4), test::Bytes({0, 0, 0, 0}));
  EXPECT_EQ(bytes.substr(18, 4), test::Bytes({5, 0, 0, 0}));
  EXPECT_EQ(bytes.substr(26, 2), test::Bytes({1, 0}));
  EXPECT_EQ(bytes.substr(30, 4), test::Bytes({0, 0, 0, 0}));
  EXPECT_EQ(bytes.substr(34, 4), test::Bytes({60, 0, 0, 0}));
  EXPECT_EQ(bytes.substr(38, 16), std::string(16, '\0'));
  // The pixels as stored: blue, green, red, alpha.
  EXPECT_EQ(bytes.substr(54, 4), std::string(reinterpret_cast<const char*>(image.Bits()), 4));
  EXPECT_EQ(bytes.substr(10, 4), test::Bytes({54, 0, 0, 0}));
  EXPECT_EQ(bytes.substr(14, 4), test::Bytes({40, 0, 0, 0}));
  // These bytes are -3 as a signed 32-bit number: a negative height marks the rows as stored
  // top-down.
  EXPECT_EQ(bytes.substr(22, 4), test::Bytes({0xFD, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(bytes.substr(28, 2), test::Bytes({32, 0}));
  // The alpha picture: grey of the alpha, opaque.
  TBitmap32 alpha;
  LoadBmpToBitmap32(SisterAlphaFile(name), alpha);
  // Index 4 is the last pixel of the first row, as the image is 5 wide.
  const TColor32 p = image.Bits()[4];
  EXPECT_EQ(alpha.Bits()[4], Color32(AlphaComponent(p), AlphaComponent(p), AlphaComponent(p), 255));

  // Clearing first means that a match can only come from what the two files hold.
  image.Clear(0);
  ReadSisterExchangeFiles(image, name);
  EXPECT_TRUE(test::SamePixels(image, before));

  // A missing alpha picture leaves the image as it was.
  fs::remove(SisterAlphaFile(name));
  image.Clear(0x12345678u);
  // The colour file is still there, so the reader must not touch the image until the alpha picture
  // has been loaded as well.
  EXPECT_ANY_THROW(ReadSisterExchangeFiles(image, name));
  EXPECT_EQ(image.Bits()[0], 0x12345678u);
}

TEST(SisterProgram, AlphaComesFromTheIntensityOfTheAlphaPicture) {
  test::TTempDir dir;
  const fs::path name = SisterExchangeFile(dir.Path);
  // The alpha bytes FF and 80 in the colour file must not reach the result, which takes its alpha
  // from the second picture.
  SaveBitmap32ToBmp(name, test::FromPixels(2, 1, {0xFF102030u, 0x80405060u}));
  SaveBitmap32ToBmp(SisterAlphaFile(name), test::FromPixels(2, 1, {Color32(200, 100, 50), Color32(0, 255, 0)}));
  TBitmap32 image(2, 1);
  ReadSisterExchangeFiles(image, name);
  // The weights 61, 174 and 21 add up to 256, so a grey pixel gives back its own level, which is
  // what makes the round trip exact. Here 12200 + 17400 + 1050 is 30650, and shifted right by 8
  // that is an alpha of 119. The pure green pixel gives 44370, or 173.
  EXPECT_EQ(image.Bits()[0], (TColor32((200 * 61 + 100 * 174 + 50 * 21) >> 8) << 24) | 0x102030u);
  EXPECT_EQ(image.Bits()[1], (TColor32((255 * 174) >> 8) << 24) | 0x405060u);
}

}  // namespace
}  // namespace qtx
