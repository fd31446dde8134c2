/*
 * Checks how ReadComponentResource turns a streamed component into names, properties, values and
 * children, from memory and from a file. EveryValueType builds one sound resource that the first
 * three tests share: it is read whole from memory, read again from an offset inside a file and
 * compared with the memory result, then cut short at many lengths, which must raise EStreamError.
 * The last test builds its own damaged or oversized streams and ends with one that must still be
 * accepted. The bytes come from old_container_writer.h and not from the reader's code, so a
 * mistake in the reader cannot cancel itself out.
 */
#include <gtest/gtest.h>

#include "old_container_writer.h"
#include "stream/component_stream.h"
#include "test_support.h"

namespace qtx {
namespace {

using namespace test::old;

// One property of every value type, in a collection item and a child
// component too, each followed by a marker that must still be found.
std::string EveryValueType() {
  const std::string item = Property("Bitmap.Data", Binary("\x01\x02")) + Property("Name", String("first"));
  // Types without a helper are spelled out as type byte and payload. The set (0x0B) is a run of
  // short strings ended by an empty one. 0x12 counts 16-bit units, so "hi" has length 2 but 4
  // bytes, while 0x14 counts bytes, so its single accented letter has length 2. In Ordered the
  // item has an Int8 of 7 before its list mark 0x01, and the two zeros close the item and then the
  // collection. Zero bytes need an explicit count, because a plain literal would end at the first
  // one.
  const std::string props =
      Property("Null", std::string(1, '\0')) + Property("I8", Int8(-5)) + Property("I16", Int16(-300)) +
      Property("I32", Int32(100000)) + Property("I64", "\x13" + LE(uint64_t(1) << 40, 8)) +
      Property("Ext", "\x05" + std::string(10, '\x3F')) + Property("Str", String("abc")) +
      Property("Id", Ident("dmBlend")) + Property("F", "\x08") + Property("T", "\x09") +
      Property("Bin", Binary(std::string("\0\xFF", 2))) + Property("Set", "\x0B" + Short("a") + Short("bc") + '\0') +
      Property("LStr", "\x0C" + U32(3) + "xyz") + Property("Nil", "\x0D") +
      Property("Coll", Collection({item, Property("Name", String("second"))})) +
      Property("Ordered", "\x0E\x02\x07\x01" + Property("V", Int8(1)) + std::string(2, '\0')) +
      Property("Sgl", "\x0F" + LE(0x3F800000u, 4)) + Property("Cur", "\x10" + LE(1, 8)) +
      Property("Dt", "\x11" + LE(2, 8)) + Property("WStr", "\x12" + U32(2) + std::string("h\0i\0", 4)) +
      Property("U8", "\x14" + U32(2) + "\xC3\xA9") + Property("Dbl", "\x15" + LE(3, 8)) +
      Property("List", "\x01" + Int8(1) + String("x") + std::string(1, '\0')) + Property("Marker", Int8(42));
  // The component with one child, then the end of its children.
  std::string data = "TPF0" + Short("TOwner") + Short("Owner") + props + std::string(1, '\0') +
                     "\xF2\x02\x03" + Short("TChild") + Short("Child") + Property("Tag", Int8(7)) +
                     std::string(2, '\0') + std::string(1, '\0');
  // In the child's record 0xF2 announces a position, given as an integer value (Int8 3), ahead of
  // the class name. The first two zeros after Tag end the child's properties and its empty list of
  // children; the third ends the owner's children.
  return Resource("QTX", data);
}

TEST(ComponentStreamTest, ReadsEveryValueTypeAndStopsAfterTheComponent) {
  const std::string bytes = EveryValueType() + "after";
  TByteReader r(bytes);
  const TStreamedComponent c = ReadComponentResource(r);
  // The 5 bytes of "after" must stay unread: in an old container the key text follows the stream
  // directly.
  EXPECT_EQ(r.Position(), bytes.size() - 5);
  EXPECT_EQ(c.ClassName, "TOwner");
  EXPECT_EQ(c.Name, "Owner");
  // Counts the top-level properties of EveryValueType. A property added there raises this number,
  // and also the 4 in the file test if its payload has a u32 length.
  ASSERT_EQ(c.Properties.size(), 24u);
  // An ASSERT cannot be used in a lambda that returns a value, so a missing property is reported
  // here and an empty value returned, which lets the remaining checks run without a null
  // dereference.
  auto get = [&](const char* name) {
    const TStreamedValue* v = FindStreamedProperty(c.Properties, name);
    EXPECT_NE(v, nullptr) << name;
    return v ? *v : TStreamedValue{};
  };
  EXPECT_EQ(get("i8").Integer, -5);  // names compare without regard to case
  EXPECT_EQ(get("I16").Integer, -300);
  EXPECT_EQ(get("I32").Integer, 100000);
  EXPECT_EQ(get("I64").Integer, int64_t(1) << 40);
  EXPECT_EQ(get("Ext").Data, std::string(10, '\x3F'));
  EXPECT_EQ(get("Str").Data, "abc");
  EXPECT_EQ(get("Id").Type, TStreamedType::Ident);
  EXPECT_EQ(get("Id").Data, "dmBlend");
  EXPECT_EQ(get("F").Type, TStreamedType::False);
  EXPECT_EQ(get("T").Integer, 1);
  EXPECT_EQ(get("Bin").Data, std::string("\0\xFF", 2));
  ASSERT_EQ(get("Set").List.size(), 2u);
  EXPECT_EQ(get("Set").List[1].Data, "bc");
  EXPECT_EQ(get("LStr").Data, "xyz");
  EXPECT_EQ(get("Nil").Type, TStreamedType::Nil);
  const TStreamedValue coll = get("Coll");
  ASSERT_EQ(coll.Items.size(), 2u);
  EXPECT_EQ(FindStreamedProperty(coll.Items[0], "Bitmap.Data")->Data, "\x01\x02");
  EXPECT_EQ(FindStreamedProperty(coll.Items[1], "Name")->Data, "second");
  ASSERT_EQ(get("Ordered").Items.size(), 1u);
  EXPECT_EQ(get("Ordered").Items[0][0].Value.Integer, 1);
  // Ext, Sgl, Cur, Dt and Dbl are expected as undecoded bytes in Data, in file order: 10, 4, 8, 8
  // and 8 of them.
  EXPECT_EQ(get("Sgl").Data, LE(0x3F800000u, 4));
  EXPECT_EQ(get("Cur").Data.size(), 8u);
  EXPECT_EQ(get("Dt").Data.size(), 8u);
  EXPECT_EQ(get("WStr").Data, std::string("h\0i\0", 4));
  EXPECT_EQ(get("U8").Data, "\xC3\xA9");
  EXPECT_EQ(get("Dbl").Data, LE(3, 8));
  ASSERT_EQ(get("List").List.size(), 2u);
  EXPECT_EQ(get("List").List[1].Data, "x");
  EXPECT_EQ(get("Marker").Integer, 42);
  ASSERT_EQ(c.Children.size(), 1u);
  EXPECT_EQ(c.Children[0].Name, "Child");
  EXPECT_EQ(FindStreamedProperty(c.Children[0].Properties, "Tag")->Integer, 7);
}

// Read from a file, from an offset inside it, a stream gives what it gives
// from memory; its long payloads (u32 lengths) stay in the file, where their
// values place them, as they are placed in the memory's data.
TEST(ComponentStreamTest, AFileIsReadWithItsLongPayloadsLeftWhereTheyLie) {
  // The stream starts at offset 27, not 0, so a PayloadAt counted from the start of the stream
  // instead of the start of the data would show up below.
  const std::string prefix = "a preview before the stream";
  const std::string bytes = prefix + EveryValueType() + "after";
  test::TTempDir dir;
  const auto path = dir / "stream.bin";
  test::WriteBytes(path, bytes);
  TByteReader r(bytes, prefix.size());
  const TStreamedComponent fromMemory = ReadComponentResource(r);
  const TReadFile file(path);
  // Goes in as the start of the stream and comes back as the position just behind the component,
  // the same place the memory reader stops at.
  uint64_t at = prefix.size();
  std::deque<std::string> held;
  const TStreamedComponent fromFile = ReadComponentResource(file, at, bytes.size(), held);
  EXPECT_EQ(at, r.Position());
  ASSERT_EQ(fromFile.Properties.size(), fromMemory.Properties.size());
  int leftInFile = 0;
  for (size_t i = 0; i < fromFile.Properties.size(); ++i) {
    const TStreamedProperty& f = fromFile.Properties[i];
    const TStreamedProperty& m = fromMemory.Properties[i];
    SCOPED_TRACE(m.Name);
    EXPECT_EQ(f.Name, m.Name);
    EXPECT_EQ(f.Value.Type, m.Value.Type);
    EXPECT_EQ(f.Value.Integer, m.Value.Integer);
    EXPECT_EQ(f.Value.PayloadAt, m.Value.PayloadAt);
    EXPECT_EQ(f.Value.PayloadBytes, m.Value.PayloadBytes);
    EXPECT_EQ(f.Value.Items.size(), m.Value.Items.size());
    // PayloadBytes above 0 marks a value with a long payload. Short strings and numbers have 0
    // there and must carry the same Data in both readings.
    if (m.Value.PayloadBytes > 0) {
      // In memory the payload is held; from the file it is where it says.
      EXPECT_EQ(m.Value.Data, bytes.substr(size_t(m.Value.PayloadAt), size_t(m.Value.PayloadBytes)));
      EXPECT_TRUE(f.Value.Data.empty());
      ++leftInFile;
    } else {
      EXPECT_EQ(f.Value.Data, m.Value.Data);
    }
  }
  EXPECT_EQ(leftInFile, 4);  // Bin, LStr, WStr, U8
  // The loop above compares only the number of items, so a long payload nested in a collection is
  // checked separately. It too must be located by its position in the whole file.
  const TStreamedValue* coll = FindStreamedProperty(fromFile.Properties, "Coll");
  ASSERT_TRUE(coll && coll->Items.size() == 2);
  const TStreamedValue* data = FindStreamedProperty(coll->Items[0], "Bitmap.Data");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(bytes.substr(size_t(data->PayloadAt), size_t(data->PayloadBytes)), "\x01\x02");
  EXPECT_EQ(FindStreamedProperty(coll->Items[1], "Name")->Data, "second");
  ASSERT_EQ(fromFile.Children.size(), 1u);
  EXPECT_EQ(fromFile.Children[0].Name, "Child");
  // Cut anywhere, it is refused as it is from memory.
  const std::string whole = EveryValueType();
  // Steps of 7 keep the number of files written low; the test below cuts at every byte. The start
  // offset is declared inside the loop because the call may move it.
  for (size_t n = 0; n < whole.size(); n += 7) {
    test::WriteBytes(path, whole.substr(0, n));
    const TReadFile cut(path);
    uint64_t from = 0;
    std::deque<std::string> kept;
    EXPECT_THROW(ReadComponentResource(cut, from, n, kept), EStreamError) << n;
  }
}

// The data cut at every byte, with a header that admits the cut: nothing
// reads past what is there.
TEST(ComponentStreamTest, EveryTruncationIsRefused) {
  const std::string whole = EveryValueType();
  // Drops the resource header so that Resource can write a new one with the size of the cut. The
  // size check then passes and the component parser itself has to notice the end, down to the last
  // cut, which lacks only the zero that ends the children.
  const std::string data = whole.substr(whole.find("TPF0"));
  for (size_t n = 0; n < data.size(); ++n) {
    const std::string cut = Resource("QTX", data.substr(0, n));
    TByteReader r(cut);
    EXPECT_THROW(ReadComponentResource(r), EStreamError) << n;
  }
  // The resource cut short: its header claims more than there is.
  for (size_t n = 0; n < whole.size(); ++n) {
    TByteReader r(std::string_view(whole).substr(0, n));
    EXPECT_THROW(ReadComponentResource(r), EStreamError) << n;
  }
}

TEST(ComponentStreamTest, DamagedStreamsAreRefused) {
  const std::string list = Property("Bitmaps", Collection({BitmapItem(TBitmap32(1, 1))}));
  // 1001 lists opened and 1001 closed: the value is balanced, so only its depth can get it
  // refused.
  std::string deep = "\x01";
  for (int i = 0; i < 1000; ++i) deep += "\x01";
  deep += std::string(1001, '\0');
  // A properly ended list of 70000 one-byte values, refused for their number alone. The children
  // below do the same with 70000 components of 5 bytes each.
  std::string many = "\x01";
  for (int i = 0; i < 70000; ++i) many += "\x0D";
  many += std::string(1, '\0');
  std::string children = "TPF0" + Short("T") + Short("N") + std::string(1, '\0');
  for (int i = 0; i < 70000; ++i) children += Short("C") + Short("") + std::string(2, '\0');
  children += std::string(1, '\0');
  // The two length cases aim at arithmetic that wraps. 0x80000001 wide units are 0x100000002
  // bytes, which is 2 in 32 bits, and exactly two bytes, the end markers, follow the length.
  // Likewise 0xFFFFFFF0 added to a position in 32 bits would land before it.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"no header mark", "\xFE" + Resource("QTX", Component("T", "N", list)).substr(1)},
      {"not a data resource", "\xFF\x0B" + Resource("QTX", Component("T", "N", list)).substr(2)},
      {"no signature", Resource("QTX", "TPF1" + Component("T", "N", list).substr(4))},
      {"no class name", Resource("QTX", Component("", "N", list))},
      {"unknown value type", Resource("QTX", Component("T", "N", Property("X", "\x30")))},
      {"string longer than the data", Resource("QTX", Component("T", "N", Property("X", "\x0C" + U32(0xFFFFFFF0u))))},
      {"wide string longer than the data", Resource("QTX", Component("T", "N", Property("X", "\x12" + U32(0x80000001u))))},
      {"collection item without its list mark", Resource("QTX", Component("T", "N", Property("X", "\x0E\x05")))},
      {"child position that is no integer", Resource("QTX", "TPF0\xF2" + Ident("x") + Short("T") + Short("N") + std::string(2, '\0'))},
      {"lists nested too deep", Resource("QTX", Component("T", "N", Property("X", deep)))},
      {"too many values", Resource("QTX", Component("T", "N", Property("X", many)))},
      {"too many child components", Resource("QTX", children)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TByteReader r(c.bytes);
    EXPECT_THROW(ReadComponentResource(r), EStreamError);
  }
  // Moderate nesting and a long list of values are fine.
  const std::string fine = Resource(
      "QTX", Component("T", "N", Property("X", "\x01\x01\x01" + std::string(3, '\0')) +
                                     Property("Y", many.substr(0, 30000) + '\0')));
  // Guards against limits set too tight: X is three lists deep, and Y holds 29999 values, since
  // the first of the 30000 bytes taken is the list mark.
  TByteReader ok(fine);
  EXPECT_NO_THROW(ReadComponentResource(ok));
}

}  // namespace
}  // namespace qtx
