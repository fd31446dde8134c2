#include "document/document_container.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <new>
#include <optional>

#include "codecs/jpeg_codec.h"
#include "codecs/picture_error.h"
#include "codecs/picture_loader.h"
#include "document/blend_modes.h"
#include "document/exchange_stream.h"
#include "document/file_errors.h"
#include "document/text_layer.h"
#include "ini/ini_file.h"
#include "numerics/number_text.h"
#include "progress/progress.h"
#include "stream/component_stream.h"

namespace qtx {

namespace fs = std::filesystem;

namespace {

constexpr const char* kInfo = "Info";

std::string N(const char* key, int n) { return key + std::to_string(n); }

// Coordinates are written as the single-precision value in the general format.
std::string Coord(float v) { return FloatToStr(static_cast<double>(v)); }

// Every layer of the collection is saved: the selection frame is no layer
// of the model, so none can be left out by counting. It still counts in LC:
// a document without layers writes -1 only when it never had a frame.
struct TSavePlan {
  int LC = 0;
  int ML = 0;  // 1-based position of the mask among the saved layers, 0 for none
};

TSavePlan PlanSave(const TDocument& doc) {
  TSavePlan p;
  const int saved = doc.LayerCount();
  if (doc.MaskLayer()) p.ML = doc.IndexOf(doc.MaskLayer()) + 1;
  // The reader takes LC blocks, plus one when the mask comes first.
  p.LC = p.ML == 1 ? saved - 1 : saved;
  if (saved == 0) p.LC = doc.HasSelectionFrame() ? 0 : -1;
  return p;
}

// Restores what a save changed for its work, on every way out.
struct TSaveGuard {
  TDocument& Doc;
  int Selector;
  TBitmapLayer* Selected;
  uint8_t MasterAlpha;
  explicit TSaveGuard(TDocument& d)
      : Doc(d), Selector(d.Selector), Selected(d.Selection()),
        MasterAlpha(d.Selection() ? d.Selection()->Bitmap.MasterAlpha : uint8_t(255)) {}
  ~TSaveGuard() {
    Doc.Selector = Selector;
    if (Selected) Selected->Bitmap.MasterAlpha = MasterAlpha;
    Doc.SetSelection(Selected);
  }
};

// The container as runs of bytes: the small parts are made here, the pixel
// runs are views of the document's bitmaps, written out without a copy.
struct TContainerRuns {
  std::deque<std::string> Made;  // a deque keeps the strings where they are
  std::vector<std::string_view> Runs;
  size_t Size = 0;

  void Add(std::string bytes) { View(Made.emplace_back(std::move(bytes))); }
  void View(std::string_view bytes) {
    Runs.push_back(bytes);
    Size += bytes.size();
  }
  void Block(const TBitmap32& bitmap) {
    Add(BitmapBlockHeader(bitmap));
    View(BitmapBlockPixels(bitmap));
  }
};

// The composite shrunk to fit in maxSide x maxSide, each pixel taken from the
// composite row and column at its centre; the whole composite when it fits.
// Only the rows it samples are composed.
TBitmap32 Preview(const TDocument& doc, int maxSide) {
  TBitmap32 preview;
  const int W = doc.Background.Width(), H = doc.Background.Height();
  if (W <= maxSide && H <= maxSide) {
    doc.PaintTo(preview);
    return preview;
  }
  const double k = double(maxSide) / std::max(W, H);
  const int w = std::max(1, int(std::lround(W * k))), h = std::max(1, int(std::lround(H * k)));
  preview.SetSize(w, h);
  TBitmap32 row;
  for (int y = 0; y < h; ++y) {
    doc.PaintRows(row, int((2 * int64_t(y) + 1) * H / (2 * int64_t(h))), 1);
    for (int x = 0; x < w; ++x) preview.SetPixel(x, y, row.Pixel(int((2 * int64_t(x) + 1) * W / (2 * int64_t(w))), 0));
  }
  return preview;
}

// Lays the document out as a container. The runs view the document's pixels:
// they stay valid until the document changes.
void BuildContainer(TDocument& doc, int previewMaxSide, TContainerRuns& out) {
  TSaveGuard guard(doc);
  const int selectedIndex = doc.IndexOf(guard.Selected);
  doc.Selector = -1;

  out.Add(EncodeJpeg(Preview(doc, previewMaxSide), 50));
  const uint32_t J = static_cast<uint32_t>(out.Size);

  out.Block(doc.Background);
  Progress().StepIt();

  const TSavePlan plan = PlanSave(doc);
  TMemIniFile keys;
  keys.SetEncoding(TTextEncoding::Utf16LE);
  keys.WriteInteger(kInfo, "QTX", QtxFormatVersion);
  keys.WriteInteger(kInfo, "SL", selectedIndex);
  keys.WriteInteger(kInfo, "LC", plan.LC);
  keys.WriteInteger(kInfo, "S", guard.Selector);
  keys.WriteInteger(kInfo, "DM", doc.Background.DrawMode);
  if (plan.ML) keys.WriteInteger(kInfo, "ML", plan.ML);

  // Once per layer for a few layers; for many, at a pace the eye follows.
  TProportionalSteps layerSteps(Progress(), doc.LayerCount());
  for (int i = 0; i < doc.LayerCount(); ++i) {
    const TBitmapLayer* layer = doc.Layer(i);
    const int n = i + 1;
    out.Block(layer->Bitmap);
    if (const auto* plus = dynamic_cast<const TBitmapLayerPlus*>(layer)) {
      // A missing bitmap is written as an empty block.
      static const TBitmap32 none;
      if (!plus->DataTransform.empty()) out.Block(plus->SrcBitmap ? *plus->SrcBitmap : none);
      if (!plus->DataFont.empty()) out.Block(plus->Texture ? *plus->Texture : none);
      keys.WriteString(kInfo, N("L", n), Coord(layer->Location.Left));
      keys.WriteString(kInfo, N("T", n), Coord(layer->Location.Top));
      keys.WriteString(kInfo, N("R", n), Coord(layer->Location.Right));
      keys.WriteString(kInfo, N("B", n), Coord(layer->Location.Bottom));
      keys.WriteInteger(kInfo, N("C", n), ViewBlendIndexOf(layer->Bitmap.OnPixelCombine));
      keys.WriteInteger(kInfo, N("M", n), layer->Bitmap.MasterAlpha);
      keys.WriteString(kInfo, N("DT", n), plus->DataTransform);
      keys.WriteBool(kInfo, N("V", n), layer->Visible);
      keys.WriteString(kInfo, N("LN", n), plus->LayerName);
      keys.WriteString(kInfo, N("DF", n), plus->DataFont);
      keys.WriteString(kInfo, N("LT", n), plus->Text);
      keys.WriteBool(kInfo, N("NS", n), plus->NoSave);
    }
    layerSteps.ItemDone();
  }

  const size_t T = out.Size;
  if (T > 0xFFFFFFFFull) throw EStreamError("a document container cannot exceed 4 GiB");
  out.Add(keys.ToBytes());
  TByteWriter trailer;
  trailer.U32(J);
  trailer.U32(static_cast<uint32_t>(T));
  out.Add(trailer.Take());
}

// A full-size preview, for saved documents that a picture viewer shows.
constexpr int kFullPreview = TBitmap32::kMaxSide;
// Undo snapshots are read back by this program alone, which skips the
// preview: a small one keeps every command's snapshot close to the cost of
// writing its pixels.
constexpr int kSnapshotPreview = 256;

}  // namespace

std::string EncodeContainer(TDocument& doc) {
  TContainerRuns runs;
  BuildContainer(doc, kFullPreview, runs);
  std::string bytes;
  bytes.reserve(runs.Size);
  for (std::string_view r : runs.Runs) bytes.append(r);
  return bytes;
}

// Undo snapshots leave completing the progress bar to the command: they come
// with every command and must not hold it up.
void SaveTexture2(TDocument& doc, const fs::path& file, bool undoMode) {
  try {
    TContainerRuns runs;
    BuildContainer(doc, undoMode ? kSnapshotPreview : kFullPreview, runs);
    WriteFileAtomic(file, runs.Runs, &Progress());
  } catch (const EAbort&) {
    // The user stopped the work that saves (a command's undo point taken
    // as it starts): a stop, not a failure to save.
    if (!undoMode) Progress().Complete();
    throw;
  } catch (const std::exception& e) {
    if (!undoMode) Progress().Complete();
    throw ESaveError(file, e.what());
  }
  if (!undoMode) {
    doc.FileName = file.string();
    Progress().Complete();
  }
}

namespace {

[[noreturn]] void Corrupt() { throw EStreamError("damaged container"); }

// A container that holds more than a document may: the file is whole, but
// the program does not take it. Its message names what it holds and the
// bound.
class EContainerLimit : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

// Refuses a container of `layers` layers past kMaxLayers; `subject` names
// the file ("The document" for bytes in memory).
void CheckLayerCount(uint64_t layers, const std::string& subject) {
  if (layers <= uint64_t(kMaxLayers)) return;
  throw EContainerLimit((subject.empty() ? std::string("The document") : subject) + " holds " + std::to_string(layers) +
                        " layers, more than the " + std::to_string(kMaxLayers) + " a document may have");
}

// A bitmap block starts with its width and height (32 bits each).
constexpr uint64_t kBlockSidesBytes = 8;

int IntValue(std::string_view text, int lo, int hi) {
  auto v = TryStrToInt(text);
  if (!v || *v < lo || *v > hi) Corrupt();
  return *v;
}

float CoordValue(std::string_view text) {
  auto v = TryStrToFloat(text);
  if (!v || !(std::abs(*v) <= 1e9)) Corrupt();
  return static_cast<float>(*v);
}

// The key text of a container, decoded, with the keys of the document as a
// whole read from its "Info" section. Only what the reader looks up is
// kept beside the text: lines of any other name cost nothing once passed.
// As a lookup by name would, a key name matches without regard to case, and
// of a name given twice the first counts.
enum TDocumentKey { dkQTX, dkLC, dkML, dkSL, dkS, dkDM, kDocumentKeyCount };
constexpr std::string_view kDocumentKeyNames[kDocumentKeyCount] = {"QTX", "LC", "ML", "SL", "S", "DM"};

// The most lines a key text may have: 16 a layer (the writer writes 12) for
// the most layers a document may have. Every line costs the reader its
// time even when it names nothing, so a text of more lines is refused
// before it is gone through.
constexpr uint64_t kMaxKeyTextLines = uint64_t(kMaxLayers) * 16 + 64;

class TContainerKeys {
 public:
  // From the key text's bytes (encoding by the byte-order mark); `subject`
  // names the file, as CheckLayerCount's.
  TContainerKeys(std::string&& bytes, const std::string& subject) : FText(DecodeText(std::move(bytes)).Text) {
    uint64_t lines = 1;
    for (const char *p = FText.data(), *end = p + FText.size();
         (p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))) != nullptr; ++p) {
      if (++lines > kMaxKeyTextLines) {
        throw EContainerLimit((subject.empty() ? std::string("The document") : subject) +
                              " holds more lines of layer settings than the " + std::to_string(kMaxKeyTextLines) +
                              " a document may have");
      }
    }
    ForEachIniValue(FText, kInfo, [&](std::string_view name, std::string_view value) {
      for (int k = 0; k < kDocumentKeyCount; ++k) {
        if (!SameText(name, kDocumentKeyNames[k])) continue;
        if (!FValues[k]) FValues[k] = value;
        return;
      }
    });
  }
  TContainerKeys(const TContainerKeys&) = delete;
  TContainerKeys& operator=(const TContainerKeys&) = delete;

  std::string_view Value(TDocumentKey key, std::string_view def) const { return FValues[key].value_or(def); }
  // The decoded text; the values point into it.
  std::string_view Text() const { return FText; }

 private:
  std::string FText;
  std::optional<std::string_view> FValues[kDocumentKeyCount];
};

// The container version the key text names; a text without one is version 300.
std::optional<int> StoredVersion(const TContainerKeys& keys) { return TryStrToInt(keys.Value(dkQTX, "300")); }

int IntKey(const TContainerKeys& keys, TDocumentKey key, const char* def, int lo, int hi) {
  return IntValue(keys.Value(key, def), lo, hi);
}

bool BoolValue(std::string_view text) {
  auto i = TryStrToInt(text);
  if (!i) Corrupt();
  return *i != 0;
}

// The keys of each layer ("L1", "DT7": a name and the layer's number), taken
// from the key text in one pass over its lines. Looked up one by one, each
// key a layer does not have would cost a probe into the key table, far away
// in memory. As a lookup by name would, a key name matches without regard
// to case, and of a name given twice the first counts.
enum TLayerKey { lkDT, lkDF, lkL, lkT, lkR, lkB, lkLN, lkV, lkLT, lkNS, lkC, lkM, kLayerKeyCount };
constexpr std::string_view kLayerKeyNames[kLayerKeyCount] = {"DT", "DF", "L", "T", "R", "B",
                                                             "LN", "V",  "LT", "NS", "C", "M"};

class TLayerKeys {
 public:
  TLayerKeys(const TContainerKeys& keys, int layers) : FLayers(std::max(layers, 0)) {
    FAt.assign(size_t(FLayers) * kLayerKeyCount, kNone);
    ForEachIniValue(keys.Text(), kInfo, [&](std::string_view name, std::string_view value) {
      size_t digits = 0;
      while (digits < name.size() && !(name[digits] >= '0' && name[digits] <= '9')) ++digits;
      const std::string_view prefix = name.substr(0, digits), number = name.substr(digits);
      // The number as the writer spells it: digits, no leading zero.
      if (number.empty() || number[0] == '0' || number.size() > 9) return;
      int n = 0;
      for (char c : number) {
        if (c < '0' || c > '9') return;
        n = n * 10 + (c - '0');
      }
      if (n > FLayers) return;
      for (int k = 0; k < kLayerKeyCount; ++k) {
        if (!SameText(prefix, kLayerKeyNames[k])) continue;
        uint32_t& at = FAt[size_t(n - 1) * kLayerKeyCount + size_t(k)];
        if (at == kNone) {
          at = uint32_t(FValues.size());
          FValues.push_back(value);
        }
        return;
      }
    });
  }
  // The value of the key of layer n (1-based), or `def` when there is none.
  std::string_view Value(TLayerKey key, int n, std::string_view def) const {
    if (n < 1 || n > FLayers) return def;
    const uint32_t at = FAt[size_t(n - 1) * kLayerKeyCount + size_t(key)];
    return at == kNone ? def : FValues[at];
  }
  int Int(TLayerKey key, int n, std::string_view def, int lo, int hi) const { return IntValue(Value(key, n, def), lo, hi); }
  float Coord(TLayerKey key, int n, std::string_view def) const { return CoordValue(Value(key, n, def)); }
  bool Bool(TLayerKey key, int n, bool def) const { return BoolValue(Value(key, n, def ? "1" : "0")); }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  int FLayers;
  std::vector<uint32_t> FAt;
  std::vector<std::string_view> FValues;
};

}  // namespace

namespace {

// Where a container is read from: its bytes in memory, or its file, read a
// piece at a time as the reader comes to each piece.
class TContainerSource {
 public:
  virtual ~TContainerSource() = default;
  virtual uint64_t Size() const = 0;
  // `count` bytes from `offset` into `to`; a source that ends first holds a
  // damaged container.
  virtual void ReadAt(uint64_t offset, void* to, size_t count) const = 0;
  std::string Read(uint64_t offset, size_t count) const {
    std::string bytes(count, '\0');
    ReadAt(offset, bytes.data(), count);
    return bytes;
  }
};

class TMemorySource final : public TContainerSource {
 public:
  explicit TMemorySource(std::string_view bytes) : FBytes(bytes) {}
  uint64_t Size() const override { return FBytes.size(); }
  void ReadAt(uint64_t offset, void* to, size_t count) const override {
    if (offset > FBytes.size() || count > FBytes.size() - offset) Corrupt();
    if (count > 0) std::memcpy(to, FBytes.data() + offset, count);
  }

 private:
  std::string_view FBytes;
};

// The small pieces (a block's sides, the pixels of a small layer) come from
// a buffer filled a stretch of the file at a time, so that a document of
// thousands of small layers costs a few reads of the file, not two a layer;
// a large run is read straight into its place.
class TFileSource final : public TContainerSource {
 public:
  explicit TFileSource(const TReadFile& file) : FFile(file) {}
  uint64_t Size() const override { return FFile.Size(); }
  void ReadAt(uint64_t offset, void* to, size_t count) const override {
    if (offset > Size() || count > Size() - offset) Corrupt();
    char* out = static_cast<char*>(to);
    if (offset >= FBufferAt && offset - FBufferAt < FBuffered) {
      const size_t held = size_t(std::min<uint64_t>(count, FBufferAt + FBuffered - offset));
      std::memcpy(out, FBuffer.data() + (offset - FBufferAt), held);
      out += held;
      offset += held;
      count -= held;
    }
    if (count == 0) return;
    if (count >= kBufferBytes / 2) {
      Fill(offset, out, count);
      return;
    }
    FBuffer.resize(kBufferBytes);
    FBufferAt = offset;
    FBuffered = 0;
    const size_t wanted = size_t(std::min<uint64_t>(kBufferBytes, Size() - offset));
    Fill(offset, FBuffer.data(), wanted);
    FBuffered = wanted;
    std::memcpy(out, FBuffer.data(), count);
  }

 private:
  static constexpr size_t kBufferBytes = size_t(64) << 10;

  void Fill(uint64_t offset, void* to, size_t count) const {
    // Fewer bytes than the file was measured to hold: it was cut meanwhile.
    if (FFile.ReadInto(offset, to, count) != count) Corrupt();
  }

  const TReadFile& FFile;
  mutable std::vector<char> FBuffer;
  mutable uint64_t FBufferAt = 0;
  mutable size_t FBuffered = 0;
};

constexpr uint64_t kTrailerBytes = 8;

// The parts the trailer locates: the blocks in [J, T), the key text in
// [T, KeysEnd).
struct TContainerLayout {
  uint64_t J = 0, T = 0, KeysEnd = 0;
};

// False when the source is too short for a trailer, or its trailer does not
// place the key text after the blocks, within the source.
bool ReadLayout(const TContainerSource& source, TContainerLayout& layout) {
  const uint64_t size = source.Size();
  if (size < kTrailerBytes) return false;
  const std::string trailer = source.Read(size - kTrailerBytes, kTrailerBytes);
  TByteReader r(trailer);
  layout.J = r.U32();
  layout.T = r.U32();
  layout.KeysEnd = size - kTrailerBytes;
  return layout.J <= layout.T && layout.T <= layout.KeysEnd;
}

// The longest key text a container may have, the bound of a settings file:
// the keys of a layer take about 300 bytes, so that it holds those of the
// most layers a document may have (kMaxLayers), each with a name of a
// hundred characters. A longer one is refused before it is read.
constexpr uint64_t kMaxKeyTextBytes = kMaxSettingsFileBytes;

// The key text in [at, end); `subject` names the file, as CheckLayerCount's.
TContainerKeys ReadKeys(const TContainerSource& source, uint64_t at, uint64_t end, const std::string& subject) {
  if (end - at > kMaxKeyTextBytes) {
    throw EContainerLimit((subject.empty() ? std::string("The document") : subject) + " holds " +
                          MemorySizeText(end - at) + " of layer settings, more than the " +
                          MemorySizeText(kMaxKeyTextBytes) + " a document may hold");
  }
  return TContainerKeys(source.Read(at, size_t(end - at)), subject);
}

TContainerKeys ReadKeys(const TContainerSource& source, const TContainerLayout& layout, const std::string& subject) {
  return ReadKeys(source, layout.T, layout.KeysEnd, subject);
}

// The file does not start as a document does: what it is instead, when its
// first bytes tell ("PNG"), else empty.
class ENotADocument : public std::runtime_error {
 public:
  explicit ENotADocument(std::string pictureFormat)
      : std::runtime_error("not a document"), PictureFormat(std::move(pictureFormat)) {}
  std::string PictureFormat;
};

// A document starts with its JPEG preview (its first bytes FF D8) and ends
// with a trailer that locates its parts within it. A file that starts
// otherwise is no document; one that starts so but whose trailer does not
// fit is a damaged one, unless it is a JPEG picture whole (it ends with the
// picture's end marker).
void CheckDocumentStart(const TContainerSource& source) {
  const std::string head = source.Read(0, size_t(std::min<uint64_t>(source.Size(), 16)));
  const TPictureKind held = PictureKindOfHead(head);
  if (!head.starts_with("\xFF\xD8")) throw ENotADocument(PictureKindName(held));
  TContainerLayout layout;
  if (ReadLayout(source, layout)) return;
  if (held == TPictureKind::Jpeg && source.Size() >= 4 && source.Read(source.Size() - 2, 2) == "\xFF\xD9")
    throw ENotADocument(PictureKindName(held));
  Corrupt();
}

// The bitmap blocks between the preview and the key text, read one after
// the other. Each block's sides are checked against the bytes left and
// against the memory a picture may take (MemoryBudget; 0 for none, the
// program's own snapshots) before its pixels are allocated; they are then
// read straight into its bitmap.
struct TBlockReader {
  const TContainerSource& Source;
  uint64_t At, End;
  int64_t MemoryBudget = 0;
  std::string Subject;  // the file, as the budget's message names it

  uint64_t Remaining() const { return End - At; }

  // Sizes the bitmap from the next block and reads its pixels; the drawing
  // properties stay. Throws EStreamError for a block the data cannot hold,
  // EPictureError for one the budget cannot take and std::bad_alloc when
  // the memory cannot be had; the bitmap is then as it was.
  void Block(TBitmap32& bitmap) {
    if (Remaining() < kBlockSidesBytes) Corrupt();
    char sides[kBlockSidesBytes];
    Source.ReadAt(At, sides, kBlockSidesBytes);
    TByteReader r(std::string_view(sides, kBlockSidesBytes));
    const int32_t w = r.Int32(), h = r.Int32();
    if (w < 0 || h < 0) Corrupt();
    const uint64_t bytes = uint64_t(w) * uint64_t(h) * sizeof(TColor32);
    if (bytes > Remaining() - kBlockSidesBytes) Corrupt();
    TBitmap32 read;
    if (bytes > 0) {
      if (w > TBitmap32::kMaxSide || h > TBitmap32::kMaxSide || int64_t(w) * h > TBitmap32::kMaxPixels) Corrupt();
      if (MemoryBudget > 0) CheckPictureSize(w, h, Subject, MemoryBudget);
      try {
        read.SetSize(w, h);
      } catch (const EBitmapSizeError&) {
        throw std::bad_alloc();
      }
      Source.ReadAt(At + kBlockSidesBytes, read.Bits(), size_t(bytes));
    }
    At += kBlockSidesBytes + bytes;
    bitmap.SwapPixels(read);
    bitmap.Changed();
  }
};

// Reads the whole container into `st`; no document is touched.
TLoadResult Decode(const TContainerSource& source, TContainerContent& st, int64_t memoryBudget,
                   const std::string& subject) {
  TContainerLayout layout;
  if (!ReadLayout(source, layout)) Corrupt();
  const TContainerKeys keys = ReadKeys(source, layout, subject);
  const auto version = StoredVersion(keys);
  if (!version) Corrupt();
  if (QtxFormatVersion < *version) return TLoadResult::VersionTooNew;

  int LC = IntKey(keys, dkLC, "0", -1, INT32_MAX - 1);
  const int ML = IntKey(keys, dkML, "0", 0, INT32_MAX);
  if (ML == 1) ++LC;
  // A count past the bound is refused before anything is read for it.
  if (LC > 0) CheckLayerCount(uint64_t(LC), subject);

  // Blocks lie between the preview and the key text.
  TBlockReader blocks{source, layout.J, layout.T, memoryBudget, subject};
  blocks.Block(st.Background);
  // A document is a picture of at least one pixel.
  if (st.Background.Empty()) Corrupt();
  Progress().StepIt();

  // Each layer has a block of at least its two sides: a count the blocks
  // cannot hold is refused before any layer is made.
  if (LC > 0 && uint64_t(LC) * kBlockSidesBytes > blocks.Remaining()) Corrupt();
  st.Layers.reserve(size_t(std::max(LC, 0)));
  const TLayerKeys layerKeys(keys, LC);
  // A step per bitmap layer for a few layers; for many, at a pace the eye follows.
  TProportionalSteps layerSteps(Progress(), std::max(LC, 0) - (ML >= 1 && ML <= LC ? 1 : 0));
  for (int n = 1; n <= LC; ++n) {
    if (n == ML) {
      auto mask = std::make_unique<TMaskLayer>();
      blocks.Block(mask->Bitmap);
      mask->Location = TFloatRect{0, 0, float(st.Background.Width()), float(st.Background.Height())};
      st.Layers.push_back(std::move(mask));
      continue;
    }
    auto layer = std::make_unique<TBitmapLayerPlus>();
    blocks.Block(layer->Bitmap);
    layer->DataTransform = layerKeys.Value(lkDT, n, "");
    if (!layer->DataTransform.empty()) {
      layer->SrcBitmap = std::make_unique<TBitmap32>();
      layer->SrcBitmap->Resampler = TLinearResampler();
      blocks.Block(*layer->SrcBitmap);
    }
    layer->DataFont = layerKeys.Value(lkDF, n, "");
    // A text layer's record must be one the text tool can read.
    if (!layer->DataFont.empty() && !TTextParams::FromDataFont(layer->DataFont)) Corrupt();
    if (!layer->DataFont.empty()) {
      layer->Texture = std::make_unique<TBitmap32>();
      blocks.Block(*layer->Texture);
    }
    layer->Location = TFloatRect{layerKeys.Coord(lkL, n, "0"), layerKeys.Coord(lkT, n, "0"),
                                 layerKeys.Coord(lkR, n, "100"), layerKeys.Coord(lkB, n, "100")};
    layer->LayerName = layerKeys.Value(lkLN, n, "");
    if (layer->LayerName.empty()) layer->LayerName = DefaultLayerName(n);
    layer->Visible = layerKeys.Bool(lkV, n, true);
    layer->Text = layerKeys.Value(lkLT, n, "");
    layer->NoSave = layerKeys.Bool(lkNS, n, false);
    layer->Bitmap.OnPixelCombine = GetViewBlendCombiner(layerKeys.Int(lkC, n, "0", -1, kLayerBlendModeCount - 1));
    layer->Bitmap.DrawMode = dmCustom;
    layer->Bitmap.MasterAlpha = static_cast<uint8_t>(layerKeys.Int(lkM, n, "255", 0, 255));
    st.Layers.push_back(std::move(layer));
    layerSteps.ItemDone();
  }
  st.SL = IntKey(keys, dkSL, "-1", INT32_MIN, INT32_MAX);
  st.S = IntKey(keys, dkS, "-1", INT32_MIN, INT32_MAX);
  st.DM = IntKey(keys, dkDM, "0", dmOpaque, dmTransparent);
  return TLoadResult::Loaded;
}

}  // namespace

void AdoptContainer(TDocument& doc, TContainerContent&& st) {
  doc.ClearLayers();
  doc.Background.SwapPixels(st.Background);
  doc.Background.DrawMode = static_cast<TDrawMode>(st.DM);
  doc.Background.Changed();
  doc.ImageWidth = doc.Background.Width();
  doc.ImageHeight = doc.Background.Height();
  doc.TakeLayers(std::move(st.Layers));
  // The stored indexes count only when they name a bitmap layer; the mask
  // overlay is never selected and never a pending selection.
  auto bitmapLayer = [&doc](int index) { return dynamic_cast<TBitmapLayerPlus*>(doc.Layer(index)); };
  doc.Selector = -1;
  // Reading selects each bitmap layer as it adds it, so the selection frame
  // exists once one was read, whichever layer SL selects in the end.
  for (int i = 0; i < doc.LayerCount() && !doc.HasSelectionFrame(); ++i) doc.SetSelection(bitmapLayer(i));
  doc.SetSelection(bitmapLayer(st.SL));
  doc.Selector = bitmapLayer(st.S) ? st.S : -1;
  if (doc.Selector != -1 && doc.Selection() != doc.Layer(doc.Selector)) {
    doc.Selector = -1;
    doc.SetSelection(bitmapLayer(st.S));
    doc.Selector = st.S;
  }
}

TLoadResult DecodeContainer(std::string_view bytes, TDocument& doc) {
  TContainerContent content;
  const TLoadResult result = Decode(TMemorySource(bytes), content, 0, {});
  if (result == TLoadResult::Loaded) AdoptContainer(doc, std::move(content));
  return result;
}

namespace {

// Runs a reader of a document file: what stops it becomes the document's own
// message (ELoadError).
template <typename Read>
auto ReadDocumentFile(const fs::path& file, Read read) -> decltype(read()) {
  try {
    return read();
  } catch (const ENotADocument& e) {
    throw NotADocumentError(file, e.PictureFormat);
  } catch (const EContainerLimit& e) {
    throw ELoadError::WithMessage(file, std::string("Load Error : File ") + e.what());
  } catch (const EPictureError& e) {
    // A layer beyond the memory a picture may take, as a picture is refused.
    throw ELoadError::WithMessage(file, std::string("Load Error : File ") + e.what());
  } catch (const EFileError& e) {
    throw ELoadError(file, e);
  } catch (const std::bad_alloc&) {
    throw ELoadError(file, TooLargeForMemory(file));
  } catch (const std::exception&) {
    throw ELoadError(file);
  }
}

}  // namespace

TLoadResult ReadTexture2(const fs::path& file, TContainerContent& content, bool undoMode, int64_t memoryBudget) {
  TLoadResult result;
  try {
    result = ReadDocumentFile(file, [&] {
      if (undoMode) {
        // Snapshots are the program's own files: mapped, they are read
        // without a copy of the whole file.
        const TMappedFile mapped(file);
        return Decode(TMemorySource(mapped.Bytes()), content, 0, {});
      }
      // A document from outside is read as it comes: its start and its
      // trailer, its key text, then one block after the other, each checked
      // before its pixels are allocated and read straight into its bitmap.
      const TReadFile in(file);
      const TFileSource source(in);
      CheckDocumentStart(source);
      return Decode(source, content, memoryBudget, "\"" + file.string() + "\"");
    });
  } catch (const ELoadError&) {
    if (!undoMode) Progress().Complete();
    throw;
  }
  Progress().StepIt();
  if (!undoMode) Progress().Complete();
  return result;
}

TLoadResult LoadTexture2(TDocument& doc, const fs::path& file, bool undoMode, int64_t memoryBudget) {
  TContainerContent content;
  const TLoadResult result = ReadTexture2(file, content, undoMode, memoryBudget);
  if (result != TLoadResult::Loaded) return result;
  AdoptContainer(doc, std::move(content));
  if (!undoMode) doc.FileName = file.string();
  return result;
}

bool IsNewerContainer(const fs::path& file) {
  // Only the start, the trailer and the key text are read, the key text
  // when the file starts as a document does and the key text is no longer
  // than a container's may be.
  try {
    const TReadFile in(file);
    const TFileSource source(in);
    CheckDocumentStart(source);
    TContainerLayout layout;
    if (!ReadLayout(source, layout)) return false;
    const auto version = StoredVersion(ReadKeys(source, layout, {}));
    return version && QtxFormatVersion < *version;
  } catch (const std::exception&) {
    // Whatever keeps it from being read, its reader tells.
    return false;
  }
}

bool IsOldContainer(const fs::path& file) {
  // The old container starts with its BMP preview: "BM" and the low byte of
  // the preview's size, which is '6' only for some picture sizes. A current
  // container starts with a JPEG (FF D8), so "BM" alone tells them apart.
  const std::string head = ReadFileHead(file, 3);
  return head.size() == 3 && head.starts_with("BM");
}

namespace {

// The old container from its component stream (the bitmaps' payloads placed
// in the source) and its key text.
TOldContainer DecodeOld(const TContainerSource& source, const TStreamedComponent& list, const TContainerKeys& keys,
                        int64_t memoryBudget, const std::string& subject) {
  const TStreamedValue* bitmaps = FindStreamedProperty(list.Properties, "Bitmaps");
  if (!bitmaps || bitmaps->Type != TStreamedType::Collection || bitmaps->Items.empty()) Corrupt();
  CheckLayerCount(bitmaps->Items.size() - 1, subject);
  TOldContainer old;
  const TLayerKeys layerKeys(keys, int(bitmaps->Items.size()) - 1);
  for (size_t i = 0; i < bitmaps->Items.size(); ++i) {
    // An item without data holds an empty bitmap; data must be one whole block.
    TBitmap32 bitmap;
    if (const TStreamedValue* data = FindStreamedProperty(bitmaps->Items[i], "Bitmap.Data")) {
      if (data->Type != TStreamedType::Binary) Corrupt();
      TBlockReader block{source, data->PayloadAt, data->PayloadAt + data->PayloadBytes, memoryBudget, subject};
      block.Block(bitmap);
      if (block.Remaining() != 0) Corrupt();
    }
    if (i == 0) {
      if (bitmap.Empty()) Corrupt();
      old.Background.SwapPixels(bitmap);
      continue;
    }
    const int n = int(i);
    auto layer = std::make_unique<TBitmapLayerPlus>();
    layer->Bitmap.SwapPixels(bitmap);
    layer->LayerName = DefaultLayerName(n);
    layer->Location = TFloatRect{layerKeys.Coord(lkL, n, "0"), layerKeys.Coord(lkT, n, "0"),
                                 layerKeys.Coord(lkR, n, "100"), layerKeys.Coord(lkB, n, "100")};
    layer->Bitmap.OnPixelCombine = GetViewBlendCombiner(layerKeys.Int(lkC, n, "0", -1, kLayerBlendModeCount - 1));
    layer->Bitmap.DrawMode = dmCustom;
    layer->Bitmap.MasterAlpha = static_cast<uint8_t>(layerKeys.Int(lkM, n, "255", 0, 255));
    old.Layers.push_back(std::move(layer));
  }
  return old;
}

// An old container starts with its bitmap preview, and the offset at its end
// places the component stream's resource header after that preview. A file
// that starts otherwise is no document; one that starts so but whose
// offset does not lead to a stream is a damaged one, unless it is a bitmap
// picture whole (its header gives the file's size). Gives the stream's
// offset.
uint64_t OldContainerStream(const TContainerSource& source) {
  const uint64_t size = source.Size();
  const std::string head = source.Read(0, size_t(std::min<uint64_t>(size, 16)));
  if (!head.starts_with("BM")) throw ENotADocument(PictureKindName(PictureKindOfHead(head)));
  constexpr uint64_t kOffsetBytes = 4;
  const std::string_view resourceStart("\xFF\x0A\x00", 3);
  if (size >= 2 + resourceStart.size() + kOffsetBytes) {
    const uint64_t at = TByteReader(source.Read(size - kOffsetBytes, kOffsetBytes)).U32();
    if (at >= 2 && at <= size - kOffsetBytes - resourceStart.size() && source.Read(at, resourceStart.size()) == resourceStart)
      return at;
  }
  if (head.size() >= 6 && TByteReader(head, 2).U32() == size) throw ENotADocument("BMP");
  Corrupt();
}

}  // namespace

TOldContainer DecodeOldContainer(std::string_view bytes) {
  if (bytes.size() < 4) Corrupt();
  const std::string_view body = bytes.substr(0, bytes.size() - 4);
  TByteReader r(body, TByteReader(bytes, body.size()).U32());
  const TStreamedComponent list = ReadComponentResource(r);
  const TContainerKeys keys(std::string(body.substr(r.Position())), {});
  return DecodeOld(TMemorySource(bytes), list, keys, 0, {});
}

TOldContainer LoadTexture1(const fs::path& file, int64_t memoryBudget) {
  return ReadDocumentFile(file, [&] {
    // Read as it comes, as the current container is: the start and the
    // offset at the end, the component stream's structure (its bitmaps stay
    // in the file), the key text, then each bitmap, checked before it is
    // allocated and read straight into it.
    const TReadFile in(file);
    const TFileSource source(in);
    uint64_t at = OldContainerStream(source);
    const uint64_t keysEnd = source.Size() - 4;
    std::deque<std::string> held;
    const TStreamedComponent list = ReadComponentResource(in, at, keysEnd, held);
    const std::string subject = "\"" + file.string() + "\"";
    const TContainerKeys keys = ReadKeys(source, at, keysEnd, subject);
    return DecodeOld(source, list, keys, memoryBudget, subject);
  });
}

void AdoptOldContainer(TDocument& doc, TOldContainer&& old) {
  doc.Selector = -1;
  doc.TakeLayers(std::move(old.Layers));
  doc.Background.SwapPixels(old.Background);
  doc.Background.DrawMode = dmOpaque;
  doc.Background.Changed();
  doc.ImageWidth = doc.Background.Width();
  doc.ImageHeight = doc.Background.Height();
  doc.SetSelection(nullptr);
}

}  // namespace qtx
