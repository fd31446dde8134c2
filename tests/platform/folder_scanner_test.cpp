/*
 * Runs TScruteDossier over small trees in a temporary folder and compares the order of its events
 * with the expected list. The fixture's handlers write each event as a short text with the path
 * relative to the start folder, and note the depth of each file; some tests replace these handlers
 * to stop the scan or to see the full paths. The tests at the end cover the free functions for
 * file patterns, packed file dates, path components and the personal data folder.
 */
#include "os/folder_scanner.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "os/folders.h"
#include "progress/progress.h"
#include "test_support.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

// Records every event of a scan as "F <path>", "D <path>", "start", "end".
class ScannerTest : public ::testing::Test {
 protected:
  // No filter is set here, so tests that don't call SetFiltre run with the default "*.*", which
  // also accepts names without a dot.
  void SetUp() override {
    scanner.OnExecute = [this](TScruteDossier&) { events.push_back("start"); };
    scanner.OnFinExecute = [this](TScruteDossier&) { events.push_back("end"); };
    scanner.OnFichier = [this](TScruteDossier& s, const std::string& nom) {
      events.push_back("F " + Relative(nom));
      depths.push_back(s.GetPenetration());
    };
    scanner.OnDossier = [this](TScruteDossier&, const std::string& nom) { events.push_back("D " + Relative(nom)); };
    scanner.SetDossier(root());
  }
  // The content is the relative path itself, so a file's size is the length of the string passed
  // in.
  void Make(const std::string& relative) {
    const fs::path p = dir / relative;
    fs::create_directories(p.parent_path());
    test::WriteBytes(p, relative);
  }
  std::string root() const { return dir.Path.string(); }
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test.
  std::string Relative(const std::string& path) const {
    EXPECT_EQ(path.rfind(root() + "/", 0), 0u) << path;
    return path.substr(root().size() + 1);
  }

  test::TTempDir dir;
  TScruteDossier scanner;
  std::vector<std::string> events;
  std::vector<int> depths;
};

// Uses a new scanner because SetUp has already changed the start folder of the fixture's one.
TEST_F(ScannerTest, StartsWithTheDefaults) {
  const TScruteDossier fresh;
  EXPECT_EQ(fresh.Dossier(), "/");
  EXPECT_EQ(fresh.Filtre(), "*.*");
  EXPECT_TRUE(fresh.SousDossier());
  EXPECT_EQ(fresh.MaxPenetration(), 10000);
}

TEST_F(ScannerTest, EachPatternsFilesComeBeforeTheNextsThenEachSubFolderBeforeItsContents) {
  for (const char* f : {"b.jpg", "a.qvx", "C.QVX", "d.jpg", "notes.txt", "x/e.qvx", "x/f.jpg", "x/y/g.qvx", "w/h.jpg"})
    Make(f);
  scanner.SetFiltre("*.qvx;*.jpg");
  scanner.execute();
  EXPECT_EQ(events, (std::vector<std::string>{"start", "F a.qvx", "F C.QVX", "F b.jpg", "F d.jpg", "D w",
                                              "F w/h.jpg", "D x", "F x/e.qvx", "F x/f.jpg", "D x/y", "F x/y/g.qvx",
                                              "end"}));
  EXPECT_EQ(depths, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 2}));
}

TEST_F(ScannerTest, AFileMatchingTwoPatternsIsReportedTwice) {
  Make("a.qvx");
  scanner.SetFiltre("*.qvx;a.*");
  scanner.execute();
  EXPECT_EQ(events, (std::vector<std::string>{"start", "F a.qvx", "F a.qvx", "end"}));
}

// A folder at the depth limit is still reported, only not entered.
TEST_F(ScannerTest, MaxPenetrationZeroScansTheStartFolderOnlyAndNegativeTheWholeTree) {
  Make("a.txt");
  Make("1/2/3/4/5/6/deep.txt");
  scanner.SetMaxPenetration(0);
  scanner.execute();
  EXPECT_EQ(events, (std::vector<std::string>{"start", "F a.txt", "D 1", "end"}));

  events.clear();
  scanner.SetMaxPenetration(-1);
  scanner.execute();
  // Start and end, a.txt, the six folders 1 to 6, and deep.txt: 10 events.
  EXPECT_EQ(events.size(), 2u + 1u + 6u + 1u);
  EXPECT_EQ(events[events.size() - 2], "F 1/2/3/4/5/6/deep.txt");

  // The limit is still -1 here, so turning sub-folders off overrides it and acts like a limit of
  // 0.
  events.clear();
  scanner.SetSousDossier(false);
  scanner.execute();
  EXPECT_EQ(events, (std::vector<std::string>{"start", "F a.txt", "D 1", "end"}));
}

TEST_F(ScannerTest, ATrailingSeparatorGivesTheSamePaths) {
  Make("a.txt");
  Make("s/b.txt");
  std::vector<std::string> paths[2];
  // The handlers are replaced to record full paths, where a doubled separator would show.
  for (int i = 0; i < 2; ++i) {
    scanner.SetDossier(root() + (i ? "/" : ""));
    scanner.OnFichier = [&](TScruteDossier&, const std::string& nom) { paths[i].push_back(nom); };
    scanner.OnDossier = [&](TScruteDossier&, const std::string& nom) { paths[i].push_back(nom); };
    scanner.execute();
  }
  EXPECT_EQ(paths[0], paths[1]);
  EXPECT_EQ(paths[0], (std::vector<std::string>{root() + "/a.txt", root() + "/s", root() + "/s/b.txt"}));
}

// Neither b.txt nor the folder s may appear after the stop, but the end event still comes.
TEST_F(ScannerTest, StopInAFileEventEndsTheScanAfterThatEvent) {
  Make("a.txt");
  Make("b.txt");
  Make("s/c.txt");
  scanner.OnFichier = [this](TScruteDossier& s, const std::string& nom) {
    events.push_back("F " + Relative(nom));
    s.Stop = true;
  };
  scanner.execute();
  EXPECT_EQ(events, (std::vector<std::string>{"start", "F a.txt", "end"}));
  EXPECT_TRUE(scanner.Stop);
  // With the handler left in place Stop would be set again. Without one, the scan must run through
  // with no file event to call.
  scanner.OnFichier = nullptr;
  scanner.execute();  // the next scan clears it
  EXPECT_FALSE(scanner.Stop);
}

// A folder that doesn't exist is no error: both the start and end events still fire, and the last
// file name stays empty.
TEST_F(ScannerTest, AMissingFolderYieldsNothing) {
  scanner.SetDossier(root() + "/missing");
  scanner.execute();
  EXPECT_EQ(events, (std::vector<std::string>{"start", "end"}));
  EXPECT_EQ(scanner.GetNomFichier(), "");
}

TEST_F(ScannerTest, LinksThatFormALoopAreReportedButNotEnteredAgain) {
  Make("a/f.txt");
  fs::create_directory_symlink(dir.Path, dir / "a" / "up");    // back to the start
  fs::create_directory_symlink(dir / "a", dir / "a" / "self");  // to itself
  // With no depth limit, only the detection of folders already entered can end this scan.
  scanner.SetMaxPenetration(-1);
  scanner.execute();
  EXPECT_EQ(events, (std::vector<std::string>{"start", "D a", "F a/f.txt", "D a/self", "D a/up", "end"}));
}

TEST_F(ScannerTest, TheProgramIsPumpedAfterEveryEntry) {
  Make("a.txt");
  Make("b.txt");
  Make("s/c.txt");
  TSilentProgress progress;
  SetProgress(&progress);
  scanner.execute();
  // The registered object is a local, so it is taken out again before it goes out of scope.
  SetProgress(nullptr);
  // Root: three entries per pattern pass and one after the folder; s: one.
  EXPECT_EQ(progress.Pumps, 3 + 1 + 1);
}

TEST_F(ScannerTest, TheLastFileReportedStaysWithItsSizeAndParts) {
  Make("sub/last.txt");  // 12 bytes: its own relative path
  scanner.execute();
  EXPECT_EQ(scanner.GetNomFichier(), root() + "/sub/last.txt");
  EXPECT_EQ(scanner.GetNomFichierSimple(), "last.txt");
  EXPECT_EQ(scanner.GetCheminFichier(), root() + "/sub/");
  // After a scan GetDossier gives the folder of the last file, not the start folder, and without
  // the trailing separator that GetCheminFichier keeps.
  EXPECT_EQ(scanner.GetDossier(), root() + "/sub");
  EXPECT_EQ(scanner.GetTailleFichier(), 12);
  EXPECT_NE(scanner.DateHeureDuFichier, 0);
  EXPECT_GT(scanner.GetDateHeureFichier(), 45000.0);  // after 2023
}

// Besides ignoring case, matching treats brackets as plain characters and lets ? stand for one
// whole UTF-8 character, so it covers both bytes of the accented letter. In a*b*c the second star
// can take "Yb" to reach the final c.
TEST(FilePattern, MatchesLikeTheFileSystemDoes) {
  const struct {
    const char *Pattern, *Name;
    bool Match;
  } cases[] = {
      {"*.*", "noext", true},      {"*.qvx", "A.QVX", true},     {"*.qvx", "a.qvx.bak", false},
      {"?.jpg", "ab.jpg", false},  {"??.jpg", "ab.jpg", true},   {"a*b*c", "aXbYbc", true},
      {"*.jpg", "x.jpeg", false},  {"[a].txt", "[a].txt", true}, {"[a].txt", "a.txt", false},
      {"*", "", true},             {"", "a", false},             {"\xC3\xA9?.txt", "\xC3\xA9x.txt", true},
      {"?.txt", "\xC3\xA9.txt", true},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesFilePattern(c.Pattern, c.Name), c.Match) << c.Pattern << " " << c.Name;
}

TEST(FileDate, PacksAndUnpacksDateAndTime) {
  // The year is stored from 1980, so 2024 becomes 44, and the seconds are halved, so 58 becomes
  // 29. An odd second could not survive the round trip.
  const int32_t packed = DateTimeToFileDate(2024, 2, 29, 13, 45, 58);
  EXPECT_EQ(packed, (44 << 25) | (2 << 21) | (29 << 16) | (13 << 11) | (45 << 5) | 29);
  EXPECT_DOUBLE_EQ(FileDateToDateTime(packed), 45351.0 + (13 * 3600 + 45 * 60 + 58) / 86400.0);
  // A date before 1980 doesn't fit the year field and becomes the first day that does.
  EXPECT_DOUBLE_EQ(FileDateToDateTime(DateTimeToFileDate(1975, 6, 1, 0, 0, 0)), 29221.0);  // 1980-01-01
  // Month and day 0 are no date, and the result for such values is 0.0. February 30th below gets
  // the same and is not carried over into March.
  EXPECT_EQ(FileDateToDateTime(0), 0.0);
  EXPECT_NE(FileDateToDateTime((1 << 21) | (30 << 16)), 0.0);  // January 30th is fine...
  EXPECT_EQ(FileDateToDateTime((2 << 21) | (30 << 16)), 0.0);  // ...February 30th is not
}

// Only "." and ".." are refused among names made of dots; "..." is an ordinary name. Control
// characters such as tab and 0x7F are refused too.
TEST(Folders, ASinglePathComponentHoldsNoSeparatorNorReservedCharacter) {
  for (const char* good : {"Stone", "Texture 1", "a.b", "...", "\xC3\xA9t\xC3\xA9", "Glow@Misc@Team"})
    EXPECT_TRUE(IsSinglePathComponent(good)) << good;
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "a:b", "a*", "a?", "<a>", "a|b", "\"a\"", "a\tb", "a\x7F"})
    EXPECT_FALSE(IsSinglePathComponent(bad)) << bad;
}

TEST(Folders, ThePersonalDataFolderIsCorvalinInTheDocuments) {
  SetDocumentsFolderOverride("/tmp/docs");
  // Paths compare element by element and a trailing separator counts as an empty last element, so
  // the result must end in one. The override is then cleared so that it doesn't reach later tests.
  EXPECT_EQ(PersonalDataFolder(), fs::path("/tmp/docs/Corvalin/"));
  SetDocumentsFolderOverride({});
}

}  // namespace
}  // namespace qtx
