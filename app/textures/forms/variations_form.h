// "Variations" (TVariations): nine small previews of the current texture in a
// 3 x 3 grid over TVariationsModel. The centre is the base texture, the eight
// around it mutations of its values; a tile is selected by a click, generated
// into the document by a double click or Generate, or made the centre of a
// new batch by Variation. A tool window that stays on top.
#pragma once

#include <QDialog>
#include <QPointer>
#include <array>
#include <memory>

#include "textures/variations.h"

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;

namespace qtx {

class TFormStorage;
class TSlider;
class TVariations;

// One tile: the tile's 96 x 96 bitmap centred in 100 x 100, framed in red
// when selected and in the button face otherwise.
class TVariationTile : public QWidget {
  Q_OBJECT

 public:
  TVariationTile(TVariations& form, int k, QWidget* parent);
  int Variation() const { return FK; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  TVariations& FForm;
  int FK;
};

class TVariations : public QDialog {
  Q_OBJECT

 public:
  explicit TVariations(QWidget* parent = nullptr);
  ~TVariations() override;

  TVariationsModel Model;

  QWidget* PanelNul = nullptr;
  QWidget* PanelImage = nullptr;
  std::array<TVariationTile*, 9> Image{};  // Image[k - 1] is `Image` k
  QPushButton* btnRandom = nullptr;
  QPushButton* Parameters = nullptr;
  QPushButton* VariationBis = nullptr;
  QPushButton* btnEngage = nullptr;
  QToolButton* Mutation = nullptr;
  QPushButton* btnClose = nullptr;
  QWidget* Panel = nullptr;
  TSlider* SliderLevel = nullptr;
  QMenu* PopupMenu = nullptr;

  void FormShow();
  void FormActivate();
  void FormClose();
  void PaintFocus();
  void ImageMouseDown(int k);
  void ImageDblClick(int k);
  void btnEngageClick();
  void btnRandomClick();
  void VariationBisClick();
  void ParametersClick();
  void MutationClick();
  void btnCloseClick();
  // One of the window's own commands is running: the window counts as the
  // active one for the tool palette's Variations command, whatever the
  // window manager did with the focus.
  bool HandlingCommand() const { return FCommands > 0; }

 protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  // Esc and the title bar's close button close like Close.
  void reject() override;
  void done(int r) override;

 private:
  // Runs a command; an error of the preset store is shown in a box.
  template <class F>
  void Run(F&& command);
  void FitSize();

  std::unique_ptr<TFormStorage> FStorage;
  bool FShown = false;
  int FCommands = 0;
  bool FActivating = false;
  // The control that had the keyboard when a drawing held the window still.
  QPointer<QWidget> FFocusBeforeWork;
};

// The program's one window, created on first use.
TVariations& Variations();
// The window when it has been made (none is made here).
TVariations* VariationsIfMade();

}  // namespace qtx
