/*
 * Turns what the user typed and the rendered pictures into the files and message text of one
 * library submission. Names are cleaned first and joined into a base, from which the paths in the
 * work folder are built; WriteLibraryFiles then writes the files, and LibraryAttachments lists
 * them for the mail. The picture functions share a TLibraryView: a pending pan is applied when the
 * picture is drawn, and the icon is cut from the finished picture. WriteLibraryFiles takes the
 * pictures ready made, so they must be rendered before it is called.
 */
#include "gallery/library_submission.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <system_error>

#include "codecs/jpeg_codec.h"
#include "document/layer_palette_model.h"
#include "gr32/resampler.h"
#include "ini/ini_file.h"
#include "numerics/number_text.h"
#include "services/translated_text.h"
#include "text/text_codec.h"

namespace qtx {

namespace fs = std::filesystem;

std::string LibraryInvalidEmailMessage(std::string_view address) {
  return TranslatedText("SMsg_Library6", "This email address : \"%s\" is not valid.", address);
}

std::string LibraryNoAccountMessage(const std::filesystem::path& settings) {
  return TranslatedText("SMsg_Library7", kLibraryNoAccountMessage, settings.string());
}

// The returned lists are static, so the reference stays valid for the life of the program.
// LibraryDefaultGroup must name an entry of the matching list, and a new or renamed group also
// changes its key in the language table.
const std::vector<std::string>& LibraryGroups(bool effect) {
  static const std::vector<std::string> textures{"Backgrounds", "Caustics", "Cellulars", "Materials",
                                                 "Misc",        "Patterns", "Snippets"};
  static const std::vector<std::string> effects{"Creative",     "Distortions",      "Frames",        "Misc Effects",
                                                "Paint Styles", "Patterns Effects", "Photo Effects", "Snippets Effects"};
  return effect ? effects : textures;
}

const char* LibraryDefaultGroup(bool effect) { return effect ? "Misc Effects" : "Misc"; }

// Blanks are left out, so "Misc Effects" has the key "SLibraryGroupMiscEffects".
std::string LibraryGroupKey(const std::string& group) {
  std::string key = "SLibraryGroup";
  for (char c : group)
    if (c != ' ') key += c;
  return key;
}

std::string LibraryGroupShown(const std::string& group) { return TranslatedText(LibraryGroupKey(group), group); }

// Works on single bytes, so the text must already be Windows-1252. In UTF-8 "é" is C3 A9, and the
// C3 would be taken for an accented "A" and turned into "a".
std::string FoldAccents(std::string s) {
  for (char& ch : s) {
    const uint8_t c = uint8_t(ch);
    // The test for 0 is needed because strchr also finds the terminating zero of its list.
    if (std::strchr("!#$%&'()*+.=@[\\]^{}", ch) && ch != 0) {
      ch = ' ';
    } else if ((c >= 0xC0 && c <= 0xC5) || (c >= 0xE0 && c <= 0xE5)) {
      ch = 'a';
    } else if ((c >= 0xC8 && c <= 0xCB) || (c >= 0xE8 && c <= 0xEB)) {
      ch = 'e';
    } else if (c == 0xC7 || c == 0xE7) {
      ch = 'c';
    } else if ((c >= 0xCC && c <= 0xCF) || (c >= 0xEC && c <= 0xEF)) {
      ch = 'i';
    } else if ((c >= 0xD2 && c <= 0xD6) || (c >= 0xF2 && c <= 0xF6)) {
      ch = 'o';
    } else if ((c >= 0xD9 && c <= 0xDC) || (c >= 0xF9 && c <= 0xFC)) {
      ch = 'u';
    }
  }
  return s;
}

// Blanks replace forbidden characters one for one, and nothing is trimmed or shortened. A part can
// therefore come out blank or empty, and different typed names can give the same result.
std::string CleanNamePart(std::string_view text) {
  std::string s(text);
  for (char& ch : s)
    if (ch == '@' || ch == '_') ch = ' ';
  // The conversion has to come before the folding, which compares Windows-1252 byte values. A
  // character that code page lacks turns into "?" and is blanked by the loop below.
  std::string ansi = FoldAccents(Utf8ToAnsi(s));
  // The parts become one file name and the group a folder name: nothing
  // that a file name cannot hold, and no way out of the folder.
  for (char& ch : ansi)
    if (uint8_t(ch) < 0x20 || uint8_t(ch) == 0x7F || std::strchr("/:*?\"<>|", ch)) ch = ' ';
  return AnsiToUtf8(ansi);
}

bool ValidAuthorName(std::string_view author) {
  const std::string ansi = Utf8ToAnsi(author);
  // The trimmed text is a view into `ansi`, which is why the converted string is kept in a
  // variable of its own.
  const std::string_view t = TrimBlanks(ansi);
  return !t.empty() && t.find('?') == std::string_view::npos;
}

bool ValidEmail(std::string_view a) {
  const size_t at = a.find('@');
  const size_t dot = a.find('.');
  return at != std::string_view::npos && at >= 1 && dot != std::string_view::npos && dot + 1 < a.size();
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string s;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) s += ' ';
    s += lines[i];
  }
  return s;
}

// Cleaning has removed every "@" from the parts, so the two in the base can only be the
// separators. "Café_1" in group "Misc" by "me" gives "Cafe 1@Misc@me".
TLibraryNames MakeFileName(std::string_view filter, std::string_view group, std::string_view author) {
  TLibraryNames n{CleanNamePart(filter), CleanNamePart(group), CleanNamePart(author), {}};
  n.Base = n.Filter + "@" + n.Group + "@" + n.Author;
  return n;
}

TLibraryFiles LibraryFiles(const fs::path& w, const std::string& base, bool effect) {
  // The names are UTF-8, and going through u8string makes the path read them as such whatever the
  // system's narrow encoding is.
  const auto in = [&](const std::string& name) { return w / fs::path(std::u8string(name.begin(), name.end())); };
  TLibraryFiles f;
  f.Ini = in(base + ".ini");
  f.NameTxt = w / "name.txt";
  f.Qvxl = in(base + ".qvxl");
  f.Jpg = in(base + ".jpg");
  f.Icon = in("icon_" + base + ".jpg");
  // Without an effect Src stays empty, and LibraryAttachments takes that as the sign to leave it
  // out.
  if (effect) f.Src = in("src_" + base + ".jpg");
  return f;
}

std::vector<fs::path> LibraryAttachments(const TLibraryFiles& f) {
  std::vector<fs::path> a{f.Ini, f.Qvxl, f.Jpg, f.Icon};
  if (!f.Src.empty()) a.push_back(f.Src);
  a.push_back(f.NameTxt);
  return a;
}

namespace {

// One line: a value with a line break would end the key early.
std::string OneLine(std::string_view s) {
  std::string r(s);
  // A break becomes a blank, not nothing, so the words on either side stay apart; CR LF gives two
  // blanks.
  for (char& ch : r)
    if (ch == '\r' || ch == '\n') ch = ' ';
  return std::string(TrimBlanks(r));
}

}  // namespace

// Filter, group and author are already cleaned in `n`, so only the freely typed fields need
// OneLine.
void MakeFilterFileIni(const fs::path& file, const TLibraryNames& n, const TLibraryEntry& e) {
  TMemIniFile ini;
  ini.SetEncoding(TTextEncoding::Ansi);
  ini.WriteString("Data", "filter", n.Filter);
  ini.WriteString("Data", "group", n.Group);
  ini.WriteString("Data", "description", OneLine(e.Description));
  ini.WriteString("Data", "author", n.Author);
  // The key is written even when the address is withheld, with an empty value. MakeMessage does
  // not look at PublishEmail and puts the address in the mail body either way.
  ini.WriteString("Data", "email", e.PublishEmail ? OneLine(e.Email) : "");
  ini.WriteString("Data", "web", OneLine(e.Site));
  WriteFileAtomic(file, ini.ToBytes());
}

void MakeAuthorFile(const fs::path& file, std::string_view libraryAuthor) {
  TMemIniFile ini;
  ini.SetEncoding(TTextEncoding::Utf16LE);
  ini.WriteString("Data", "author", OneLine(libraryAuthor));
  WriteFileAtomic(file, ini.ToBytes());
}

std::vector<std::string> MakeMessage(const TLibraryNames& n, const TLibraryEntry& e) {
  return {"filter : " + n.Filter,
          "group : " + n.Group,
          "",
          "description : " + OneLine(e.Description),
          "",
          "author : " + n.Author,
          "email : " + OneLine(e.Email),
          "web : " + OneLine(e.Site),
          "",
          "author : " + OneLine(e.LibraryAuthor)};
}

void SaveBitmapAsJpeg(const TBitmap32& bitmap, const fs::path& file) {
  WriteFileAtomic(file, EncodeJpeg(bitmap, 90));
}

// ---------------------------------------------------------------- pictures

void TLibraryView::ResetImageView(int width, int height, bool zoomed) {
  Pan = {0, 0};
  View = {0, 0, width, height};
  if (!zoomed) return;
  const int a = width / 2, b = height / 2;
  if (a >= 128) {
    View.Left = a - 128;
    View.Right = a + 128;
  }
  if (b >= 128) {
    View.Top = b - 128;
    View.Bottom = b + 128;
  }
}

// The view is kept in units of Z source pixels, so the left and top edges are tested as they are
// and the far edges times Z. With a view of 0 to 256, Z 2 and a bitmap 512 wide, a pan of 10 would
// end at 532 and is refused whole, not shortened. Since the pan is used up here, a second call
// returns the same rectangle.
TRect TLibraryView::PanZoomRect(int bitmapWidth, int bitmapHeight) {
  TRect r = View;
  if (View.Left + Pan.X >= 0 && (View.Right + Pan.X) * Z <= bitmapWidth) {
    r.Left = View.Left + Pan.X;
    r.Right = View.Right + Pan.X;
  }
  if (View.Top + Pan.Y >= 0 && (View.Bottom + Pan.Y) * Z <= bitmapHeight) {
    r.Top = View.Top + Pan.Y;
    r.Bottom = View.Bottom + Pan.Y;
  }
  Pan = {0, 0};
  View = r;
  return {r.Left * Z, r.Top * Z, r.Right * Z, r.Bottom * Z};
}

void TLibraryView::StepIcon(int pictureWidth, int pictureHeight) {
  IconQuadrant = (IconQuadrant + 1) % 4;
  const int hw = pictureWidth / 2, hh = pictureHeight / 2;
  // The offsets go round clockwise. For a 256 x 256 picture the first step from the start gives
  // (128, 0), and the fourth returns to (0, 0).
  const TPoint offsets[4] = {{0, 0}, {hw, 0}, {hw, hh}, {0, hh}};
  IconOffset = offsets[IconQuadrant];
}

namespace {

// A stretched copy of srcRect (clipped to the source) over dst.
void StretchInto(TBitmap32& dst, const TBitmap32& src, TRect srcRect) {
  // Nothing is drawn when the clipped part is empty, so `dst` then keeps the background colour its
  // caller gave it.
  srcRect = IntersectRect(srcRect, src.BoundsRect());
  if (src.Empty() || srcRect.IsEmpty()) return;
  TBitmap32 copy;
  // The draw mode belongs to the bitmap being drawn, and the source is const, so it is set on a
  // copy.
  copy.Assign(src);
  copy.DrawMode = dmOpaque;
  dst.Draw(dst.BoundsRect(), srcRect, copy);
}

TBitmap32 ColouredBitmap(int size) {
  TBitmap32 b;
  b.SetSize(size, size);
  b.Clear(kLibraryPictureColor);
  return b;
}

}  // namespace

TBitmap32 RenderLibraryPicture(TLibraryView& view, bool effect, bool zoomed, bool showAfter, const TBitmap32& preview,
                               const TBitmap32& result, const TBitmap32& sample) {
  TBitmap32 picture = ColouredBitmap(kLibraryPictureSize);
  // Must be set before PanZoomRect, which uses it for its limits and its result. An effect always
  // has Z 1, zoomed or not.
  view.Z = !effect && zoomed ? 2 : 1;
  if (!effect && !zoomed) {
    // This branch does not call PanZoomRect, so a pending pan stays in the view until a later draw
    // uses it.
    StretchInto(picture, preview, preview.BoundsRect());
  } else {
    // The limits come from the result even when the sample is shown, so switching between before
    // and after keeps the same view.
    const TRect part = view.PanZoomRect(result.Width(), result.Height());
    StretchInto(picture, showAfter ? result : sample, part);
  }
  return picture;
}

TBitmap32 RenderLibraryIcon(const TLibraryView& view, const TBitmap32& picture) {
  TBitmap32 icon = ColouredBitmap(kLibraryIconSize);
  // The offset was worked out from the picture size given to StepIcon, so that must be the size of
  // this picture; otherwise the quadrant is misplaced or cut at the edge.
  const TRect quadrant{view.IconOffset.X, view.IconOffset.Y, view.IconOffset.X + picture.Width() / 2,
                       view.IconOffset.Y + picture.Height() / 2};
  StretchInto(icon, picture, quadrant);
  return icon;
}

// Uses the Z that the last RenderLibraryPicture left in the view. Called after it, with the pan
// already used up, it cuts the same rectangle as the picture; a pan still pending would move the
// view here.
TBitmap32 RenderLibrarySource(TLibraryView& view, const TBitmap32& sample) {
  TBitmap32 src;
  src.SetSize(kLibraryPictureSize, kLibraryPictureSize);
  src.Clear(kLibraryPictureColor);
  StretchInto(src, sample, view.PanZoomRect(sample.Width(), sample.Height()));
  return src;
}

fs::path LibrarySampleFile(const fs::path& programFolder, int index) {
  return programFolder / "Img" / (std::to_string(index) + ".cvx");
}

TBitmap32 LibrarySampleButtonPicture(const TBitmap32& sample) {
  const TThumbSize size = FitThumbnailSize(sample.Width(), sample.Height(), kLibrarySampleButtonSide);
  TBitmap32 picture;
  picture.SetSize(size.Width, size.Height);
  // Without any area there is nothing to draw, and the caller gets an empty bitmap.
  if (picture.Empty()) return picture;
  TBitmap32 copy;
  copy.Assign(sample);
  copy.Resampler = TDraftResampler();
  copy.DrawMode = dmOpaque;
  picture.Draw(picture.BoundsRect(), copy.BoundsRect(), copy);
  return picture;
}

// ---------------------------------------------------------------- the files

TLibraryFiles WriteLibraryFiles(const fs::path& workFolder, const TLibraryNames& names, const TLibraryEntry& entry,
                                const TLibraryPictures& pictures,
                                const std::function<bool(const fs::path& base)>& writeTool) {
  const TLibraryFiles f = LibraryFiles(workFolder, names.Base, entry.Effect);
  MakeFilterFileIni(f.Ini, names, entry);
  MakeAuthorFile(f.NameTxt, entry.LibraryAuthor);
  fs::path base = f.Qvxl;
  // Strips ".qvxl" to get the path the tool writer expects. The base from MakeFileName has no dots
  // of its own, because FoldAccents blanks them.
  base.replace_extension();
  // A missing writer counts as a failed one, because a submission without its tool file is of no
  // use.
  if (!writeTool || !writeTool(base)) throw EFileError("Cannot write the tool file \"" + f.Qvxl.string() + "\"");
  fs::path qvx = base;
  qvx += ".qvx";
  std::error_code ec;
  // The error code form is used so that a failure can be thrown as EFileError, like the others,
  // instead of a filesystem_error. A file already there under the new name is replaced.
  fs::rename(qvx, f.Qvxl, ec);
  if (ec) throw EFileError("Cannot rename \"" + qvx.string() + "\": " + ec.message());
  SaveBitmapAsJpeg(pictures.After, f.Jpg);
  SaveBitmapAsJpeg(pictures.Icon, f.Icon);
  // The condition matches the one in LibraryFiles: without an effect f.Src is empty and there is
  // no path to write to.
  if (entry.Effect) SaveBitmapAsJpeg(pictures.Source, f.Src);
  return f;
}

}  // namespace qtx
