#include "document/document_container.h"

#include <fstream>
#include <optional>

#include "codecs/jpeg_codec.h"
#include "document/blend_modes.h"
#include "document/exchange_stream.h"
#include "document/file_errors.h"
#include "ini/ini_file.h"
#include "numerics/number_text.h"
#include "progress/progress.h"

namespace qtx {

namespace fs = std::filesystem;

namespace {

constexpr const char* kInfo = "Info";

std::string N(const char* key, int n) { return key + std::to_string(n); }

// Coordinates are written as the single-precision value in the general format.
std::string Coord(float v) { return FloatToStr(static_cast<double>(v)); }

// Every layer of the collection is saved: the selection frame is no layer
// of the model, so none can be left out by counting.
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
  // A document without layers is written as -1.
  if (saved == 0) p.LC = -1;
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

}  // namespace

std::string EncodeContainer(TDocument& doc) {
  TSaveGuard guard(doc);
  const int selectedIndex = doc.IndexOf(guard.Selected);
  doc.Selector = -1;

  TBitmap32 composite;
  doc.PaintTo(composite);
  TByteWriter w;
  size_t blocks = 8 + 4 * size_t(doc.Background.Width()) * size_t(doc.Background.Height());
  for (int i = 0; i < doc.LayerCount(); ++i)
    blocks += 8 + 4 * size_t(doc.Layer(i)->Bitmap.Width()) * size_t(doc.Layer(i)->Bitmap.Height());
  w.Reserve(blocks + blocks / 8 + 65536);
  w.Bytes(EncodeJpeg(composite, 50));
  const uint32_t J = static_cast<uint32_t>(w.Position());
  composite.Delete();

  WriteBitmapBlock(w, doc.Background);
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

  for (int i = 0; i < doc.LayerCount(); ++i) {
    const TBitmapLayer* layer = doc.Layer(i);
    const int n = i + 1;
    WriteBitmapBlock(w, layer->Bitmap);
    if (const auto* plus = dynamic_cast<const TBitmapLayerPlus*>(layer)) {
      if (!plus->DataTransform.empty()) WriteBitmapBlock(w, plus->SrcBitmap ? *plus->SrcBitmap : TBitmap32());
      if (!plus->DataFont.empty()) WriteBitmapBlock(w, plus->Texture ? *plus->Texture : TBitmap32());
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
    Progress().StepIt();
  }

  const size_t T = w.Position();
  if (T > 0xFFFFFFFFull) throw EStreamError("a document container cannot exceed 4 GiB");
  w.Bytes(keys.ToBytes());
  w.U32(J);
  w.U32(static_cast<uint32_t>(T));
  return w.Take();
}

// Undo snapshots leave the progress bar alone: they come with every command
// and must not hold it up.
void SaveTexture2(TDocument& doc, const fs::path& file, bool undoMode) {
  try {
    WriteFileAtomic(file, EncodeContainer(doc));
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

// One saved layer as read, before it is handed to the document.
struct TReadState {
  TBitmap32 Background;
  std::vector<std::unique_ptr<TBitmapLayer>> Layers;
  int SL = -1, S = -1, DM = 0;
};

[[noreturn]] void Corrupt() { throw EStreamError("damaged container"); }

int IntKey(const TMemIniFile& ini, const std::string& key, const char* def, int lo, int hi) {
  auto v = TryStrToInt(ini.ReadString(kInfo, key, def));
  if (!v || *v < lo || *v > hi) Corrupt();
  return *v;
}

float CoordKey(const TMemIniFile& ini, const std::string& key, const char* def) {
  auto v = TryStrToFloat(ini.ReadString(kInfo, key, def));
  if (!v || !(std::abs(*v) <= 1e9)) Corrupt();
  return static_cast<float>(*v);
}

// The container version the key text names; a text without one is version 300.
std::optional<int> StoredVersion(const TMemIniFile& keys) { return TryStrToInt(keys.ReadString(kInfo, "QTX", "300")); }

bool BoolKey(const TMemIniFile& ini, const std::string& key, bool def) {
  const std::string v = ini.ReadString(kInfo, key, def ? "1" : "0");
  auto i = TryStrToInt(v);
  if (!i) Corrupt();
  return *i != 0;
}

}  // namespace

TLoadResult DecodeContainer(std::string_view bytes, TDocument& doc) {
  if (bytes.size() < 8) Corrupt();
  TByteReader trailer(bytes, bytes.size() - 8);
  const uint32_t J = trailer.U32();
  const uint32_t T = trailer.U32();
  if (J > T || T > bytes.size() - 8) Corrupt();

  TMemIniFile keys;
  keys.LoadFromBytes(bytes.substr(T, bytes.size() - 8 - T));
  const auto version = StoredVersion(keys);
  if (!version) Corrupt();
  if (QtxFormatVersion < *version) return TLoadResult::VersionTooNew;

  // Blocks lie between the preview and the key text.
  TByteReader r(bytes.substr(0, T), J);
  TReadState st;
  ReadBitmapBlock(r, st.Background);
  Progress().StepIt();

  int LC = IntKey(keys, "LC", "0", -1, 1 << 20);
  const int ML = IntKey(keys, "ML", "0", 0, (1 << 20) + 1);
  if (ML == 1) ++LC;
  for (int n = 1; n <= LC; ++n) {
    if (n == ML) {
      auto mask = std::make_unique<TMaskLayer>();
      ReadBitmapBlock(r, mask->Bitmap);
      mask->Location = TFloatRect{0, 0, float(st.Background.Width()), float(st.Background.Height())};
      st.Layers.push_back(std::move(mask));
      continue;
    }
    auto layer = std::make_unique<TBitmapLayerPlus>();
    ReadBitmapBlock(r, layer->Bitmap);
    layer->DataTransform = keys.ReadString(kInfo, N("DT", n), "");
    if (!layer->DataTransform.empty()) {
      layer->SrcBitmap = std::make_unique<TBitmap32>();
      layer->SrcBitmap->Resampler = TLinearResampler();
      ReadBitmapBlock(r, *layer->SrcBitmap);
    }
    layer->DataFont = keys.ReadString(kInfo, N("DF", n), "");
    if (!layer->DataFont.empty()) {
      layer->Texture = std::make_unique<TBitmap32>();
      ReadBitmapBlock(r, *layer->Texture);
    }
    layer->Location = TFloatRect{CoordKey(keys, N("L", n), "0"), CoordKey(keys, N("T", n), "0"),
                                 CoordKey(keys, N("R", n), "100"), CoordKey(keys, N("B", n), "100")};
    layer->LayerName = keys.ReadString(kInfo, N("LN", n), "");
    if (layer->LayerName.empty()) layer->LayerName = "Layer " + std::to_string(n);
    layer->Visible = BoolKey(keys, N("V", n), true);
    layer->Text = keys.ReadString(kInfo, N("LT", n), "");
    layer->NoSave = BoolKey(keys, N("NS", n), false);
    layer->Bitmap.OnPixelCombine = GetViewBlendCombiner(IntKey(keys, N("C", n), "0", -1, kLayerBlendModeCount - 1));
    layer->Bitmap.DrawMode = dmCustom;
    layer->Bitmap.MasterAlpha = static_cast<uint8_t>(IntKey(keys, N("M", n), "255", 0, 255));
    st.Layers.push_back(std::move(layer));
    Progress().StepIt();
  }
  st.SL = IntKey(keys, "SL", "-1", INT32_MIN, INT32_MAX);
  st.S = IntKey(keys, "S", "-1", INT32_MIN, INT32_MAX);
  st.DM = IntKey(keys, "DM", "0", dmOpaque, dmTransparent);

  // Everything read: hand it to the document.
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
  doc.SetSelection(bitmapLayer(st.SL));
  doc.Selector = bitmapLayer(st.S) ? st.S : -1;
  if (doc.Selector != -1 && doc.Selection() != doc.Layer(doc.Selector)) {
    doc.Selector = -1;
    doc.SetSelection(bitmapLayer(st.S));
    doc.Selector = st.S;
  }
  return TLoadResult::Loaded;
}

TLoadResult LoadTexture2(TDocument& doc, const fs::path& file, bool undoMode) {
  TLoadResult result;
  try {
    result = DecodeContainer(ReadFileBytes(file), doc);
  } catch (const std::exception&) {
    if (!undoMode) Progress().Complete();
    throw ELoadError(file);
  }
  if (result == TLoadResult::Loaded && !undoMode) doc.FileName = file.string();
  Progress().StepIt();
  if (!undoMode) Progress().Complete();
  return result;
}

bool IsNewerContainer(const fs::path& file) {
  // Only the trailer and the key text are read.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 8) return false;
  std::string trailer(8, '\0');
  in.seekg(size - 8);
  if (!in.read(trailer.data(), 8)) return false;
  TByteReader r(trailer);
  const uint32_t J = r.U32();
  const uint32_t T = r.U32();
  if (J > T || T > uint64_t(size - 8)) return false;
  std::string keyText(size_t(size - 8 - std::streamoff(T)), '\0');
  in.seekg(T);
  if (!in.read(keyText.data(), std::streamsize(keyText.size()))) return false;
  TMemIniFile keys;
  keys.LoadFromBytes(keyText);
  const auto version = StoredVersion(keys);
  return version && QtxFormatVersion < *version;
}

bool IsOldContainer(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char head[3] = {};
  in.read(head, 3);
  return in.gcount() == 3 && head[0] == 'B' && head[1] == 'M' && head[2] == '6';
}

}  // namespace qtx
