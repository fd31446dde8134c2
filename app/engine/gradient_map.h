// The colour dialog's gradient map without its window: a multi-stop gradient
// (the dialog's gradient editor) recolours an image by each pixel's weighted
// grey level. The dialog maps the active document live; the engine recolours
// its grey patterns through it, the texture generator's colour-map step and
// the "Old Photo" command apply named presets with it, and the effect
// routines' gradient strip is drawn by its editor.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/gradient_editor_model.h"
#include "gr32/bitmap32.h"
#include "gr32/bytemap.h"

namespace qtx {

class TCal;
class TDocument;

using TGradientMapTable = std::array<TColor32, 256>;

// The 256-entry table of a gradient: the editor's ramp drawn over a 256 x 5
// strip without checkers; entry 0 is column 1 of row 2, entries 1..254 their
// own columns, entry 255 column 254 (the end entries repeat their neighbours).
TGradientMapTable BuildGradientMapTable(const TGradientEditorModel& editor);

// Dest's alpha := Source's, pixel by pixel over Dest's pixel count; nothing
// when either bitmap is empty or their pixel counts differ.
void CopyAlphaChannel(const TBitmap32& Source, TBitmap32& Dest);

// Target := table[grey] pixel by pixel, then its alpha from AlphaSource (the
// picture the grey was read from; kept as mapped when its pixel count
// differs). Nothing when Grey and Target differ in size.
void WriteGradientMap(const TByteMap& Grey, const TGradientMapTable& Table, const TBitmap32& AlphaSource,
                      TBitmap32& Target);

// The rectangle of a result bitmap of PW x PH into which an off-screen map of
// W x H is drawn letter-boxed (the margins are worked out for a 96-pixel
// preview). Empty when either size is empty.
TRect GradientMapPreviewRect(int W, int H, int PW, int PH);

// What the colour dialog's routines read of the program around them. The
// main window installs its own; without one there is no document and no
// engine, and the flags have their values of normal use.
class IColorFormHost {
 public:
  virtual ~IColorFormHost() = default;
  // The active document; nullptr when none is open.
  virtual TDocument* ActiveDocument() = 0;
  // The engine whose bitmaps the off-screen path reads and writes.
  virtual TCal* Engine() = 0;
  // The texture generator's flags: results go to the active document (false
  // while textures render off-screen); gradient presets read their source
  // from the active document (false while the palette renders its thumbnail
  // sheet).
  virtual bool RenderToDocument() const = 0;
  virtual bool SourceFromDocument() const = 0;
  // The main window's flags: its tool palette renders the thumbnail sheet;
  // the full-screen tiled view is shown.
  virtual bool PicClipMode() const = 0;
  virtual bool TiledViewShown() const = 0;
  // Redraws the full-screen tiled view from the active document.
  virtual void ShowTiledView() = 0;
};

class TColorFormState {
 public:
  TGradientEditorModel GradientEditor;
  TGradientMapTable GradientMapTable{};
  // The picture the map reads: a copy of the target taken before mapping
  // (its alpha goes back into the result), shrunk to 10 x 10 after use, and
  // its weighted grey.
  TBitmap32 SavedTarget;
  TByteMap GreyMap;

  // The program around the dialog (nullptr: none).
  void SetHost(IColorFormHost* host) { FHost = host; }
  IColorFormHost& Host() const;

  // Bitmap recoloured in place: each pixel becomes the table entry of its
  // weighted grey; the alpha is that of the gradient's colours.
  void ApplyGradientMap(TBitmap32& Bitmap);

  // RefreshGradientMap, ApplyGradientPreset and PasteGradient write into the
  // active document: they are built with the tools, above the document
  // (tools/gradient_map_document.cpp); the engine and the effects never call
  // them.
  //
  // Rebuilds GradientMapTable from the editor and writes GreyMap through it:
  //  - rendering to the document: into the active document's target bitmap
  //    (the selected bitmap layer's, else the background), whose alpha then
  //    comes back from SavedTarget, and the tiled view is redrawn when shown.
  //    Nothing without a document, and nothing when GreyMap was not read from
  //    a picture of the target's size (it never replaces a document's
  //    pixels by another picture's);
  //  - off-screen: into the engine's `bmap` (one progress step), then
  //    `Prima` is cleared to the button-face colour and `bmap` drawn
  //    letter-boxed into it (GradientMapPreviewRect), nearest-neighbour and
  //    blended by its alpha.
  void RefreshGradientMap();

  // Maps a picture through the gradient preset `Name` (looked up in the
  // texture parameters' GradientPresetList without regard to case; a missing
  // name gives an empty text, which leaves the editor's gradient as it was):
  //  - from the engine's `Prima` while the palette renders its thumbnail
  //    sheet or presets do not read from the document;
  //  - else from the active document's target bitmap, with one undo point
  //    before the change when rendering to the document, and five progress
  //    steps; nothing without a document.
  // The result goes where RefreshGradientMap puts it. A malformed preset
  // throws EGradientStringError before anything changes.
  void ApplyGradientPreset(std::string_view Name);

  // The editor's gradient stored as the line "Custom" of GradientPresetList
  // (replaced, or appended when there is none) and the whole list written to
  // the user's own presetsgr.cfg in the user data folder, through a
  // temporary file renamed over the old one; the shipped file in the program
  // folder is never written. A user's copy that the last load could not read
  // is first renamed aside ("presetsgr.cfg.unreadable"); the note for the
  // user then says so, else it is empty. Throws EFileError (the list keeps
  // the line).
  std::string SaveCustomGradient();

  // "Copy Gradient": the editor's gradient string into the GradientClipboard.
  void CopyGradient() const;
  // "Paste Gradient": the clipboard's gradient decoded into the editor, then
  // RefreshGradientMap. False (and nothing done) while the clipboard is empty.
  bool PasteGradient();

 private:
  IColorFormHost* FHost = nullptr;
};

// The program's one instance; tests install a fresh one (nullptr puts the
// program's own back).
TColorFormState& ColorForm();
void SetColorForm(TColorFormState* state);

// The gradient string of the last "Copy Gradient" in the colour dialog, the
// texture parameters window or the gallery; empty at start.
class TGradientClipboard {
 public:
  const std::string& Text() const { return FText; }
  // "Paste Gradient" is enabled.
  bool CanPaste() const { return !FText.empty(); }
  void Copy(const TGradientEditorModel& editor);
  // Decodes the clipboard into the editor; false (editor unchanged) while it
  // is empty.
  bool PasteInto(TGradientEditorModel& editor) const;
  void Clear() { FText.clear(); }

 private:
  std::string FText;
};

TGradientClipboard& GradientClipboard();

}  // namespace qtx
