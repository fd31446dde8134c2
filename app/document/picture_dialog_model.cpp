/*
 * Supplies the picture dialogs with their filter texts, file names, preview picture and preview
 * layout, without touching any window. DefaultPictureFilter gives the untranslated pair text that
 * PictureNameFilters splits, translates and reformats; RewriteFileExtension then reads an
 * extension back out of such a reformatted entry. LoadPreviewPicture reports every failure it
 * catches as an empty bitmap and false, while FileStampOf and PreviewReadsAsOpened let a caller
 * decide whether that bitmap can be used again.
 */
#include "document/picture_dialog_model.h"

#include <algorithm>
#include <exception>

#include "codecs/picture_loader.h"
#include "engine/scrambled_picture.h"
#include "services/app_flags.h"
#include "services/translated_text.h"

namespace qtx {

namespace {

// Empty pieces are kept, so that descriptions and patterns stay paired: "a||b" gives "a", "" and
// "b", and an empty text gives one empty piece.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::string Trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

}  // namespace

std::vector<std::string> PictureNameFilters(const std::string& filter) {
  const std::vector<std::string> parts = Split(filter, '|');
  std::vector<std::string> out;
  // Stepping by two with i + 1 in range drops a last description that has no patterns.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string name = parts[i];
    const size_t paren = name.find('(');
    // The list is cut off before translation, so that the lookup gets the bare description. A name
    // that starts with "(" is kept whole, as cutting it would leave nothing.
    if (paren != std::string::npos && paren > 0) name = Trimmed(name.substr(0, paren));
    name = TranslatedFileType(name);  // in the language in use
    std::string patterns = parts[i + 1];
    for (char& c : patterns)
      if (c == ';') c = ' ';
    out.push_back(name + " (" + patterns + ")");
  }
  return out;
}

const std::string& DefaultPictureFilter() {
  // Built once, on the first call, so the returned reference stays valid for later callers.
  static const std::string filter = [] {
    struct TFormat {
      const char* Description;
      const char* Patterns;
    };
    static const TFormat kFormats[] = {
        {"Portable Network Graphics", "*.png"},
        {"Corvalin Picture", "*.qtx"},
        {"Corvalin Tool", "*.qvx"},
        {"Bitmaps", "*.bmp"},
        {"JPEG Image File", "*.jpg;*.jpeg"},
        {"GIF Image", "*.gif"},
        {"TIFF Image File", "*.tif;*.tiff"},
        {"Icons", "*.ico"},
        {"Enhanced Metafiles", "*.emf"},
        {"Metafiles", "*.wmf"},
    };
    std::string all, each;
    for (const TFormat& f : kFormats) {
      all += (all.empty() ? "" : ";") + std::string(f.Patterns);
      // The leading "|" lets this text follow directly after the "All" pair in the result.
      each += std::string("|") + f.Description + " (" + f.Patterns + ")|" + f.Patterns;
    }
    return "All (" + all + ")|" + all + each;
  }();
  return filter;
}

std::string RewriteFileExtension(const std::string& fileName, const std::string& fileType) {
  // Every type ("All", in the language in use) keeps the name as it is.
  const std::string allTypes = TranslatedFileType("All");
  // The rfind from position 0 is a test for a prefix: it recognises the translated "All (" entry,
  // which need not contain the English word.
  if (fileName.empty() || fileType.find("All") != std::string::npos || fileType.rfind(allTypes + " (", 0) == 0)
    return fileName;
  const size_t typeDot = fileType.find('.');
  if (typeDot == std::string::npos) return fileName;
  // The cut is at the first dot of the whole text, so the name should come without folders, whose
  // names may hold dots too.
  const std::string base = fileName.substr(0, fileName.find('.'));
  return base + "." + fileType.substr(typeDot + 1, 3);
}

bool LoadPreviewPicture(const std::filesystem::path& file, TBitmap32& picture) {
  const std::string ext = file.extension().string();
  try {
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec) || ext == ".qvxl") {
      picture.Delete();
      return false;
    }
    // Read into a separate bitmap, so that a load that fails halfway leaves no partial picture in
    // the caller's.
    TBitmap32 loaded;
    if (ext == ".cvx")
      LoadCvxToBitmap32(file, loaded, MainGenerator, ProgramState().PictureMemoryBudget);
    else
      LoadPictureFile(file, loaded, ProgramState().PictureMemoryBudget);
    if (loaded.Empty()) {
      picture.Delete();
      return false;
    }
    picture.SwapPixels(loaded);
    return true;
  } catch (const std::exception&) {
    picture.Delete();
    return false;
  }
}

// Path, size and time are filled in only after the size and time queries have succeeded. Two empty
// stamps compare equal, so a caller must check that Path is not empty before taking equality to
// mean the same file.
TFileStamp FileStampOf(const std::filesystem::path& file) {
  std::error_code ec;
  TFileStamp stamp;
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return stamp;
  const uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) return stamp;
  const std::filesystem::file_time_type time = std::filesystem::last_write_time(file, ec);
  if (ec) return stamp;
  // The absolute, normalised form makes "x/../a.png" and "a.png" give the same path; symbolic
  // links are not resolved.
  stamp.Path = std::filesystem::absolute(file, ec).lexically_normal();
  if (ec) stamp.Path = file;
  stamp.Size = size;
  stamp.Time = time;
  return stamp;
}

bool PreviewReadsAsOpened(const std::filesystem::path& file) {
  const std::string ext = file.extension().string();
  // These exact, case-sensitive comparisons mirror the ones in LoadPreviewPicture and must change
  // together with them.
  return ext != ".cvx" && ext != ".qvxl";
}

std::string PictureSizeLabel(const TBitmap32& picture) {
  const std::string caption = TranslatedText("SPictureLabel", "Picture:");
  if (picture.Empty()) return caption;
  return caption + " (" + std::to_string(picture.Width()) + "x" + std::to_string(picture.Height()) + ")";
}

TRect PreviewRect(int pw, int ph, int bw, int bh) {
  if (pw <= 0 || ph <= 0 || bw <= 0 || bh <= 0) return TRect{};
  int w = pw, h = ph;
  if (pw > bw || ph > bh) {
    // Scaled side: the other one rounded, halves away from zero.
    const bool byWidth = ph < pw;
    if (byWidth) {
      w = bw;
      h = MulDiv(ph, bw, pw);
    } else {
      h = bh;
      w = MulDiv(pw, bh, ph);
    }
    // A 100x90 picture in a 100x50 box is first scaled by width to 100x90, which is too high; by
    // height it becomes 56x50, painted from x = 22.
    if (byWidth && h > bh) {
      h = bh;
      w = MulDiv(pw, bh, ph);
    } else if (!byWidth && w > bw) {
      w = bw;
      h = MulDiv(ph, bw, pw);
    }
    // A very thin picture can round to nothing: 1000x1 in a 100x100 box gives height 0, raised
    // here to 1.
    w = std::max(w, 1);
    h = std::max(h, 1);
  }
  const int left = (bw - w) / 2, top = (bh - h) / 2;
  return TRect{left, top, left + w, top + h};
}

}  // namespace qtx
