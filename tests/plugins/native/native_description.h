// The description a native test plug-in carries in its ".pipl" section: a
// 32-bit size, then a stored property list (a leading word, version, count,
// properties), put together at compile time.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "plugins/plugin_api.h"

struct TNativeDescription {
  uint32_t Size = sizeof Bytes;
  uint8_t Bytes[508] = {};
};

class TNativeDescriptionWriter {
 public:
  constexpr TNativeDescriptionWriter() {
    Word(1);
    Long(0);  // version
    Long(0);  // count, set as properties are added
  }
  constexpr TNativeDescriptionWriter& Kind(const char* code) {
    Begin("kind", 4);
    Long(QTX_FOURCC(code));
    return End();
  }
  // A length-prefixed string property.
  constexpr TNativeDescriptionWriter& Text(const char* key, const char* text) {
    const size_t n = Length(text);
    Begin(key, uint32_t(n + 1));
    Byte(uint8_t(n));
    for (size_t i = 0; i < n; ++i) Byte(uint8_t(text[i]));
    return End();
  }
  // A zero-terminated string property.
  constexpr TNativeDescriptionWriter& TextEx(const char* key, const char* text) {
    const size_t n = Length(text);
    Begin(key, uint32_t(n + 1));
    for (size_t i = 0; i <= n; ++i) Byte(uint8_t(text[i]));
    return End();
  }
  // The entry point under the key of this build.
  constexpr TNativeDescriptionWriter& Entry(const char* name) { return TextEx(sizeof(void*) == 8 ? "8664" : "wx86", name); }
  // Filter-case information: seven entries whose flags 1 are given.
  constexpr TNativeDescriptionWriter& FilterCaseInfo(uint8_t flags1) {
    Begin("fici", 28);
    for (int i = 0; i < 7; ++i) {
      Byte(1), Byte(1), Byte(flags1), Byte(0);
    }
    return End();
  }
  constexpr TNativeDescription Done() const { return FOut; }

 private:
  static constexpr size_t Length(const char* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
  }
  constexpr void Byte(uint8_t b) { FOut.Bytes[FAt++] = b; }
  constexpr void Word(uint16_t v) { Byte(uint8_t(v)), Byte(uint8_t(v >> 8)); }
  constexpr void Long(uint32_t v) {
    for (int i = 0; i < 4; ++i) Byte(uint8_t(v >> (8 * i)));
  }
  constexpr void Begin(const char* key, uint32_t length) {
    Long(QTX_FOURCC("8BIM"));
    Long(QTX_FOURCC(key));
    Long(0);
    Long(length);
  }
  constexpr TNativeDescriptionWriter& End() {
    // The next property starts at a multiple of 4 from the list's start (after the word).
    while ((FAt - 2) % 4 != 0) Byte(0);
    ++FCount;
    for (int i = 0; i < 4; ++i) FOut.Bytes[6 + i] = uint8_t(FCount >> (8 * i));
    return *this;
  }

  TNativeDescription FOut{};
  size_t FAt = 0;
  uint32_t FCount = 0;
};

#define QTX_NATIVE_DESCRIPTION(name) [[gnu::section(".pipl"), gnu::used]] constinit const TNativeDescription name
