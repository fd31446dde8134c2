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

// What the loader reads a file as: a bitmap by its mark whatever its name; a
// file that holds another format with a signature than its extension's, as
// what it holds; else by its extension. A file of an extension the loader
// does not know stays unknown whatever it holds.
TPictureKind KindOfFile(std::string_view head, std::string_view extWithDot) {
  const TPictureKind byName = KindOfExtension(extWithDot);
  const TPictureKind held = PictureKindOfHead(head);
  if (held == TPictureKind::Bmp) return held;
  if (byName == TPictureKind::Unknown || held == TPictureKind::Unknown) return byName;
  return held;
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

TPictureKind PictureKindOfHead(std::string_view head) {
  if (head.starts_with("\x89PNG\r\n\x1A\n")) return TPictureKind::Png;
  if (head.starts_with("\xFF\xD8\xFF")) return TPictureKind::Jpeg;
  if (head.starts_with("GIF87a") || head.starts_with("GIF89a")) return TPictureKind::Gif;
  if (head.starts_with(std::string_view("II*\0", 4)) || head.starts_with(std::string_view("MM\0*", 4)))
    return TPictureKind::Tiff;
  if (head.starts_with("BM")) return TPictureKind::Bmp;
  return TPictureKind::Unknown;
}

std::string PictureKindName(TPictureKind kind) {
  switch (kind) {
    case TPictureKind::Png: return "PNG";
    case TPictureKind::Jpeg: return "JPEG";
    case TPictureKind::Gif: return "GIF";
    case TPictureKind::Tiff: return "TIFF";
    case TPictureKind::Ico: return "icon";
    case TPictureKind::Bmp: return "BMP";
    case TPictureKind::Metafile: return "metafile";
    case TPictureKind::Unknown: break;
  }
  return {};
}

TPictureKind PictureKindOfFile(const std::filesystem::path& file) {
  const std::string head = ReadFileHead(file, kMetafileHeadBytes);
  if (head.empty()) return TPictureKind::Unknown;
  return KindOfFile(head, file.extension().string());
}

void LoadPictureFile(const std::filesystem::path& file, TBitmap32& bitmap, int64_t memoryBudget) {
  const std::string subject = "\"" + file.string() + "\"";
  WithinMemory(subject, [&] {
    const TReadFile in(file);
    const std::string head = in.Read(0, kMetafileHeadBytes);
    const std::string ext = file.extension().string();
    const bool bitmapMark = head.starts_with("BM");
    const TPictureKind kind = KindOfFile(head, ext);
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
