/*
 * Takes tool files apart and puts them together. ReadToolFileText loads the bytes under the size
 * limit and hands them to ParseToolFileText, which has SplitToolFile cut out the text by the
 * trailer, CheckTextPart refuse malformed text, and only then DecodeText convert it. The inner
 * steps throw a bare cause, which ReadToolFileText wraps with the file name. ComposeToolFile
 * builds the same layout for writing.
 */
#include "textures/tool_file.h"

#include <system_error>

#include "text/text_codec.h"

namespace qtx {

namespace fs = std::filesystem;

namespace {

uint16_t Unit16(std::string_view b, size_t i, bool little) {
  const auto lo = static_cast<unsigned char>(b[little ? i : i + 1]);
  const auto hi = static_cast<unsigned char>(b[little ? i + 1 : i]);
  return static_cast<uint16_t>(lo | (hi << 8));
}

// UTF-16 code units after the byte-order mark must pair their surrogates and
// hold no zero character.
void CheckUtf16(std::string_view body, bool little) {
  if (body.size() % 2 != 0) throw EToolFileError("its settings text ends in the middle of a character");
  for (size_t i = 0; i < body.size(); i += 2) {
    const uint16_t u = Unit16(body, i, little);
    if (u == 0) throw EToolFileError("its settings text holds a zero character");
    if (u >= 0xDC00 && u <= 0xDFFF) throw EToolFileError("its settings text holds a broken character");
    if (u >= 0xD800 && u <= 0xDBFF) {
      // A high surrogate in the last unit has no partner; testing this first also keeps Unit16
      // from reading past the end.
      if (i + 2 >= body.size()) throw EToolFileError("its settings text holds a broken character");
      const uint16_t next = Unit16(body, i + 2, little);
      if (next < 0xDC00 || next > 0xDFFF) throw EToolFileError("its settings text holds a broken character");
      // Steps over the low half, which the next pass would otherwise refuse as unpaired.
      i += 2;
    }
  }
}

void CheckTextPart(std::string_view text) {
  const auto starts = [&](std::string_view mark) { return text.substr(0, mark.size()) == mark; };
  if (starts("\xFF\xFE")) {
    CheckUtf16(text.substr(2), true);
  } else if (starts("\xFE\xFF")) {
    CheckUtf16(text.substr(2), false);
  } else if (starts("\xEF\xBB\xBF")) {
    if (!IsValidUtf8(text.substr(3))) throw EToolFileError("its settings text is not valid UTF-8");
  }
  // UTF-16 is exempt because plain letters hold zero bytes there (A is 41 00 in little-endian);
  // CheckUtf16 has already looked for zero units.
  if (!starts("\xFF\xFE") && !starts("\xFE\xFF") && text.find('\0') != std::string_view::npos)
    throw EToolFileError("its settings text holds a zero character");
}

}  // namespace

TFileLimit ToolFileLimit() {
  return {uint64_t(kMaxToolFileSize), "the " + MemorySizeText(uint64_t(kMaxToolFileSize)) + " a tool file may hold"};
}

TToolFileParts SplitToolFile(std::string_view bytes) {
  if (bytes.size() < 4) throw EToolFileError("it is too short to be a tool file");
  if (int64_t(bytes.size()) > kMaxToolFileSize) throw EToolFileError("it is too large to be a tool file");
  const size_t end = bytes.size() - 4;
  uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= uint32_t(static_cast<unsigned char>(bytes[end + size_t(i)])) << (8 * i);
  // Equality is allowed: 10 bytes with a trailer of 6 give a 6-byte icon and an empty text. A
  // larger n would make end - n wrap around.
  if (n > end) throw EToolFileError("its icon length points outside the file");
  // Both parts are views into the caller's bytes, which must outlive them.
  return {bytes.substr(0, n), bytes.substr(n, end - n)};
}

std::vector<std::string> ParseToolFileText(std::string_view bytes) {
  const std::string_view text = SplitToolFile(bytes).Text;
  CheckTextPart(text);
  const TDecodedText decoded = DecodeText(text);
  // An empty text part is a tool file without settings: its lines are none,
  // and what reads them finds no texture code in them.
  return SplitLines(decoded.Text);
}

void ReadToolFileText(const fs::path& FileName, std::vector<std::string>& Lines) {
  const std::string what = "The tool file \"" + FileName.string() + "\" cannot be read: ";
  std::error_code ec;
  if (!fs::is_regular_file(FileName, ec)) throw EToolFileError(what + "it is missing or not a file.");
  try {
    // Lines is assigned only after parsing succeeds, so a throw leaves it unchanged.
    Lines = ParseToolFileText(ReadTextFileBytes(FileName, ToolFileLimit()));
  } catch (const EToolFileError& e) {
    // This handler must come before the one for EFileError, its base class, which would otherwise
    // catch these causes and pass them on without the file name.
    throw EToolFileError(what + e.what() + ".");
  } catch (const EFileError& e) {
    throw EToolFileError(e.what());
  }
}

std::string ComposeToolFile(std::string_view icon, std::string_view iniText) {
  std::string bytes(icon);
  bytes += EncodeText(iniText, TTextEncoding::Utf16LE, true);
  const auto n = static_cast<uint32_t>(icon.size());
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  return bytes;
}

}  // namespace qtx
