// The preset store: named parameter records of the texture recipes.
//
// `presets.cfg` is an INI text with one section per record: the shipped
// presets of every texture ("0".."999" for the P part, "MAP" + number for the
// MAP part), the working sections the texture dialogs write before they
// regenerate ("0".."9", "MAP0".."MAP9", "MAP999") and the fallback "Default".
//
// The shipped store beside the program is only read. Everything the program
// writes goes to the user's own copy in the user data folder, which holds only
// the sections written there. A section is read from the user's copy when it
// has keys there, else from the shipped store; so an edited preset shadows the
// shipped one and a new program version still brings its new presets. The
// shipped store never uses the working section names, so a working section
// can never hide a real preset.
//
// Keys of a section, in the order a new section gets them:
//   P1..P9 numbers (default 0), Cl1..Cl4 integers (default 0, "$"/"0x"
//   hexadecimal accepted), GS gradient style ordinal (default 0; anything
//   outside 0..54 reads as gsVertical), Map text (default empty), R1, R2, R3
//   numbers (defaults 0, 20, 135).
// Numbers are written with '.' in the shortest general form of up to 15
// significant digits. Files are written as UTF-16 little-endian with a
// byte-order mark (an 8-bit file is read as well), through a temporary file
// renamed over the old one.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/texture_setting.h"

namespace qtx {

class TMemIniFile;

// The record every recipe reads and the store's operations fill and write.
TSetting& CurrentSetting();

constexpr const char* kPresetStoreFile = "presets.cfg";
constexpr const char* kDefaultPresetSection = "Default";
// A value read from the store is cut to this many characters.
constexpr size_t kPresetValueMaxLength = 2047;

// The non-visual owner of the store's four operations.
class TPropertiesForm {
 public:
  // The store: the shipped file and the user's copy (empty: none). Fills the
  // preset list and reads its first section into CurrentSetting (with an
  // empty store, "Default" or the defaults), as the program does at start.
  void SetStore(const std::filesystem::path& shippedFile, const std::filesystem::path& userFile);
  const std::filesystem::path& ShippedFile() const { return FShippedFile; }
  const std::filesystem::path& UserFile() const { return FUserFile; }

  // The 17 keys of `section` of any INI into CurrentSetting; a missing
  // section or key gives the defaults (never another section).
  static void ReadParameters(const TMemIniFile& settings, std::string_view section);
  // The same from the store; a section without keys reads "Default" instead.
  // Ends with UpDateSettingView(the name used). Never throws: an unreadable
  // store counts as empty.
  void ReadParams(std::string_view section);
  // CurrentSetting into `section` of an INI, the 17 keys in order (existing
  // keys updated in place, missing ones appended).
  static void WriteParameters(TMemIniFile& settings, std::string_view section);
  // CurrentSetting into `section` of the user's copy, written at once.
  // Throws EFileError when it cannot be written; the file stays as it was.
  void WriteParams(std::string_view section);

  // The section CurrentSetting now shows. No window of the program mirrors
  // the record (the properties view is never shown), so this only keeps the
  // name (ShownSection).
  void UpDateSettingView(std::string_view section);

  // The section names of the store in file order (shipped first, then the
  // user's own); the preset list of the form.
  std::vector<std::string> SectionNames() const;
  // The section last read by ReadParams ("Default" after a fallback).
  const std::string& ShownSection() const { return FShownSection; }

  // True for the working section names the program writes ("0".."9",
  // "MAP0".."MAP9", "MAP999").
  static bool IsWorkingSection(std::string_view section);

 private:
  // A store file as last parsed. The file is read at every use, so that a
  // change made by another program is seen, but parsed again only when
  // its bytes changed: the texture recipes read a section before every run,
  // and a long user's copy then costs a read, not a parse. (Its size and
  // time of change would not do: a file rewritten within the same tick of
  // the file system's clock keeps both.)
  struct TStoreCache {
    std::filesystem::path File;
    std::optional<std::string> Bytes;  // nothing: missing or unreadable
    std::shared_ptr<const TMemIniFile> Ini;
  };
  // The parsed store of `file` (empty when it is missing or unreadable).
  const TMemIniFile& Store(const std::filesystem::path& file, TStoreCache& cache) const;

  std::filesystem::path FShippedFile;
  std::filesystem::path FUserFile;
  std::string FShownSection;
  mutable TStoreCache FShippedCache, FUserCache;
};

// The program's one instance; tests install their own (nullptr restores it).
TPropertiesForm& PropertiesForm();
void SetPropertiesForm(TPropertiesForm* form);

}  // namespace qtx
