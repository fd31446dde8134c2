#include "stream/component_stream.h"

#include "text/text_codec.h"

namespace qtx {

namespace {

// Lists, collections and child components nest at most this deep, and a
// stream holds at most this many values and components: what it parses into
// stays small whatever the file.
constexpr int kMaxDepth = 32;
constexpr int kMaxValues = 1 << 16;

class TComponentReader {
 public:
  explicit TComponentReader(TByteReader& r) : R(r) {}

  TStreamedComponent Component(int depth) {
    Enter(depth);
    CountValue();
    const uint8_t first = Peek();
    if ((first & 0xF0) == 0xF0) {
      R.Bytes(1);
      if (first & 0x02) Integer(Type());  // the child position
    }
    TStreamedComponent c;
    c.ClassName = ShortString();
    c.Name = ShortString();
    if (c.ClassName.empty()) throw EStreamError("component without a class name");
    c.Properties = Properties(depth);
    while (Peek() != 0) c.Children.push_back(Component(depth + 1));
    R.Bytes(1);
    return c;
  }

 private:
  void Enter(int depth) const {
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
  uint8_t Byte() { return static_cast<uint8_t>(R.Bytes(1)[0]); }
  TStreamedType Type() {
    const uint8_t t = Byte();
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
      case TStreamedType::Ident: v.Data = R.Bytes(Byte()); break;
      case TStreamedType::LString:
      case TStreamedType::Utf8String:
      case TStreamedType::Binary: v.Data = R.Bytes(R.U32()); break;
      case TStreamedType::WString: {
        const uint32_t units = R.U32();
        if (units > R.Remaining() / 2) throw EStreamError("string longer than the component stream");
        v.Data = R.Bytes(size_t(units) * 2);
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
        for (TStreamedType e = Type(); e != TStreamedType::Null; e = Type()) v.List.push_back(Value(e, depth + 1));
        break;
      case TStreamedType::Collection:
        Enter(depth + 1);
        while (Peek() != 0) {
          TStreamedType e = Type();
          if (e == TStreamedType::Int8 || e == TStreamedType::Int16 || e == TStreamedType::Int32) {
            Integer(e);  // the item's order value
            e = Type();
          }
          if (e != TStreamedType::List) throw EStreamError("collection item expected in a component stream");
          v.Items.push_back(Properties(depth + 1));
        }
        R.Bytes(1);
        break;
    }
    return v;
  }

  TByteReader& R;
  int Values = 0;
};

}  // namespace

TStreamedComponent ReadComponentResource(TByteReader& r) {
  if (static_cast<uint8_t>(r.Bytes(1)[0]) != 0xFF || r.U16() != 10)
    throw EStreamError("no component resource header");
  while (r.Bytes(1)[0] != '\0') {
  }
  r.U16();  // flags
  const uint32_t size = r.U32();
  const size_t start = r.Position();
  TByteReader data(r.Bytes(size));
  if (data.Bytes(4) != "TPF0") throw EStreamError("no component stream signature");
  TStreamedComponent c = TComponentReader(data).Component(0);
  r.Seek(start + data.Position());
  return c;
}

const TStreamedValue* FindStreamedProperty(const std::vector<TStreamedProperty>& properties, std::string_view name) {
  for (const TStreamedProperty& p : properties) {
    if (SameText(p.Name, name)) return &p.Value;
  }
  return nullptr;
}

}  // namespace qtx
