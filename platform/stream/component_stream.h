// Component-resource streams, read only: the binary form in which the
// program's old Windows builds stored a component with its published
// properties. Old documents hold their layer bitmaps in one.
//
//   resource header  FF, u16 type 10, name (8-bit, NUL-ended), u16 flags,
//                    u32 size of the data that follows
//   data             "TPF0", then one component:
//     [prefix]       a byte F0..FF (low bits: 1 inherited, 2 child position,
//                    4 inline); with the child-position bit an integer value follows
//     class name, component name   short strings (u8 length, bytes)
//     properties     short-string name, then a value; an empty name (byte 0) ends them
//     children       components as above; byte 0 ends them
//
// A value is a type byte (TStreamedType) and its payload: integers as 1, 2,
// 4 or 8 bytes; floats as 4, 8 or 10 bytes; strings with a u8 (String, Ident)
// or u32 length (LString, Utf8String, Binary; WString counts 2-byte units);
// a set as short strings up to an empty one; a list as values up to byte 0;
// a collection as items up to byte 0, each an optional integer order value,
// the list byte 01, then properties up to byte 0. A property of a nested
// object is stored under the dotted path ("Bitmap.Data").
//
// Every length is checked against the data; nesting (32 levels) and the
// number of values and components (65536) are bounded. Errors throw EStreamError.
//
// Read from a file, a stream's long payloads (those whose length is a u32:
// long strings and binary data, where old documents keep their layers) stay
// in the file, where the value says they lie: the structure is read, never
// the whole stream.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "ini/ini_file.h"
#include "stream/byte_stream.h"

namespace qtx {

enum class TStreamedType : uint8_t {
  Null, List, Int8, Int16, Int32, Extended, String, Ident, False, True, Binary,
  Set, LString, Nil, Collection, Single, Currency, Date, WString, Int64, Utf8String, Double
};

struct TStreamedProperty;

struct TStreamedValue {
  TStreamedType Type = TStreamedType::Null;
  int64_t Integer = 0;    // the integer types; False and True as 0 and 1
  std::string_view Data;  // the payload bytes of strings, identifiers, binary data and floats
  // Where the payload lies (in the reader's data, or in the file) and its
  // length in bytes: Data holds it, unless a reader of a file left it there.
  uint64_t PayloadAt = 0;
  uint64_t PayloadBytes = 0;
  std::vector<TStreamedValue> List;                     // List: the values; Set: the names as Ident
  std::vector<std::vector<TStreamedProperty>> Items;  // Collection: the properties of each item
};

struct TStreamedProperty {
  std::string Name;
  TStreamedValue Value;
};

struct TStreamedComponent {
  std::string ClassName;
  std::string Name;
  std::vector<TStreamedProperty> Properties;
  std::vector<TStreamedComponent> Children;
};

// Reads a resource header and the component after it, from the reader's
// position. The reader stops right after the component; the component must
// lie within the size the header gives. Payloads point into the reader's data.
TStreamedComponent ReadComponentResource(TByteReader& r);
// The same from an open file, from `at` on (where the reading stops after
// the component), within the bytes before `end`. The payloads whose length is
// a u32 stay in the file (Data empty; PayloadAt in the file); the others are
// held by `held`, which must outlive the component.
TStreamedComponent ReadComponentResource(const TReadFile& file, uint64_t& at, uint64_t end, std::deque<std::string>& held);

// The first property of that name (compared without regard to ASCII case), or null.
const TStreamedValue* FindStreamedProperty(const std::vector<TStreamedProperty>& properties, std::string_view name);

}  // namespace qtx
