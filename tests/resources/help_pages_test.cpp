// The help pages shipped in the program folder's "help" folder: every help
// context of the program's windows has a page, every page is reachable from
// the contents, and no link or anchor leads nowhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ini/ini_file.h"
#include "os/folders.h"
#include "test_support.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

fs::path HelpFolder() { return GetHelpFolder(); }

std::string PageOf(const std::string& target) { return target.substr(0, target.find('#')); }
std::string AnchorOf(const std::string& target) {
  const size_t hash = target.find('#');
  return hash == std::string::npos ? std::string() : target.substr(hash + 1);
}

long CountMatches(const std::string& text, const std::regex& re) {
  return std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator());
}

std::vector<std::string> Captures(const std::string& text, const std::regex& re) {
  std::vector<std::string> out;
  for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) out.push_back((*it)[1].str());
  return out;
}

struct THelpPage {
  std::string Text;
  std::set<std::string> Anchors;      // id="..." and name="..."
  std::vector<std::string> Links;     // href and src values
};

std::map<std::string, THelpPage> ReadPages() {
  std::map<std::string, THelpPage> pages;
  const std::regex anchor(R"re(\b(?:id|name)="([^"]+)")re");
  const std::regex link(R"re(\b(?:href|src)="([^"]*)")re");
  for (const auto& entry : fs::directory_iterator(HelpFolder())) {
    if (entry.path().extension() != ".html") continue;
    THelpPage page;
    page.Text = test::ReadBytes(entry.path());
    for (const std::string& a : Captures(page.Text, anchor)) page.Anchors.insert(a);
    page.Links = Captures(page.Text, link);
    pages[entry.path().filename().string()] = std::move(page);
  }
  return pages;
}

TMemIniFile ContextMap() { return TMemIniFile(HelpFolder() / "contexts.ini"); }

// The contexts the program's windows name: the main window (1001, and 1056
// while a picture from an image editor is active), the layer palette (1043)
// and its name dialog (1041 to rename, 1040 for a new layer), New Image
// (1003), Resize Image (1008), Expand Canvas (1047), Optimize Image File
// (1028), the Global Viewer (1015), the gradient editing windows (1006,
// 1018) and the tutorials of the Help menu (1044).
TEST(HelpPages, EveryContextOfTheWindowsHasAPage) {
  const TMemIniFile map = ContextMap();
  ASSERT_TRUE(map.SectionExists("Contexts")) << HelpFolder() / "contexts.ini";
  for (int context : {1001, 1003, 1006, 1008, 1015, 1018, 1028, 1040, 1041, 1043, 1044, 1047, 1056}) {
    const std::string target = map.ReadString("Contexts", std::to_string(context), "");
    ASSERT_FALSE(target.empty()) << context;
    EXPECT_TRUE(fs::is_regular_file(HelpFolder() / PageOf(target))) << context << " -> " << target;
  }
  const std::string contents = map.ReadString("Help", "Contents", "");
  EXPECT_EQ(contents, "index.html");
  EXPECT_TRUE(fs::is_regular_file(HelpFolder() / contents));
}

TEST(HelpPages, EveryMappedTargetResolves) {
  const TMemIniFile map = ContextMap();
  const auto pages = ReadPages();
  for (const std::string& line : map.ReadSectionValues("Contexts")) {
    const std::string key = line.substr(0, line.find('='));
    const std::string target = line.substr(line.find('=') + 1);
    EXPECT_FALSE(key.empty() || key.find_first_not_of("0123456789") != std::string::npos) << line;
    const auto page = pages.find(PageOf(target));
    ASSERT_NE(page, pages.end()) << line;
    if (!AnchorOf(target).empty()) {
      EXPECT_TRUE(page->second.Anchors.count(AnchorOf(target))) << line;
    }
  }
}

TEST(HelpPages, LinksAndAnchorsLeadSomewhere) {
  const auto pages = ReadPages();
  ASSERT_GE(pages.size(), 10u);
  for (const auto& [name, page] : pages) {
    for (const std::string& target : page.Links) {
      ASSERT_FALSE(target.empty()) << name;
      if (target.rfind("http", 0) == 0 || target.rfind("mailto:", 0) == 0) continue;
      const std::string file = PageOf(target);
      if (!file.empty()) {
        EXPECT_TRUE(fs::is_regular_file(HelpFolder() / file)) << name << ": " << target;
      }
      const std::string anchor = AnchorOf(target);
      if (anchor.empty()) continue;
      const auto linked = pages.find(file.empty() ? name : file);
      ASSERT_NE(linked, pages.end()) << name << ": " << target;
      EXPECT_TRUE(linked->second.Anchors.count(anchor)) << name << ": " << target;
    }
  }
}

// The text tool writes into the selected layer: a picture layer selected
// becomes the text layer (its picture gives way to the text), the Background
// selected gets a new layer. Its page says so, and how the picture comes
// back, so that the user is not surprised.
TEST(HelpPages, TheTextToolPageSaysWhichLayerBecomesTheText) {
  const auto pages = ReadPages();
  const auto page = pages.find("text-tool.html");
  ASSERT_NE(page, pages.end());
  const std::string& t = page->second.Text;
  for (const char* said : {"that layer becomes the text layer", "first adds a new layer",
                           "<span class=\"menu\">Edit &gt; Undo</span>"})
    EXPECT_NE(t.find(said), std::string::npos) << said;
}

// Every page is reachable from the contents page.
TEST(HelpPages, NoPageIsOrphaned) {
  const auto pages = ReadPages();
  std::set<std::string> reached = {"index.html"};
  std::vector<std::string> queue = {"index.html"};
  while (!queue.empty()) {
    const std::string name = queue.back();
    queue.pop_back();
    const auto page = pages.find(name);
    if (page == pages.end()) continue;
    for (const std::string& target : page->second.Links) {
      const std::string file = PageOf(target);
      if (pages.count(file) && reached.insert(file).second) queue.push_back(file);
    }
  }
  for (const auto& [name, page] : pages) EXPECT_TRUE(reached.count(name)) << name;
}

// Each page is a complete document with a title, one main heading, the shared
// style sheet, and its block elements closed.
TEST(HelpPages, PagesAreWellFormed) {
  const auto pages = ReadPages();
  for (const auto& [name, page] : pages) {
    const std::string& t = page.Text;
    EXPECT_EQ(t.rfind("<!DOCTYPE html>", 0), 0u) << name;
    EXPECT_NE(t.find("<meta charset=\"utf-8\">"), std::string::npos) << name;
    EXPECT_TRUE(std::regex_search(t, std::regex("<title>[^<]+</title>"))) << name;
    EXPECT_NE(t.find("<link rel=\"stylesheet\" type=\"text/css\" href=\"help.css\">"), std::string::npos) << name;
    for (const char* tag : {"html", "head", "body", "h1", "h2", "h3", "p", "ul", "ol", "li", "table", "tr", "td",
                            "th", "div", "a", "b", "i", "code", "kbd", "span"}) {
      const std::regex open(std::string("<") + tag + "(\\s[^>]*)?>"), close(std::string("</") + tag + ">");
      EXPECT_EQ(CountMatches(t, open), CountMatches(t, close)) << name << ": <" << tag << ">";
    }
    EXPECT_EQ(CountMatches(t, std::regex("<h1[ >]")), 1) << name;
  }
}

}  // namespace
}  // namespace qtx
