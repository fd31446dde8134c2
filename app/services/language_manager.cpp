/*
 * Keeps the list of selectable languages and the texts of the current one. A scan reads just
 * enough of each file to register its name and ID; choosing a language reads its file whole and
 * builds two hash tables, one for windows and one for the names within them. Translation looks a
 * text up through both tables and returns a pointer into the loaded file, so such pointers last
 * only until the next SetLanguageID or Reset. Listeners run at the end of a switch, when the new
 * texts and ID are already in place.
 */
#include "services/language_manager.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <tuple>
#include <utility>

#include "ini/ini_file.h"
#include "text/text_codec.h"

namespace qtx {

namespace fs = std::filesystem;

namespace {

// The leading '$' sets these sections apart from window names; SetLanguageID skips any section
// that starts with it.
constexpr const char* kLanguageHeaderSection = "$HEADER";
constexpr const char* kLanguageConstantsSection = "$CONSTANTS";

std::string LanguageLower(std::string_view s) {
  std::string r(s);
  std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return r;
}

// "*" matches any run of characters; letters in any case.
bool LanguageMaskMatches(std::string_view mask, std::string_view name) {
  // Greedy matching with one point of return: `star` is the last '*' seen and `mark` the place in
  // the name where its run ends. With "*.lng" and "a.b.lng" the first '.' matches, 'b' fails
  // against 'l', and the star then takes in "a.b" before ".lng" fits.
  const std::string m = LanguageLower(mask), n = LanguageLower(name);
  size_t mi = 0, ni = 0, star = std::string::npos, mark = 0;
  while (ni < n.size()) {
    if (mi < m.size() && m[mi] == '*') {
      star = mi++;
      mark = ni;
    } else if (mi < m.size() && m[mi] == n[ni]) {
      ++mi;
      ++ni;
    } else if (star != std::string::npos) {
      // Lets the last star take one more character and tries the rest of the mask again from
      // there.
      mi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (mi < m.size() && m[mi] == '*') ++mi;
  // The name is used up, so the mask must be too, apart from trailing stars, which match nothing.
  return mi == m.size();
}

// The whole language file, within its bound.
TMemIniFile ReadLanguageIni(const fs::path& file) {
  TMemIniFile ini;
  try {
    ini.LoadFromBytes(ReadTextFileBytes(file, LanguageFileLimit()));
  } catch (const std::bad_alloc&) {
    // Turns a bare allocation failure into an error that concerns this file, which SetLanguageID
    // can show through LoadError.
    throw TooLargeForMemory(file);
  }
  return ini;
}

// A language file's name and ID: read from the file's first lines, where
// its header stands; only a file whose first lines do not hold both is
// read whole (within its bound) to find them.
constexpr size_t kLanguageHeadBytes = size_t(64) << 10;

std::pair<std::string, int> ReadLanguageHeader(const fs::path& file) {
  // Asks for one byte more than the bound to tell a longer file from one that just fits: 65536
  // bytes are used as they are, 65537 are cut.
  std::string head = ReadFileHead(file, kLanguageHeadBytes + 1);
  if (head.size() > kLanguageHeadBytes) {
    // Cut after its last whole line; a text of two-byte units is read whole.
    const bool wide = head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF");
    // If no line break is found, npos + 1 wraps to 0 and the head becomes empty. An empty head
    // holds no header, so the test below falls back to the whole file, which is also how two-byte
    // texts get there.
    head.resize(wide ? 0 : head.find_last_of('\n') + 1);
  }
  TMemIniFile ini;
  ini.LoadFromBytes(std::move(head));
  if (!ini.ValueExists(kLanguageHeaderSection, "LangName") || !ini.ValueExists(kLanguageHeaderSection, "LangID"))
    ini = ReadLanguageIni(file);
  // A missing ID reads as 0, which ScanForLangFiles rejects.
  return {ini.ReadString(kLanguageHeaderSection, "LangName", ""), ini.ReadInteger(kLanguageHeaderSection, "LangID", 0)};
}

}  // namespace

TFileLimit LanguageFileLimit() {
  return {kMaxLanguageFileBytes, "the " + MemorySizeText(kMaxLanguageFileBytes) + " a language file may hold"};
}

TLanguageManager::TLanguageManager() { Reset(); }

void TLanguageManager::Reset() {
  // The built-in language must be at index 0: SetLanguageID takes any higher index as one with a
  // file.
  FLanguages.assign(1, TLanguage{kDefaultLanguageName, kDefaultLanguageID, {}});
  FCurrentID = kDefaultLanguageID;
  ClearTexts();
}

// FTexts points into FFile and the tables hold indexes into FWindows and FTexts, so all five have
// to be emptied together.
void TLanguageManager::ClearTexts() {
  FFile.Clear();
  FWindows.clear();
  FTexts.clear();
  FWindowIndex = TNameTable();
  FTextIndex = TNameTable();
}

void TLanguageManager::ScanForLangFiles(const fs::path& folder, std::string_view mask, bool recursive) {
  std::vector<fs::path> files;
  std::error_code ec;
  auto consider = [&](const fs::directory_entry& e) {
    // A separate error code, because a failure on one entry must not end the walk, whose loops
    // stop when `ec` is set.
    std::error_code fec;
    if (e.is_regular_file(fec) && LanguageMaskMatches(mask, e.path().filename().string())) files.push_back(e.path());
  };
  if (recursive) {
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec))
      consider(*it);
  } else {
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) consider(*it);
  }
  // Directory order is unspecified. Sorting settles which of two files with the same ID is
  // registered: the first by path.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const bool known = std::any_of(FLanguages.begin(), FLanguages.end(), [&](const TLanguage& l) {
      std::error_code eq;
      // Compares the files themselves, so one reached by another spelling of its path is still
      // recognised. If the comparison fails, the file counts as new.
      return !l.File.empty() && fs::equivalent(l.File, file, eq);
    });
    if (known) continue;
    try {
      TLanguage l;
      std::tie(l.Name, l.ID) = ReadLanguageHeader(file);
      l.File = file;
      // The built-in entry already holds 1033, so the index test also refuses files that claim
      // that ID.
      if (l.Name.empty() || l.ID <= 0 || l.ID > 65535 || IndexOfLanguageID(l.ID) >= 0) continue;
      FLanguages.push_back(std::move(l));
    } catch (const std::exception&) {
      // A file that cannot be read offers no language.
    }
  }
}

int TLanguageManager::IndexOfLanguageID(int id) const {
  for (size_t i = 0; i < FLanguages.size(); ++i)
    if (FLanguages[i].ID == id) return static_cast<int>(i);
  return -1;
}

void TLanguageManager::SetLanguageID(int id) {
  ClearTexts();
  FLoadError.clear();
  int index = IndexOfLanguageID(id);
  // Both 0, the built-in language, and -1, an unknown ID, need no file.
  if (index > 0) {
    try {
      FFile = ReadLanguageIni(FLanguages[index].File);
      std::vector<TNameSlot> windows, texts;
      for (const std::string& section : FFile.ReadSections()) {
        if (section.empty() || section[0] == '$') continue;
        const uint32_t w = uint32_t(FWindows.size());
        windows.push_back(TNameSlot{NameTableHash(section), w, 0});
        FWindows.push_back(section);
        FFile.ForEachValue(section, [&](const std::string& name, const std::string& text) {
          if (name.empty()) return;
          // The window number goes into the hash so that one table can serve all windows: the same
          // "component.property" name in two windows remains two entries. Translation has to
          // combine the hash in the same way.
          texts.push_back(TNameSlot{GroupedNameHash(w, uint32_t(TSameTextHash()(name))), uint32_t(FTexts.size()), 0});
          FTexts.push_back(TText{w, &name, &text});
        });
      }
      // Sections of one name are one section already.
      FWindowIndex.Build(
          std::move(windows), [](const TNameSlot&, const TNameSlot&) { return false; },
          [](const TNameSlot&, const TNameSlot&) {});
      // When a name comes twice in a window, the held slot is redirected to the later text. The
      // earlier one stays in FTexts but is no longer found.
      FTextIndex.Build(
          std::move(texts),
          [&](const TNameSlot& held, const TNameSlot& t) {
            return FTexts[held.Index].Window == FTexts[t.Index].Window &&
                   SameText(*FTexts[held.Index].Name, *FTexts[t.Index].Name);
          },
          [](TNameSlot& held, const TNameSlot& t) { held.Index = t.Index; });
    } catch (const std::exception& e) {
      // An error part way through may leave some texts loaded; they are dropped so the default
      // language does not show them.
      ClearTexts();
      FLoadError = e.what();
      index = 0;
    }
  }
  FCurrentID = index > 0 ? FLanguages[index].ID : kDefaultLanguageID;
  // A listener may remove itself (a window going away): walk a copy.
  const auto listeners = FListeners;
  // The handle is looked up again before the call because an earlier listener may have removed it.
  // A listener added during the walk is first called at the next switch.
  for (const auto& [handle, listener] : listeners)
    if (FListeners.count(handle)) listener();
}

// Finds the window's number first, then the joined name, such as "mNew1.Caption", within that
// window.
const std::string* TLanguageManager::Translation(std::string_view window, std::string_view component,
                                                 std::string_view property) const {
  const TNameSlot* w = FWindowIndex.Find(
      NameTableHash(window), [&](const TNameSlot& s) { return SameText(FWindows[s.Index], window); });
  if (!w) return nullptr;
  std::string name;
  name.reserve(component.size() + 1 + property.size());
  name.append(component).append(1, '.').append(property);
  const TNameSlot* t = FTextIndex.Find(GroupedNameHash(w->Index, uint32_t(TSameTextHash()(name))), [&](const TNameSlot& s) {
    // Different names can share a hash, so window and name are both compared.
    return FTexts[s.Index].Window == w->Index && SameText(*FTexts[s.Index].Name, name);
  });
  return t ? FTexts[t->Index].Text : nullptr;
}

std::vector<std::string> TLanguageManager::TranslatedWindows() const {
  std::vector<std::string> r;
  r.reserve(FWindows.size());
  // The names come back in lower case, not as the file spells them.
  for (const std::string& w : FWindows) r.push_back(LanguageLower(w));
  std::sort(r.begin(), r.end());
  return r;
}

int TLanguageManager::AddListener(std::function<void()> listener) {
  // Handles count up and are not reused, so an old one cannot remove a newer listener.
  const int handle = FNextListener++;
  FListeners.emplace(handle, std::move(listener));
  return handle;
}

void TLanguageManager::RemoveListener(int handle) { FListeners.erase(handle); }

TLanguageManager& LanguageManager() {
  static TLanguageManager manager;
  return manager;
}

// Reads the file afresh, whichever language is selected, and lets read errors pass to the caller.
TTranslationTable ReadLanguageConstants(const fs::path& file) {
  return ReadLanguageIni(file).ReadSectionValues(kLanguageConstantsSection);
}

// The header is written first, where ReadLanguageHeader finds it without reading the whole file.
// Names and texts go out unescaped, so they must not contain line breaks.
std::string TLanguageFileText::Render() const {
  std::string out;
  out += "; Language file of Corvalin Pattern Loom (UTF-8).\r\n";
  out += std::string("[") + kLanguageHeaderSection + "]\r\nLangName=" + Name + "\r\nLangID=" + std::to_string(ID) +
         "\r\n\r\n";
  for (const auto& [window, lines] : Windows) {
    out += "[" + window + "]\r\n";
    for (const auto& [key, text] : lines) out += key + "=" + text + "\r\n";
    out += "\r\n";
  }
  if (!Constants.empty()) {
    out += std::string("[") + kLanguageConstantsSection + "]\r\n";
    for (const auto& [key, text] : Constants) out += key + "=" + text + "\r\n";
    out += "\r\n";
  }
  return out;
}

}  // namespace qtx
