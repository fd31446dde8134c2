// Text encodings of the program's files. Inside the program all text is
// UTF-8; files are 8-bit ("ANSI", Windows-1252), UTF-16 little-endian or UTF-8,
// told apart by their byte-order mark.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qtx {

enum class TTextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

struct TDecodedText {
  std::string Text;  // UTF-8
  TTextEncoding Encoding = TTextEncoding::Ansi;
  bool HadBom = false;
};

// Decodes file bytes by their byte-order mark. Without one, the bytes are
// UTF-8 when they form valid UTF-8, else Windows-1252. Unpaired UTF-16
// surrogates and a dangling odd byte become U+FFFD.
TDecodedText DecodeText(std::string_view bytes);
// The same for bytes the caller gives up: UTF-8 bytes become the text
// without a copy.
TDecodedText DecodeText(std::string&& bytes);

// Encodes UTF-8 text; UTF-16 and (when asked) UTF-8 get their byte-order mark.
// Characters that Windows-1252 cannot hold become '?' in ANSI output.
std::string EncodeText(std::string_view utf8, TTextEncoding encoding, bool withBom = true);

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Bytes of UTF-16LE text without a byte-order mark, and back.
std::string Utf8ToUtf16LEBytes(std::string_view utf8);
std::string Utf16LEBytesToUtf8(std::string_view bytes);

bool IsValidUtf8(std::string_view bytes);

// Windows-1252 ("ANSI") bytes and UTF-8 text; characters the code page
// cannot hold become '?'.
std::string AnsiToUtf8(std::string_view bytes);
std::string Utf8ToAnsi(std::string_view utf8);

// The non-empty lines of a text whose lines end with LF or CR LF.
std::vector<std::string> NonEmptyLines(std::string_view text);
// Every line of a text whose lines end with CR LF, LF or CR, empty lines
// kept; the end of the last line needs no line break.
std::vector<std::string> SplitLines(std::string_view text);

// ASCII case-insensitive comparison, as the program's names are compared.
bool SameText(std::string_view a, std::string_view b);
inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
// Hash and equality of names as SameText compares them, for hash tables.
// The hash is not noexcept on purpose: the standard library then keeps each
// entry's hash beside it, so that a lookup compares names only on equal
// hashes and a growing table never reads the names again.
struct TSameTextHash {
  size_t operator()(std::string_view name) const;
};
struct TSameTextEqual {
  bool operator()(std::string_view a, std::string_view b) const noexcept { return SameText(a, b); }
};
std::string UpperCase(std::string_view s);

// The pieces of a text between separators, blanks kept: "a;;b" gives "a",
// "" and "b"; an empty text gives one empty piece.
std::vector<std::string> SplitAt(std::string_view text, char separator);

}  // namespace qtx
