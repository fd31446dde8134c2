/*
 * Moves named parameter records between two INI files and one shared TSetting record. A read asks
 * Store for both files, takes the first one that has keys for the section, copies its values in
 * shortened form to a scratch INI and fills the record from that. A write goes the other way, into
 * the user's file only. Store reads a file's bytes at each call but parses them only when they
 * differ from the cached ones.
 */
#include "textures/preset_store.h"

#include <optional>
#include <system_error>

#include "engine/cal.h"
#include "ini/ini_file.h"
#include "numerics/number_text.h"
#include "text/text_codec.h"

namespace qtx {

namespace {

TSetting gCurrentSetting;
TPropertiesForm gPropertiesForm;
// Not owned, and never null: SetPropertiesForm turns a null into the built-in form. An installed
// form must outlive its use here.
TPropertiesForm* gActive = &gPropertiesForm;

constexpr const char* kPKeys[9] = {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"};
constexpr const char* kClKeys[4] = {"Cl1", "Cl2", "Cl3", "Cl4"};

// The index is zero-based and unchecked, so i = 2 gives the address of Cl3 inside s.
TColor* ClField(TSetting& s, int i) {
  TColor* c[4] = {&s.Cl1, &s.Cl2, &s.Cl3, &s.Cl4};
  return c[i];
}

// A store file's bytes; nothing for a missing or unreadable file (an empty
// store).
std::optional<std::string> StoreBytes(const std::filesystem::path& file) {
  if (file.empty()) return std::nullopt;
  // With an error_code, a failed file query returns false instead of throwing, and so ends as "no
  // bytes".
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  try {
    return ReadTextFileBytes(file);
  } catch (const EFileError&) {
    return std::nullopt;
  }
}

// A section that exists but holds no keys counts as absent, which lets the next store answer for
// it.
bool HasKeys(const TMemIniFile& ini, std::string_view section) { return !ini.ReadSection(section).empty(); }

}  // namespace

const TMemIniFile& TPropertiesForm::Store(const std::filesystem::path& file, TStoreCache& cache) const {
  std::optional<std::string> bytes = StoreBytes(file);
  // Two missing results compare equal, so an absent file is cached too. The test of Ini covers the
  // first use, when nothing has been parsed yet.
  if (!cache.Ini || cache.File != file || cache.Bytes != bytes) {
    auto ini = std::make_shared<TMemIniFile>();
    if (bytes) {
      try {
        ini->LoadFromBytes(std::string_view(*bytes));
      } catch (const EFileError&) {
        ini->Clear();
      }
    }
    // This can release the previous parse, so a reference returned earlier for the same cache must
    // not be kept across another Store call.
    cache = TStoreCache{file, std::move(bytes), std::move(ini)};
  }
  return *cache.Ini;
}

TSetting& CurrentSetting() { return gCurrentSetting; }

TPropertiesForm& PropertiesForm() { return *gActive; }
void SetPropertiesForm(TPropertiesForm* form) { gActive = form ? form : &gPropertiesForm; }

void TPropertiesForm::ReadParameters(const TMemIniFile& settings, std::string_view section) {
  TSetting& s = CurrentSetting();
  // The key table counts from 0 and P from 1: i = 0 reads "P1" into P(1).
  for (int i = 0; i < 9; ++i) s.P(i + 1) = settings.ReadFloat(section, kPKeys[i], 0);
  for (int i = 0; i < 4; ++i) *ClField(s, i) = settings.ReadInteger(section, kClKeys[i], 0);
  s.GradientStyle = TCal::SetGradientStyle(settings.ReadInteger(section, "GS", 0));
  s.Map = settings.ReadString(section, "Map", "");
  s.R1 = settings.ReadFloat(section, "R1", 0);
  s.R2 = settings.ReadFloat(section, "R2", 20);
  s.R3 = settings.ReadFloat(section, "R3", 135);
}

void TPropertiesForm::WriteParameters(TMemIniFile& settings, std::string_view section) {
  TSetting& s = CurrentSetting();
  for (int i = 0; i < 9; ++i) settings.WriteFloat(section, kPKeys[i], s.P(i + 1));
  for (int i = 0; i < 4; ++i) settings.WriteInteger(section, kClKeys[i], *ClField(s, i));
  settings.WriteInteger(section, "GS", static_cast<int32_t>(s.GradientStyle));
  settings.WriteString(section, "Map", s.Map);
  settings.WriteFloat(section, "R1", s.R1);
  settings.WriteFloat(section, "R2", s.R2);
  settings.WriteFloat(section, "R3", s.R3);
}

void TPropertiesForm::ReadParams(std::string_view section) {
  // The two references come from separate caches, so the second call leaves the first one valid.
  const TMemIniFile& user = Store(FUserFile, FUserCache);
  const TMemIniFile& shipped = Store(FShippedFile, FShippedCache);
  // The store that holds a section with keys: the user's copy first.
  auto source = [&](std::string_view name) -> const TMemIniFile* {
    if (HasKeys(user, name)) return &user;
    if (HasKeys(shipped, name)) return &shipped;
    return nullptr;
  };
  std::string used(section);
  const TMemIniFile* from = source(used);
  if (!from) {
    used = kDefaultPresetSection;
    from = source(used);
  }
  // Values are cut to the length the store's readers have always allowed.
  TMemIniFile cut;
  // If "Default" has no keys either, the scratch INI stays empty and ReadParameters sets its
  // defaults.
  if (from) {
    for (const std::string& key : from->ReadSection(used)) {
      std::string value = from->ReadString(used, key, "");
      if (value.size() > kPresetValueMaxLength) value.resize(kPresetValueMaxLength);
      cut.WriteString(used, key, value);
    }
  }
  ReadParameters(cut, used);
  UpDateSettingView(used);
}

void TPropertiesForm::WriteParams(std::string_view section) {
  if (FUserFile.empty()) throw EFileError("There is no folder to write the presets to.");
  TMemIniFile ini;
  std::error_code ec;
  if (std::filesystem::exists(FUserFile, ec)) {
    // The whole file is loaded first so that its other sections survive the rewrite. A failure
    // here throws before anything is written.
    ini.LoadFromBytes(ReadTextFileBytes(FUserFile));
  } else if (!FUserFile.parent_path().empty()) {
    std::filesystem::create_directories(FUserFile.parent_path(), ec);
    // The error code is tested, not the return value, which is also false when the folder already
    // exists.
    if (ec) throw EFileError("Cannot create the folder \"" + FUserFile.parent_path().string() + "\": " + ec.message());
  }
  ini.SetEncoding(TTextEncoding::Utf16LE);
  WriteParameters(ini, section);
  // Dropped before the write, so the next read parses the file afresh whether or not the write
  // succeeds.
  FUserCache = TStoreCache();
  WriteFileAtomic(FUserFile, ini.ToBytes());
}

void TPropertiesForm::UpDateSettingView(std::string_view section) { FShownSection = std::string(section); }

std::vector<std::string> TPropertiesForm::SectionNames() const {
  const TMemIniFile& shipped = Store(FShippedFile, FShippedCache);
  std::vector<std::string> names = shipped.ReadSections();
  // Each file's reader has merged the repeats of a name within it (in any
  // letter case, into its first appearance): a user's section is left out
  // only when the shipped store has it, found through the reader's hash
  // table, so that the list costs in proportion to the files.
  for (std::string& n : Store(FUserFile, FUserCache).ReadSections()) {
    // Shipped "0", "1" and user "1", "A" list as "0", "1", "A".
    if (!shipped.SectionExists(n)) names.push_back(std::move(n));
  }
  return names;
}

void TPropertiesForm::SetStore(const std::filesystem::path& shippedFile, const std::filesystem::path& userFile) {
  FShippedFile = shippedFile;
  FUserFile = userFile;
  const std::vector<std::string> names = SectionNames();
  ReadParams(names.empty() ? std::string() : names.front());
}

bool TPropertiesForm::IsWorkingSection(std::string_view section) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (section.size() == 1 && digit(section[0])) return true;
  // Four characters guarantee something after the prefix: "MAP5" and "MAP999" pass, "MAP" and
  // "MAP12" do not.
  if (section.size() >= 4 && SameText(section.substr(0, 3), "MAP")) {
    const std::string_view n = section.substr(3);
    if (n.size() == 1 && digit(n[0])) return true;
    if (n == "999") return true;
  }
  return false;
}

}  // namespace qtx
