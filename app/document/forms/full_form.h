// The full-screen tiled view (TFullForm): a borderless window over the
// whole screen that repeats the document's picture as tiles, to judge
// whether a texture tiles without seams. The main window's "&View Texture
// Tiled" and "&Edit Texture Tiled" commands open and close it
// (ShowTiledView); its zoom and tile-border commands sit in the main
// window's image context menu, which it shows as its own.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "document/document.h"
#include "gr32/bitmap32.h"

class QAction;
class QMenu;

namespace qtx {

// The view's picture, repeated from the top-left corner over the whole
// control at Scale, nearest neighbour.
class TTiledImage : public QWidget {
 public:
  explicit TTiledImage(QWidget* parent = nullptr);
  TBitmap32 Bitmap;
  double Scale() const { return FScale; }
  void SetScale(double scale);
  // Shown on a right click (the main window's image context menu).
  QMenu* PopupMenu = nullptr;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  double FScale = 1.0;
};

class TFullForm : public QWidget {
 public:
  explicit TFullForm(QWidget* parent = nullptr);

  TTiledImage* Image = nullptr;
  // Zoom in percent (a step of the main window's zoom table, or 100) and its step.
  int FullZoom = 100;
  uint8_t FullZoomStep = 9;
  // The tile's right and bottom border is marked.
  bool ShowImageLimit = false;

  // The main window's image context menu (ImageViewPopupMenu) and its items
  // that belong to this view (the separator Nul, mnZoomIn "Zoom &In",
  // mnZoomOut "Zoom &Out", mn100p100 "&Actual Size (100%)", mnShowLine
  // "Show/Hide Image Limit"): shown only while the view is on screen. The
  // main window passes their clicks to the handlers below.
  void SetPopupMenu(QMenu* menu, const QList<QAction*>& viewItems);

  // Esc, and a close from the window manager, end the view through the
  // command that opened it: "&View Texture Tiled" when it was opened to view
  // only (the tool windows it hid come back), else "&Edit Texture Tiled".
  // Without these the view just closes.
  std::function<bool()> ViewOnlyMode;
  std::function<void()> OnViewTextureTiled, OnEditTextureTiled;

  // The main window's ShowTiledView for a document: over the whole screen,
  // the document's picture at 1:1 as the tile (with its border when
  // ShowImageLimit is set); shown unless it is already; TiledViewShown set.
  void ShowTiledView(const TDocument& doc);
  // The document's picture into the view's bitmap at 1:1, nothing else (the
  // wallpaper command renders through here).
  void DrawDocument(const TDocument& doc);

  // Handlers of the context menu's items.
  void mnZoomInClick();
  void mnZoomOutClick();
  void mn100p100Click();
  void mnShowLineClick();
  // Inverts the tile's border at the current scale (a second call removes it).
  void ExeShowLimit();
  // FullZoom := the table's entry at step s.
  void SetZoomStep(int s);

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void FormShow();
  void FormClose();
  void FormKeyPress(QKeyEvent* e);
  // The command that ends the view as it was opened; null without one.
  const std::function<void()>* EndingCommand() const;
  // Ends the view through its command; false without one.
  bool EndThroughCommand();
  // Applies a new zoom; a drawn border is redrawn to the new scale's width.
  void ApplyZoom(int zoom);

  QList<QAction*> FViewItems;
  bool FEnding = false;
  QPointer<QWidget> FKeyboardOwner;
};

}  // namespace qtx
