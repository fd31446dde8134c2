/*
 * Parses a component resource into a tree of components, properties and values. One recursive
 * parser, a template, runs over either of two cursors: one over bytes in memory, one over a file
 * read through a window. Both entry points read the resource header, set up a second cursor
 * limited to the size it gives, check the signature and parse the root component at depth 0. They
 * then move the caller's position to just after the component. One parser object serves the whole
 * tree, so its value count covers all levels.
 */
#include "stream/component_stream.h"

#include <algorithm>
#include <cstring>

#include "text/text_codec.h"

namespace qtx {

namespace {

// Lists, collections and child components nest at most this deep, and a
// stream holds at most this many values and components: what it parses into
// stays small whatever the file.
constexpr int kMaxDepth = 32;
constexpr int kMaxValues = 1 << 16;

// The component stream's data in memory: each payload is a view of it.
class TMemoryCursor {
 public:
  // `base`: where the data begins in the data its payloads are placed in.
  TMemoryCursor(TByteReader& r, uint64_t base) : R(r), Base(base) {}
  uint64_t Position() const { return R.Position(); }
  uint64_t Remaining() const { return R.Remaining(); }
  void Seek(uint64_t pos) { R.Seek(size_t(pos)); }
  std::string_view Bytes(size_t n) { return R.Bytes(n); }
  uint8_t Byte() { return static_cast<uint8_t>(R.Bytes(1)[0]); }
  uint16_t U16() { return R.U16(); }
  uint32_t U32() { return R.U32(); }
  int32_t Int32() { return R.Int32(); }
  // A payload of a u32 length.
  std::string_view LongPayload(uint64_t n, uint64_t& at) {
    // Taken before Bytes moves the reader on. The reader counts from the start of the component
    // data, so Base turns its position into one in the enclosing data: base 20 and position 30
    // give 50.
    at = Base + R.Position();
    if (n > R.Remaining()) throw EStreamError("unexpected end of data");
    return R.Bytes(size_t(n));
  }

 private:
  TByteReader& R;
  uint64_t Base;
};

// The component stream's data in a file, read a window at a time. What the
// structure holds (names, short strings) is kept in `Held`; the payloads of
// a u32 length are skipped, left where they lie.
class TFileCursor {
 public:
  TFileCursor(const TReadFile& file, uint64_t at, uint64_t end, std::deque<std::string>& held)
      : File(file), At(at), End(end), Held(held) {}
  uint64_t Position() const { return At; }
  uint64_t Remaining() const { return End - At; }
  void Seek(uint64_t pos) {
    if (pos > End) throw EStreamError("position past the end of the data");
    At = pos;
  }
  std::string_view Bytes(size_t n) {
    Need(n);
    // The returned view points into this string. A deque keeps its elements in place when more are
    // added at the end; in a vector, growth would move short strings and leave earlier views
    // dangling.
    std::string& bytes = Held.emplace_back(n, '\0');
    Copy(bytes.data(), n);
    return bytes;
  }
  uint8_t Byte() {
    unsigned char b[1];
    Copy(b, 1);
    return b[0];
  }
  uint16_t U16() {
    char b[2];
    Copy(b, 2);
    return TByteReader(std::string_view(b, 2)).U16();
  }
  uint32_t U32() {
    char b[4];
    Copy(b, 4);
    return TByteReader(std::string_view(b, 4)).U32();
  }
  int32_t Int32() { return static_cast<int32_t>(U32()); }
  std::string_view LongPayload(uint64_t n, uint64_t& at) {
    Need(n);
    at = At;
    // Only the position moves, so a payload of many megabytes costs no read; the next Copy finds
    // At outside the window and loads a new one there.
    At += n;
    return {};
  }

 private:
  static constexpr size_t kWindow = size_t(64) << 10;
  void Need(uint64_t n) const {
    if (n > Remaining()) throw EStreamError("unexpected end of data");
  }
  void Copy(void* to, size_t n) {
    Need(n);
    for (size_t done = 0; done < n;) {
      Fill();
      // A read may straddle two windows. With a full window of 65536 bytes from 0, At at 65534 and
      // n = 4, the first pass takes 2 bytes, then Fill loads from 65536 and the second pass takes
      // the other 2.
      const size_t take = std::min<size_t>(n - done, size_t(WindowAt + Window.size() - At));
      std::memcpy(static_cast<char*>(to) + done, Window.data() + (At - WindowAt), take);
      done += take;
      At += take;
    }
  }
  // The window holds At (which Need placed before End).
  void Fill() {
    // Stepping back one byte after a read, as Peek does, stays inside the window and costs no
    // second file read.
    if (At >= WindowAt && At < WindowAt + Window.size()) return;
    Window.resize(size_t(std::min<uint64_t>(kWindow, End - At)));
    if (File.ReadInto(At, Window.data(), Window.size()) != Window.size())
      throw EStreamError("the file ended inside the component stream");
    WindowAt = At;
  }
  const TReadFile& File;
  uint64_t At, End;
  std::deque<std::string>& Held;
  std::string Window;
  uint64_t WindowAt = 0;
};

template <typename Cursor>
class TComponentReader {
 public:
  explicit TComponentReader(Cursor& r) : R(r) {}

  TStreamedComponent Component(int depth) {
    Enter(depth);
    CountValue();
    const uint8_t first = Peek();
    // A plain component starts with the length of its class name, so a first byte of F0 or more is
    // taken as a prefix and an unprefixed class name has at most 239 bytes. The bytes F2 02 05 are
    // a prefix, the type Int8 and the child position 5, which is read only to get past it.
    if ((first & 0xF0) == 0xF0) {
      R.Byte();
      if (first & 0x02) Integer(Type());  // the child position
    }
    TStreamedComponent c;
    c.ClassName = ShortString();
    c.Name = ShortString();
    if (c.ClassName.empty()) throw EStreamError("component without a class name");
    c.Properties = Properties(depth);
    while (Peek() != 0) c.Children.push_back(Component(depth + 1));
    R.Byte();
    return c;
  }

 private:
  void Enter(int depth) const {
    // The root is at depth 0, so depth 32 still passes and 33 throws; this bounds the recursion of
    // Component and Value.
    if (depth > kMaxDepth) throw EStreamError("component stream nested too deep");
  }
  void CountValue() {
    if (++Values > kMaxValues) throw EStreamError("too many values in a component stream");
  }
  uint8_t Peek() {
    const uint8_t b = Byte();
    R.Seek(R.Position() - 1);
    return b;
  }
  uint8_t Byte() { return R.Byte(); }
  TStreamedType Type() {
    const uint8_t t = Byte();
    // Double is the last enumerator, so what passes is a named type and Value has a case for it.
    if (t > uint8_t(TStreamedType::Double)) throw EStreamError("unknown value type in a component stream");
    return TStreamedType(t);
  }
  std::string ShortString() { return std::string(R.Bytes(Byte())); }

  int64_t Integer(TStreamedType t) {
    switch (t) {
      case TStreamedType::Int8: return static_cast<int8_t>(Byte());
      case TStreamedType::Int16: return static_cast<int16_t>(R.U16());
      case TStreamedType::Int32: return R.Int32();
      case TStreamedType::Int64: {
        // The low half gets a statement of its own because C++ does not fix the order in which the
        // two operands of | are evaluated.
        const uint64_t lo = R.U32();
        return static_cast<int64_t>(lo | (uint64_t(R.U32()) << 32));
      }
      default: throw EStreamError("integer expected in a component stream");
    }
  }

  // Properties up to the empty name that ends them.
  std::vector<TStreamedProperty> Properties(int depth) {
    std::vector<TStreamedProperty> list;
    for (std::string name = ShortString(); !name.empty(); name = ShortString()) {
      list.push_back(TStreamedProperty{std::move(name), Value(Type(), depth)});
    }
    return list;
  }

  TStreamedValue Value(TStreamedType t, int depth) {
    CountValue();
    TStreamedValue v;
    v.Type = t;
    switch (t) {
      case TStreamedType::Null:
      case TStreamedType::Nil: break;
      case TStreamedType::False: v.Integer = 0; break;
      case TStreamedType::True: v.Integer = 1; break;
      case TStreamedType::Int8:
      case TStreamedType::Int16:
      case TStreamedType::Int32:
      case TStreamedType::Int64: v.Integer = Integer(t); break;
      case TStreamedType::Single: v.Data = R.Bytes(4); break;
      case TStreamedType::Currency:
      case TStreamedType::Date:
      case TStreamedType::Double: v.Data = R.Bytes(8); break;
      case TStreamedType::Extended: v.Data = R.Bytes(10); break;
      case TStreamedType::String:
      // Short strings and floats leave PayloadAt and PayloadBytes at 0 with either cursor; their
      // length is the size of Data.
      case TStreamedType::Ident: v.Data = R.Bytes(Byte()); break;
      case TStreamedType::LString:
      case TStreamedType::Utf8String:
      case TStreamedType::Binary:
        v.PayloadBytes = R.U32();
        v.Data = R.LongPayload(v.PayloadBytes, v.PayloadAt);
        break;
      case TStreamedType::WString: {
        const uint32_t units = R.U32();
        // Dividing what is left avoids doubling an unchecked count: with 5 bytes left, 2 units
        // pass and 3 throw. The product below is made in 64 bits, since 0x80000000 units would
        // double to 0 in 32.
        if (units > R.Remaining() / 2) throw EStreamError("string longer than the component stream");
        v.PayloadBytes = uint64_t(units) * 2;
        v.Data = R.LongPayload(v.PayloadBytes, v.PayloadAt);
        break;
      }
      case TStreamedType::Set:
        for (uint8_t n = Byte(); n != 0; n = Byte()) {
          CountValue();
          TStreamedValue name;
          name.Type = TStreamedType::Ident;
          name.Data = R.Bytes(n);
          v.List.push_back(name);
        }
        break;
      case TStreamedType::List:
        Enter(depth + 1);
        // The type byte 0 that ends the list is consumed by Type, so nothing is left to skip, and
        // a Null cannot be an element.
        for (TStreamedType e = Type(); e != TStreamedType::Null; e = Type()) v.List.push_back(Value(e, depth + 1));
        break;
      case TStreamedType::Collection:
        Enter(depth + 1);
        while (Peek() != 0) {
          TStreamedType e = Type();
          // The order value is dropped; items keep the order of the stream. The bytes 02 07 01 are
          // an Int8 order value of 7 and then the List byte that opens the item's properties.
          if (e == TStreamedType::Int8 || e == TStreamedType::Int16 || e == TStreamedType::Int32) {
            Integer(e);  // the item's order value
            e = Type();
          }
          if (e != TStreamedType::List) throw EStreamError("collection item expected in a component stream");
          v.Items.push_back(Properties(depth + 1));
        }
        R.Byte();
        break;
    }
    return v;
  }

  Cursor& R;
  int Values = 0;
};

// The resource header: the size of the component data that follows it.
template <typename Cursor>
uint32_t ResourceHeader(Cursor& r) {
  if (r.Byte() != 0xFF || r.U16() != 10) throw EStreamError("no component resource header");
  while (r.Byte() != 0) {
  }
  r.U16();  // flags
  return r.U32();
}

}  // namespace

TStreamedComponent ReadComponentResource(TByteReader& r) {
  TMemoryCursor header(r, 0);
  const uint32_t size = ResourceHeader(header);
  const size_t start = r.Position();
  TByteReader data(r.Bytes(size));
  TMemoryCursor cursor(data, start);
  if (cursor.Bytes(4) != "TPF0") throw EStreamError("no component stream signature");
  TStreamedComponent c = TComponentReader(cursor).Component(0);
  // Bytes(size) has already moved the reader past all the declared data. This sets it back to the
  // component's end: start 20 and 90 bytes parsed give 110, even if the header declared 100.
  r.Seek(start + data.Position());
  return c;
}

TStreamedComponent ReadComponentResource(const TReadFile& file, uint64_t& at, uint64_t end, std::deque<std::string>& held) {
  TFileCursor header(file, at, end, held);
  const uint32_t size = ResourceHeader(header);
  const uint64_t start = header.Position();
  // Checked before the second cursor is made, because that cursor trusts its end and start + size
  // could lie past the caller's limit.
  if (size > header.Remaining()) throw EStreamError("unexpected end of data");
  TFileCursor cursor(file, start, start + size, held);
  if (cursor.Bytes(4) != "TPF0") throw EStreamError("no component stream signature");
  TStreamedComponent c = TComponentReader(cursor).Component(0);
  // Set only after a full parse, so the caller's position is unchanged when something throws.
  at = cursor.Position();
  return c;
}

const TStreamedValue* FindStreamedProperty(const std::vector<TStreamedProperty>& properties, std::string_view name) {
  for (const TStreamedProperty& p : properties) {
    if (SameText(p.Name, name)) return &p.Value;
  }
  return nullptr;
}

}  // namespace qtx
