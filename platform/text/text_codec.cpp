/*
 * Converts text between UTF-8, UTF-16 of either byte order and Windows-1252, and offers line
 * splitting and ASCII case-insensitive comparison. DecodeText picks the encoding from a byte order
 * mark, then by testing for valid UTF-8, and falls back to Windows-1252; EncodeText goes the other
 * way. UTF-8 input is taken apart by NextUtf8, and AppendUtf8 builds UTF-8 output from code
 * points. Malformed input does not throw: decoding puts U+FFFD in its place, and encoding to
 * Windows-1252 puts a question mark.
 */
#include "text/text_codec.h"

#include <cstdint>
#include <utility>

namespace qtx {

namespace {

// Windows-1252 code points of bytes 0x80..0x9F (0 where the code page has none).
const char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes the shortest form for the code point: U+20AC becomes E2 82 AC. Surrogates are not
// filtered here, so callers replace them first.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one code point of valid-or-not UTF-8; invalid bytes give U+FFFD and
// advance by one.
uint32_t NextUtf8(std::string_view s, size_t& i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  // Reads without a check, so i must be below the size.
  unsigned char c = b(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  // Lead bytes C0, C1 and F5..FF never start a valid sequence.
  const int len = (c >= 0xF0 && c <= 0xF4) ? 4 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xC2 && c <= 0xDF) ? 2 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // Keeps the payload bits of the lead byte: for length 3 the mask is 0x0F, so E2 gives 2.
  uint32_t cp = c & (0xFF >> (len + 1));
  for (int k = 1; k < len; ++k) {
    unsigned char t = b(i + k);
    if ((t & 0xC0) != 0x80) {
      // Advancing by one and not by len lets the bytes after a broken lead be decoded on their
      // own: E2 41 42 gives U+FFFD, A, B.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (t & 0x3F);
  }
  static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms, such as E0 80 80 for 0, as well as surrogates and values above the
  // Unicode range.
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += len;
  return cp;
}

std::string DecodeUtf16(std::string_view bytes, bool littleEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto lo = static_cast<unsigned char>(bytes[littleEndian ? i : i + 1]);
    auto hi = static_cast<unsigned char>(bytes[littleEndian ? i + 1 : i]);
    units += static_cast<char16_t>(lo | (hi << 8));
  }
  std::string out = Utf16ToUtf8(units);
  // The loop stops before an unpaired last byte; the mark shows that something was there.
  if (bytes.size() % 2) AppendUtf8(out, 0xFFFD);
  return out;
}

std::string DecodeCp1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    uint32_t cp = c;
    // A byte with no code point keeps its own value, so 0x81 becomes U+0081 and EncodeCp1252 can
    // turn it back into 0x81, while 0x80 becomes U+20AC.
    if (c >= 0x80 && c < 0xA0) cp = kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : c;
    AppendUtf8(out, cp);
  }
  return out;
}

std::string EncodeCp1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp = NextUtf8(utf8, i);
    // In these ranges the code page and Unicode agree, so the code point is the byte.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
      continue;
    }
    char r = '?';
    for (int k = 0; k < 32; ++k) {
      if (kCp1252High[k] == cp && cp != 0) r = static_cast<char>(0x80 + k);
    }
    if (cp >= 0x80 && cp < 0xA0) {
      // Bytes that had no code point in the code page decode to themselves.
      if (kCp1252High[cp - 0x80] == 0) r = static_cast<char>(cp);
    }
    out += r;
  }
  return out;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    size_t before = i;
    uint32_t cp = NextUtf8(bytes, i);
    // A genuine U+FFFD in the text is EF BF BD and advances by three; only a replacement for a bad
    // byte advances by one.
    if (cp == 0xFFFD && i == before + 1 && static_cast<unsigned char>(bytes[before]) >= 0x80) return false;
  }
  return true;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp = NextUtf8(utf8, i);
    if (cp >= 0x10000) {
      // Splits the 20 bits left after the subtraction into two halves: U+1F600 leaves 0xF600,
      // which gives D83D and DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    uint32_t u = utf16[i];
    // Only a high surrogate directly followed by a low one is joined, and the extra step of i
    // consumes the second. A surrogate on its own falls to the next branch and becomes U+FFFD.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      u = 0xFFFD;
    }
    AppendUtf8(out, u);
  }
  return out;
}

std::string Utf8ToUtf16LEBytes(std::string_view utf8) {
  std::u16string u = Utf8ToUtf16(utf8);
  std::string out;
  out.reserve(u.size() * 2);
  // Low byte first by arithmetic, so the result does not depend on the host's byte order.
  for (char16_t c : u) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

std::string Utf16LEBytesToUtf8(std::string_view bytes) { return DecodeUtf16(bytes, true); }

namespace {

// Decodes the bytes; bytes that are UTF-8 already become the text as they
// are, taken from `owned` when the caller gives them up.
TDecodedText Decode(std::string_view bytes, std::string* owned) {
  TDecodedText r;
  // substr shortens itself at the end of the data, so input shorter than the mark just compares
  // unequal.
  auto starts = [&](std::string_view bom) { return bytes.substr(0, bom.size()) == bom; };
  if (starts("\xFF\xFE")) {
    r.Encoding = TTextEncoding::Utf16LE;
    r.HadBom = true;
    r.Text = DecodeUtf16(bytes.substr(2), true);
  } else if (starts("\xFE\xFF")) {
    r.Encoding = TTextEncoding::Utf16BE;
    r.HadBom = true;
    r.Text = DecodeUtf16(bytes.substr(2), false);
  } else if (starts("\xEF\xBB\xBF")) {
    r.Encoding = TTextEncoding::Utf8;
    r.HadBom = true;
    // Invalid sequences in the body become U+FFFD.
    r.Text = Utf16ToUtf8(Utf8ToUtf16(bytes.substr(3)));
  } else if (IsValidUtf8(bytes)) {
    bool ascii = true;
    for (char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // Pure ASCII, the empty text included, is reported as Ansi; Utf8 without a mark needs at least
    // one byte of 0x80 or more.
    r.Encoding = ascii ? TTextEncoding::Ansi : TTextEncoding::Utf8;
    // `bytes` is a view of *owned, so it must not be read once the string has been moved away.
    if (owned)
      r.Text = std::move(*owned);
    else
      r.Text.assign(bytes);
  } else {
    r.Encoding = TTextEncoding::Ansi;
    // Each byte value has a decoding here, so this last resort cannot fail.
    r.Text = DecodeCp1252(bytes);
  }
  return r;
}

}  // namespace

TDecodedText DecodeText(std::string_view bytes) { return Decode(bytes, nullptr); }

// The caller's string is emptied into the result only when it is valid UTF-8 without a mark; the
// other branches build new text and leave it alone.
TDecodedText DecodeText(std::string&& bytes) { return Decode(bytes, &bytes); }

std::string EncodeText(std::string_view utf8, TTextEncoding encoding, bool withBom) {
  std::string out;
  switch (encoding) {
    case TTextEncoding::Ansi:
      // This encoding has no mark, so withBom has no effect.
      return EncodeCp1252(utf8);
    case TTextEncoding::Utf8:
      if (withBom) out.append("\xEF\xBB\xBF");
      out.append(utf8);
      return out;
    case TTextEncoding::Utf16LE:
      if (withBom) out.append("\xFF\xFE");
      out.append(Utf8ToUtf16LEBytes(utf8));
      return out;
    case TTextEncoding::Utf16BE: {
      std::string le = Utf8ToUtf16LEBytes(utf8);
      // Swapping the bytes of each pair turns the little-endian form into big-endian; the mark is
      // added separately, already in its final order.
      for (size_t i = 0; i + 1 < le.size(); i += 2) std::swap(le[i], le[i + 1]);
      if (withBom) out.append("\xFE\xFF");
      out.append(le);
      return out;
    }
  }
  return std::string(utf8);
}

std::vector<std::string> NonEmptyLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Takes off one CR before the test for emptiness, so a line holding only CR LF is dropped. A
    // CR elsewhere does not end a line here, unlike in SplitLines.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t p = 0;
  while (p < text.size()) {
    // A plain loop: find_first_of looks each character up in the set.
    size_t e = p;
    while (e < text.size() && text[e] != '\r' && text[e] != '\n') ++e;
    if (e == text.size()) {
      lines.emplace_back(text.substr(p));
      break;
    }
    lines.emplace_back(text.substr(p, e - p));
    p = e + 1;
    // CR LF counts as one break, while CR or LF alone is also one. A break at the very end adds no
    // empty line: "a\r\n\nb\r" gives "a", "" and "b".
    if (text[e] == '\r' && p < text.size() && text[p] == '\n') ++p;
  }
  return lines;
}

size_t TSameTextHash::operator()(std::string_view name) const {
  // FNV-1a over the upper-case letters.
  uint64_t h = 14695981039346656037ull;
  for (char c : name) {
    // Must fold case just as SameText does, or equal names would get different hashes. The cast
    // keeps bytes from 0x80 up from being sign-extended into the upper bits.
    h ^= static_cast<unsigned char>(AsciiUpper(c));
    h *= 1099511628211ull;
  }
  return static_cast<size_t>(h);
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = AsciiUpper(c);
  return r;
}

std::vector<std::string> SplitAt(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    // Empty pieces are kept, so the result has one piece more than there are separators: "a,,b,"
    // split at the comma gives "a", "", "b" and "", and an empty text gives one empty piece.
    pieces.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return pieces;
}

std::string AnsiToUtf8(std::string_view bytes) { return DecodeCp1252(bytes); }

std::string Utf8ToAnsi(std::string_view utf8) { return EncodeCp1252(utf8); }

}  // namespace qtx
