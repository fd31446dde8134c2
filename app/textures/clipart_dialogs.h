// The models of the clipart dialog (code 996: the picture becomes a new layer)
// and of the frame dialog (code 994: the picture masks the layer), without
// their windows.
//
// Each dialog shows the picture named by the tool's parameter record, lets
// the user choose another, and on Generate writes its record into the
// working preset section "0", points the current texture code at it and runs
// the generator. The frame dialog can also invert or turn the frame picture:
// the result goes into a file of the per-user work folder, and repeated
// turns and inversions start from that file, so they add up.
//
// A Map names its picture as the tool files store it: "TP/name" (the
// texture-pack folder), a name relative to the picture folder (Data\Cliparts
// for cliparts, Data\Textures for frames) or a full path.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "gr32/bitmap32.h"
#include "gr32/resampler.h"
#include "engine/texture_setting.h"

namespace qtx {

class TDocument;

// The dialogs' picture view: 100 x 100 on light blue.
constexpr int kClipartViewSize = 100;
constexpr TColor32 kClipartViewColor = 0xFF9FCEFF;

// How a picture view shows its picture: 1:1 and centred (Normal), scaled
// down to fit with its proportions kept and centred (Resize), or stretched
// over the whole view (Stretch).
enum class TPictureScale { Normal, Resize, Stretch };

// Resize when the view is lower or narrower than the picture, else Normal.
TPictureScale PictureScaleFor(const TBitmap32& picture, int viewWidth, int viewHeight);

// What a picture view of width x height shows: the background colour, the
// picture drawn over it by its alpha, placed by `scale` and read with
// `resampler` where it is scaled. An empty picture shows the background alone.
TBitmap32 RenderPictureView(const TBitmap32& picture, int width, int height, TColor32 background,
                            TPictureScale scale, const TResampler& resampler = TNearestResampler());

enum class TClipartKind { Clipart, Frame };

class TClipartDialogModel {
 public:
  explicit TClipartDialogModel(TClipartKind kind) : FKind(kind) {}

  TClipartKind Kind() const { return FKind; }
  // The lead line of the box about a picture that is not there.
  const char* MissingPictureLead() const;
  // The folder a tool's relative Map is taken from, under the program folder.
  std::filesystem::path PictureFolder() const;

  // ---- the dialog's state
  TSetting ClipSetting;          // the dialog's own record; Map names the picture
  std::string ClipPicturePath;   // the picture last shown (resolved) or added
  bool ClipPictureChanged = false;
  bool FlagFocused = false;      // the dialog is at work
  bool AddEnabled = true;        // the Add button
  TBitmap32 Picture;             // the picture on show (empty when none)
  bool FrameGenerated = false;   // the frame dialog generated since it was shown
  std::filesystem::path FrameTempFile;  // set once Invert or Rotate has run

  // The edit's text: the Map, without "TP/" in front.
  std::string ShownFileName() const;

  // ---- the handlers
  void FormCreate();
  // Reads the preset section of the current code into ClipSetting.
  void FormShow();
  // The dialog is at work: its record becomes the current texture and its
  // picture is shown.
  void FormActivate();
  // The frame dialog forgets its last frame and deletes its turned picture.
  void FormClose();

  void InitParameters();
  // ClipSetting into CurrentSetting and the working section "0", and the
  // current code pointed at that section (same family, preset 0). False
  // when the section cannot be written (the error is shown) or the code is
  // refused.
  bool ApplyClipSetting();
  // Loads the picture named by ClipPicturePath (resolved for this dialog's
  // kind; the resolved path is kept). A missing file or one that is no
  // picture gives a message and an empty Picture; the answer is then false.
  bool UpdateImage();

  // The user chose `fileName` in the picture dialog.
  void Load(const std::string& fileName);
  // Generate (or Enter). The frame dialog first takes back its previous
  // frame, but only while that frame is still the last change of the
  // document it went into; a run that changed nothing is never undone.
  void Generate();
  // The frame dialog's Invert and Rotate (a quarter turn clockwise). False
  // when the picture could not be read or the result not be written.
  bool Invert() { return TransformFrame(true); }
  bool Rotate() { return TransformFrame(false); }

  // Add: the parameters dialog's SettingP becomes ClipSetting with the Map a
  // tool file stores (MapForTool), its SettingMAP ClipSetting with an empty
  // Map. Returns the picture's file name without extension (the new tool's
  // suggested name).
  std::string PrepareAdd();
  // A picture path as a tool's Map: relative to PictureFolder() (with '/'
  // between folders, which the resolver reads back under that folder) when
  // it lies there; "TP/" + file name when it lies in a texture-pack folder
  // (a folder "Pack" holding "TP..."); otherwise unchanged.
  std::string MapForTool(const std::string& path) const;

 private:
  bool TransformFrame(bool invert);
  void UndoPreviousFrame();

  TClipartKind FKind;
  // Where the last frame went: the document, its undo position and the
  // snapshot file at that position right after the run.
  TDocument* FFrameDocument = nullptr;
  int FFrameUndoPos = -1;
  std::filesystem::path FFrameSnapshot;
};

// The name of the frame dialog's turned or inverted picture in the work folder.
constexpr const char* kFrameTempFileName = "~~Frame.bmp";

}  // namespace qtx
