#include "numerics/number_text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qtx {

std::string_view TrimBlanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

std::string FloatToStr(double v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  if (v == 0) return "0";
  // %.15g uses exponent form exactly when the decimal exponent is below -4 or
  // at least 15, which is the general format's rule. snprintf's '.' is not
  // locale-proof, so any other separator is replaced.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  std::string s(buf);
  for (char& c : s) {
    if (c == ',') c = '.';
  }
  size_t e = s.find_first_of("eE");
  if (e == std::string::npos) return s;
  std::string mant = s.substr(0, e);
  std::string exp = s.substr(e + 1);
  bool neg = false;
  size_t i = 0;
  if (i < exp.size() && (exp[i] == '+' || exp[i] == '-')) {
    neg = exp[i] == '-';
    ++i;
  }
  while (i + 1 < exp.size() && exp[i] == '0') ++i;
  return mant + "E" + (neg ? "-" : "") + exp.substr(i);
}

std::string IntToStr(int64_t v) { return std::to_string(v); }

std::optional<double> TryStrToFloat(std::string_view text) {
  std::string_view t = TrimBlanks(text);
  if (t.empty()) return std::nullopt;
  // Validate the grammar ourselves so no locale or hex/inf spelling slips in.
  size_t i = 0;
  if (t[i] == '+' || t[i] == '-') ++i;
  size_t digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t ed = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++ed;
    if (ed == 0) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;
  std::string s(t);
  if (s[0] == '+') s.erase(0, 1);
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec == std::errc::result_out_of_range) {
    // Underflow reads as zero; overflow is not a number the files can hold.
    double probe = std::strtod(s.c_str(), nullptr);
    if (std::isinf(probe)) return std::nullopt;
    return probe;
  }
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

double StrToFloatDef(std::string_view text, double def) {
  auto v = TryStrToFloat(text);
  return v ? *v : def;
}

std::optional<int32_t> TryStrToInt(std::string_view text) {
  std::string_view t = TrimBlanks(text);
  bool neg = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    neg = t[0] == '-';
    t.remove_prefix(1);
  }
  int base = 10;
  if (!t.empty() && t[0] == '$') {
    base = 16;
    t.remove_prefix(1);
  } else if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    t.remove_prefix(2);
  }
  if (t.empty()) return std::nullopt;
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, base);
  if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  if (base == 16) {
    // Hexadecimal text names the 32-bit pattern ("$FFFFFFFF" is -1).
    if (v > 0xFFFFFFFFull) return std::nullopt;
    int32_t r = static_cast<int32_t>(static_cast<uint32_t>(v));
    return neg ? static_cast<int32_t>(0u - static_cast<uint32_t>(r)) : r;
  }
  if (neg) {
    if (v > 2147483648ull) return std::nullopt;
    return static_cast<int32_t>(-static_cast<int64_t>(v));
  }
  if (v > 2147483647ull) return std::nullopt;
  return static_cast<int32_t>(v);
}

int32_t StrToIntDef(std::string_view text, int32_t def) {
  auto v = TryStrToInt(text);
  return v ? *v : def;
}

namespace {
// Blanks and control characters. NUL counts too: it separates items like a
// blank, so the reader cannot stall on it and the writer quotes it.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

bool ReadQuotedText(std::string_view text, size_t& p, std::string& item) {
  ++p;
  while (p < text.size()) {
    if (text[p] == '"') {
      if (p + 1 < text.size() && text[p + 1] == '"') {
        item += '"';
        p += 2;
        continue;
      }
      ++p;
      return true;
    }
    item += text[p++];
  }
  return false;
}

namespace {

// Reads the items of comma text in turn: take(item) for each, an item
// decoded into `item` (which take may keep by moving it away).
template <typename Take>
void ReadCommaText(std::string_view text, Take take) {
  size_t p = 0;
  const size_t n = text.size();
  auto skipBlanks = [&] {
    while (p < n && IsBlank(text[p])) ++p;
  };
  skipBlanks();
  std::string item;
  while (p < n) {
    item.clear();
    if (text[p] == '"') {
      ReadQuotedText(text, p, item);  // an item still open at the end ends there
    } else {
      const size_t b = p;
      while (p < n && !IsBlank(text[p]) && text[p] != ',') ++p;
      item.assign(text.substr(b, p - b));
    }
    take(item);
    skipBlanks();
    if (p < n && text[p] == ',') {
      ++p;
      if (p == n) {
        item.clear();
        take(item);  // a comma at the very end adds an empty item
      }
      skipBlanks();
    }
  }
}

}  // namespace

std::vector<std::string> SplitCommaText(std::string_view text) {
  std::vector<std::string> out;
  ReadCommaText(text, [&](std::string& item) { out.push_back(std::move(item)); });
  return out;
}

size_t CommaTextCount(std::string_view text) {
  size_t count = 0;
  ReadCommaText(text, [&](std::string&) { ++count; });
  return count;
}

std::string JoinCommaText(const std::vector<std::string>& items) {
  // A single empty item would otherwise vanish: it is written as "".
  if (items.size() == 1 && items[0].empty()) return "\"\"";
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    const std::string& s = items[i];
    const bool quote = std::any_of(s.begin(), s.end(), [](char c) { return IsBlank(c) || c == ',' || c == '"'; });
    if (!quote) {
      out += s;
      continue;
    }
    out += '"';
    for (char c : s) {
      out += c;
      if (c == '"') out += '"';
    }
    out += '"';
  }
  return out;
}

}  // namespace qtx
