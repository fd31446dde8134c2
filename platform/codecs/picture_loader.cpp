#include "codecs/picture_loader.h"

#include <string>

#include "codecs/bmp_codec.h"
#include "codecs/gif_codec.h"
#include "codecs/ico_codec.h"
#include "codecs/jpeg_codec.h"
#include "codecs/metafile_codec.h"
#include "codecs/png_codec.h"
#include "codecs/tiff_codec.h"
#include "ini/ini_file.h"

namespace qtx {

namespace {

// The bitmap loader reads its file and information headers in one piece.
constexpr size_t kBitmapHeaderSize = 54;

enum class TPictureKind { Unknown, Png, Jpeg, Gif, Tiff, Ico, Bmp, Metafile };

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return out;
}

TPictureKind KindOfExtension(std::string_view extWithDot) {
  const std::string ext = LowerAscii(extWithDot);
  if (ext == ".png") return TPictureKind::Png;
  // Documents and tool files start with a JPEG picture; the decoder stops at
  // its end marker and never looks at what follows.
  if (ext == ".jpg" || ext == ".jpeg" || ext == ".qtx" || ext == ".qvx") return TPictureKind::Jpeg;
  if (ext == ".gif") return TPictureKind::Gif;
  if (ext == ".tif" || ext == ".tiff") return TPictureKind::Tiff;
  if (ext == ".ico") return TPictureKind::Ico;
  if (ext == ".bmp") return TPictureKind::Bmp;
  if (ext == ".emf" || ext == ".wmf") return TPictureKind::Metafile;
  return TPictureKind::Unknown;
}

// The decoders from memory name their subject "The picture data"; here it
// becomes the file.
template <typename Decode>
void DecodeNamed(const std::string& subject, Decode decode) {
  try {
    decode();
  } catch (const EPictureError& e) {
    throw WithSubject(e, subject);
  }
}

}  // namespace

bool IsKnownPictureExtension(std::string_view extWithDot) {
  return KindOfExtension(extWithDot) != TPictureKind::Unknown;
}

void LoadPictureFile(const std::filesystem::path& file, TBitmap32& bitmap, int64_t memoryBudget) {
  const std::string subject = "\"" + file.string() + "\"";
  WithinMemory(subject, [&] {
    const TReadFile in(file);
    const std::string head = in.Read(0, kMetafileHeadBytes);
    const std::string ext = file.extension().string();
    const bool bitmapMark = head.starts_with("BM");
    const TPictureKind kind = bitmapMark ? TPictureKind::Bmp : KindOfExtension(ext);
    if (kind == TPictureKind::Unknown)
      throw EPictureError(subject + " is of an unknown picture format" +
                          (ext.empty() ? std::string(" (no extension)") : " (\"" + ext + "\")"));
    if (bitmapMark && in.Size() < kBitmapHeaderSize)
      throw EPictureError(subject + " is damaged (a bitmap file shorter than its " +
                          std::to_string(kBitmapHeaderSize) + "-byte header)");
    // A header check reads the header, not the file.
    if (kind == TPictureKind::Metafile) DecodeNamed(subject, [&] { CheckMetafileHeader(head, in.Size()); });
    const std::string bytes = ReadFileBytes(in, PictureFileLimit(memoryBudget));
    switch (kind) {
      case TPictureKind::Png:
        DecodeNamed(subject, [&] { DecodePng(bytes, bitmap, memoryBudget); });
        break;
      case TPictureKind::Jpeg:
        DecodeNamed(subject, [&] { DecodeJpeg(bytes, bitmap, memoryBudget); });
        break;
      case TPictureKind::Gif:
        DecodeNamed(subject, [&] { DecodeGif(bytes, bitmap, nullptr, memoryBudget); });
        break;
      case TPictureKind::Tiff:
        DecodeNamed(subject, [&] { DecodeTiff(bytes, bitmap, memoryBudget); });
        break;
      case TPictureKind::Ico:
        DecodeNamed(subject, [&] { DecodeIco(bytes, bitmap, memoryBudget); });
        break;
      case TPictureKind::Bmp:
        DecodeNamed(subject, [&] { DecodeBmp(bytes, bitmap, memoryBudget); });
        break;
      case TPictureKind::Metafile:
        DecodeNamed(subject, [&] { DecodeMetafile(bytes, bitmap, memoryBudget); });
        break;
      case TPictureKind::Unknown:
        break;
    }
  });
}

}  // namespace qtx
