/*
 * Exercises the plug-in property list as bytes and as an editable object. Lists are built either
 * through the manager and WritePropertyList, or by hand with PiplList, whose count and length may
 * disagree with the data; ParsePropertyList and LoadPropertyList then read them back or must
 * refuse them. Later tests cover the manager's accessors, replacement by key and default data, and
 * last the key table that gives a key its name and kind.
 */
#include <gtest/gtest.h>

#include "plugins/pipl.h"

namespace qtx {
namespace {

// Shifting out the low byte first makes the expected bytes independent of the machine's byte
// order: 7 becomes 07 00 00 00.
std::string PiplLE32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
  return s;
}

// A list header and one property header with the given data length.
std::string PiplList(int32_t count, uint32_t length, const std::string& data) {
  // The count and length are written as given, and the data gets no padding, so a caller can store
  // a list that contradicts itself. The data starts at byte 24: 8 for version and count, 16 for
  // the property header.
  return PiplLE32(0) + PiplLE32(uint32_t(count)) + PiplLE32(PICode("8BIM")) + PiplLE32(PICode("name")) + PiplLE32(0) +
         PiplLE32(length) + data;
}

TEST(PiplList, RoundTripKeepsPropertiesAndPadsEachToFourBytes) {
  TPIPLManager m;
  m.AddProperty(PICode("kind"), int32_t(PICode("8BFM")));
  m.SetName("Blur");  // 5 data bytes: the next property starts 3 bytes of padding later
  m.SetCategory("Soft");
  m.SetEntrypoint("BlurMain");
  std::vector<TPIProperty> props;
  for (int i = 0; i < m.Count(); ++i) props.push_back(m.GetItem(i));
  const std::string stored = WritePropertyList(props, 7);
  // GetDataSize leaves out the version and count, hence the extra 8 bytes.
  EXPECT_EQ(stored.size(), 8u + size_t(m.GetDataSize()));
  // The third property follows the 20 bytes of the first and the 21 of the second, padded to 24.
  EXPECT_EQ(stored.substr(8 + 20 + 24, 8), PiplLE32(PICode("8BIM")) + PiplLE32(PICode("catg")));

  int32_t version = 0;
  const std::vector<TPIProperty> back = ParsePropertyList(stored, &version);
  EXPECT_EQ(version, 7);
  ASSERT_EQ(back.size(), props.size());
  for (size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].PropertyKey, props[i].PropertyKey);
    EXPECT_EQ(back[i].VendorID, PICode("8BIM"));
    // Equal data also shows that the padding after "Blur" is skipped on reading and does not
    // become part of the property.
    EXPECT_EQ(back[i].Data, props[i].Data);
  }
  TPIPLManager read;
  read.LoadPropertyList(stored);
  EXPECT_EQ(read.Name(), "Blur");
  EXPECT_EQ(read.Category(), "Soft");
  EXPECT_EQ(read.Entrypoint(), "BlurMain");
  EXPECT_EQ(read.PropertyAsPIType(PICode("kind")), PICode("8BFM"));
}

TEST(PiplList, ListsThatDoNotAddUpAreRefused) {
  const struct {
    const char* What;
    std::string Bytes;
  } cases[] = {
      {"shorter than the header", std::string(7, '\0')},
      {"negative count", PiplList(-1, 0, "")},
      {"count larger than the bytes hold", PiplList(0x7FFFFFFF, 0, "")},
      {"two properties, one present", PiplList(2, 0, "")},
      {"length past the end", PiplList(1, 100, "abc")},
      {"length near 4 GiB", PiplList(1, 0xFFFFFFF0u, "abcd")},
  };
  // The last case guards the bounds arithmetic: data starts at 24, and 24 + 0xFFFFFFF0 would wrap
  // to 8 in 32 bits and seem to fit.
  for (const auto& c : cases) {
    EXPECT_THROW(ParsePropertyList(c.Bytes), EPiPLFormatError) << c.What;
    TPIPLManager m;
    m.SetName("kept");
    EXPECT_THROW(m.LoadPropertyList(c.Bytes), EPiPLFormatError) << c.What;
    // A refused load must leave the earlier properties in place, so parsing has to succeed before
    // anything is replaced.
    EXPECT_EQ(m.Name(), "kept") << c.What;
  }
  // The last property may end without its padding.
  EXPECT_EQ(ParsePropertyList(PiplList(1, 3, "\x02" "ab")).size(), 1u);
}

TEST(PiplManager, AccessorsStayInsideTheDataAndReadMissingPropertiesAsEmpty) {
  TPIPLManager m;
  EXPECT_EQ(m.Name(), "");
  EXPECT_EQ(m.Category(), "");
  EXPECT_EQ(m.Entrypoint(), "");
  EXPECT_EQ(m.Modes(), 0);
  EXPECT_EQ(m.PropertyPtr(PICode("name")), nullptr);
  // A length byte larger than the data: held to the data.
  m.LoadPropertyList(PiplList(1, 3, "\xC8" "ab"));
  // The length byte 0xC8 claims 200 characters, but only two follow it.
  EXPECT_EQ(m.Name(), "ab");
  // An integer property shorter than four bytes reads 0.
  m.AddPropertyEx(PICode("mode"), "");
  EXPECT_EQ(m.Modes(), 0);
  // A zero-terminated text ends at its first zero.
  m.AddPropertyEx(PICode("enbl"), "abc");
  EXPECT_EQ(m.EnableInfo(), "abc");
  // The stored data keeps its terminator, four bytes in all, while EnableInfo returns three
  // characters.
  EXPECT_EQ(m.FindProperty(PICode("enbl"))->Data, std::string("abc\0", 4));
}

TEST(PiplManager, AddReplacesByKeyAndDefaultsFollowTheKeyTable) {
  TPIPLManager m;
  m.SetName("One");
  m.SetModes(5);
  m.SetName("Two");
  // Replacing keeps the property's position: the second name is still at index 0, ahead of the
  // modes.
  EXPECT_EQ(m.Count(), 2);
  EXPECT_EQ(m.Name(), "Two");
  EXPECT_EQ(m.IndexOf(PICode("name")), 0);
  EXPECT_EQ(m.GetItem(0).VendorID, PICode("8BIM"));
  EXPECT_EQ(m.GetItem(0).PropertyID, 0);
  // 16 header bytes, then the length byte and "Two".
  EXPECT_EQ(m.PropertySize(0), 16 + 4);
  m.SetName(std::string(300, 'x'));
  // One length byte can count no further than 255, so the longer name is cut.
  EXPECT_EQ(m.Name().size(), 255u);

  m.AddDefaultProperty(PICode("name"));  // present: kept
  EXPECT_EQ(m.Name().size(), 255u);
  m.AddDefaultProperty(PICode("kind"));
  m.AddDefaultProperty(PICode("host"));
  m.AddDefaultProperty(PICode("catg"));
  m.AddDefaultProperty(PICode("fici"));
  m.AddDefaultProperty(PICode("wx86"));
  EXPECT_EQ(m.PropertyAsPIType(PICode("kind")), PICode("8BFM"));
  EXPECT_EQ(m.Host(), PICode("8BIM"));
  EXPECT_EQ(m.FindProperty(PICode("catg"))->Data, std::string(1, '\0'));
  EXPECT_EQ(m.FindProperty(PICode("fici"))->Data, std::string(28, '\0'));
  EXPECT_TRUE(m.FindProperty(PICode("wx86"))->Data.empty());

  m.RemoveProperty(PICode("host"));
  EXPECT_EQ(m.FindProperty(PICode("host")), nullptr);
  const int before = m.Count();
  // An index past the end is ignored.
  m.DeleteProperty(99);
  EXPECT_EQ(m.Count(), before);
}

TEST(PiplKeyTable, KnowsEveryKeyWithItsNameAndKind) {
  const TSimpleRegister& t = KeyTable();
  EXPECT_EQ(t.Count(), 28);
  EXPECT_EQ(t.GetValue(PICode("catg")), "Category");
  EXPECT_EQ(t.GetKind(PICode("catg")), pkString);
  EXPECT_EQ(t.GetKind(PICode("fici")), pkFICI);
  EXPECT_EQ(t.GetKind(PICode("enbl")), pkStringEx);
  EXPECT_EQ(t.GetValue(PICode("TSLN")), "Tessaline Host");
  EXPECT_EQ(t.GetKind(PICode("zzzz")), pkNone);
  EXPECT_EQ(t.GetValue(PICode("zzzz")), "");
  EXPECT_EQ(t.IndexOfKey(PICode("kind")), 0);
  // Indexed by the numeric value of the kind, so reordering the enumeration means reordering these
  // sizes.
  const int sizes[] = {0, 4, 1, 0, 4, 4, 4, 28};
  for (int k = pkNone; k <= pkFICI; ++k) EXPECT_EQ(DefaultPropertySize(TPIPropertyKind(k)), sizes[k]);
  EXPECT_EQ(PITypeText(PICode("8BFM")), "8BFM");
}

}  // namespace
}  // namespace qtx
