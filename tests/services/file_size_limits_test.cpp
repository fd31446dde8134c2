// Every reader that takes a whole file refuses one longer than it may hold
// before it reads anything, with one message that names the file, its size
// and the limit; a reader of one picture's file takes its limit from the
// picture memory budget. No reader lets a failed allocation out: memory the
// system cannot give ends in the reader's own error, and a reader that checks
// a header reads the header, not the file. Documents have no limit: they are
// read as they come.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <stdexcept>

#include "codecs/bmp_codec.h"
#include "codecs/gif_codec.h"
#include "codecs/ico_codec.h"
#include "codecs/jpeg_codec.h"
#include "codecs/picture_loader.h"
#include "codecs/png_codec.h"
#include "codecs/tiff_codec.h"
#include "document/document.h"
#include "document/document_container.h"
#include "document/exchange_stream.h"
#include "document/file_errors.h"
#include "engine/scrambled_picture.h"
#include "core/exchange_bmp.h"
#include "gallery/library_mail.h"
#include "gr32/vector_map.h"
#include "metafile_writer.h"
#include "services/language_manager.h"
#include "stream/byte_stream.h"
#include "test_support.h"
#include "text/text_codec.h"
#include "textures/tool_file.h"
#include "tools/image_warping.h"
#include "tools/model_3ds.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kSmallBudget = int64_t(16) << 20;
constexpr uint64_t kGiB = uint64_t(1) << 30;

// `head`, then zeros up to `size` bytes, without writing them (sparse).
fs::path SparseFile(const fs::path& file, const std::string& head, uint64_t size) {
  test::WriteBytes(file, head);
  fs::resize_file(file, size);
  return file;
}

// The first bytes of a mesh file as the mesh writer writes them.
std::string MeshHead(const fs::path& scratch) {
  TVectorMap map;
  map.SetSize(2, 2);
  SaveMeshFile(scratch, map);
  return test::ReadBytes(scratch).substr(0, 32);
}

// The header record of an enhanced metafile.
std::string EmfHead() { return test::metafile::TEmfWriter(4, 4).Finish().substr(0, 88); }

// What a reader's refusal says, from the error the reader declares.
template <typename Error, typename Read>
std::string RefusalOf(Read read) {
  try {
    read();
  } catch (const Error& e) {
    return e.what();
  }
  return "(read)";
}

TEST(FileSizeLimits, EveryWholeFileReaderRefusesAFilePastItsLimitBeforeReadingIt) {
  test::TTempDir dir;
  TBitmap32 kept(3, 2);
  // A picture reader refuses with EFileError or EPictureError.
  const auto picture = [&](std::function<void(const fs::path&, TBitmap32&)> read) {
    return [&kept, read](const fs::path& f) { return RefusalOf<std::runtime_error>([&] { read(f, kept); }); };
  };
  const uint64_t pictureLimit = uint64_t(PictureLibraryMemoryLimit(kSmallBudget));
  const std::string pictureWords = "the 96 MiB a picture file may hold (the memory limit for a picture is 16 MiB)";
  struct Case {
    const char* what;
    std::string name;
    std::string head;
    uint64_t limit;
    std::string limitWords;
    std::string before;  // what the message says before "Cannot read"
    std::function<std::string(const fs::path&)> read;
  } cases[] = {
      {"a PNG", "a.png", "\x89PNG\r\n\x1A\n", pictureLimit, pictureWords, "",
       picture([](const fs::path& f, TBitmap32& b) { LoadPictureFile(f, b, kSmallBudget); })},
      {"a JPEG", "a.jpg", "\xFF\xD8\xFF", pictureLimit, pictureWords, "",
       picture([](const fs::path& f, TBitmap32& b) { LoadPictureFile(f, b, kSmallBudget); })},
      {"a GIF", "a.gif", "GIF89a", pictureLimit, pictureWords, "",
       picture([](const fs::path& f, TBitmap32& b) { LoadPictureFile(f, b, kSmallBudget); })},
      {"a TIFF", "a.tif", "II*", pictureLimit, pictureWords, "",
       picture([](const fs::path& f, TBitmap32& b) { LoadPictureFile(f, b, kSmallBudget); })},
      {"an icon", "a.ico", std::string("\0\0\1\0", 4), pictureLimit, pictureWords, "",
       picture([](const fs::path& f, TBitmap32& b) { LoadPictureFile(f, b, kSmallBudget); })},
      {"a bitmap", "a.bmp", "BM", pictureLimit, pictureWords, "",
       picture([](const fs::path& f, TBitmap32& b) { LoadPictureFile(f, b, kSmallBudget); })},
      {"a metafile", "a.emf", EmfHead(), pictureLimit, pictureWords, "",
       picture([](const fs::path& f, TBitmap32& b) { LoadPictureFile(f, b, kSmallBudget); })},
      {"the PNG reader", "b.png", "", pictureLimit, pictureWords, "",
       picture([](const fs::path& f, TBitmap32& b) { LoadPngToBitmap32(f, b, kSmallBudget); })},
      {"the JPEG reader", "b.jpg", "", pictureLimit, pictureWords, "",
       picture([](const fs::path& f, TBitmap32& b) { LoadJpegToBitmap32(f, b, kSmallBudget); })},
      {"the GIF reader", "b.gif", "", pictureLimit, pictureWords, "",
       picture([](const fs::path& f, TBitmap32& b) { LoadGifFile(f, b, nullptr, kSmallBudget); })},
      {"the TIFF reader", "b.tif", "", pictureLimit, pictureWords, "",
       picture([](const fs::path& f, TBitmap32& b) { LoadTiffFile(f, b, kSmallBudget); })},
      {"the icon reader", "b.ico", "", pictureLimit, pictureWords, "",
       picture([](const fs::path& f, TBitmap32& b) { LoadIcoFile(f, b, kSmallBudget); })},
      {"the bitmap reader", "b.bmp", "", pictureLimit, pictureWords, "",
       picture([](const fs::path& f, TBitmap32& b) { LoadBmpToBitmap32(f, b, kSmallBudget); })},
      {"a scrambled picture", "a.cvx", "", pictureLimit, pictureWords, "",
       picture([](const fs::path& f, TBitmap32& b) { LoadCvxToBitmap32(f, b, MainGenerator, kSmallBudget); })},
      {"a mesh", "a.msh", MeshHead(dir / "mesh.msh"), pictureLimit, pictureWords, "",
       [](const fs::path& f) {
         TVectorMap map;
         return RefusalOf<EMeshFileError>([&] { LoadMeshFile(f, map, kSmallBudget); });
       }},
      {"an exchange file", "a.qtxx", "", pictureLimit, pictureWords, "Load Error : ",
       [&kept](const fs::path& f) {
         TByteMap mask;
         return RefusalOf<ELoadError>([&] { ReadExchangeFile(f, kept, mask, kSmallBudget); });
       }},
      {"a text file", "a.ini", "[A]\r\n", kMaxTextFileBytes, "the 128 MiB a text file may hold", "",
       [](const fs::path& f) { return RefusalOf<EFileError>([&] { ReadTextFileBytes(f); }); }},
      {"a tool file", "a.qvx", "", uint64_t(kMaxToolFileSize), "the 16 MiB a tool file may hold", "",
       [](const fs::path& f) {
         std::vector<std::string> lines;
         return RefusalOf<EToolFileError>([&] { ReadToolFileText(f, lines); });
       }},
      {"a 3DS object", "a.3ds", "", uint64_t(k3dsMaxFileSize), "the 64 MiB a 3DS object may hold", "",
       [](const fs::path& f) {
         File3ds model;
         T3dsLoadReport report;
         EXPECT_FALSE(Load3DSFile(model, f, &report));
         return report.ErrorText;
       }},
      {"a settings file", "settings.ini", "[A]\r\n", kMaxSettingsFileBytes, "the 16 MiB a settings file may hold", "",
       [](const fs::path& f) { return RefusalOf<EFileError>([&] { TMemIniFile{f}; }); }},
      {"a language file", "a.lng", "[$HEADER]\r\nLangName=Big\r\nLangID=1050\r\n", kMaxLanguageFileBytes,
       "the 16 MiB a language file may hold", "",
       [](const fs::path& f) { return RefusalOf<EFileError>([&] { ReadLanguageConstants(f); }); }},
      {"a mail attachment", "attached.jpg", "", kMaxMailAttachmentBytes, "the 16 MiB a mail attachment may hold", "",
       [](const fs::path& f) {
         TLibraryMail mail;
         mail.Attachments = {f};
         return RefusalOf<EFileError>([&] { ComposeLibraryMail(mail, "b"); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kept.SetSize(3, 2);
    const fs::path file = SparseFile(dir / c.name, c.head, c.limit + 1);
    const std::string message = c.read(file);
    const std::string size = std::to_string((c.limit + 1 + (uint64_t(1) << 20) - 1) >> 20) + " MiB";
    EXPECT_NE(message.find(c.before + "Cannot read \"" + file.string() + "\": the file holds " + size +
                           ", more than " + c.limitWords),
              std::string::npos)
        << message;
    EXPECT_EQ(kept.Width(), 3);
    fs::remove(file);
  }
  // At the limit the size is no reason to refuse: the reader reads on (and
  // finds zeros where its data should be).
  for (const Case& c : {cases[0], cases[17]}) {
    SCOPED_TRACE(c.what);
    const fs::path file = SparseFile(dir / c.name, c.head, c.limit);
    try {
      c.read(file);
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()).find("the file holds"), std::string::npos) << e.what();
    }
    fs::remove(file);
  }
}

// Files within the default limit that the memory cannot hold: each reader
// runs with 256 MiB of address space to spare on a file of 1 GiB, and ends
// in its own error (named here by what it says), never in std::bad_alloc. A
// reader that checks a header first refuses a file without one at once.
TEST(FileSizeLimits, NoReaderLetsAFailedAllocationOut) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  test::TTempDir dir;
  std::string bmpHead = "BM";
  for (const uint32_t v : {0u, 0u, 54u, 40u, 16384u, 16384u}) test::metafile::PutLE(bmpHead, v, 4);
  test::metafile::PutLE(bmpHead, 1, 2);   // planes
  test::metafile::PutLE(bmpHead, 24, 2);  // bits a pixel
  bmpHead.append(24, '\0');
  std::string handOff;
  test::metafile::PutLE(handOff, 4, 4);
  handOff += std::string("/\0x\0", 4);
  // A document's preview, then a background of 16000 x 16000 pixels, within
  // the picture memory limit.
  std::string layerHead = "\xFF\xD8\xFF\xD9";
  for (const uint32_t v : {16000u, 16000u}) test::metafile::PutLE(layerHead, v, 4);
  const struct {
    const char* what;
    std::string name;
    std::string head;
    std::function<void(const fs::path&)> read;
    std::string says;
  } cases[] = {
      {"a PNG", "big.png", "", [](const fs::path& f) { TBitmap32 b; LoadPictureFile(f, b); },
       "big\\.png\" is too large to be held in memory"},
      {"the PNG reader", "big2.png", "", [](const fs::path& f) { TBitmap32 b; LoadPngToBitmap32(f, b); },
       "big2\\.png\" is too large to be held in memory"},
      {"a scrambled picture", "big.cvx", "", [](const fs::path& f) { TBitmap32 b; LoadCvxToBitmap32(f, b); },
       "big\\.cvx\" is too large to be held in memory"},
      {"a mesh", "big.msh", MeshHead(dir / "mesh.msh"), [](const fs::path& f) { TVectorMap m; LoadMeshFile(f, m); },
       "big\\.msh\" is too large to be held in memory"},
      {"an exchange file", "big.qtxx", "",
       [](const fs::path& f) {
         TBitmap32 b;
         TByteMap m;
         ReadExchangeFile(f, b, m);
       },
       "Load Error : \".*big\\.qtxx\" is too large to be held in memory"},
      {"a hand-off file", "data.cfg", handOff,
       [](const fs::path& f) { throw std::runtime_error("path \"" + ReadHandOffFile(f, 1, 0) + "\""); },
       "path \"/x\""},
      {"a metafile without its header", "big.emf", "",
       [](const fs::path& f) { TBitmap32 b; LoadPictureFile(f, b); },
       "big\\.emf\" is not a valid metafile \\(no metafile header\\)"},
      {"the plug-in's exchange file without its header", "bad.qtxx2", "",
       [](const fs::path& f) { plugin::LoadExchangeBmp(f); }, "^not a BMP file$"},
      {"the plug-in's exchange file of 16384 x 16384 pixels", "big.qtxx2", bmpHead,
       [](const fs::path& f) { plugin::LoadExchangeBmp(f); }, "big\\.qtxx2"},
      // Documents have no size limit: they are read as they come, never whole.
      {"a file of zeros named as a document", "zeros.qtx", "",
       [](const fs::path& f) { TDocument d(f.parent_path()); LoadTexture2(d, f, false); },
       "zeros\\.qtx\" is not a Corvalin Pattern Loom document\\.$"},
      {"a document's version check", "probe.qtx", "",
       [](const fs::path& f) { throw std::runtime_error(IsNewerContainer(f) ? "newer" : "not newer"); },
       "^not newer$"},
      {"a document whose layer the memory cannot hold", "layer.qtx", layerHead,
       [](const fs::path& f) {
         // Its key text and trailer after the layer's 977 MiB of pixels.
         TByteWriter tail;
         tail.Bytes(EncodeText("[Info]\r\nLC=0\r\n", TTextEncoding::Utf16LE));
         tail.U32(4);
         tail.U32(uint32_t(kGiB));
         std::ofstream(f, std::ios::binary | std::ios::app) << tail.Data();
         TDocument d(f.parent_path());
         LoadTexture2(d, f, false);
       },
       "Load Error : \".*layer\\.qtx\" is too large to be held in memory$"},
      {"an old document", "old.qtx", "BM", [](const fs::path& f) { LoadTexture1(f); },
       "old\\.qtx\" is corrupted\\.$"},
      {"a settings file", "settings.ini", "", [](const fs::path& f) { TMemIniFile{f}; },
       "more than the 16 MiB a settings file may hold$"},
      {"a language file", "big.lng", "", [](const fs::path& f) { ReadLanguageConstants(f); },
       "more than the 16 MiB a language file may hold$"},
  };
  for (const auto& c : cases) {
    const fs::path file = SparseFile(dir / c.name, c.head, kGiB);
    EXPECT_EXIT(test::RunWithinMemory(size_t(256) << 20, [&] { c.read(file); }), ::testing::ExitedWithCode(0),
                c.says)
        << c.what;
    fs::remove(file);
  }
}

// Settings and language files within their bounds that the memory cannot
// hold end in the file's "too large to be held in memory", never in
// std::bad_alloc.
TEST(FileSizeLimits, TextsWithinTheirBoundsThatTheMemoryCannotHoldSaySo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  test::TTempDir dir;
  const struct {
    const char* what;
    std::string name;
    std::function<void(const fs::path&)> read;
  } cases[] = {
      {"a settings file", "settings.ini", [](const fs::path& f) { TMemIniFile{f}; }},
      {"a language file", "full.lng", [](const fs::path& f) { ReadLanguageConstants(f); }},
  };
  for (const auto& c : cases) {
    const fs::path file = SparseFile(dir / c.name, "[$HEADER]\r\n", uint64_t(15) << 20);
    EXPECT_EXIT(test::RunWithinMemory(size_t(4) << 20, [&] { c.read(file); }), ::testing::ExitedWithCode(0),
                c.name + "\" is too large to be held in memory$")
        << c.what;
  }
}

}  // namespace
}  // namespace qtx
