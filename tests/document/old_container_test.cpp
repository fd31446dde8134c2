/*
 * Builds old-format documents in memory, damages some of them, and checks what the loader makes of
 * them. The bytes are a BMP preview, a component stream holding a bitmap list, key text, and a
 * 4-byte trailer with the stream's offset. The first bitmap of the list is the background and the
 * others are layers, whose placement, blend and alpha come from the numbered keys. Loading has two
 * steps: LoadTexture1 or DecodeOldContainer parses and checks the bytes, then AdoptOldContainer
 * replaces a document's contents with the result. Damage must surface in the first step as an
 * ELoadError.
 */
#include <gtest/gtest.h>

#include "codecs/bmp_codec.h"
#include "document/blend_modes.h"
#include "document/document_container.h"
#include "document/file_errors.h"
#include "old_container_writer.h"
#include "stream/byte_stream.h"
#include "test_support.h"

namespace qtx {
namespace {

using namespace test::old;
using test::NoiseBitmap;
using test::SamePixels;

// The temporary directory belongs to the fixture object, and since each test gets a new one, file
// names can be reused between tests.
class OldContainerTest : public ::testing::Test {
 protected:
  test::TTempDir dir;
};

// A 16 x 16 background (its 32-bit BMP preview starts "BM6") and two layers,
// the first placed by its keys, the second left to the defaults.
struct TFixture {
  TBitmap32 Background = NoiseBitmap(16, 16, 1);
  TBitmap32 Lower = NoiseBitmap(5, 4, 2);
  TBitmap32 Upper = NoiseBitmap(3, 7, 3);
  // The digit in a key is the layer's number, counted from 1 without the background. L, T, R and B
  // give the location, C the blend index and M the master alpha. Layer 2 has no keys at all, which
  // exercises the defaults.
  std::string Keys = "[Info]\r\nL1=1.5\r\nT1=2\r\nR1=6.5\r\nB1=6\r\nC1=3\r\nM1=128\r\n\r\n";
  std::string Bytes() const { return Container(Background, {Lower, Upper}, Keys); }
};

// The third byte of a BMP is the low byte of its file size, so it changes with the preview. 16 x
// 16 pixels take 1024 + 54 = 1078 bytes, 0x436, whose low byte 0x36 is '6'; 5 x 3 pixels take 114,
// 0x72, which is 'r'. Detection therefore can't depend on "BM6".
TEST_F(OldContainerTest, IsKnownByItsBmpPreviewWhateverThePreviewSize) {
  // A 5 x 3 preview is 114 bytes: the file starts "BMr", not "BM6".
  TBitmap32 background(5, 3);
  background.Clear(0xFF336699u);
  const auto file = dir / "odd.qtx";
  test::WriteBytes(file, Container(background, {}, ""));
  ASSERT_EQ(test::ReadBytes(file).substr(0, 3), "BMr");
  EXPECT_TRUE(IsOldContainer(file));
  EXPECT_TRUE(SamePixels(LoadTexture1(file).Background, background));
  // A current container (a JPEG preview first) is not taken for an old one.
  TDocument doc(dir.Path);
  doc.Background = background;
  SaveTexture2(doc, (dir / "new.qtx").string(), false);
  EXPECT_FALSE(IsOldContainer(dir / "new.qtx"));
}

TEST_F(OldContainerTest, OpensTheBackgroundAndTheLayersInOrder) {
  const TFixture f;
  // Items carry the other bitmap properties the old builds streamed, and an
  // order value; only the data counts.
  const std::string lower = Property("Bitmap.DrawMode", Ident("dmBlend")) + Property("Bitmap.MasterAlpha", Int16(200)) +
                            BitmapItem(f.Lower) + Property("Bitmap.ResamplerClassName", String("TNearestResampler"));
  const std::string stream =
      BitmapList({BitmapItem(f.Background), lower, Property("Bitmap.OuterColor", Int32(-1)) + BitmapItem(f.Upper)});
  const auto file = dir / "old.qtx";
  test::WriteBytes(file, Container(EncodeBmp32(f.Background), stream, f.Keys));
  ASSERT_TRUE(IsOldContainer(file));

  // Read over a document that had layers, a mask and a selection: all replaced.
  TDocument doc(dir.Path);
  doc.Background = NoiseBitmap(4, 4, 9);
  // A non-default draw mode is set beforehand so that the dmOpaque check further down proves that
  // adopting resets it.
  doc.Background.DrawMode = dmBlend;
  doc.NewBitmapLayer(2, 2);
  doc.AddLayer(std::make_unique<TMaskLayer>());
  ASSERT_NE(doc.MaskLayer(), nullptr);
  // The selected layer is about to be replaced. Adopting must also clear the selection, or it
  // would still refer to a layer that is no longer in the document.
  doc.SetSelection(doc.Layer(0));
  AdoptOldContainer(doc, LoadTexture1(file));

  EXPECT_TRUE(SamePixels(doc.Background, f.Background));
  EXPECT_EQ(doc.Background.DrawMode, dmOpaque);
  EXPECT_EQ(doc.ImageWidth, 16);
  EXPECT_EQ(doc.ImageHeight, 16);
  ASSERT_EQ(doc.LayerCount(), 2);
  EXPECT_EQ(doc.MaskLayer(), nullptr);
  EXPECT_EQ(doc.Selection(), nullptr);
  EXPECT_EQ(doc.Selector, -1);
  // Layer 1 takes its values from the keys: alpha 128 comes from M1, not from the 200 streamed
  // with the bitmap. Layer 2 gets the defaults, and its location of 0, 0, 100, 100 is unrelated to
  // its 3 x 7 bitmap.
  struct Expect {
    const TBitmap32* pixels;
    const char* name;
    TFloatRect location;
    int blend;
    uint8_t alpha;
  } expect[] = {{&f.Lower, "Layer 1", {1.5f, 2, 6.5f, 6}, 3, 128}, {&f.Upper, "Layer 2", {0, 0, 100, 100}, 0, 255}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    auto* l = dynamic_cast<TBitmapLayerPlus*>(doc.Layer(i));
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(SamePixels(l->Bitmap, *expect[i].pixels));
    EXPECT_EQ(l->LayerName, expect[i].name);
    EXPECT_EQ(l->Location, expect[i].location);
    EXPECT_EQ(l->Bitmap.OnPixelCombine, GetViewBlendCombiner(expect[i].blend));
    EXPECT_EQ(l->Bitmap.DrawMode, dmCustom);
    EXPECT_EQ(l->Bitmap.MasterAlpha, expect[i].alpha);
    EXPECT_TRUE(l->Visible);
    // Old layers become plain bitmap layers, so the fields for transforms, fonts, source bitmaps
    // and textures must all be unset.
    EXPECT_TRUE(l->DataTransform.empty() && l->DataFont.empty() && !l->SrcBitmap && !l->Texture);
  }

  // It is saved as a current container, which reads back the same.
  const std::string saved = EncodeContainer(doc);
  EXPECT_EQ(saved.substr(0, 2), "\xFF\xD8");
  TDocument back(dir.Path);
  ASSERT_EQ(DecodeContainer(saved, back), TLoadResult::Loaded);
  ASSERT_EQ(back.LayerCount(), 2);
  EXPECT_TRUE(SamePixels(back.Background, f.Background));
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(SamePixels(back.Layer(i)->Bitmap, doc.Layer(i)->Bitmap));
    EXPECT_EQ(dynamic_cast<TBitmapLayerPlus*>(back.Layer(i))->LayerName, expect[i].name);
    EXPECT_EQ(back.Layer(i)->Location, expect[i].location);
  }
}

TEST_F(OldContainerTest, BackgroundAloneAndEmptyLayersOpen) {
  // A bitmap item without data is an empty layer; extra key text is ignored.
  const TBitmap32 bg = NoiseBitmap(8, 8, 4);
  const std::string bytes = Container(EncodeBmp32(bg), BitmapList({BitmapItem(bg), ""}), "[Other]\r\nX=1\r\n");
  TDocument doc(dir.Path);
  AdoptOldContainer(doc, DecodeOldContainer(bytes));
  EXPECT_TRUE(SamePixels(doc.Background, bg));
  // The item without data still counts as a layer. Dropping it would shift the numbers by which
  // later layers find their keys.
  ASSERT_EQ(doc.LayerCount(), 1);
  EXPECT_TRUE(doc.Layer(0)->Bitmap.Empty());
  // The same document is reused, so a count of 0 also shows that the layer from the first load was
  // removed.
  AdoptOldContainer(doc, DecodeOldContainer(Container(bg, {}, "")));
  EXPECT_EQ(doc.LayerCount(), 0);
}

TEST_F(OldContainerTest, BrokenFilesAreRefusedWithTheLoadError) {
  const TFixture f;
  const std::string good = f.Bytes();
  const std::string preview = EncodeBmp32(f.Background);
  // The stream starts right after the preview, so the preview's size is the offset that the
  // trailer must hold.
  const uint32_t P = uint32_t(preview.size());
  const std::string stream = BitmapList({BitmapItem(f.Background), BitmapItem(f.Lower), BitmapItem(f.Upper)});
  // The intact file without its 4-byte trailer, so that a case can append an offset of its own.
  const std::string body = good.substr(0, good.size() - 4);
  ASSERT_EQ(good.substr(0, 3), "BM6");
  // The stream cut short while the trailer still points at it.
  auto streamCut = [&](size_t n) { return body.substr(0, P + n) + U32(P); };
  auto list = [&](const std::vector<std::string>& items) { return Container(preview, BitmapList(items), f.Keys); };
  auto withKeys = [&](const char* keys) { return Container(f.Background, {f.Lower}, keys); };
  // Bitmap data is width, height, then 4 bytes per pixel. The byte count is passed separately so
  // that it can contradict the size: 4 x 4 needs 64 bytes, and the cases use 60 and 68.
  auto block = [](int32_t w, int32_t h, size_t pixelBytes) {
    return Property("Bitmap.Data", Binary(U32(uint32_t(w)) + U32(uint32_t(h)) + std::string(pixelBytes, '\x7F')));
  };
  std::string garbage = "BM6";
  // The fixed seed keeps the garbage identical from run to run, so a failure can be reproduced.
  TRandomLcg g{77};
  for (int i = 0; i < 400; ++i) garbage.push_back(char(g.Step() >> 24));
  std::string noResource = preview + "garbage, not a stream" + U32(P);

  // In the stream, the 4-byte resource size sits at bytes 9 to 12 and the content starts at 13.
  // The two size cases overwrite just that field; stream.size() - 14 is one byte less than the
  // real content. The layer that is too wide carries all the pixel bytes its width calls for, so
  // its width is the sole reason to refuse it. The key cases use an intact stream, so the bad
  // value alone causes the error.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"the signature alone", "BM6"},
      {"garbage after the signature", garbage},
      {"garbage after the signature, offset inside", garbage + U32(40)},
      {"no stream at the offset", noResource},
      {"offset past the end", body + U32(uint32_t(good.size()))},
      {"offset into the preview", body + U32(0)},
      {"truncated in the trailer", good.substr(0, good.size() - 2)},
      {"truncated in the key text", good.substr(0, good.size() - 10)},
      {"truncated in the last bitmap", good.substr(0, P + stream.size() - 20)},
      {"truncated in the background", good.substr(0, P + 200)},
      {"truncated in the preview", good.substr(0, 100)},
      {"stream cut in its header", streamCut(8)},
      {"stream cut in the component names", streamCut(20)},
      {"stream cut in the background", streamCut(300)},
      {"stream cut before its end marks", streamCut(stream.size() - 2)},
      {"resource size larger than the file", body.substr(0, P + 9) + U32(0x7FFFFFFF) + body.substr(P + 13) + U32(P)},
      {"resource size smaller than the stream", body.substr(0, P + 9) + U32(uint32_t(stream.size() - 14)) +
                                                    body.substr(P + 13) + U32(P)},
      {"no bitmap list", Container(preview, Resource("QTX", Component("TBitmap32List", "L", "")), f.Keys)},
      {"bitmaps that are no collection", Container(preview, Resource("QTX", Component("T", "L", Property("Bitmaps", Int8(3)))), "")},
      {"no bitmaps", list({})},
      {"empty background", list({""})},
      {"background of 0 x 5", list({block(0, 5, 0)})},
      {"bitmap data that is no binary", list({Property("Bitmap.Data", String("16x16"))})},
      {"bitmap data longer than the file", list({Property("Bitmap.Data", "\x0A" + U32(0x10000000u))})},
      {"block larger than its data", list({BitmapItem(f.Background), block(4, 4, 60)})},
      {"block smaller than its data", list({BitmapItem(f.Background), block(4, 4, 68)})},
      {"block without its size", list({BitmapItem(f.Background), Property("Bitmap.Data", Binary("\x04"))})},
      {"negative width", list({BitmapItem(f.Background), block(-1, 4, 0)})},
      {"negative height", list({BitmapItem(f.Background), block(4, -4, 0)})},
      {"layer wider than a bitmap may be", list({BitmapItem(f.Background), block(TBitmap32::kMaxSide + 1, 1, 4 * size_t(TBitmap32::kMaxSide + 1))})},
      {"blend index out of range", withKeys("[Info]\r\nC1=99\r\n")},
      {"master alpha out of range", withKeys("[Info]\r\nM1=256\r\n")},
      {"coordinate not a number", withKeys("[Info]\r\nL1=left\r\n")},
      {"coordinate too large", withKeys("[Info]\r\nR1=1e30\r\n")},
  };
  const auto file = dir / "broken.qtx";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteBytes(file, c.bytes);
    try {
      LoadTexture1(file);
      // Reached when the loader accepts a damaged file. An exception of another type isn't caught
      // here and fails the test too, so low-level stream errors must be turned into ELoadError.
      ADD_FAILURE() << "no error";
    } catch (const ELoadError& e) {
      EXPECT_EQ(std::string(e.what()), "Load Error : File \"" + file.string() + "\" is corrupted.");
    }
  }
  // The same file intact opens.
  test::WriteBytes(file, good);
  EXPECT_EQ(LoadTexture1(file).Layers.size(), 2u);
}

// A bitmap picture whole (its header gives the file's size) named as a
// document says what it is; a damaged old document stays "corrupted" above.
TEST_F(OldContainerTest, ABitmapPictureIsNoOldDocument) {
  const auto file = dir / "picture.qtx";
  test::WriteBytes(file, EncodeBmp32(NoiseBitmap(16, 16, 5)));
  // A plain BMP passes this check because it starts just as an old document's preview does.
  // Telling the two apart is left to LoadTexture1, which must then give the more specific message.
  ASSERT_TRUE(IsOldContainer(file));
  try {
    LoadTexture1(file);
    ADD_FAILURE() << "no error";
  } catch (const ELoadError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Load Error : File \"" + file.string() + "\" is a BMP picture, not a Corvalin Pattern Loom document.");
  }
}

// Each bitmap is checked against the memory a picture may take before it
// is allocated, as a picture that large is.
TEST_F(OldContainerTest, ABitmapBeyondThePictureMemoryIsRefusedAsSuchAPictureIs) {
  const TFixture f;
  const auto file = dir / "old.qtx";
  test::WriteBytes(file, f.Bytes());
  try {
    // The 16 x 16 background needs 16 * 16 * 4 = 1024 bytes, 24 over this limit, and the message
    // must name the size, the need and the limit.
    LoadTexture1(file, 1000);
    ADD_FAILURE() << "no error";
  } catch (const ELoadError& e) {
    EXPECT_EQ(std::string(e.what()), "Load Error : File \"" + file.string() +
                                         "\" is too large (16 x 16 pixels take 1024 bytes; the memory limit for a "
                                         "picture is 1000 bytes)");
  }
  // The limit is inclusive, so exactly 1024 passes. It applies to each bitmap and not to their
  // sum: with layers of 80 and 84 bytes the file holds 1188 bytes of pixels and still opens.
  EXPECT_EQ(LoadTexture1(file, 1024).Layers.size(), 2u);
}

}  // namespace
}  // namespace qtx
