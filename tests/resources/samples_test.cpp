// The sample documents of "Open Samples" are shipped in the program folder's
// Samples folder, and each opens with the container reader as a layered
// document with its blend modes and opacities.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "codecs/picture_loader.h"
#include "document/blend_modes.h"
#include "document/document.h"
#include "os/folders.h"
#include "document/document_container.h"
#include "test_support.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

struct TShippedLayer {
  const char* Name;
  const char* Blend;
  int MasterAlpha;
};

struct TShippedSample {
  const char* File;
  int Width, Height;
  std::vector<TShippedLayer> Layers;  // bottom first
};

const std::vector<TShippedSample>& ShippedSamples() {
  static const std::vector<TShippedSample> samples = {
      {"Sandy Beach.qtx", 480, 360, {{"Sea", "Normal", 235}, {"Wet Sand", "Multiply", 179}, {"Foam", "Screen", 230}}},
      {"Marble Hall.qtx", 480, 360, {{"Black Marble", "Normal", 255}, {"Grout", "Multiply", 217}, {"Gloss", "Screen", 115}}},
      {"Northern Lights.qtx", 480, 360, {{"Aurora", "Screen", 255}, {"Halo", "Additive", 115}, {"Mountains", "Normal", 255}}},
      {"Lava Flow.qtx", 480, 360, {{"Crust", "Normal", 255}, {"Glow", "Screen", 191}}},
  };
  return samples;
}

void PrintTo(const TShippedSample& s, std::ostream* os) { *os << s.File; }

fs::path SamplesFolder() { return GetExeFolder() / "Samples"; }

std::string BlendName(const TBitmapLayer& layer) {
  const int index = ViewBlendIndexOf(layer.Bitmap.OnPixelCombine);
  const auto names = ViewBlendModeNames();
  return index >= 0 && index < int(names.size()) ? names[size_t(index)] : "?";
}

class ShippedSample : public ::testing::TestWithParam<TShippedSample> {};

TEST_P(ShippedSample, OpensWithItsLayers) {
  const TShippedSample& want = GetParam();
  const fs::path file = SamplesFolder() / want.File;
  ASSERT_TRUE(fs::is_regular_file(file)) << file;
  test::TTempDir work;
  TDocument doc(work.Path);
  ASSERT_EQ(LoadTexture2(doc, file, false), TLoadResult::Loaded);
  EXPECT_EQ(doc.FileName, file.string());
  EXPECT_EQ(doc.Background.Width(), want.Width);
  EXPECT_EQ(doc.Background.Height(), want.Height);
  ASSERT_EQ(doc.LayerCount(), int(want.Layers.size()));
  EXPECT_EQ(doc.Selection(), nullptr);
  std::set<std::string> blends;
  for (int i = 0; i < doc.LayerCount(); ++i) {
    const auto* layer = dynamic_cast<const TBitmapLayerPlus*>(doc.Layer(i));
    ASSERT_NE(layer, nullptr) << i;
    EXPECT_EQ(layer->LayerName, want.Layers[size_t(i)].Name) << i;
    EXPECT_EQ(BlendName(*layer), want.Layers[size_t(i)].Blend) << layer->LayerName;
    EXPECT_EQ(layer->Bitmap.MasterAlpha, want.Layers[size_t(i)].MasterAlpha) << layer->LayerName;
    EXPECT_TRUE(layer->Visible) << layer->LayerName;
    // The layer lies inside the image at its bitmap's own size.
    const TRect r = layer->PixelRect();
    EXPECT_FALSE(layer->Bitmap.Empty()) << layer->LayerName;
    EXPECT_EQ(r.Right - r.Left, layer->Bitmap.Width()) << layer->LayerName;
    EXPECT_EQ(r.Bottom - r.Top, layer->Bitmap.Height()) << layer->LayerName;
    EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= want.Width && r.Bottom <= want.Height) << layer->LayerName;
    blends.insert(BlendName(*layer));
  }
  EXPECT_GE(blends.size(), 2u) << "a sample shows more than one blend mode";
}

// The open dialog previews a sample through the picture loader, which reads
// the container's leading picture: the composite at the image's size.
TEST_P(ShippedSample, PreviewIsTheComposite) {
  const TShippedSample& want = GetParam();
  TBitmap32 preview;
  ASSERT_NO_THROW(LoadPictureFile(SamplesFolder() / want.File, preview));
  EXPECT_EQ(preview.Width(), want.Width);
  EXPECT_EQ(preview.Height(), want.Height);
}

INSTANTIATE_TEST_SUITE_P(Samples, ShippedSample, ::testing::ValuesIn(ShippedSamples()),
                         [](const auto& info) {
                           std::string name = fs::path(info.param.File).stem().string();
                           std::erase(name, ' ');
                           return name;
                         });

// The open dialog proposes "Sandy Beach.qtx"; every document in the folder is
// one of the samples above.
TEST(ShippedSamples, FolderHoldsExactlyTheSamples) {
  std::set<std::string> expected, found;
  for (const TShippedSample& s : ShippedSamples()) expected.insert(s.File);
  ASSERT_TRUE(expected.count("Sandy Beach.qtx"));
  ASSERT_TRUE(fs::is_directory(SamplesFolder()));
  for (const auto& entry : fs::directory_iterator(SamplesFolder())) found.insert(entry.path().filename().string());
  EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace qtx
