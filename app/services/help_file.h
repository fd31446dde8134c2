// The program's help: HTML pages in the help folder, with a map file
// (contexts.ini) that names the contents page and the page of each help
// context:
//
//   [Help]
//   Contents=index.html
//   [Contexts]
//   1043=layers-palette.html        (a page, optionally with "#anchor")
//
// THelpFile reads the map and the pages; it knows nothing of windows. The
// contents are the headings and links of the contents page, the search finds
// the pages that hold every word asked for.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qtx {

struct THelpTopic {
  std::string Title;
  std::string Page;  // a file of the help folder, optionally with "#anchor"
};

// A heading of the contents page and the links under it; the links before
// the first heading form a section without a title.
struct THelpSection {
  std::string Title;
  std::vector<THelpTopic> Topics;
};

class THelpFile {
 public:
  THelpFile() = default;
  // Reads the map file; the pages are read when asked for.
  explicit THelpFile(const std::filesystem::path& mapFile);

  // The map and its contents page are there.
  bool Exists() const { return FExists; }
  const std::filesystem::path& Folder() const { return FFolder; }
  const std::string& ContentsPage() const { return FContents; }
  // The page of a help context; empty when the map names none.
  std::string PageOfContext(int context) const;
  // The page's <title>, or its file name when it has none.
  std::string PageTitle(std::string_view page) const;
  // The contents page's headings (<h2>) and links, in their order.
  std::vector<THelpSection> Contents() const;
  // The pages holding every word of `words` (each matching the start of a
  // word of the page, in any letter case), most hits first, then by title.
  std::vector<THelpTopic> Search(std::string_view words) const;

 private:
  std::string ReadPage(std::string_view page) const;

  std::filesystem::path FFolder;
  std::string FContents;
  std::map<int, std::string> FContexts;
  bool FExists = false;
};

// A page reference of the help folder: a plain file name ending in ".html"
// or ".htm", optionally followed by "#anchor"; no folder parts.
bool IsHelpPage(std::string_view page);
// The text of an HTML fragment: tags dropped, character references decoded,
// blanks folded.
std::string HtmlText(std::string_view html);
// The words of a text, in lower case (letters and digits; any non-ASCII byte
// counts as a letter).
std::vector<std::string> HelpWords(std::string_view text);

}  // namespace qtx
