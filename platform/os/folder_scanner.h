// TScruteDossier: walks a folder tree and reports, through events, every
// file whose name matches one of several patterns and every sub-folder.
//
// Within a folder the files of the first pattern come first, then those of
// the next pattern (a file that matches two patterns is reported twice), then
// the sub-folders, each reported before its own contents. Entries of one
// folder come in name order, letter case ignored (the order the program's
// users know from their file system). Patterns are matched against file names
// with '*' (any run of characters) and '?' (one character), letter case
// ignored; "*.*" matches every name. The walk runs on the calling thread and
// lets the program answer the user (Progress().Pump()) after every entry, so
// a handler can end it by setting Stop.
//
// A folder that does not exist or cannot be read yields no entries. A folder
// reached a second time in one scan (through a symbolic link) is reported but
// not entered again, so links that form a loop cannot make a scan endless.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qtx {

// A date and time as days since 1899-12-30 (the fraction is the time of day).
using TDateTime = double;

class TScruteDossier;

// Per file and per sub-folder: the scanner and the entry's full path.
using TScruteEvent = std::function<void(TScruteDossier& Sender, const std::string& Nom)>;
using TScruteNotifyEvent = std::function<void(TScruteDossier& Sender)>;

class TScruteDossier {
 public:
  TScruteDossier();

  // Full path of the file last reported.
  std::string NomFichierComplet;
  // Full path of the sub-folder last reported.
  std::string NomDuDossier;
  // Size of the file last reported (its low 32 bits).
  int32_t TailleDuFichier = 0;
  // Its modification time (local time) in the packed file-date format.
  int32_t DateHeureDuFichier = 0;
  // Depth of the folder being scanned (0 = the start folder).
  int32_t ValeurDePenetration = 0;
  // A handler sets it to end the scan after its event; execute clears it.
  bool Stop = false;

  // The start folder (default: the file system's root).
  const std::string& Dossier() const { return FDossier; }
  void SetDossier(std::string value) { FDossier = std::move(value); }
  // The name patterns, separated by ";" (default "*.*").
  const std::string& Filtre() const { return FFiltre; }
  void SetFiltre(std::string value) { FFiltre = std::move(value); }
  // Descend into sub-folders (default true).
  bool SousDossier() const { return FSousDossier; }
  void SetSousDossier(bool value) { FSousDossier = value; }
  // The deepest folder level scanned (default 10000); negative: no limit.
  int32_t MaxPenetration() const { return FMaxPenetration; }
  void SetMaxPenetration(int32_t value) { FMaxPenetration = value; }

  TScruteEvent OnFichier;           // per matching file
  TScruteEvent OnDossier;           // per sub-folder
  TScruteNotifyEvent OnCreate;      // kept for the forms that set it; never raised
  TScruteNotifyEvent OnExecute;     // a scan starts
  TScruteNotifyEvent OnFinExecute;  // a scan ends (also after Stop)

  // Runs one scan.
  void execute();

  int32_t GetPenetration() const { return ValeurDePenetration; }
  const std::string& GetNomFichier() const { return NomFichierComplet; }
  // The file name part of NomFichierComplet.
  std::string GetNomFichierSimple() const;
  // The folder part of NomFichierComplet, with its trailing separator.
  std::string GetCheminFichier() const;
  const std::string& GetDossier() const { return NomDuDossier; }
  int32_t GetTailleFichier() const { return TailleDuFichier; }
  TDateTime GetDateHeureFichier() const;

 private:
  struct TScan;
  void ScanFolder(TScan& scan, int32_t depth, std::string folder);

  std::string FDossier;
  std::string FFiltre;
  bool FSousDossier = true;
  int32_t FMaxPenetration = 10000;
};

// True when `name` matches `pattern` ('*', '?', letter case ignored, "*.*"
// matching every name).
bool MatchesFilePattern(std::string_view pattern, std::string_view name);

// The packed file-date format (seconds / 2 in bits 0-4, minutes 5-10, hours
// 11-15, day 16-20, month 21-24, years since 1980 25-31) and back. Times
// before 1980 pack as 1980-01-01 00:00; an invalid packed date gives 0.
int32_t DateTimeToFileDate(int year, int month, int day, int hour, int minute, int second);
TDateTime FileDateToDateTime(int32_t fileDate);

}  // namespace qtx
