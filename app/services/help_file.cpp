/*
 * Turns a folder of HTML pages and its ini map into help lookups, a contents list and a word
 * search. NextTag is the scanner underneath: the text, title and contents code step from tag to
 * tag with it, passing the end of one tag as the start of the next search. HtmlText reduces markup
 * to text and HelpWords cuts that text into words for Search. The constructor loads the map once,
 * while pages are read again from disk at each request. IsHelpPage decides which references
 * ReadPage will open, so a rejected name reads as an empty page.
 */
#include "services/help_file.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "ini/ini_file.h"
#include "numerics/number_text.h"

namespace qtx {

namespace fs = std::filesystem;

namespace {

// The cast matters: std::tolower is undefined for a negative char, which a byte of 0x80 or more is
// where char is signed.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

std::string LowerText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  // Zero, surrogates and values past 0x10FFFF have no valid UTF-8 form here and become the
  // replacement character U+FFFD.
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // Three-byte form: 0x2013 gives 0xE0|2, 0x80|0 and 0x80|0x13, that is E2 80 93.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The character of a reference "&name;" or "&#n;" / "&#xh;" (without & and ;).
std::optional<uint32_t> CharacterOf(std::string_view ref) {
  // Names are compared exactly, letter case included. A non-breaking space is mapped to a plain
  // blank, so HtmlText can fold it with its neighbours.
  static const std::pair<std::string_view, uint32_t> kNamed[] = {
      {"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"quot", '"'},     {"apos", '\''},
      {"nbsp", ' '},     {"middot", 0xB7},  {"copy", 0xA9},    {"reg", 0xAE},     {"ndash", 0x2013},
      {"mdash", 0x2014}, {"hellip", 0x2026}, {"rarr", 0x2192}, {"larr", 0x2190},  {"times", 0xD7},
      {"deg", 0xB0},     {"laquo", 0xAB},   {"raquo", 0xBB},   {"lsquo", 0x2018}, {"rsquo", 0x2019},
      {"ldquo", 0x201C}, {"rdquo", 0x201D}};
  if (ref.size() >= 2 && ref[0] == '#') {
    const bool hex = ref[1] == 'x' || ref[1] == 'X';
    const std::string_view digits = ref.substr(hex ? 2 : 1);
    // Eight digits are the most that cannot overflow cp: FFFFFFFF in hex just fits 32 bits, and
    // 99999999 in decimal fits too. Values beyond Unicode still pass here and are replaced by
    // AppendUtf8.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    uint32_t cp = 0;
    for (char c : digits) {
      // Hex letters count only after "#x". For "#x2F" the digits are 2 and 15, so cp becomes 2 *
      // 16 + 15 = 47, a slash.
      const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                    : hex && std::isxdigit(static_cast<unsigned char>(c)) ? Lower(c) - 'a' + 10
                                                                           : -1;
      if (d < 0) return std::nullopt;
      cp = cp * (hex ? 16 : 10) + uint32_t(d);
    }
    return cp;
  }
  for (const auto& [name, cp] : kNamed) {
    if (name == ref) return cp;
  }
  // An unknown name is not an error: the caller then keeps the ampersand and what follows as
  // literal text.
  return std::nullopt;
}

// One tag of an HTML text: its lower-case name, attribute text and extent.
struct TTag {
  std::string Name;
  // A view into the scanned text, not a copy, so that text must outlive the tag.
  std::string_view Attributes;
  bool Closing = false;
  size_t Begin = 0, End = 0;  // '<' and one past '>'
};

// The next tag at or after `pos`; a comment (to its end, or to the end of the
// text when unclosed) counts as a tag named "!--". False when none is left.
bool NextTag(std::string_view html, size_t pos, TTag& tag) {
  if ((pos = html.find('<', pos)) != std::string_view::npos) {
    tag.Begin = pos;
    // Comments are tested before ordinary tags because a '>' inside a comment must not end it.
    if (html.substr(pos, 4) == "<!--") {
      const size_t end = html.find("-->", pos + 4);
      tag.Name = "!--";
      tag.Closing = false;
      tag.Attributes = {};
      tag.End = end == std::string_view::npos ? html.size() : end + 3;
      return true;
    }
    const size_t close = html.find('>', pos + 1);
    // A '<' with no '>' after it ends the scan; HtmlText then treats the rest as text.
    if (close == std::string_view::npos) return false;
    size_t i = pos + 1;
    tag.Closing = i < close && html[i] == '/';
    if (tag.Closing) ++i;
    const size_t nameStart = i;
    while (i < close && IsNameChar(html[i])) ++i;
    // The name stops at the first character that is no letter or digit, so "<br/>" is named "br"
    // and a doctype has an empty name. Lower case lets callers compare with plain literals.
    tag.Name = LowerText(html.substr(nameStart, i - nameStart));
    tag.Attributes = html.substr(i, close - i);
    tag.End = close + 1;
    return true;
  }
  return false;
}

// The closing tag of `name` after `pos`; npos when there is none.
size_t FindClosing(std::string_view html, size_t pos, const std::string& name, size_t& after) {
  // Uses a tag of its own, so the caller's current tag and its attributes stay intact. The first
  // closing tag of that name wins, without counting nested ones, and `after` is written only on
  // success.
  TTag tag;
  while (NextTag(html, pos, tag)) {
    if (tag.Closing && tag.Name == name) {
      after = tag.End;
      return tag.Begin;
    }
    pos = tag.End;
  }
  return std::string_view::npos;
}

// The value of an attribute ("href"), quoted with " or ', or bare.
std::string AttributeValue(std::string_view attributes, std::string_view name) {
  // The search runs on a lower-case copy, so `name` must be given in lower case. The copy has the
  // same length, so positions found in it also fit the original, from which the value is cut with
  // its letter case kept.
  const std::string lower = LowerText(attributes);
  size_t pos = 0;
  while ((pos = lower.find(name, pos)) != std::string::npos) {
    const bool startsWord = pos == 0 || !IsNameChar(lower[pos - 1]);
    size_t i = pos + name.size();
    // Move past this hit before any of the `continue` lines below, or the loop would find the same
    // place forever.
    pos = i;
    if (!startsWord) continue;
    while (i < lower.size() && std::isspace(static_cast<unsigned char>(lower[i]))) ++i;
    // A name without '=' carries no value; a later occurrence may still have one.
    if (i >= lower.size() || lower[i] != '=') continue;
    ++i;
    while (i < lower.size() && std::isspace(static_cast<unsigned char>(lower[i]))) ++i;
    if (i >= lower.size()) return {};
    const char quote = attributes[i];
    if (quote == '"' || quote == '\'') {
      const size_t end = attributes.find(quote, i + 1);
      if (end == std::string_view::npos) return {};
      return std::string(attributes.substr(i + 1, end - i - 1));
    }
    // A bare value runs to the next blank or the end of the attributes.
    size_t end = i;
    while (end < attributes.size() && !std::isspace(static_cast<unsigned char>(attributes[end]))) ++end;
    return std::string(attributes.substr(i, end - i));
  }
  return {};
}

// The page part of a reference, without its anchor.
std::string_view PagePart(std::string_view page) { return page.substr(0, page.find('#')); }

}  // namespace

// Control characters are refused in the whole reference, but separators and colons only in the
// file part. So "a.html#x/y" passes, while "sub/a.html" and a link with a scheme such as "http:"
// do not.
bool IsHelpPage(std::string_view page) {
  const std::string_view file = PagePart(page);
  if (file.empty() || file == "." || file == "..") return false;
  for (char c : page) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  for (char c : file) {
    if (c == '/' || c == '\\' || c == ':') return false;
  }
  const std::string lower = LowerText(file);
  const auto endsWith = [&](std::string_view ext) {
    // The strict size test demands a name before the extension, so ".htm" alone is refused.
    return lower.size() > ext.size() && lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0;
  };
  return endsWith(".html") || endsWith(".htm");
}

std::string HtmlText(std::string_view html) {
  std::string out;
  out.reserve(html.size());
  size_t pos = 0;
  TTag tag;
  const auto appendText = [&out](std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '&') {
        const size_t semi = text.find(';', i + 1);
        // Limits a reference to nine characters between '&' and ';', so a stray ampersand does not
        // pair with a distant semicolon. For "&hellip;" the distance is 7.
        if (semi != std::string_view::npos && semi - i <= 10) {
          if (const auto cp = CharacterOf(text.substr(i + 1, semi - i - 1))) {
            AppendUtf8(out, *cp);
            // The loop's own increment then steps over the semicolon.
            i = semi;
            continue;
          }
        }
      }
      out.push_back(text[i]);
    }
  };
  while (NextTag(html, pos, tag)) {
    appendText(html.substr(pos, tag.Begin - pos));
    // A blank stands in for the tag, so "<td>a</td><td>b</td>" does not run together as "ab".
    out.push_back(' ');
    pos = tag.End;
    // The content of style sheets and scripts is no text.
    if (!tag.Closing && (tag.Name == "style" || tag.Name == "script")) {
      size_t after = pos;
      if (FindClosing(html, pos, tag.Name, after) == std::string_view::npos) return out;
      // Continuing behind the closing tag keeps the style or script source from reaching
      // appendText.
      pos = after;
    }
  }
  // The loop handled the text before each tag; this adds what follows the last one, or the whole
  // input when it has no tags.
  appendText(html.substr(pos));
  // Blanks folded to one, none at the ends.
  std::string folded;
  folded.reserve(out.size());
  for (char c : out) {
    const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
    if (blank) {
      // A blank is added only after a non-blank, which drops leading ones and shortens runs; at
      // most one can remain at the end, removed below.
      if (!folded.empty() && folded.back() != ' ') folded.push_back(' ');
    } else {
      folded.push_back(c);
    }
  }
  if (!folded.empty() && folded.back() == ' ') folded.pop_back();
  return folded;
}

// Bytes from 0x80 up join the word, so a UTF-8 sequence is never split. "Layers-palette, 3D" gives
// "layers", "palette" and "3d".
std::vector<std::string> HelpWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (IsNameChar(c) || static_cast<unsigned char>(c) >= 0x80) {
      word.push_back(Lower(c));
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      // A moved-from string has an unspecified value, so it is cleared before the next word is
      // collected.
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// The folder is set even when the map is missing or unreadable; FExists then stays false.
THelpFile::THelpFile(const fs::path& mapFile) : FFolder(mapFile.parent_path()) {
  std::error_code ec;
  if (!fs::is_regular_file(mapFile, ec)) return;
  try {
    const TMemIniFile map(mapFile);
    FContents = map.ReadString("Help", "Contents", "index.html");
    for (const std::string& key : map.ReadSection("Contexts")) {
      const auto context = TryStrToInt(key);
      const std::string page = map.ReadString("Contexts", key, "");
      // Keys that are no integers and pages with unsuitable names are passed over. emplace keeps
      // the first page if two keys convert to the same number.
      if (context && IsHelpPage(page)) FContexts.emplace(*context, page);
    }
  } catch (const EFileError&) {
    return;
  }
  // The anchor is cut off before the file test. Context pages are not checked for existence here.
  FExists = IsHelpPage(FContents) && fs::is_regular_file(FFolder / std::string(PagePart(FContents)), ec);
}

std::string THelpFile::PageOfContext(int context) const {
  const auto it = FContexts.find(context);
  return it == FContexts.end() ? std::string() : it->second;
}

// A refused name and a file error both give an empty text, so callers need no error path: they
// simply find no tags or words.
std::string THelpFile::ReadPage(std::string_view page) const {
  if (!IsHelpPage(page)) return {};
  try {
    return ReadFileBytes(FFolder / std::string(PagePart(page)), TextFileLimit());
  } catch (const EFileError&) {
    return {};
  }
}

std::string THelpFile::PageTitle(std::string_view page) const {
  const std::string html = ReadPage(page);
  TTag tag;
  size_t pos = 0;
  while (NextTag(html, pos, tag)) {
    pos = tag.End;
    // Only the first opening title tag counts. If it is unclosed or empty, or the page could not
    // be read, the file name is returned.
    if (tag.Closing || tag.Name != "title") continue;
    size_t after = pos;
    const size_t close = FindClosing(html, pos, "title", after);
    if (close == std::string::npos) break;
    const std::string title = HtmlText(std::string_view(html).substr(pos, close - pos));
    if (!title.empty()) return title;
    break;
  }
  return std::string(PagePart(page));
}

std::vector<THelpSection> THelpFile::Contents() const {
  const std::string html = ReadPage(FContents);
  // Tags hold views into `html`, which therefore has to live through the whole loop.
  const std::string_view text(html);
  std::vector<THelpSection> sections;
  TTag tag;
  size_t pos = 0;
  while (NextTag(text, pos, tag)) {
    pos = tag.End;
    if (tag.Closing || (tag.Name != "h2" && tag.Name != "a")) continue;
    size_t after = pos;
    const size_t close = FindClosing(text, pos, tag.Name, after);
    // An unclosed heading or link ends the scan; the sections gathered so far are returned.
    if (close == std::string_view::npos) break;
    const std::string inner = HtmlText(text.substr(pos, close - pos));
    if (tag.Name == "h2") {
      sections.push_back(THelpSection{inner, {}});
    } else {
      const std::string page = AttributeValue(tag.Attributes, "href");
      if (IsHelpPage(page)) {
        if (sections.empty()) sections.emplace_back();
        // A link without text, such as one around an image, takes the title of its target page,
        // which means reading that page.
        sections.back().Topics.push_back(THelpTopic{inner.empty() ? PageTitle(page) : inner, page});
      }
    }
    // Jumps past the whole element, so a link inside a heading adds to the heading's text but is
    // not listed as a topic.
    pos = after;
  }
  return sections;
}

std::vector<THelpTopic> THelpFile::Search(std::string_view words) const {
  const std::vector<std::string> wanted = HelpWords(words);
  // Without this, a query with no words would match every page, since no word could fail.
  if (wanted.empty()) return {};
  std::vector<std::pair<size_t, THelpTopic>> found;
  std::error_code ec;
  std::vector<std::string> pages;
  // With the error code, a folder that cannot be opened yields no entries instead of an exception.
  // Subfolders are not entered.
  for (const auto& entry : fs::directory_iterator(FFolder, ec)) {
    const std::string name = entry.path().filename().string();
    if (IsHelpPage(name) && entry.is_regular_file(ec)) pages.push_back(name);
  }
  for (const std::string& page : pages) {
    const std::vector<std::string> pageWords = HelpWords(HtmlText(ReadPage(page)));
    size_t hits = 0;
    bool all = true;
    for (const std::string& w : wanted) {
      // Compares the start of the page's word: "lay" finds "layers" but not "overlay". A page word
      // shorter than the query word cannot match.
      const size_t n = size_t(std::count_if(pageWords.begin(), pageWords.end(),
                                            [&w](const std::string& pw) { return pw.compare(0, w.size(), w) == 0; }));
      if (n == 0) {
        all = false;
        break;
      }
      // Hits add up over the query words: three for "layer" and two for "mask" rank the page with
      // 5.
      hits += n;
    }
    if (all) found.emplace_back(hits, THelpTopic{PageTitle(page), page});
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    // Titles compare byte by byte, so upper-case ASCII letters sort before lower-case ones.
    return a.first != b.first ? a.first > b.first : a.second.Title < b.second.Title;
  });
  std::vector<THelpTopic> topics;
  for (auto& f : found) topics.push_back(std::move(f.second));
  return topics;
}

}  // namespace qtx
