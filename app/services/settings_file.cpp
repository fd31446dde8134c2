/*
 * Converts window placements, quoted strings, hex-coded values and the list of child windows to
 * and from the text of an ini file. The functions come in pairs, and each reader undoes what its
 * writer did, so the two must be changed together. No state is kept here: entries live in the
 * TMemIniFile passed in, and the coding pair works on strings alone.
 */
#include "services/settings_file.h"

#include <array>
#include <cstdio>

#include "numerics/number_text.h"

namespace qtx {

namespace {

std::string ScreenSuffix(int w, int h) { return "(" + std::to_string(w) + "x" + std::to_string(h) + ")"; }

std::string Four(int a, int b, int c, int d) {
  // Four numbers of at most 11 characters and three commas make 47, so 64 bytes hold any 32-bit
  // values.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d,%d,%d,%d", a, b, c, d);
  return buf;
}

// Four comma-separated numbers; missing or bad items take the defaults.
std::array<int, 4> ParseFour(const std::string& text, std::array<int, 4> def) {
  // "10,abc,30" gives 10, def[1], 30 and def[3]; items after the fourth are ignored.
  std::array<int, 4> r = def;
  size_t start = 0;
  for (int i = 0; i < 4 && start <= text.size(); ++i) {
    size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (auto v = TryStrToInt(item)) r[size_t(i)] = *v;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return r;
}

}  // namespace

void WritePlacementKeys(TMemIniFile& ini, std::string_view section, const TWindowPlacement& p, int pixelsPerInch,
                        int screenWidth, int screenHeight) {
  const std::string suffix = ScreenSuffix(screenWidth, screenHeight);
  ini.WriteInteger(section, "Flags", p.Flags);
  ini.WriteInteger(section, "ShowCmd", p.ShowCmd);
  ini.WriteInteger(section, "PixelsPerInch", pixelsPerInch);
  const std::string minMax = Four(p.MinPosition.X, p.MinPosition.Y, p.MaxPosition.X, p.MaxPosition.Y);
  const std::string norm = Four(p.NormalRect.Left, p.NormalRect.Top, p.NormalRect.Right, p.NormalRect.Bottom);
  // Written twice: the key with the suffix, such as "MinMaxPos(1920x1080)", belongs to one screen
  // size, and the plain key keeps the latest values for sizes without their own.
  ini.WriteString(section, "MinMaxPos" + suffix, minMax);
  ini.WriteString(section, "MinMaxPos", minMax);
  ini.WriteString(section, "NormPos" + suffix, norm);
  ini.WriteString(section, "NormPos", norm);
}

TReadPlacement ReadPlacementKeys(const TMemIniFile& ini, std::string_view section, const TWindowPlacement& current,
                                 int pixelsPerInch, int screenWidth, int screenHeight) {
  TReadPlacement r;
  r.Placement = current;
  r.Placement.Flags = ini.ReadInteger(section, "Flags", current.Flags);
  // A missing value becomes 0, not the current one, and StateFromShowCmd turns 0 into its default.
  r.Placement.ShowCmd = ini.ReadInteger(section, "ShowCmd", 0);
  const std::string suffix = ScreenSuffix(screenWidth, screenHeight);
  auto readKey = [&](const std::string& key) {
    std::string v = ini.ReadString(section, key + suffix, "");
    if (v.empty()) v = ini.ReadString(section, key, "");
    return v;
  };
  const std::string minMax = readKey("MinMaxPos");
  const std::string norm = readKey("NormPos");
  const auto mm = ParseFour(minMax, {0, 0, 0, 0});
  const TRect& c = current.NormalRect;
  const auto np = ParseFour(norm, {c.Left, c.Top, c.Right, c.Bottom});
  r.Placement.MinPosition = TPoint{mm[0], mm[1]};
  r.Placement.MaxPosition = TPoint{mm[2], mm[3]};
  r.Placement.NormalRect = TRect{np[0], np[1], np[2], np[3]};
  const bool anyKey = !minMax.empty() || !norm.empty();
  // A missing value counts as equal. Stored at 96 and read at 144, the rectangle is dropped for
  // the current one, while the other fields stay as read.
  const int storedPpi = ini.ReadInteger(section, "PixelsPerInch", pixelsPerInch);
  r.PositionStored = anyKey && storedPpi == pixelsPerInch;
  if (!r.PositionStored) r.Placement.NormalRect = current.NormalRect;
  return r;
}

TWindowState StateFromShowCmd(int showCmd, TWindowState def) {
  switch (showCmd) {
    case 1:
    case 5:
    case 9:
      return TWindowState::Normal;
    case 2:
    case 6:
    case 7:
      return TWindowState::Minimized;
    case 3:
      return TWindowState::Maximized;
    default:
      return def;
  }
}

namespace {
bool QuotedBothEnds(std::string_view v) {
  // The length test keeps a lone quote mark from counting as both ends.
  return v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\''));
}
}  // namespace

void WriteQuotedString(TMemIniFile& ini, std::string_view section, std::string_view key, std::string_view value) {
  // The reader strips one pair of quotes, so a value with its own gets an extra pair: "abc" is
  // stored as ""abc"" and comes back whole.
  if (QuotedBothEnds(value)) {
    ini.WriteString(section, key, "\"" + std::string(value) + "\"");
  } else {
    ini.WriteString(section, key, value);
  }
}

std::string ReadQuotedString(const TMemIniFile& ini, std::string_view section, std::string_view key,
                             std::string_view def) {
  std::string v = ini.ReadString(section, key, def);
  if (QuotedBothEnds(v)) v = v.substr(1, v.size() - 2);
  return v;
}

std::string EncodeStoredValue(std::string_view value, std::string_view keyString) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size() * 2);
  for (size_t i = 0; i < value.size(); ++i) {
    // Unsigned, because a negative char would make b >> 4 a negative index.
    uint8_t b = static_cast<uint8_t>(value[i]);
    // The key repeats over the value: 0x41 with key byte 0x42 gives 0x03, written "03".
    if (!keyString.empty()) b ^= static_cast<uint8_t>(keyString[i % keyString.size()]);
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

std::optional<std::string> DecodeStoredValue(std::string_view encoded, std::string_view keyString) {
  if (encoded.size() % 2) return std::nullopt;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < encoded.size(); i += 2) {
    const int hi = nibble(encoded[i]), lo = nibble(encoded[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    uint8_t b = static_cast<uint8_t>(hi * 16 + lo);
    // Counts bytes, not digits, so each byte meets the same key byte as in EncodeStoredValue.
    const size_t k = i / 2;
    if (!keyString.empty()) b ^= static_cast<uint8_t>(keyString[k % keyString.size()]);
    out += static_cast<char>(b);
  }
  return out;
}

void SaveMdiChildList(TMemIniFile& ini, const std::vector<std::string>& classNames) {
  // Erased first, or a shorter list would leave old items behind.
  ini.EraseSection("MDI Children");
  if (classNames.empty()) return;
  ini.WriteInteger("MDI Children", "Count", static_cast<int32_t>(classNames.size()));
  for (size_t i = 0; i < classNames.size(); ++i) ini.WriteString("MDI Children", "Item" + std::to_string(i), classNames[i]);
}

std::vector<std::string> RestoreMdiChildList(const TMemIniFile& ini) {
  std::vector<std::string> r;
  const int count = ini.ReadInteger("MDI Children", "Count", 0);
  for (int i = 0; i < count && i < 1000; ++i) {
    // Reads backwards: a Count of 3 gives Item2, Item1, Item0, the reverse of the saved order.
    // Empty names are skipped.
    std::string name = ini.ReadString("MDI Children", "Item" + std::to_string(count - 1 - i), "");
    if (!name.empty()) r.push_back(name);
  }
  return r;
}

}  // namespace qtx
