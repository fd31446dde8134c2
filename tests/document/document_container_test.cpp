#include <gtest/gtest.h>

#include "codecs/jpeg_codec.h"
#include "codecs/png_codec.h"
#include "document/blend_modes.h"
#include "document/document_container.h"
#include "document/exchange_stream.h"
#include "document/file_errors.h"
#include "document/mask_editor.h"
#include "document/text_layer.h"
#include "progress/progress.h"
#include "stream/byte_stream.h"
#include "text/text_codec.h"
#include "test_support.h"

namespace qtx {
namespace {

using test::NoiseBitmap;
using test::SamePixels;

class ContainerTest : public ::testing::Test {
 protected:
  test::TTempDir dir;
};

// A document with text layer data, a free-transform source, a mask layer and
// layers in every blend mode with differing opacity.
std::unique_ptr<TDocument> RichDocument(const std::filesystem::path& work) {
  auto doc = std::make_unique<TDocument>(work);
  doc->Background = NoiseBitmap(13, 9, 1);
  for (int mode = 0; mode < kLayerBlendModeCount; ++mode) {
    TBitmapLayerPlus* l = doc->NewBitmapLayer(3 + mode % 4, 2 + mode % 3);
    test::FillNoise(l->Bitmap, 100 + mode);
    l->Bitmap.OnPixelCombine = GetViewBlendCombiner(mode);
    l->Bitmap.MasterAlpha = static_cast<uint8_t>(255 - mode * 9);
    l->Location = TFloatRect{mode * 0.5f, 1.25f, mode * 0.5f + 12.5f, 100.0f / 3.0f};
    l->Visible = mode % 5 != 0;
    l->NoSave = mode == 3;
    l->LayerName = "Layer \xC3\xA9 " + std::to_string(mode);
  }
  TBitmapLayerPlus* text = doc->NewBitmapLayer(4, 4);
  text->DataFont = "Arial,12,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";
  text->Text = "\"Hello, world\",second";
  text->Texture = std::make_unique<TBitmap32>(NoiseBitmap(5, 3, 7));
  text->DataTransform = "30,1,2,3,4,1.5,1.5,0,0";
  text->SrcBitmap = std::make_unique<TBitmap32>(NoiseBitmap(6, 6, 8));
  auto mask = std::make_unique<TMaskLayer>();
  mask->Bitmap.SetSize(13, 9);
  test::FillNoise(mask->Bitmap, 9);
  mask->Location = TFloatRect{0, 0, 13, 9};
  doc->AddLayer(std::move(mask));
  doc->SetSelection(doc->Layer(4));
  doc->Selector = -1;
  return doc;
}

void ExpectSameDocument(const TDocument& a, const TDocument& b) {
  ASSERT_TRUE(SamePixels(a.Background, b.Background));
  EXPECT_EQ(a.Background.DrawMode, b.Background.DrawMode);
  ASSERT_EQ(a.LayerCount(), b.LayerCount());
  for (int i = 0; i < a.LayerCount(); ++i) {
    const TBitmapLayer* la = a.Layer(i);
    const TBitmapLayer* lb = b.Layer(i);
    SCOPED_TRACE(i);
    EXPECT_TRUE(SamePixels(la->Bitmap, lb->Bitmap));
    EXPECT_EQ(la->Bitmap.DrawMode, lb->Bitmap.DrawMode);
    EXPECT_EQ(la->Bitmap.MasterAlpha, lb->Bitmap.MasterAlpha);
    EXPECT_EQ(la->Bitmap.OnPixelCombine, lb->Bitmap.OnPixelCombine);
    EXPECT_EQ(la->Visible, lb->Visible);
    EXPECT_EQ(la->Location, lb->Location);
    auto* pa = dynamic_cast<const TBitmapLayerPlus*>(la);
    auto* pb = dynamic_cast<const TBitmapLayerPlus*>(lb);
    ASSERT_EQ(pa == nullptr, pb == nullptr);
    if (!pa) continue;
    EXPECT_EQ(pa->LayerName, pb->LayerName);
    EXPECT_EQ(pa->DataFont, pb->DataFont);
    EXPECT_EQ(pa->Text, pb->Text);
    EXPECT_EQ(pa->DataTransform, pb->DataTransform);
    EXPECT_EQ(pa->NoSave, pb->NoSave);
    ASSERT_EQ(pa->SrcBitmap == nullptr, pb->SrcBitmap == nullptr);
    if (pa->SrcBitmap) {
      EXPECT_TRUE(SamePixels(*pa->SrcBitmap, *pb->SrcBitmap));
    }
    ASSERT_EQ(pa->Texture == nullptr, pb->Texture == nullptr);
    if (pa->Texture) {
      EXPECT_TRUE(SamePixels(*pa->Texture, *pb->Texture));
    }
  }
  EXPECT_EQ(a.IndexOf(a.Selection()), b.IndexOf(b.Selection()));
  EXPECT_EQ(a.IndexOf(a.MaskLayer()), b.IndexOf(b.MaskLayer()));
  EXPECT_EQ(a.Selector, b.Selector);
}

TEST_F(ContainerTest, RichDocumentSavesAndReopensIdentically) {
  auto doc = RichDocument(dir.Path);
  const std::filesystem::path file = dir / "doc.qtx";
  const uint8_t selectedAlpha = doc->Selection()->Bitmap.MasterAlpha;
  SaveTexture2(*doc, file, false);
  EXPECT_EQ(doc->FileName, file.string());
  EXPECT_EQ(doc->IndexOf(doc->Selection()), 4);  // the selection survives the save
  EXPECT_EQ(doc->Selection()->Bitmap.MasterAlpha, selectedAlpha);

  TDocument back(dir.Path);
  ASSERT_EQ(LoadTexture2(back, file, false), TLoadResult::Loaded);
  EXPECT_EQ(back.FileName, file.string());
  ExpectSameDocument(*doc, back);
  // Saving the reopened document gives the same bytes.
  EXPECT_EQ(EncodeContainer(back), EncodeContainer(*doc));
}

TEST_F(ContainerTest, BytesFollowTheLayout) {
  TDocument doc(dir.Path);
  doc.Background = NoiseBitmap(4, 3, 2);
  doc.Background.ResetAlpha();
  TBitmapLayerPlus* l = doc.NewBitmapLayer(2, 2);
  l->Location = TFloatRect{0, 0, 12.5f, 100};
  l->LayerName = "Sky";
  const std::string bytes = EncodeContainer(doc);

  TByteReader trailer(bytes, bytes.size() - 8);
  const uint32_t J = trailer.U32(), T = trailer.U32();
  // A complete JPEG first: SOI at 0, EOI right before the background block.
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8");
  EXPECT_EQ(bytes.substr(J - 2, 2), "\xFF\xD9");
  // Any JPEG reader shows the composite: the preview decodes at the image's size.
  TBitmap32 preview;
  DecodeJpeg(bytes.substr(0, J), preview);
  EXPECT_EQ(preview.Width(), 4);
  EXPECT_EQ(preview.Height(), 3);
  // Background block, then the layer block, then the key text.
  TByteReader r(bytes, J);
  EXPECT_EQ(r.Int32(), 4);
  EXPECT_EQ(r.Int32(), 3);
  EXPECT_EQ(r.Bytes(4 * 4 * 3), std::string_view(reinterpret_cast<const char*>(doc.Background.Bits()), 48));
  EXPECT_EQ(r.Int32(), 2);
  EXPECT_EQ(r.Int32(), 2);
  r.Bytes(16);
  EXPECT_EQ(r.Position(), T);
  const std::string text = bytes.substr(T, bytes.size() - 8 - T);
  EXPECT_EQ(text.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(Utf16LEBytesToUtf8(text.substr(2)),
            "[Info]\r\nQTX=12120\r\nSL=0\r\nLC=1\r\nS=-1\r\nDM=0\r\n"
            "L1=0\r\nT1=0\r\nR1=12.5\r\nB1=100\r\nC1=0\r\nM1=255\r\nDT1=\r\nV1=1\r\nLN1=Sky\r\n"
            "DF1=\r\nLT1=\r\nNS1=0\r\n\r\n");
}

TEST_F(ContainerTest, LayerCountRules) {
  struct Case {
    int bitmapLayers;
    bool mask;
    bool maskFirst;
    const char* lc;
    const char* ml;
    bool deleteLayers = false;  // every bitmap layer deleted again after they were selected
  } cases[] = {
      {0, false, false, "LC=-1", nullptr},
      {2, false, false, "LC=0", nullptr, true},  // the selection frame stays and counts
      {3, true, false, "LC=4", "ML=4"},
      {0, true, false, "LC=0", "ML=1"},
      {2, true, true, "LC=2", "ML=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lc);
    TDocument doc(dir.Path);
    doc.Background = NoiseBitmap(5, 5, 3);
    for (int i = 0; i < c.bitmapLayers; ++i) doc.NewBitmapLayer(2, 2)->Bitmap.Clear(0xFF000000u + i);
    if (c.deleteLayers) {
      doc.SetSelection(nullptr);
      while (doc.LayerCount() > 0) doc.DeleteLayer(0);
    }
    if (c.mask) {
      auto mask = std::make_unique<TMaskLayer>();
      mask->Bitmap.SetSize(5, 5);
      test::FillNoise(mask->Bitmap, 4);
      mask->Location = TFloatRect{0, 0, 5, 5};
      doc.AddLayer(std::move(mask), c.maskFirst ? 0 : -1);
    }
    const std::string bytes = EncodeContainer(doc);
    TByteReader trailer(bytes, bytes.size() - 8);
    trailer.U32();
    const uint32_t T = trailer.U32();
    const std::string keys = Utf16LEBytesToUtf8(bytes.substr(T + 2, bytes.size() - 10 - T));
    EXPECT_NE(keys.find(std::string(c.lc) + "\r\n"), std::string::npos) << keys;
    if (c.ml) {
      EXPECT_NE(keys.find(std::string(c.ml) + "\r\n"), std::string::npos) << keys;
    }
    TDocument back(dir.Path);
    ASSERT_EQ(DecodeContainer(bytes, back), TLoadResult::Loaded);
    ExpectSameDocument(doc, back);
  }
}

// A container with the given key text (UTF-16) over a 2 x 2 background.
std::string Craft(const std::string& keyText, int layerBlocks = 0) {
  TByteWriter w;
  w.Bytes("\xFF\xD8\xFF\xD9");  // stands in for the preview
  const uint32_t J = uint32_t(w.Position());
  TBitmap32 b(2, 2);
  b.Clear(0xFF112233u);
  WriteBitmapBlock(w, b);
  for (int i = 0; i < layerBlocks; ++i) WriteBitmapBlock(w, b);
  const uint32_t T = uint32_t(w.Position());
  w.Bytes(EncodeText(keyText, TTextEncoding::Utf16LE));
  w.U32(J);
  w.U32(T);
  return w.Take();
}

// A container whose background block is w x h without pixels: all one
// takes when either side is 0.
std::string SidesFirst(int32_t w, int32_t h, const std::string& keyText) {
  TByteWriter w8;
  w8.Bytes("\xFF\xD8\xFF\xD9");
  w8.Int32(w);
  w8.Int32(h);
  const uint32_t T = uint32_t(w8.Position());
  w8.Bytes(EncodeText(keyText, TTextEncoding::Utf16LE));
  w8.U32(4);
  w8.U32(T);
  return w8.Take();
}

TEST_F(ContainerTest, VersionsAndDefaults) {
  TDocument doc(dir.Path);
  doc.Background = NoiseBitmap(3, 3, 5);
  doc.FileName = "kept";
  // A newer container version is refused without touching the document.
  EXPECT_EQ(DecodeContainer(Craft("[Info]\r\nQTX=12121\r\n"), doc), TLoadResult::VersionTooNew);
  EXPECT_EQ(doc.Background.Width(), 3);
  // Without a version key the file counts as an old version and is read;
  // a missing name becomes "Layer <n>", and missing keys take their defaults.
  ASSERT_EQ(DecodeContainer(Craft("[Info]\r\nLC=1\r\nSL=0\r\n", 1), doc), TLoadResult::Loaded);
  ASSERT_EQ(doc.LayerCount(), 1);
  auto* l = dynamic_cast<TBitmapLayerPlus*>(doc.Layer(0));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->LayerName, "Layer 1");
  EXPECT_EQ(l->Location, (TFloatRect{0, 0, 100, 100}));
  EXPECT_EQ(l->Bitmap.MasterAlpha, 255);
  EXPECT_EQ(l->Bitmap.OnPixelCombine, GetViewBlendCombiner(0));
  EXPECT_TRUE(l->Visible);
  EXPECT_EQ(doc.Selection(), l);
  // Unknown keys and sections are ignored.
  EXPECT_EQ(DecodeContainer(Craft("[Other]\r\nX=1\r\n[Info]\r\nZZ=abc\r\n"), doc), TLoadResult::Loaded);
}

// Layer keys are found as a lookup by name finds them: letters in any case,
// the first of a name given twice, a section given twice read as one; a key
// spelt otherwise than the writer spells it ("R01") or of a layer the file
// does not have is not the layer's.
TEST_F(ContainerTest, LayerKeysAreMatchedByTheirExactNameInAnyCase) {
  TDocument doc(dir.Path);
  const std::string keys =
      "[info]\r\nlc=2\r\nl1=5\r\nLN1=First\r\nLn1=Second\r\nR01=7\r\nC1=2\r\nC1=zzz\r\nM3=x\r\n"
      "[Other]\r\nT1=8\r\n[INFO]\r\nt1 = 6\r\nm2=9\r\nv2=0\r\nnS2=1\r\nL2=1\r\nlt2=Note\r\n";
  ASSERT_EQ(DecodeContainer(Craft(keys, 2), doc), TLoadResult::Loaded);
  ASSERT_EQ(doc.LayerCount(), 2);
  auto* first = dynamic_cast<TBitmapLayerPlus*>(doc.Layer(0));
  auto* second = dynamic_cast<TBitmapLayerPlus*>(doc.Layer(1));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->Location, (TFloatRect{5, 6, 100, 100}));
  EXPECT_EQ(first->LayerName, "First");
  EXPECT_EQ(first->Bitmap.OnPixelCombine, GetViewBlendCombiner(2));
  EXPECT_EQ(first->Bitmap.MasterAlpha, 255);
  EXPECT_TRUE(first->Visible);
  EXPECT_FALSE(first->NoSave);
  EXPECT_EQ(second->Location, (TFloatRect{1, 0, 100, 100}));
  EXPECT_EQ(second->LayerName, "Layer 2");
  EXPECT_EQ(second->Bitmap.MasterAlpha, 9);
  EXPECT_FALSE(second->Visible);
  EXPECT_TRUE(second->NoSave);
  EXPECT_EQ(second->Text, "Note");
  // The first of a name counts also when it is the bad one.
  EXPECT_THROW(DecodeContainer(Craft("[Info]\r\nLC=1\r\nm1=x\r\nM1=3\r\n", 1), doc), EStreamError);
}

TEST_F(ContainerTest, DamagedFilesLeaveTheDocumentUntouched) {
  const std::string good = Craft("[Info]\r\nQTX=12120\r\nLC=1\r\n", 1);
  auto withTrailer = [&](uint32_t J, uint32_t T) {
    std::string s = good.substr(0, good.size() - 8);
    TByteWriter w;
    w.U32(J);
    w.U32(T);
    return s + w.Data();
  };
  const uint32_t T = uint32_t(good.size() - 8 - EncodeText("[Info]\r\nQTX=12120\r\nLC=1\r\n", TTextEncoding::Utf16LE).size());
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"shorter than the trailer", "1234567"},
      {"truncated in the key text", good.substr(0, good.size() - 20)},
      {"truncated in a block", good.substr(0, 40)},
      {"J past T", withTrailer(T + 1, T)},
      {"T past the end", withTrailer(4, 0xFFFFFF00u)},
      {"block larger than the file", Craft("[Info]\r\nLC=3\r\n", 1)},
      // Refused before a layer is made: the most layers a document may
      // have need 128 KB of blocks.
      {"more layers than the blocks can hold", Craft("[Info]\r\nLC=" + std::to_string(kMaxLayers) + "\r\n", 2)},
      {"a mask first and more layers than blocks",
       Craft("[Info]\r\nLC=" + std::to_string(kMaxLayers - 1) + "\r\nML=1\r\n", 2)},
      // A document is a picture of at least one pixel.
      {"a background of 0 x 5", SidesFirst(0, 5, "[Info]\r\n")},
      {"a background of 5 x 0", SidesFirst(5, 0, "[Info]\r\n")},
      {"a background of 0 x 0", SidesFirst(0, 0, "[Info]\r\n")},
      {"bad layer count", Craft("[Info]\r\nLC=abc\r\n", 1)},
      {"blend index out of range", Craft("[Info]\r\nLC=1\r\nC1=99\r\n", 1)},
      {"master alpha out of range", Craft("[Info]\r\nLC=1\r\nM1=300\r\n", 1)},
      {"coordinate not a number", Craft("[Info]\r\nLC=1\r\nL1=left\r\n", 1)},
      {"draw mode out of range", Craft("[Info]\r\nDM=7\r\n")},
      {"bad version", Craft("[Info]\r\nQTX=twelve\r\n")},
      // Text records the text tool could not read.
      {"text record too short", Craft("[Info]\r\nLC=1\r\nDF1=Arial,22\r\n", 2)},
      {"text size not a number", Craft("[Info]\r\nLC=1\r\nDF1=Arial,huge,0,0,0,0,0,1,1,1,0,0,0,0,20,20,1,0,100,0,0\r\n", 2)},
      {"text offset not whole", Craft("[Info]\r\nLC=1\r\nDF1=Arial,22,0,0,0,0,0,1,1,1,0,0,0,0,1e9,20,1,0,100,0,0\r\n", 2)},
      {"text layer without its texture block", Craft("[Info]\r\nLC=1\r\nDF1=Arial,22,0,0,0,0,0,1,1,1,0,0,0,0,20,20,1,0,100,0,0\r\n", 1)},
  };
  TDocument doc(dir.Path);
  doc.Background = NoiseBitmap(3, 3, 6);
  doc.NewBitmapLayer(2, 2);
  const TBitmap32 background = doc.Background;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = dir / "bad.qtx";
    test::WriteBytes(file, c.bytes);
    try {
      LoadTexture2(doc, file, true);
      ADD_FAILURE() << "no error";
    } catch (const ELoadError& e) {
      EXPECT_EQ(std::string(e.what()), "Load Error : File \"" + file.string() + "\" is corrupted.");
    }
    EXPECT_TRUE(SamePixels(doc.Background, background));
    EXPECT_EQ(doc.LayerCount(), 1);
  }
  // A block whose size claims more than memory can hold is refused the same way.
  TByteWriter w;
  w.Bytes("\xFF\xD8");
  w.Int32(1 << 30);
  w.Int32(1 << 30);
  const uint32_t t = uint32_t(w.Position());
  w.Bytes(EncodeText("[Info]\r\n", TTextEncoding::Utf16LE));
  w.U32(2);
  w.U32(t);
  EXPECT_THROW(DecodeContainer(w.Data(), doc), EStreamError);
  EXPECT_EQ(doc.Background.Width(), 3);
}

TEST_F(ContainerTest, APendingSelectionSurvivesASnapshotAndBadIndexesAreDropped) {
  TDocument doc(dir.Path);
  doc.Background = NoiseBitmap(8, 8, 1);
  doc.NewBitmapLayer(4, 4);
  TBitmapLayerPlus* sel = doc.NewBitmapLayer(0, 0);
  sel->Location = TFloatRect{1, 1, 5, 5};
  doc.SetSelection(sel);
  doc.Selector = doc.IndexOf(sel);
  {
    ModifyScope scope(doc.UndoRedo());
  }
  doc.UndoRedo().Undo();
  ASSERT_EQ(doc.Selector, 1);
  EXPECT_EQ(doc.Selection(), doc.Layer(1));  // still locked to its layer

  // Indexes that name the mask, or nothing, select nothing.
  TDocument back(dir.Path);
  ASSERT_EQ(DecodeContainer(Craft("[Info]\r\nLC=1\r\nML=1\r\nSL=0\r\nS=0\r\n", 2), back), TLoadResult::Loaded);
  ASSERT_NE(back.MaskLayer(), nullptr);
  EXPECT_EQ(back.Selection(), nullptr);
  EXPECT_EQ(back.Selector, -1);
  ASSERT_EQ(DecodeContainer(Craft("[Info]\r\nLC=1\r\nSL=7\r\nS=-5\r\n", 1), back), TLoadResult::Loaded);
  EXPECT_EQ(back.Selection(), nullptr);
  EXPECT_EQ(back.Selector, -1);
}

TEST_F(ContainerTest, UnwritableTargetGivesTheSaveErrorAndKeepsTheDocument) {
  TDocument doc(dir.Path);
  doc.Background = NoiseBitmap(2, 2, 1);
  doc.FileName = "Untitled-1";
  const auto file = dir / "missing-folder" / "x.qtx";
  try {
    SaveTexture2(doc, file, false);
    FAIL();
  } catch (const ESaveError& e) {
    EXPECT_EQ(std::string(e.what()), "System Error : File \"" + file.string() + "\" is not saved.");
    EXPECT_NE(e.Reason.find("No such file or directory"), std::string::npos) << e.Reason;
  }
  EXPECT_EQ(doc.FileName, "Untitled-1");
}

// The user stops a command as its undo point is being taken (a generation
// into the document takes it as it starts): the point is given up and the
// stop goes on as a stop, never as a failure to save the snapshot.
TEST_F(ContainerTest, AStopWhileTheUndoPointIsTakenIsAStopNotASaveError) {
  TDocument doc(dir.Path);
  doc.Background = NoiseBitmap(600, 400, 3);
  class TStopped : public TSilentProgress {
   public:
    bool Aborted() const override { return true; }
  } stopped;
  SetProgress(&stopped);
  {
    TStoppableWork stoppable;
    EXPECT_THROW({ ModifyScope scope(doc.UndoRedo()); }, EAbort);
  }
  SetProgress(nullptr);
  EXPECT_TRUE(doc.UndoRedo().Snapshots().empty());
  EXPECT_FALSE(doc.UndoRedo().CanUndo());
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path))
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path() << " left behind";
}

TEST_F(ContainerTest, NewerVersionsAreToldFromTheEndOfTheFile) {
  const std::string newer = Craft("[Info]\r\nQTX=" + std::to_string(QtxFormatVersion + 1) + "\r\nLC=1\r\n", 1);
  TDocument doc(dir.Path);
  doc.Background = NoiseBitmap(3, 2, 9);
  struct TCase {
    const char* what;
    std::string bytes;
    bool newer;
  } cases[] = {
      {"newer", newer, true},
      {"this version", Craft("[Info]\r\nQTX=12120\r\n"), false},
      {"older", Craft("[Info]\r\nQTX=11000\r\n"), false},
      {"no version key", Craft("[Info]\r\nLC=0\r\n"), false},
      {"a version that is no number", Craft("[Info]\r\nQTX=new\r\n"), false},
      {"a whole document", EncodeContainer(doc), false},
      {"shorter than the trailer", "1234567", false},
      {"key text offset past the end", newer.substr(0, newer.size() - 4) + std::string("\xFF\xFF\xFF\x7F", 4), false},
      {"truncated", newer.substr(0, newer.size() - 3), false},
      // Its key text is not looked at: the file is no document.
      {"a newer key text in a file that does not start as a document", std::string(2, '\0') + newer.substr(2), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = dir / "probe.qtx";
    test::WriteBytes(file, c.bytes);
    EXPECT_EQ(IsNewerContainer(file), c.newer);
  }
  EXPECT_FALSE(IsNewerContainer(dir / "missing.qtx"));
}

TEST_F(ContainerTest, UndoAndRedoThroughTheDocumentRestoreEveryState) {
  TDocument doc(dir.Path);
  doc.Background = NoiseBitmap(6, 4, 11);
  doc.FileName = "name.qtx";
  std::vector<TBitmap32> states{doc.Background};
  for (int step = 0; step < 4; ++step) {
    ModifyScope scope(doc.UndoRedo());
    if (step == 1) {
      doc.NewBitmapLayer(3, 3)->Bitmap.Clear(0x80FF0000u);
    } else {
      doc.TargetBitmap().Assign(NoiseBitmap(6, 4, 20 + step));
    }
    states.push_back(doc.Background);
  }
  const int layersAtEnd = doc.LayerCount();
  for (int k = 4; k > 0; --k) {
    doc.UndoRedo().Undo();
    EXPECT_TRUE(SamePixels(doc.Background, states[size_t(k - 1)])) << k;
  }
  EXPECT_EQ(doc.LayerCount(), 0);
  for (int k = 1; k <= 4; ++k) doc.UndoRedo().Redo();
  EXPECT_TRUE(SamePixels(doc.Background, states[4]));
  EXPECT_EQ(doc.LayerCount(), layersAtEnd);
  EXPECT_EQ(doc.FileName, "name.qtx");  // undo mode keeps the name
}

// Undo snapshots are read back by the program alone, which skips the preview:
// theirs is a small one, while a saved document's preview has the image's size.
TEST_F(ContainerTest, ASnapshotCarriesASmallPreviewAndRestoresTheWholeDocument) {
  TDocument doc(dir.Path);
  doc.Background.SetSize(600, 300);
  doc.Background.FillRectS(0, 0, 300, 300, 0xFFFF0000u);
  doc.Background.FillRectS(300, 0, 600, 300, 0xFF0000FFu);
  TBitmapLayerPlus* green = doc.NewBitmapLayer(10, 10);
  green->Bitmap.Clear(0xFF00FF00u);
  green->Location = TFloatRect{250, 100, 350, 200};
  auto mask = std::make_unique<TMaskLayer>();
  mask->Bitmap.SetSize(600, 300);
  mask->Bitmap.Clear(0x00123456u);  // shows nothing
  mask->Location = TFloatRect{0, 0, 600, 300};
  doc.AddLayer(std::move(mask));
  auto previewOf = [](const std::string& bytes) {
    TByteReader trailer(bytes, bytes.size() - 8);
    TBitmap32 preview;
    DecodeJpeg(bytes.substr(0, trailer.U32()), preview);
    return preview;
  };
  auto near = [](TColor32 c, TColor32 expected) {
    return std::abs(RedComponent(c) - RedComponent(expected)) < 24 &&
           std::abs(GreenComponent(c) - GreenComponent(expected)) < 24 &&
           std::abs(BlueComponent(c) - BlueComponent(expected)) < 24;
  };

  const auto snapshot = dir / "snapshot.tmp";
  SaveTexture2(doc, snapshot, true);
  const TBitmap32 small = previewOf(test::ReadBytes(snapshot));
  ASSERT_EQ(small.Width(), 256);
  ASSERT_EQ(small.Height(), 128);
  EXPECT_TRUE(near(small.Pixel(40, 64), 0xFFFF0000u)) << test::Hex(small.Pixel(40, 64));
  EXPECT_TRUE(near(small.Pixel(216, 64), 0xFF0000FFu)) << test::Hex(small.Pixel(216, 64));
  EXPECT_TRUE(near(small.Pixel(128, 64), 0xFF00FF00u)) << test::Hex(small.Pixel(128, 64));

  TDocument back(dir.Path);
  back.FileName = "kept.qtx";
  ASSERT_EQ(LoadTexture2(back, snapshot, true), TLoadResult::Loaded);
  ExpectSameDocument(doc, back);
  EXPECT_EQ(back.FileName, "kept.qtx");

  const auto saved = dir / "saved.qtx";
  SaveTexture2(doc, saved, false);
  const TBitmap32 full = previewOf(test::ReadBytes(saved));
  EXPECT_EQ(full.Width(), 600);
  EXPECT_EQ(full.Height(), 300);
}

// The long part of a snapshot moves the program's progress bar; completing
// the bar is left to the command that took the snapshot.
TEST_F(ContainerTest, SnapshotsStepTheProgressAsTheyWrite) {
  TDocument doc(dir.Path);
  doc.Background.SetSize(2048, 2048);  // 16 MiB of pixels
  TSilentProgress progress;
  SetProgress(&progress);
  {
    ModifyScope scope(doc.UndoRedo());
  }
  SetProgress(nullptr);
  EXPECT_GE(progress.Steps, 2 + 1);  // once per 8 MiB written, once per block
  EXPECT_EQ(progress.Completions, 0);
}

// A rendered text layer (record, lines, texture, pixels) and a layer whose
// alpha came from a mask come back from a saved file exactly.
TEST_F(ContainerTest, TextLayersAndMaskedLayersSurviveASaveAndAReopen) {
  TDocument doc(dir.Path);
  doc.Background = NoiseBitmap(40, 30, 2);
  doc.ImageWidth = 40;
  doc.ImageHeight = 30;
  TBitmapLayerPlus* masked = doc.NewBitmapLayer(40, 30);
  TBitmap32 mask(20, 15);
  test::FillNoise(mask, 4);
  MakeGreyMask(mask);
  ASSERT_TRUE(ApplyLayerMask(*masked, NoiseBitmap(40, 30, 3), mask));
  TBitmapLayerPlus* text = doc.NewBitmapLayer(10, 10);
  TTextParams p;
  p.FontName = "DejaVu Sans Mono";
  p.Shadow = p.Textured = true;
  p.Transparency = 30;
  text->DataFont = p.ToDataFont();
  text->Text = TextFieldOfLines({"Line one", "two, \"quoted\""});
  text->Texture = std::make_unique<TBitmap32>(NoiseBitmap(9, 5, 5));
  DrawTextToLayer(doc, *text, p, LinesOfTextField(text->Text), false);
  const auto file = dir / "text.qtx";
  SaveTexture2(doc, file, false);
  TDocument back(dir.Path);
  ASSERT_EQ(LoadTexture2(back, file, false), TLoadResult::Loaded);
  ExpectSameDocument(doc, back);
  auto* t = dynamic_cast<TBitmapLayerPlus*>(back.Layer(1));
  ASSERT_TRUE(t && t->IsTextLayer());
  EXPECT_EQ(TTextParams::FromDataFont(t->DataFont), p);
  EXPECT_EQ(LinesOfTextField(t->Text), (std::vector<std::string>{"Line one", "two, \"quoted\""}));
  // The stored record reads with its numbers held to their ranges.
  text->DataFont = "Arial,5000,0,0,0,0,0,1,1,1,0,0,0,0,99999,20,1,0,100,0,0";
  SaveTexture2(doc, file, false);
  ASSERT_EQ(LoadTexture2(back, file, false), TLoadResult::Loaded);
  const auto held = TTextParams::FromDataFont(dynamic_cast<TBitmapLayerPlus*>(back.Layer(1))->DataFont);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->FontSize, kTextMaxFontSize);
  EXPECT_EQ(held->XOffset, kTextMaxOffset);
}

// A document from outside that is none is refused as none, and says what it
// is when its first bytes show a picture; one that starts as a document but
// is cut short is damaged. Nothing of a large one is read past its start.
TEST_F(ContainerTest, FilesThatAreNoDocumentAreToldApartFromDamagedOnes) {
  TDocument saved(dir.Path);
  saved.Background = NoiseBitmap(6, 4, 3);
  saved.NewBitmapLayer(3, 3);
  const std::string whole = EncodeContainer(saved);
  const std::string jpeg = EncodeJpeg(NoiseBitmap(5, 5, 1), 80);
  const std::string notADocument = "is not a Corvalin Pattern Loom document.";
  struct Case {
    const char* what;
    std::string bytes;
    uint64_t size;  // lengthened with zeros to this size when larger, unwritten
    std::string said;
  } cases[] = {
      {"zeros", "", uint64_t(64) << 20, notADocument},
      {"text", "[Info]\r\nLC=1\r\n", 0, notADocument},
      {"a PNG picture", EncodePng(NoiseBitmap(5, 5, 1)), 0, "is a PNG picture, not a Corvalin Pattern Loom document."},
      {"a JPEG picture", jpeg, 0, "is a JPEG picture, not a Corvalin Pattern Loom document."},
      {"a GIF picture", "GIF89a" + std::string(40, '\0'), 0, "is a GIF picture, not a Corvalin Pattern Loom document."},
      {"a TIFF picture", std::string("II*\0", 4) + std::string(40, '\0'), 0,
       "is a TIFF picture, not a Corvalin Pattern Loom document."},
      {"a document cut short", whole.substr(0, whole.size() - 3), 0, "is corrupted."},
      {"a document lengthened", whole, whole.size() + 100, "is corrupted."},
  };
  TDocument doc(dir.Path);
  doc.Background = NoiseBitmap(3, 3, 6);
  doc.NewBitmapLayer(2, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = dir / "other.qtx";
    test::WriteBytes(file, c.bytes);
    if (c.size > c.bytes.size()) std::filesystem::resize_file(file, c.size);
    try {
      LoadTexture2(doc, file, false);
      ADD_FAILURE() << "no error";
    } catch (const ELoadError& e) {
      EXPECT_EQ(std::string(e.what()), "Load Error : File \"" + file.string() + "\" " + c.said);
    }
    EXPECT_EQ(doc.Background.Width(), 3);
    EXPECT_EQ(doc.LayerCount(), 1);
  }
}

// A layer, or a background, beyond the memory a picture may take is refused
// as a picture that large is, before its pixels are allocated; within it the
// document opens. Undo snapshots are the program's own and have no limit.
TEST_F(ContainerTest, ALayerBeyondThePictureMemoryIsRefusedAsSuchAPictureIs) {
  TDocument saved(dir.Path);
  saved.Background = NoiseBitmap(20, 10, 3);
  saved.NewBitmapLayer(40, 30)->Bitmap.Clear(0x80402010u);
  const auto file = dir / "big layer.qtx";
  SaveTexture2(saved, file, false);
  TDocument doc(dir.Path);
  try {
    LoadTexture2(doc, file, false, 4096);
    ADD_FAILURE() << "no error";
  } catch (const ELoadError& e) {
    EXPECT_EQ(std::string(e.what()), "Load Error : File \"" + file.string() +
                                         "\" is too large (40 x 30 pixels take 4800 bytes; the memory limit for a "
                                         "picture is 4096 bytes)");
  }
  EXPECT_EQ(doc.LayerCount(), 0);
  ASSERT_EQ(LoadTexture2(doc, file, false, 4800), TLoadResult::Loaded);
  ExpectSameDocument(saved, doc);
  TDocument undone(dir.Path);
  ASSERT_EQ(LoadTexture2(undone, file, true, 16), TLoadResult::Loaded);
  ExpectSameDocument(saved, undone);
}

// Thousands of layers move the progress bar at a pace the eye can follow:
// a few layers step it once each, many step it ten times in all.
TEST_F(ContainerTest, ManyLayersStepTheProgressInProportion) {
  struct Case {
    int layers;
    int steps;  // reading: the background's step, then the layers'
  } cases[] = {{0, 1}, {3, 1 + 3}, {10, 1 + 10}, {4096, 1 + 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layers);
    TDocument doc(dir.Path);
    doc.Background.SetSize(2, 2);
    for (int i = 0; i < c.layers; ++i) doc.NewBitmapLayer(0, 0);
    TSilentProgress progress;
    SetProgress(&progress);
    const std::string bytes = EncodeContainer(doc);
    const int written = progress.Steps;
    progress.Steps = 0;
    TDocument back(dir.Path);
    const TLoadResult result = DecodeContainer(bytes, back);
    SetProgress(nullptr);
    ASSERT_EQ(result, TLoadResult::Loaded);
    EXPECT_EQ(back.LayerCount(), c.layers);
    EXPECT_EQ(written, c.steps);
    EXPECT_EQ(progress.Steps, c.steps);
  }
}

// A document of more layers, or more layer settings, than a document may
// have is refused before its blocks are read, saying what it holds and the
// bound; the document stays as it was. At the bounds it opens: the most
// layers, and settings of many layers with long names.
TEST_F(ContainerTest, DocumentsPastTheirBoundsAreRefusedSayingWhy) {
  const auto lines = [](const std::string& line, size_t count) {
    std::string text;
    text.reserve(line.size() * count);
    for (size_t i = 0; i < count; ++i) text += line;
    return text;
  };
  std::string longNames = "[Info]\r\nLC=" + std::to_string(kMaxLayers) + "\r\n";
  for (int n = 1; n <= kMaxLayers; ++n) longNames += "LN" + std::to_string(n) + "=" + std::string(200, 'n') + "\r\n";
  const std::string many = std::to_string(kMaxLayers + 1);
  const std::string past = "holds " + many + " layers, more than the " + std::to_string(kMaxLayers) + " a document may have";
  struct Case {
    const char* what;
    std::string bytes;
    std::string said;  // empty: it opens
    int layers = 0;
  } cases[] = {
      {"the most layers", Craft("[Info]\r\nLC=" + std::to_string(kMaxLayers) + "\r\n", kMaxLayers), "", kMaxLayers},
      {"one layer more", Craft("[Info]\r\nLC=" + many + "\r\n", kMaxLayers + 1), past},
      {"the mask first and one layer more",
       Craft("[Info]\r\nLC=" + std::to_string(kMaxLayers) + "\r\nML=1\r\n", kMaxLayers + 1), past},
      {"a million layers", Craft("[Info]\r\nLC=1048576\r\n", 2),
       "holds 1048576 layers, more than the " + std::to_string(kMaxLayers) + " a document may have"},
      {"long names of the most layers", Craft(longNames, kMaxLayers), "", kMaxLayers},
      // Short lines that name nothing, more than 16 a layer: each costs its
      // time to go through.
      {"many short lines", Craft("[Info]\r\n" + lines("a=\r\n", size_t(kMaxLayers) * 16 + 64)),
       "holds more lines of layer settings than the " + std::to_string(kMaxLayers * 16 + 64) + " a document may have"},
      {"the most lines", Craft("[Info]\r\n" + lines("a=\r\n", size_t(kMaxLayers) * 16 + 62)), "", 0},
      // 16.5 MiB in UTF-16 of lines that name nothing (17 MiB, rounded up).
      {"settings past the bound", Craft("[Info]\r\n" + lines("a=\r\n", (size_t(33) << 19) / 8)),
       "holds 17 MiB of layer settings, more than the 16 MiB a document may hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TDocument doc(dir.Path);
    doc.Background = NoiseBitmap(3, 3, 6);
    doc.NewBitmapLayer(2, 2);
    const auto file = dir / "bounds.qtx";
    test::WriteBytes(file, c.bytes);
    if (c.said.empty()) {
      ASSERT_EQ(LoadTexture2(doc, file, false), TLoadResult::Loaded);
      EXPECT_EQ(doc.LayerCount(), c.layers);
      continue;
    }
    try {
      LoadTexture2(doc, file, false);
      ADD_FAILURE() << "no error";
    } catch (const ELoadError& e) {
      EXPECT_EQ(std::string(e.what()), "Load Error : File \"" + file.string() + "\" " + c.said);
    }
    EXPECT_EQ(doc.Background.Width(), 3);
    EXPECT_EQ(doc.LayerCount(), 1);
  }
}

}  // namespace
}  // namespace qtx
