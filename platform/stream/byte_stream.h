// Little-endian byte streams over memory, for the program's binary formats.
// The reader checks every length against what is left and throws
// EStreamError instead of reading past the end.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qtx {

// Writes and reads little-endian binary data in memory. The writer appends to a string it owns,
// which the caller views with Data or moves out with Take. The reader walks a view it does not
// own, so the bytes must outlive both the reader and the views that Bytes returns. Its reads call
// Need before they move on, so a failed read throws and leaves the position where it was.
class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TByteWriter {
 public:
  void Int32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U32(uint32_t v) {
    // Shifting the value instead of copying its memory gives the same bytes on any host:
    // 0x01020304 is written as 04 03 02 01.
    char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
                 static_cast<char>(v >> 24)};
    FData.append(b, 4);
  }
  void U16(uint16_t v) {
    char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    FData.append(b, 2);
  }
  void Bytes(const void* p, size_t n) { FData.append(static_cast<const char*>(p), n); }
  void Bytes(std::string_view s) { FData.append(s); }
  size_t Position() const { return FData.size(); }
  void Reserve(size_t n) { FData.reserve(n); }
  const std::string& Data() const { return FData; }
  std::string Take() { return std::move(FData); }

 private:
  std::string FData;
};

class TByteReader {
 public:
  explicit TByteReader(std::string_view data, size_t position = 0) : FData(data), FPos(position) {
    if (position > data.size()) throw EStreamError("position past the end of the data");
  }
  size_t Position() const { return FPos; }
  size_t Remaining() const { return FData.size() - FPos; }
  void Seek(size_t pos) {
    if (pos > FData.size()) throw EStreamError("position past the end of the data");
    FPos = pos;
  }
  uint32_t U32() {
    Need(4);
    const auto* p = reinterpret_cast<const unsigned char*>(FData.data() + FPos);
    FPos += 4;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
  }
  int32_t Int32() { return static_cast<int32_t>(U32()); }
  uint16_t U16() {
    Need(2);
    const auto* p = reinterpret_cast<const unsigned char*>(FData.data() + FPos);
    FPos += 2;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
  }
  std::string_view Bytes(size_t n) {
    Need(n);
    std::string_view r = FData.substr(FPos, n);
    FPos += n;
    return r;
  }
  void Read(void* dst, size_t n) {
    Need(n);
    std::memcpy(dst, FData.data() + FPos, n);
    FPos += n;
  }

 private:
  void Need(size_t n) const {
    // Comparing n with what is left, and not FPos + n with the size, keeps a huge n from wrapping
    // round. Remaining cannot wrap either, as the constructor and Seek keep FPos within the data.
    if (n > Remaining()) throw EStreamError("unexpected end of data");
  }
  std::string_view FData;
  size_t FPos = 0;
};

}  // namespace qtx
