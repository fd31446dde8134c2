// Files longer than their reader takes, for every reader of whole files and
// every reader of documents:
// the input's first byte picks the reader, the next four (little-endian) how
// many KiB the file holds past the reader's limit, and the rest is the
// file's start; the file is then lengthened with zeros up to its size
// without writing them. Pictures are read within the fuzzing budget, so the
// limit is a little under 100 MiB and the files reach a few GiB: a reader
// that read such a file whole would hold more than the run's memory allows.
// Each refuses with its declared error (a reader that reads the file whole
// always, before it reads any more than a header), or reads no more than
// its header says.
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
#include "exchange_bmp.h"
#include "fuzz_file_sizes.h"
#include "fuzz_targets.h"
#include "gallery/library_mail.h"
#include "gr32/vector_map.h"
#include "services/language_manager.h"
#include "textures/tool_file.h"
#include "tools/image_warping.h"
#include "tools/model_3ds.h"

namespace qtx::fuzz {

namespace {

// Reads the file; true when the reader refused it with its declared error.
using TRead = bool (*)(const std::filesystem::path& file);

template <typename Error, typename Read>
bool Refused(Read read) {
  try {
    read();
  } catch (const Error&) {
    return true;
  }
  return false;
}

// A picture reader's refusal leaves the bitmap as it was.
template <typename Load>
bool CodecRefused(Load load) {
  TBitmap32 b(2, 2);
  bool refused = false;
  try {
    load(b);
  } catch (const EFileError&) {
    refused = true;
  } catch (const EPictureError&) {
    refused = true;
  }
  Expect(b.Width() == 2);
  return refused;
}

bool PictureRefused(const std::filesystem::path& file) {
  return CodecRefused([&](TBitmap32& b) { LoadPictureFile(file, b, kPictureBudget); });
}

struct TSizedReader {
  uint64_t Limit;
  bool ReadsWhole;  // else it reads what its header names
  TRead Read;
};

const uint64_t kPictureLimit = uint64_t(PictureLibraryMemoryLimit(kPictureBudget));

// In the order of kFileSizeReaders.
const TSizedReader kReaders[] = {
    {kPictureLimit, true, PictureRefused},
    {kPictureLimit, true, PictureRefused},
    {kPictureLimit, true, PictureRefused},
    {kPictureLimit, true, PictureRefused},
    {kPictureLimit, true, PictureRefused},
    {kPictureLimit, true, PictureRefused},
    {kPictureLimit, true, PictureRefused},
    {kPictureLimit, true, PictureRefused},
    {kPictureLimit, true,
     [](const std::filesystem::path& f) { return CodecRefused([&](TBitmap32& b) { LoadPngToBitmap32(f, b, kPictureBudget); }); }},
    {kPictureLimit, true,
     [](const std::filesystem::path& f) { return CodecRefused([&](TBitmap32& b) { LoadJpegToBitmap32(f, b, kPictureBudget); }); }},
    {kPictureLimit, true,
     [](const std::filesystem::path& f) { return CodecRefused([&](TBitmap32& b) { LoadGifFile(f, b, nullptr, kPictureBudget); }); }},
    {kPictureLimit, true,
     [](const std::filesystem::path& f) { return CodecRefused([&](TBitmap32& b) { LoadTiffFile(f, b, kPictureBudget); }); }},
    {kPictureLimit, true,
     [](const std::filesystem::path& f) { return CodecRefused([&](TBitmap32& b) { LoadIcoFile(f, b, kPictureBudget); }); }},
    {kPictureLimit, true,
     [](const std::filesystem::path& f) { return CodecRefused([&](TBitmap32& b) { LoadBmpToBitmap32(f, b, kPictureBudget); }); }},
    {kPictureLimit, true,
     [](const std::filesystem::path& f) {
       return CodecRefused([&](TBitmap32& b) { LoadCvxToBitmap32(f, b, MainGenerator, kPictureBudget); });
     }},
    {kPictureLimit, false,
     [](const std::filesystem::path& f) {
       TVectorMap map;
       return Refused<EMeshFileError>([&] { LoadMeshFile(f, map, kPictureBudget); });
     }},
    {kPictureLimit, true,
     [](const std::filesystem::path& f) {
       TBitmap32 image(2, 2);
       TByteMap mask;
       const bool refused = Refused<ELoadError>([&] { ReadExchangeFile(f, image, mask, kPictureBudget); });
       Expect(image.Width() == 2);
       return refused;
     }},
    {kPictureLimit, false,
     [](const std::filesystem::path& f) {
       ReadHandOffFile(f, 1, 0);
       return false;
     }},
    // The pixels of a BMP whose header the file's start holds lie in that
    // start (the plug-in's own limit allows pictures of 768 MB).
    {kPictureLimit, false,
     [](const std::filesystem::path& f) {
       const std::string head = ReadFileHead(f, 1 << 20);
       try {
         plugin::CheckBmpHeader(head, head.size());
       } catch (const plugin::EExchangeFileError&) {
         return false;
       }
       return Refused<plugin::EExchangeFileError>([&] { plugin::LoadExchangeBmp(f); });
     }},
    {kMaxTextFileBytes, true,
     [](const std::filesystem::path& f) { return Refused<EFileError>([&] { ReadTextFileBytes(f); }); }},
    {uint64_t(kMaxToolFileSize), true,
     [](const std::filesystem::path& f) {
       std::vector<std::string> lines;
       return Refused<EToolFileError>([&] { ReadToolFileText(f, lines); });
     }},
    {uint64_t(k3dsMaxFileSize), true,
     [](const std::filesystem::path& f) {
       File3ds model;
       return !Load3DSFile(model, f);
     }},
    // Documents have no bound of their own: a file of a few GiB is refused
    // from its start, its trailer and its declared sizes, never read whole.
    {kPictureLimit, false,
     [](const std::filesystem::path& f) {
       TDocument doc(Scratch().Path);
       return Refused<ELoadError>([&] { LoadTexture2(doc, f, false, kPictureBudget); });
     }},
    {kPictureLimit, false,
     [](const std::filesystem::path& f) {
       IsNewerContainer(f);
       return false;
     }},
    {kPictureLimit, false,
     [](const std::filesystem::path& f) { return Refused<ELoadError>([&] { LoadTexture1(f, kPictureBudget); }); }},
    {kMaxSettingsFileBytes, true,
     [](const std::filesystem::path& f) { return Refused<EFileError>([&] { TMemIniFile{f}; }); }},
    {kMaxLanguageFileBytes, true,
     [](const std::filesystem::path& f) { return Refused<EFileError>([&] { ReadLanguageConstants(f); }); }},
    // The scan reads a header; a language it offers cannot be chosen.
    {kMaxLanguageFileBytes, false,
     [](const std::filesystem::path& f) {
       TLanguageManager languages;
       languages.ScanForLangFiles(f.parent_path(), f.filename().string(), false);
       if (languages.LanguageCount() > 1) {
         languages.SetLanguageID(languages.LanguageIDs(1));
         Expect(languages.LanguageID() == kDefaultLanguageID && !languages.LoadError().empty());
       }
       return false;
     }},
    {kMaxMailAttachmentBytes, true,
     [](const std::filesystem::path& f) {
       TLibraryMail mail;
       mail.Attachments = {f};
       return Refused<EFileError>([&] { ComposeLibraryMail(mail, "b"); });
     }},
};
static_assert(std::size(kReaders) == std::size(kFileSizeReaders));

}  // namespace

void FuzzFileSizes(std::string_view input) {
  if (input.size() < 5) return;
  const size_t which = uint8_t(input[0]) % std::size(kReaders);
  const TSizedReader& reader = kReaders[which];
  uint64_t extraKiB = 0;
  for (int i = 0; i < 4; ++i) extraKiB |= uint64_t(uint8_t(input[1 + i])) << (8 * i);
  // Past the limit by up to 4 GiB.
  const uint64_t size = reader.Limit + 1 + (extraKiB % (uint64_t(4) << 20)) * 1024;
  const std::filesystem::path file = Scratch().Write(kFileSizeReaders[which].FileName, input.substr(5));
  std::filesystem::resize_file(file, size);
  const bool refused = reader.Read(file);
  if (reader.ReadsWhole) Expect(refused);
  std::error_code ec;
  std::filesystem::remove(file, ec);
}

}  // namespace qtx::fuzz
