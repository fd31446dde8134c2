// The help's map, contents and search, over a small help folder made here;
// and the shipped help: a page for every help context the windows carry.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "ini/ini_file.h"
#include "os/folders.h"
#include "services/help_contexts.h"
#include "services/help_file.h"
#include "test_support.h"

namespace qtx {
namespace {

// Checks how THelpFile turns a map file and a folder of HTML pages into context pages, a contents
// tree, titles and search hits, first on a made-up folder, then on the help in GetHelpFolder().
// Before each test of the first group SetUp writes a fresh folder, and Help() opens its map anew,
// so a test may rewrite files and look again. The page name rule and the HTML-to-text helpers are
// tested without a folder. The shipped help tests use those same helpers to follow contexts,
// anchors, links and pictures through the real pages.
class HelpFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Contexts 10 and 11 name usable pages; 12 leaves the folder, 13 enters a subfolder, 14 is not
    // HTML, and the key x is no number.
    test::WriteBytes(dir / "contexts.ini",
                     "[Help]\r\nContents=start.html\r\n[Contexts]\r\n10=a.html\r\n11=b.html#part\r\n"
                     "12=../outside.html\r\n13=sub/c.html\r\n14=notes.txt\r\nx=a.html\r\n");
    // Each oddity here feeds a check on Contents(): a link before the first heading, upper-case
    // tags, a single-quoted href, markup inside a link's text, a web address, a commented-out
    // heading, and a link with no text.
    test::WriteBytes(dir / "start.html",
                     "<html><head><title>Start &amp; Go</title></head><body>\n"
                     "<p><a href=\"intro.html\">Intro</a></p>\n"
                     "<h2 class=\"first\">Windows</h2>\n"
                     "<ul><li><A HREF=\"a.html\">Window <b>A</b></A></li>\n"
                     "<li><a href=\"http://example.com/x.html\">Web</a></li>\n"
                     "<li><a class=\"x\" href='b.html#part'>B part</a></li></ul>\n"
                     "<!-- <h2>Hidden</h2> <a href=\"hidden.html\">Hidden</a> -->\n"
                     "<h2>Files</h2><p><a href=\"c.htm\"></a></p></body></html>\n");
    test::WriteBytes(dir / "a.html",
                     "<html><head><title>Alpha Window</title></head>"
                     "<body><p>The layers palette lists the layers.</p></body></html>");
    // The word "none" stands only in the style sheet, so a search that finds it has read style
    // text as page text.
    test::WriteBytes(dir / "b.html",
                     "<html><head><title>Beta</title><style>p { none: 0 }</style></head>"
                     "<body><p>Layer name dialog &middot; renames <span id=\"part\">it</span></p></body></html>");
    // Without a title element, this page has to be called by its file name.
    test::WriteBytes(dir / "c.htm", "<html><body><p>No title here; palette.</p></body></html>");
    test::WriteBytes(dir / "intro.html", "<html><head><title>Intro</title></head><body>Welcome</body></html>");
  }

  // Builds a new object on each call, which lets a test rewrite contexts.ini and call Help() again
  // to see the new map.
  THelpFile Help() const { return THelpFile(dir / "contexts.ini"); }

  test::TTempDir dir;
};

TEST_F(HelpFileTest, MapNamesThePageOfEachContext) {
  const THelpFile help = Help();
  ASSERT_TRUE(help.Exists());
  EXPECT_EQ(help.ContentsPage(), "start.html");
  // Pages outside the folder, in subfolders or not HTML are refused.
  const std::pair<int, const char*> cases[] = {{10, "a.html"}, {11, "b.html#part"}, {12, ""}, {13, ""},
                                               {14, ""},       {99, ""}};
  for (const auto& [context, page] : cases) EXPECT_EQ(help.PageOfContext(context), page) << context;
}

TEST_F(HelpFileTest, MissingMapOrContentsPageMeansNoHelp) {
  EXPECT_FALSE(THelpFile(dir / "none" / "contexts.ini").Exists());
  // Replaces the whole map, so the contexts written by SetUp are gone as well; the page named here
  // does not exist.
  test::WriteBytes(dir / "contexts.ini", "[Help]\r\nContents=missing.html\r\n");
  EXPECT_FALSE(Help().Exists());
  // start.html does exist in the folder, but the name given for it leads out of the folder and is
  // refused.
  test::WriteBytes(dir / "contexts.ini", "[Help]\r\nContents=../start.html\r\n");
  EXPECT_FALSE(Help().Exists());
  // Without a Contents key the contents page is index.html.
  test::WriteBytes(dir / "contexts.ini", "[Contexts]\r\n10=a.html\r\n");
  EXPECT_FALSE(Help().Exists());
  // The map stays as it was; adding the default page alone turns the result from no help to help.
  test::WriteBytes(dir / "index.html", "<title>Index</title>");
  EXPECT_TRUE(Help().Exists());
  EXPECT_EQ(Help().ContentsPage(), "index.html");
}

TEST_F(HelpFileTest, ContentsFollowTheHeadingsAndLinksOfTheContentsPage) {
  // The link ahead of the first heading opens a section with an empty title, which makes three
  // sections from two visible headings.
  const std::vector<THelpSection> contents = Help().Contents();
  ASSERT_EQ(contents.size(), 3u);
  EXPECT_EQ(contents[0].Title, "");
  ASSERT_EQ(contents[0].Topics.size(), 1u);
  EXPECT_EQ(contents[0].Topics[0].Page, "intro.html");
  EXPECT_EQ(contents[1].Title, "Windows");
  ASSERT_EQ(contents[1].Topics.size(), 2u);  // the web link is not a help page
  EXPECT_EQ(contents[1].Topics[0].Title, "Window A");
  EXPECT_EQ(contents[1].Topics[0].Page, "a.html");
  EXPECT_EQ(contents[1].Topics[1].Title, "B part");
  EXPECT_EQ(contents[1].Topics[1].Page, "b.html#part");
  EXPECT_EQ(contents[2].Title, "Files");  // the commented heading is skipped
  ASSERT_EQ(contents[2].Topics.size(), 1u);
  EXPECT_EQ(contents[2].Topics[0].Title, "c.htm");  // no link text, no title: the file name
}

TEST_F(HelpFileTest, PageTitles) {
  const THelpFile help = Help();
  EXPECT_EQ(help.PageTitle("start.html"), "Start & Go");
  // The anchor is left out when the page is looked up, so the title is that of b.html.
  EXPECT_EQ(help.PageTitle("b.html#part"), "Beta");
  EXPECT_EQ(help.PageTitle("c.htm"), "c.htm");
  EXPECT_EQ(help.PageTitle("../a.html"), "../a.html");  // not read
}

TEST_F(HelpFileTest, SearchFindsThePagesHoldingEveryWord) {
  const THelpFile help = Help();
  // A page must hold all the words: "layer welcome" finds nothing because "layer" is in a.html and
  // b.html but "welcome" only in intro.html. "palette" occurs once in a.html and once in c.htm, so
  // their titles decide: "Alpha Window" comes before "c.htm".
  struct Case {
    const char* words;
    std::vector<std::string> pages;  // most hits first, then by title
  } cases[] = {
      {"layer", {"a.html", "b.html"}},  // a.html twice, b.html once
      {"LAYER name", {"b.html"}},
      {"palette", {"a.html", "c.htm"}},
      {"alpha", {"a.html"}},  // the title counts
      {"ayer", {}},           // words match at their start
      {"none", {}},           // a style sheet is no text
      {"layer welcome", {}},
      {"  ,;. ", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> pages;
    for (const THelpTopic& t : help.Search(c.words)) pages.push_back(t.Page);
    EXPECT_EQ(pages, c.pages) << c.words;
  }
  const std::vector<THelpTopic> found = help.Search("layer");
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found[0].Title, "Alpha Window");
}

TEST(HelpPageNames, OnlyPlainHtmlFilesOfTheFolder) {
  // Only the part before "#" has to be a plain file name: a slash is accepted in "a.html#x/y" but
  // refused in "sub/a.html".
  const std::pair<const char*, bool> cases[] = {
      {"a.html", true},       {"A.HTM", true},      {"a.html#x", true},  {"a.html#x/y", true},
      {"../a.html", false},   {"sub/a.html", false}, {"a\\b.html", false}, {"c:a.html", false},
      {"a.txt", false},       {"", false},          {".html", false},    {"#x", false},
      {"a.ht\x01ml", false},  {"..", false},
  };
  for (const auto& [page, ok] : cases) EXPECT_EQ(IsHelpPage(page), ok) << page;
}

TEST(HelpText, TagsDroppedReferencesDecodedBlanksFolded) {
  // References are decoded after tags are dropped, so "&lt;c&gt;" survives as "<c>". Codes 65, x42
  // and X43 give "ABC", unknown or empty references stay as written, and a tag counts as a blank,
  // so "x</b>y" reads "x y".
  EXPECT_EQ(HtmlText("<p>A &amp; B&nbsp;&lt;c&gt;\n\t &#65;&#x42;&#X43; &bogus; &#;</p><b>x</b>y"),
            "A & B <c> ABC &bogus; &#; x y");
  EXPECT_EQ(HtmlText("Menu &gt; Item &middot; end"), "Menu > Item \xC2\xB7 end");
  EXPECT_EQ(HtmlText("<script>var a = 1;</script>b<!-- c -->d"), "b d");
  // A tag that never closes is kept as text, whereas an unclosed comment swallows the rest.
  EXPECT_EQ(HtmlText("unclosed <b"), "unclosed <b");
  EXPECT_EQ(HtmlText("a<!-- unclosed comment"), "a");
  EXPECT_EQ(HelpWords("Layers-Palette, 2 na\xC3\xAFve"),
            (std::vector<std::string>{"layers", "palette", "2", "na\xC3\xAFve"}));
}

// The shipped help (copied beside the program): every help context a window
// carries opens a page of its own, not the contents page, and that page (or
// the section its anchor names) is about the window: it names the window and
// shows it in a picture. Every picture of every page is there.
class ShippedHelpTest : public ::testing::Test {
 protected:
  // A file that cannot be read gives an empty text, so the callers' checks for emptiness report it
  // with the page's name instead of an exception ending the test.
  static std::string Read(const std::filesystem::path& file) {
    try {
      return ReadFileBytes(file);
    } catch (const EFileError&) {
      return {};
    }
  }
  // The part of a page an anchor names: from the element carrying the id to
  // the next heading of the same or a higher level; the whole page without one.
  static std::string Section(const std::string& html, const std::string& anchor) {
    if (anchor.empty()) return html;
    // Only h1 to h6 elements with a double-quoted id count; an id on another element gives an
    // empty section, which the callers report as a failure.
    const std::regex start("<h([1-6])[^>]*\\bid=\"" + anchor + "\"");
    std::smatch m;
    if (!std::regex_search(html, m, start)) return {};
    const size_t from = size_t(m.position(0));
    const int level = m[1].str()[0] - '0';
    size_t end = html.size();
    const std::regex next("<h([1-6])[\\s>]");
    // The search starts 3 characters on, past the "<h2" of the heading itself, which would
    // otherwise end its own section at once.
    for (auto it = std::sregex_iterator(html.begin() + std::ptrdiff_t(from) + 3, html.end(), next);
         it != std::sregex_iterator(); ++it) {
      // A smaller digit is a higher level: a section opened by h2 runs on through h3 and stops at
      // the next h2 or h1.
      if ((*it)[1].str()[0] - '0' <= level) {
        // The position counts from where the search began, so that offset is added back: a heading
        // at 100 and a match at 40 give 100 + 3 + 40 = 143.
        end = from + 3 + size_t(it->position(0));
        break;
      }
    }
    return html.substr(from, end - from);
  }
  static std::vector<std::string> Pictures(const std::string& html) {
    std::vector<std::string> pictures;
    const std::regex img("<img[^>]*\\bsrc=\"([^\"]+)\"", std::regex::icase);
    for (auto it = std::sregex_iterator(html.begin(), html.end(), img); it != std::sregex_iterator(); ++it)
      pictures.push_back((*it)[1].str());
    return pictures;
  }

  const std::filesystem::path folder = GetHelpFolder();
  const THelpFile help{GetHelpFolder() / "contexts.ini"};
};

TEST_F(ShippedHelpTest, EveryHelpContextOfTheWindowsOpensAPageAboutTheWindow) {
  ASSERT_TRUE(help.Exists()) << folder;
  std::set<int> seen;
  for (const THelpContextUse& use : kHelpContextUses) {
    SCOPED_TRACE(std::to_string(use.Context) + " " + use.Window);
    EXPECT_TRUE(seen.insert(use.Context).second) << "listed twice";
    const std::string page = help.PageOfContext(use.Context);
    ASSERT_FALSE(page.empty()) << "no page in contexts.ini";
    const std::string file = page.substr(0, page.find('#'));
    // The test for npos is needed: npos + 1 wraps to 0, and the whole page name would be taken for
    // an anchor.
    const std::string anchor = page.find('#') == std::string::npos ? "" : page.substr(page.find('#') + 1);
    EXPECT_NE(file, help.ContentsPage());
    const std::string html = Read(folder / file);
    ASSERT_FALSE(html.empty()) << page << " is missing";
    const std::string section = Section(html, anchor);
    ASSERT_FALSE(section.empty()) << page << ": no heading carries the anchor";
    // The name is sought in the plain text, so a reference such as "&amp;" within it does not hide
    // it.
    EXPECT_NE(HtmlText(section).find(use.Window), std::string::npos) << page << " does not name the window";
    EXPECT_FALSE(Pictures(section).empty()) << page << " shows no picture of the window";
  }
}

TEST_F(ShippedHelpTest, EveryPageIsReachableAndItsPicturesAndLinksExist) {
  ASSERT_TRUE(help.Exists()) << folder;
  std::set<std::string> listed;
  // Anchors are cut off, so a topic that points into a page lists the page itself.
  for (const THelpSection& section : help.Contents())
    for (const THelpTopic& topic : section.Topics) listed.insert(topic.Page.substr(0, topic.Page.find('#')));
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!IsHelpPage(name)) continue;
    SCOPED_TRACE(name);
    if (name != help.ContentsPage()) {
      EXPECT_TRUE(listed.count(name)) << "not on the contents page";
    }
    const std::string html = Read(entry.path());
    for (const std::string& picture : Pictures(html)) {
      EXPECT_TRUE(std::filesystem::is_regular_file(folder / picture)) << picture;
    }
    // The class excludes colons, so addresses with a scheme, such as "http:", do not match and
    // only links within the help are followed.
    const std::regex link("<a[^>]*\\bhref=\"([^\":]+)\"");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), link); it != std::sregex_iterator(); ++it) {
      const std::string target = (*it)[1].str();
      const std::string targetFile = target.substr(0, target.find('#'));
      // A link such as "#part" stays on its own page and has no file to look for.
      if (targetFile.empty()) continue;
      EXPECT_TRUE(std::filesystem::is_regular_file(folder / targetFile)) << target;
      if (target.find('#') != std::string::npos) {
        // An empty section means that the target page has no heading with this id.
        EXPECT_FALSE(Section(Read(folder / targetFile), target.substr(target.find('#') + 1)).empty()) << target;
      }
    }
  }
}

}  // namespace
}  // namespace qtx
