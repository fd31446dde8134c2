// Writes the seed inputs of every fuzz target: small valid files made with
// the program's own writers (and, for icons, put together here), one folder
// per target under the folder given as the argument.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "codecs/bmp_codec.h"
#include "codecs/gif_codec.h"
#include "codecs/jpeg_codec.h"
#include "codecs/png_codec.h"
#include "codecs/tiff_codec.h"
#include "costly_objects.h"
#include "costly_pictures.h"
#include "document/document.h"
#include "numerics/random.h"
#include "document/document_container.h"
#include "old_container_writer.h"
#include "plugins/test_module_writer.h"
#include "metafile_writer.h"
#include "document/exchange_stream.h"
#include "engine/scrambled_picture.h"
#include "fuzz/fuzz_file_sizes.h"
#include "gr32/vector_map.h"
#include "ini/ini_file.h"
#include "tools/image_warping.h"
#include "document/file_errors.h"
#include "exchange_bmp.h"
#include "gallery/gallery_macro.h"
#include "gallery/gallery_values.h"
#include "palette/palette_catalogue.h"
#include "services/language_manager.h"
#include "shell/sister_program.h"
#include "textures/stage_list.h"
#include "text/text_codec.h"
#include "engine/gradient_string.h"
#include "textures/tool_file.h"
#include "tools/model_3ds_writer.h"

namespace fs = std::filesystem;

namespace qtx {
namespace {

TBitmap32 Noise(int w, int h, uint32_t seed) {
  TBitmap32 b(w, h);
  TRandomLcg g{seed};
  for (int i = 0; i < w * h; ++i) b.Bits()[i] = g.Step();
  return b;
}

void PutLE(std::string& s, uint32_t v, int size) {
  for (int i = 0; i < size; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

// An icon of one image: a PNG file, or the 32-bit DIB of a bitmap file
// (its header without the file header, the height counting the mask rows).
std::string Icon(const std::string& image, int height, bool dib) {
  std::string body = image;
  if (dib) {
    body = image.substr(14);
    const uint32_t rows = uint32_t(2 * height);
    for (int i = 0; i < 4; ++i) body[8 + i] = char((rows >> (8 * i)) & 0xFF);
    body += std::string(size_t(height) * 4, '\0');  // mask rows of up to 32 pixels
  }
  std::string s;
  PutLE(s, 0, 2);
  PutLE(s, 1, 2);
  PutLE(s, 1, 2);
  s += std::string("\x10\x10\x00\x00", 4);
  PutLE(s, 1, 2);
  PutLE(s, 32, 2);
  PutLE(s, uint32_t(body.size()), 4);
  PutLE(s, 22, 4);
  return s + body;
}

// A container of the given key text over the given blocks (a 4-byte
// stand-in for the preview first), as the writer lays one out; the key text
// in UTF-16, or as its bytes stand (8-bit) when `asBytes`.
std::string DocumentBytes(const std::string& keyText, const std::string& blocks, bool asBytes = false) {
  TByteWriter w;
  w.Bytes("\xFF\xD8\xFF\xD9");
  const uint32_t J = uint32_t(w.Position());
  w.Bytes(blocks);
  const uint32_t T = uint32_t(w.Position());
  w.Bytes(asBytes ? keyText : EncodeText(keyText, TTextEncoding::Utf16LE));
  w.U32(J);
  w.U32(T);
  return w.Take();
}

// Documents that cost far more than their size: 4096 empty layers in 32 KB,
// which the program once took minutes to open (read, then shown in the
// layer palette), 1,048,576 in 8 MB (157 s and 968 MB in the program) and a
// key text of 4 MiB of "a=" lines (the 128 MiB one kept the program busy
// past 300 s at 4 GB), both past the step's limit of time (it lets this
// target's inputs be that long); layer counts and block sizes the file
// cannot hold.
void AddDocumentSeeds(std::map<std::string, std::vector<std::string>>& seeds) {
  const std::string emptyBlock(8, '\0');
  // Empty layers over a 1 x 1 background.
  const auto emptyLayers = [&](int layers) {
    std::string blocks("\x01\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\xFF", 12);
    blocks.reserve(blocks.size() + size_t(layers) * emptyBlock.size());
    for (int i = 0; i < layers; ++i) blocks += emptyBlock;
    return blocks;
  };
  const std::string manyLayers = DocumentBytes("[Info]\r\nQTX=12120\r\nLC=4096\r\n\r\n", emptyLayers(4096));
  const std::string millionLayers = emptyLayers(1 << 20);
  std::string emptyKeys = "[Info]\r\n";
  while (emptyKeys.size() < (size_t(4) << 20) - 64) emptyKeys += "a=\r\n";
  seeds["document_open"] = {seeds["container"].front(), manyLayers,
                            DocumentBytes("[Info]\r\nQTX=12120\r\nLC=1048576\r\n", millionLayers),
                            DocumentBytes(emptyKeys, emptyLayers(0), true)};
  TByteWriter huge;
  huge.Int32(16000);
  huge.Int32(16000);
  huge.Bytes(std::string(64, '\x7F'));
  seeds["container"].push_back(manyLayers);
  seeds["container"].push_back(DocumentBytes("[Info]\r\nLC=1048576\r\n", emptyBlock + emptyBlock));
  seeds["container"].push_back(DocumentBytes("[Info]\r\nLC=0\r\n", huge.Take()));
}

std::map<std::string, std::vector<std::string>> Seeds(const fs::path& work) {
  const TBitmap32 small = Noise(5, 4, 1), tiny = Noise(2, 2, 2);
  TBitmap32 grey(16, 16);
  for (int i = 0; i < 256; ++i) grey.Bits()[i] = Gray32(uint8_t(i));
  std::map<std::string, std::vector<std::string>> seeds;
  seeds["png"] = {EncodePng(small), EncodePng(tiny, 0)};
  seeds["jpeg"] = {EncodeJpeg(grey, 80), EncodeJpeg(grey, 80, true, false), EncodeJpeg(small, 90, false, true)};
  TGifWriteOptions transparent;
  transparent.Transparent = true;
  transparent.TransparentColour = small.Bits()[0];
  seeds["gif"] = {EncodeGif(small, TGifWriteOptions{}), EncodeGif(grey, transparent)};
  seeds["gif_transparency"] = seeds["gif"];
  seeds["tiff"] = {EncodeTiff(small, false), EncodeTiff(tiny, true)};
  seeds["bmp"] = {EncodeBmp32(small), EncodeBmp32(tiny)};
  seeds["ico"] = {Icon(EncodeBmp32(small), small.Height(), true), Icon(EncodePng(tiny), 2, false)};
  // Small frames keep the runs fast; the drawings bring every kind of record.
  seeds["metafile"] = {test::metafile::DrawingEmf(), test::metafile::DrawingWmf(),
                       test::metafile::TWmfWriter(std::nullopt).WindowExt(40, 30).Rectangle(2, 2, 20, 20).Finish(),
                       test::metafile::TEmfWriter(40, 30).Ellipse(1, 1, 30, 20).Finish()};

  TDocument doc(work);
  doc.Background = Noise(6, 4, 3);
  TBitmapLayerPlus* layer = doc.NewBitmapLayer(3, 2);
  layer->Bitmap.Clear(0x80FF0000u);
  layer->LayerName = "Red";
  seeds["container"] = {EncodeContainer(doc)};
  seeds["undo_snapshot"] = seeds["container"];
  AddDocumentSeeds(seeds);
  seeds["old_container"] = {test::old::Container(small, {tiny, Noise(3, 1, 4)}, "[Info]\r\nL1=1\r\nT1=1\r\nM1=99\r\nC2=3\r\n"),
                            test::old::Container(tiny, {}, "")};

  TByteMap mask;
  mask.SetSize(2, 2);
  seeds["exchange_stream"] = {EncodeExchangeStream(tiny, mask), EncodeExchangeStream(small, TByteMap())};
  const fs::path handOff = work / "data.cfg";
  WriteHandOffFile(handOff, "/home/user/Pictures/photo \xC3\xA9t\xC3\xA9.png");
  std::ifstream in(handOff, std::ios::binary);
  seeds["hand_off"] = {std::string(std::istreambuf_iterator<char>(in), {})};
  // The image file's length (four bytes), the image file, the alpha picture.
  const fs::path sister = work / "data.QTXX2";
  for (const TBitmap32* image : {&small, &tiny}) {
    WriteSisterExchangeFiles(*image, sister);
    std::ifstream imageIn(sister, std::ios::binary), alphaIn(SisterAlphaFile(sister), std::ios::binary);
    const std::string imageBytes(std::istreambuf_iterator<char>(imageIn), {});
    std::string seed;
    PutLE(seed, uint32_t(imageBytes.size()), 4);
    seeds["sister_exchange"].push_back(seed + imageBytes + std::string(std::istreambuf_iterator<char>(alphaIn), {}));
  }
  fs::remove(sister);
  fs::remove(SisterAlphaFile(sister));
  // The 64-bit plug-in's exchange file as the plug-in writes it and as the
  // main program writes it back; a paletted one, and one whose colour count
  // once made the reader ask for gigabytes.
  {
    plugin::TExchangeImage image(3, 2, 3);
    for (size_t i = 0; i < image.Data.size(); ++i) image.Data[i] = uint8_t(i * 37);
    const fs::path bmp = work / "temp.qtxx2";
    plugin::SaveExchangeBmp(image, bmp);
    std::ifstream bmpIn(bmp, std::ios::binary);
    seeds["exchange_bmp"] = {std::string(std::istreambuf_iterator<char>(bmpIn), {}), EncodeBmp32(small)};
    fs::remove(bmp);
    for (uint32_t used : {256u, 0xFFFFFFFFu}) {
      const uint32_t entries = used == 256 ? 256 : 0;
      std::string paletted = "BM";
      PutLE(paletted, 54 + 4 * entries + 4, 4);
      PutLE(paletted, 0, 4);
      PutLE(paletted, 54 + 4 * entries, 4);
      for (uint32_t v : {40u, 1u, 1u}) PutLE(paletted, v, 4);
      PutLE(paletted, 1, 2);
      PutLE(paletted, 8, 2);
      for (uint32_t v : {0u, 4u, 0u, 0u, used, 0u}) PutLE(paletted, v, 4);
      for (uint32_t e = 0; e < entries; ++e) PutLE(paletted, 0x00010101u * e, 4);
      PutLE(paletted, 1, 4);
      seeds["exchange_bmp"].push_back(paletted);
    }
  }

  const std::string gradient = EncodeGradient({0xFF000000u, 0xFFFF8000u, 0x80FFFFFFu}, {0.0f, 0.25f, 1.0f});
  seeds["gradient_string"] = {gradient, EncodeGradient({0xFF102030u}, {0.5f})};
  seeds["gradient_presets"] = {"G0=" + gradient + "\r\nSunset=" + gradient + "\r\n\r\nnot a preset\n"};
  const std::string ini = "[QTX]\r\nShowCmd=1\r\nRatio=0.75\r\nName=\"quoted value\"\r\n\r\n[MRU]\r\nItem_0=C:\\a.png\r\n";
  seeds["ini"] = {ini, EncodeText(ini + "Caf\xC3\xA9=1\r\n", TTextEncoding::Utf16LE),
                  EncodeText("[A]\r\nB=\xC3\xA9t\xC3\xA9\r\n", TTextEncoding::Ansi)};
  seeds["number_text"] = {"3.25", "-1.5E-7", "$7FFFFFFF", "-0x80000000", "a, \"b \"\"c\"\"\",,d"};
  const std::string tool = "[Info]\r\nTag=44001\r\nQTX=12120\r\nTPack=TP22\r\n\r\n[0]\r\nP1=1.5\r\nMap=wood.jpg\r\n\r\n"
                           "[Grad]\r\nG0=" + gradient + "\r\n\r\n[Data]\r\n0=\"Emboss 1,2\"\r\n1=Say \"hi\"\r\n\r\n"
                           "[Filter]\r\nInfos=Caf\xC3\xA9\r\nAuthor=Team\r\n\r\n";
  std::string bmpIcon = "BM6";
  bmpIcon.resize(64, '\x40');
  seeds["tool_file"] = {ComposeToolFile(EncodeJpeg(tiny, 90), tool), ComposeToolFile(bmpIcon, "[Info]\r\nTag=900\r\n"),
                        "ICON[Info]\rTag=900\n" + std::string("\x04\x00\x00\x00", 4)};

  const TGalleryList& list = TGalleryList::BuiltIn();
  seeds["gallery_list"] = {list.NormalizedText(), "[Blur]\r\nGaussian Blur=3\r\nMedian=64000\r\n"};
  const TGalleryValues values;
  std::vector<std::string> macros;
  for (const char* effect : {"Gaussian Blur", "Glass", "Cellular 2", "Watercolor Painting", "Painterly",
                             "Brush Stroke Texture", "Threshold"})
    macros.push_back(FilterToMacro(values, list, effect, effect, 1234));
  macros.push_back("\"*" + macros[0] + "\"");
  macros.push_back(MakeSeamlessLine(true, 5));
  seeds["gallery_macro"] = macros;
  seeds["stage_list"] = {StageListText(macros)};
  seeds["effect_defaults"] = {EffectDefaultsBytes()};
  seeds["library_account"] = {
      "[Library]\r\nSmtpHost=mail.example.org\r\nSmtpPort=587\r\nSmtpUser=me@example.org\r\n"
      "SmtpPassword=secret\r\nRecipient=<library@example.org>\r\nCaFile=/etc/ssl/extra.pem\r\n",
      "[Library]\r\nSmtpHost=h\xC3\xA9te\r\nRecipient=a@b\r\n"};
  std::string palette;
  const std::vector<std::string>& builtIn = BuiltInPaletteList();
  for (size_t i = 0; i < std::min<size_t>(builtIn.size(), 40); ++i) palette += builtIn[i] + "\r\n";
  seeds["base_palette_list"] = {palette, "gal,A\r\ntlx,B\r\nbtn,-1000001,x,x,-1\r\ngal,a\r\ntlx,b\r\nbtn,2,\"y\",y,3\r\n"};
  seeds["user_tools"] = {"Textures/Mixable/Mine.qvx\nOwn/Box/Other.tool.qvx\nOwn/Box/deeper/x.qvx\nA,B/Box/y.qvx\n"};

  // A textured pyramid, two objects sharing a material, and a light with its colour.
  const T3dsObject pyramid{"Pyramid", {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}, {0, 0, 1}},
                           {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}}, {{0, 0}, {1, 0}, {0.5f, 1}, {0.5f, 0.5f}}, "Skin"};
  T3dsObject plain = pyramid;
  plain.Name = "Plain";
  plain.Coords.clear();
  T3dsChunkWriter lamp;
  lamp.Begin(k3dsMain).Begin(k3dsEditor).Begin(k3dsNamedObject).Name("Lamp").Begin(k3dsLight);
  lamp.Float(1).Float(2).Float(3).Begin(k3dsColour).Float(1).Float(0.5f).Float(0).End().End().End();
  lamp.Begin(k3dsNamedObject).Name("Eye").Begin(k3dsCamera).Float(0).Float(0).End().End().End().End();
  seeds["model_3ds"] = {Compose3ds({pyramid}), Compose3ds({pyramid, plain}, 4), lamp.Bytes()};

  // Plug-in modules: a Windows module with two descriptions and one of the
  // older kind, a native module, and a bare description.
  using test::TTestModuleWriter;
  const std::string blur = TTestModuleWriter::Description("Blur", "Soft", "BlurMain");
  TTestModuleWriter twoFilters, oldStyle;
  twoFilters.Resources = {{"PIPL", 0, 16000, blur}, {"PIPL", 0, 16001, TTestModuleWriter::Description("Edge", "Hard", "EdgeMain")}};
  oldStyle.Resources = {{"PIMI", 0, 1, std::string("\0\0Old\0", 6)}, {"_8BFM", 0, 1, std::string("\0\0Emboss\0", 9)}};
  seeds["plugin_module"] = {twoFilters.Write(), oldStyle.Write(), TTestModuleWriter::NativeModule({blur}), blur};
  seeds["plugin_parameters"] = {std::string("\x32\x00\x01\x00\x00\x00", 6), "params"};

  // Messages: the French message texts the program ships, then (after a zero
  // byte) a message box's text: a list's error whose section name reads as a
  // load error over and over, a reason inside a load error, a 3DS error
  // nested three deep. A language text of many parts with a long argument;
  // a message without a language.
  std::string french = "[$CONSTANTS]\r\n";
  for (const std::string& line : ReadLanguageConstants(fs::path(QTX_RESOURCES_FOLDER) / "Francais.lng"))
    if (line.starts_with("SMsg_")) french += line + "\r\n";
  std::string loadErrors;
  for (int i = 0; i < 200; ++i) loadErrors += "Load Error : ";
  const std::string nested = "The gallery list gives \"y\" for \"Blur\" in [" + loadErrors +
                             "x]: a whole number is expected.\n\rLoad Error : Cannot read \"/x\": it is a folder\r\r"
                             "Msg: chunk 4110 at byte 40: 12 vertices need 144 bytes at byte 46, but the chunk holds "
                             "only 6 more";
  std::string manyParts = "[$CONSTANTS]\r\nSMsg_LoadError=";
  for (int i = 0; i < 1000; ++i) manyParts += "%s";
  manyParts += "\\n%s\r\n";
  // A language whose text of a message nested in messages repeats its part
  // 16,384 times, and a message of 40 lines nesting it eight deep: each
  // level could make up to 256 KiB more than the one inside it.
  std::string repeating = "[$CONSTANTS]\r\nSMsg_3dsMessage=";
  for (int i = 0; i < 16384; ++i) repeating += "%s";
  std::string nestedLines;
  for (int line = 0; line < 40; ++line)
    nestedLines += "Msg: Msg: Msg: Msg: Msg: Msg: Msg: Msg: x" + std::to_string(line) + "\r\n";
  seeds["messages"] = {french + '\0' + nested, manyParts + '\0' + "Load Error : " + std::string(1000, 'a'),
                       std::string(1, '\0') + ELoadError("/x.qtx").what(), repeating + "\r\n" + '\0' + nestedLines};

  // Files longer than their readers take: the reader's number, 2 GiB past
  // its limit (in KiB), then the start of a file of its kind.
  std::map<std::string, std::vector<std::string>> starts = seeds;
  starts["cvx"] = {ScrambleCvx(EncodePng(small))};
  TVectorMap mesh;
  mesh.SetSize(3, 2);
  const fs::path meshFile = work / "mesh.msh";
  SaveMeshFile(meshFile, mesh);
  starts["mesh"] = {ReadFileBytes(meshFile)};
  fs::remove(meshFile);
  for (size_t i = 0; i < std::size(fuzz::kFileSizeReaders); ++i) {
    const fuzz::TFileSizeReader& reader = fuzz::kFileSizeReaders[i];
    std::string seed(1, char(i));
    PutLE(seed, uint32_t(2) << 20, 4);
    seeds["file_sizes"].push_back(seed + starts.at(reader.SeedTarget).at(size_t(reader.SeedIndex)));
  }
  // 100 MiB of zeros named as a document (4 MiB past the readers' limit):
  // its key text was parsed before the file was known to be a document (49 s
  // for the version check, past the step's limit of time). And a file of
  // the same size that starts as a document does, its key text of zeros
  // far longer than a document's may be.
  for (const char* name : {"big.qtx", "newer.qtx"}) {
    for (const std::string& start : {std::string(), std::string("\xFF\xD8", 2)}) {
      for (size_t i = 0; i < std::size(fuzz::kFileSizeReaders); ++i) {
        if (std::string(fuzz::kFileSizeReaders[i].FileName) != name) continue;
        std::string seed(1, char(i));
        PutLE(seed, uint32_t(4) << 10, 4);
        seeds["file_sizes"].push_back(seed + start);
      }
    }
  }

  // Small files that cost their readers far more than their size: an object
  // of 65535 faces on the same three corners (its normals took faces
  // squared: 76 s), a GIF of 35 bytes claiming a 16000 x 16000 screen (a
  // gigabyte, past the run's memory limit), a GIF cut where its image's data
  // starts and a TIFF of 126 bytes whose one strip was counted 16000 times.
  T3dsObject sameCorners{"Same corners", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {}, {}};
  sameCorners.Faces.assign(65535, {0, 1, 2});
  seeds["model_3ds"].push_back(Compose3ds({sameCorners}));
  // Objects whose equal normals do not come in runs: the tip of a cone of
  // 65,533 faces, each its own normal (8 s of CPU), and 65,535 faces on the
  // same corners with two normals alternating (9.9 s).
  seeds["model_3ds"].push_back(test::costly::ConeTip3ds(65533));
  seeds["model_3ds"].push_back(test::costly::AlternateNormals3ds(65535));
  seeds["gif"].push_back(test::costly::GifScreenOfOnePixel(16000));
  // The same screen and pixel with a comment of 94 KB after it: a comment
  // once counted as data that could describe the screen (3 GB in the
  // program, past the run's memory limit).
  seeds["gif"].push_back(test::costly::GifScreenOfOnePixelAndAComment(16000, 94 << 10));
  seeds["gif"].push_back(test::costly::GifCutAtItsData());
  seeds["tiff"].push_back(test::costly::TiffOfACountlessStrip());
  return seeds;
}

}  // namespace
}  // namespace qtx

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  fs::create_directories(root);
  const auto seeds = qtx::Seeds(root);
  for (const auto& [target, inputs] : seeds) {
    fs::remove_all(root / target);
    fs::create_directories(root / target);
    for (size_t i = 0; i < inputs.size(); ++i)
      std::ofstream(root / target / ("seed" + std::to_string(i)), std::ios::binary) << inputs[i];
  }
  fs::remove(root / "data.cfg");
  return 0;
}
