// Rules of the settings file (qtx.ini): window placement keys, stored
// values and the list of document windows. The file itself is a
// TMemIniFile at DefaultSettingsIniPath(); the forms read and write their
// sections through these helpers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gr32/geometry.h"
#include "ini/ini_file.h"

namespace qtx {

// Show commands of a window placement.
enum TShowCmd { swHide = 0, swNormal = 1, swMinimized = 2, swMaximized = 3 };
enum class TWindowState { Normal, Minimized, Maximized };

struct TWindowPlacement {
  int Flags = 0;
  int ShowCmd = swNormal;
  TPoint MinPosition{};
  TPoint MaxPosition{};
  TRect NormalRect{};
};

// Writes Flags, ShowCmd, PixelsPerInch, then MinMaxPos and NormPos, each
// twice: under the key followed by the screen size "(WxH)" and plain.
void WritePlacementKeys(TMemIniFile& ini, std::string_view section, const TWindowPlacement& p, int pixelsPerInch,
                        int screenWidth, int screenHeight);

struct TReadPlacement {
  TWindowPlacement Placement;  // the stored values over the current ones
  bool PositionStored = false; // false: keep the window where it is
};

// Reads the placement keys over `current`. The position counts only when a
// position key exists and the stored PixelsPerInch equals the screen's; the
// keys with the current screen-size suffix win over the plain ones.
TReadPlacement ReadPlacementKeys(const TMemIniFile& ini, std::string_view section, const TWindowPlacement& current,
                                 int pixelsPerInch, int screenWidth, int screenHeight);

// The window state a stored show command asks for: 1, 5, 9 normal; 2, 6, 7
// minimised; 3 maximised; anything else the default.
TWindowState StateFromShowCmd(int showCmd, TWindowState def);

// String values through the placement helpers: a value that starts and ends
// with the same quote character is wrapped in another pair of double quotes
// on writing, and one pair of matching quotes is removed on reading, so the
// value comes back as it was.
void WriteQuotedString(TMemIniFile& ini, std::string_view section, std::string_view key, std::string_view value);
std::string ReadQuotedString(const TMemIniFile& ini, std::string_view section, std::string_view key,
                             std::string_view def);

// Stored values of the form storage, encoded with a key string ("RoofKit",
// "HarborMistPeak"): reversible, and not readable at a glance.
std::string EncodeStoredValue(std::string_view value, std::string_view keyString);
std::optional<std::string> DecodeStoredValue(std::string_view encoded, std::string_view keyString);

// Section "MDI Children": Count and "Item%d" with each window's class name.
void SaveMdiChildList(TMemIniFile& ini, const std::vector<std::string>& classNames);
// The class names in the order they are to be re-created (last saved first).
std::vector<std::string> RestoreMdiChildList(const TMemIniFile& ini);

}  // namespace qtx
