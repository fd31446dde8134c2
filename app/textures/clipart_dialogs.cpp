/*
 * Holds the state and actions of two picture dialogs apart from their windows, and draws their
 * picture view. ClipSetting is the working copy: InitParameters fills it, the handlers change its
 * Map, and ApplyClipSetting makes it the current texture and leaves the raw Map in
 * ClipPicturePath. UpdateImage then resolves that path in place and loads the picture, so it comes
 * after ApplyClipSetting. Generate runs the generator and, for a frame, notes the document, undo
 * position and snapshot that UndoPreviousFrame checks before the next run.
 */
#include "textures/clipart_dialogs.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "codecs/bmp_codec.h"
#include "document/document.h"
#include "document/picture_helpers.h"
#include "document/undo_store.h"
#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "os/folders.h"
#include "progress/progress.h"
#include "textures/preset_store.h"
#include "textures/texture_code.h"
#include "textures/texture_driver.h"
#include "engine/texture_parameters_state.h"
#include "textures/texture_state.h"

namespace qtx {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- the picture view

TPictureScale PictureScaleFor(const TBitmap32& picture, int viewWidth, int viewHeight) {
  return (viewHeight < picture.Height() || viewWidth < picture.Width()) ? TPictureScale::Resize
                                                                        : TPictureScale::Normal;
}

TBitmap32 RenderPictureView(const TBitmap32& picture, int width, int height, TColor32 background,
                            TPictureScale scale, const TResampler& resampler) {
  TBitmap32 view(width, height);
  view.Clear(background);
  if (picture.Empty() || width <= 0 || height <= 0) return view;
  int w = picture.Width(), h = picture.Height();
  if (scale == TPictureScale::Stretch) {
    w = width;
    h = height;
  } else if (scale == TPictureScale::Resize) {
    // The largest size of the picture's proportions that fits.
    if (int64_t(width) * h <= int64_t(height) * w) {
      // The height is worked out before w is overwritten, as it needs the picture's own width. A
      // 200 x 100 picture in a 100 x 100 view gets h = (100 * 100 + 100) / 200 = 50, then w = 100,
      // and is placed at y = 25. Adding w / 2 rounds to nearest, and the minimum of 1 keeps a very
      // flat picture visible.
      h = std::max<int>(1, int((int64_t(h) * width + w / 2) / w));
      w = width;
    } else {
      w = std::max<int>(1, int((int64_t(w) * height + h / 2) / h));
      h = height;
    }
  }
  const int x = (width - w) / 2, y = (height - h) / 2;
  TBitmap32 source;
  // The draw mode and resampler are set on a copy, because the caller's picture is const.
  source.Assign(picture);
  source.DrawMode = dmBlend;
  source.MasterAlpha = 255;
  source.Resampler = resampler;
  view.Draw(TRect{x, y, x + w, y + h}, source.BoundsRect(), source);
  return view;
}

// ---------------------------------------------------------------- the dialogs

namespace {

bool IsRegularFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// True when the lexically normal `file` lies inside `folder`; `relative`
// receives the path from the folder.
bool RelativeTo(const fs::path& file, const fs::path& folder, fs::path& relative) {
  // Compares path text alone, without asking the disk. Paths with no common base give an empty
  // result, and a file outside the folder gives one that starts with "..".
  const fs::path r = file.lexically_normal().lexically_relative(folder.lexically_normal());
  if (r.empty() || r == "." || *r.begin() == "..") return false;
  relative = r;
  return true;
}

}  // namespace

const char* TClipartDialogModel::MissingPictureLead() const {
  return FKind == TClipartKind::Frame ? "This Frame use a file %s" : "This Clipart use a file %s";
}

fs::path TClipartDialogModel::PictureFolder() const {
  return GetExeFolder() / "Data" / (FKind == TClipartKind::Frame ? "Textures" : "Cliparts");
}

std::string TClipartDialogModel::ShownFileName() const {
  const std::string& map = ClipSetting.Map;
  return map.rfind("TP/", 0) == 0 ? map.substr(3) : map;
}

void TClipartDialogModel::FormCreate() {
  FlagFocused = false;
  ClipPictureChanged = false;
  FrameGenerated = false;
}

void TClipartDialogModel::FormShow() {
  InitParameters();
  if (FKind == TClipartKind::Frame) AddEnabled = true;
}

void TClipartDialogModel::FormActivate() {
  FlagFocused = true;
  ApplyClipSetting();
  UpdateImage();
}

void TClipartDialogModel::FormClose() {
  FlagFocused = false;
  if (FKind != TClipartKind::Frame) return;
  FrameGenerated = false;
  FFrameDocument = nullptr;
  FFrameSnapshot.clear();
  FFrameUndoPos = -1;
  if (!FrameTempFile.empty()) {
    std::error_code ec;
    fs::remove(FrameTempFile, ec);
  }
}

void TClipartDialogModel::InitParameters() {
  PropertiesForm().ReadParams(TextureState().PresetText);
  ClipSetting = CurrentSetting();
  ClipPictureChanged = false;
}

bool TClipartDialogModel::ApplyClipSetting() {
  // The unresolved Map goes in here, and UpdateImage later replaces it with the full path.
  ClipPicturePath = ClipSetting.Map;
  CurrentSetting() = ClipSetting;
  try {
    PropertiesForm().WriteParams("0");
  } catch (const std::exception& e) {
    TextureShowError(e.what());
    return false;
  }
  ComposeTextureCode(0);
  return ValidateTextureCode();
}

bool TClipartDialogModel::UpdateImage() {
  ClipPicturePath =
      FKind == TClipartKind::Frame ? ResolveTexturePath(ClipPicturePath) : ResolveClipartPath(ClipPicturePath);
  // Emptied before the checks, so a failed load does not leave the previous picture on show.
  Picture.SetSize(0, 0);
  if (!IsRegularFile(ClipPicturePath)) {
    ShowMissingPicture(MissingPictureLead(), ClipPicturePath);
    return false;
  }
  try {
    bool noSave = false;
    Picture = LoadPictureByExtension(ClipPicturePath, true, noSave);
  } catch (const std::exception& e) {
    Picture.SetSize(0, 0);
    TextureShowError(e.what());
    return false;
  }
  Picture.DrawMode = dmBlend;
  return true;
}

void TClipartDialogModel::Load(const std::string& fileName) {
  ClipPictureChanged = true;
  ClipSetting.Map = fileName;
  ApplyClipSetting();
  UpdateImage();
  AddEnabled = true;
}

void TClipartDialogModel::UndoPreviousFrame() {
  TDocument* doc = TextureGenerationHost().ActiveDocument();
  // Only the frame this dialog made, and only while nothing came after it.
  if (!doc || doc != FFrameDocument) return;
  TUndoRedoState& store = doc->UndoRedo();
  if (!store.CanUndo() || store.UndoPos() != FFrameUndoPos) return;
  const auto& snapshots = store.Snapshots();
  // The position alone is not enough: after an undo and another change, the same position can hold
  // a different snapshot.
  if (FFrameUndoPos >= int(snapshots.size()) || snapshots[size_t(FFrameUndoPos)] != FFrameSnapshot) return;
  // One step back, and the document's window and layer palette follow.
  store.Undo();
  TextureGenerationHost().DocumentChanged(*doc, true);
}

void TClipartDialogModel::Generate() {
  const bool frame = FKind == TClipartKind::Frame;
  // The old frame is taken back before the new run, so that repeated runs replace the frame
  // instead of masking the layer again and again.
  if (frame && FrameGenerated) UndoPreviousFrame();
  if (ClipPictureChanged && !ApplyClipSetting()) return;

  // The document's undo position before the run tells whether it made a frame.
  TDocument* doc = TextureGenerationHost().ActiveDocument();
  int before = -1;
  fs::path beforeSnapshot;
  if (doc) {
    // Read after UndoPreviousFrame, which may have moved the position.
    before = doc->UndoRedo().UndoPos();
    if (before >= 0) beforeSnapshot = doc->UndoRedo().Snapshots()[size_t(before)];
  }
  GenerateTexture();
  if (!frame) return;
  // Set even when the run changed nothing. The cleared fields below then make UndoPreviousFrame
  // return without undoing.
  FrameGenerated = true;
  FFrameDocument = nullptr;
  FFrameSnapshot.clear();
  FFrameUndoPos = -1;
  if (doc && TextureGenerationHost().ActiveDocument() == doc) {
    const TUndoRedoState& store = doc->UndoRedo();
    const int after = store.UndoPos();
    // Either a new position or a new snapshot at the old position counts as a change. If neither
    // differs, nothing is noted and the user's earlier work is not undone as if it were a frame.
    if (after >= 0 && (after != before || store.Snapshots()[size_t(after)] != beforeSnapshot)) {
      FFrameDocument = doc;
      FFrameUndoPos = after;
      FFrameSnapshot = store.Snapshots()[size_t(after)];
    }
  }
}

bool TClipartDialogModel::TransformFrame(bool invert) {
  // Makes the next Generate apply the setting again. This and the disabled Add button hold even
  // when the transformation fails.
  ClipPictureChanged = true;
  AddEnabled = false;
  TCal& cal = Cal();
  bool done = false;
  try {
    if (LoadImageByExtension(ResolveTexturePath(ClipSetting.Map), cal.bmap)) {
      if (invert)
        cal.Negative();
      else
        cal.Rotate90();
      const fs::path file = GetWorkFolder() / kFrameTempFileName;
      SaveBitmap32ToBmp(file, cal.bmap);
      FrameTempFile = file;
      // The Map changes once the file has been written, so an exception from loading or saving
      // leaves it on the earlier picture. The next turn reads this Map and so starts from the
      // turned picture.
      ClipSetting.Map = file.string();
      done = true;
    }
  } catch (const std::exception& e) {
    TextureShowError(e.what());
  }
  if (done) {
    ApplyClipSetting();
    UpdateImage();
  }
  // Reached after success, failure and a caught exception alike, so the progress display is ended
  // in each case.
  Progress().Complete();
  return done;
}

std::string TClipartDialogModel::MapForTool(const std::string& path) const {
  // An empty Map or one already in the "TP/" form is stored as it stands.
  if (path.empty() || path.rfind("TP/", 0) == 0) return path;
  const fs::path native = path.find('\\') != std::string::npos ? NativePath(path) : fs::path(path);
  fs::path relative;
  // A file Birds/a.png under the picture folder becomes "Birds/a.png"; relative paths skip this
  // test.
  if (native.is_absolute() && RelativeTo(native, PictureFolder(), relative)) return relative.generic_string();
  // A picture of an installed texture pack: ...\Pack\TP22\name.
  bool afterPack = false;
  // The walk covers the parent folders alone, so a file whose own name begins with "TP" does not
  // match.
  for (const fs::path& part : native.parent_path()) {
    const std::string s = part.string();
    if (afterPack && s.rfind("TP", 0) == 0) return "TP/" + native.filename().string();
    // Holds for just the next folder: in Pack/TP22/a.png, "Pack" sets it and "TP22" then matches,
    // giving "TP/a.png".
    afterPack = s == "Pack";
  }
  return path;
}

std::string TClipartDialogModel::PrepareAdd() {
  TParametersFormState& dialog = ParametersForm();
  dialog.SettingP = ClipSetting;
  ClipPicturePath = ClipSetting.Map;
  const std::string name = fs::path(NativePath(ClipPicturePath)).stem().string();
  // Replaces the Map in the dialog's copy; ClipSetting keeps the path it had.
  dialog.SettingP.Map = MapForTool(ClipPicturePath);
  dialog.SettingMAP = ClipSetting;
  dialog.SettingMAP.Map.clear();
  return name;
}

}  // namespace qtx
