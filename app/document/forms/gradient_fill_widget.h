// The gradient fill control and the tool-button panel.
//
// TGradient fills its area with a two-colour gradient in one of 24 shapes:
// it stretches the pattern its model builds (gradient_fill_model.h) over the
// whole client area. The engine keeps a model of its own for the pattern;
// this control is what forms place.
//
// TToolBoutonPanel is a panel that carries the layout state of one tool box
// of the tool palette; it has no behaviour of its own.
#pragma once

#include <QFrame>
#include <QWidget>

#include "engine/gradient_fill_model.h"

namespace qtx {

class TGradient : public QWidget {
  Q_OBJECT

 public:
  explicit TGradient(QWidget* parent = nullptr);
  ~TGradient() override;

  // Colours, style, shift, rotation and reverse, BeginUpdate/EndUpdate and
  // the built Pattern; every rebuild repaints the control.
  gradient_fill::TGradient& Model() { return FModel; }
  const gradient_fill::TGradient& Model() const { return FModel; }
  const TBitmap32& Pattern() const { return FModel.Pattern(); }

  QSize sizeHint() const override { return QSize(100, 100); }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  gradient_fill::TGradient FModel;
};

class TToolBoutonPanel : public QFrame {
  Q_OBJECT

 public:
  explicit TToolBoutonPanel(QWidget* parent = nullptr) : QFrame(parent) {}

  // Whether the box's buttons are built.
  bool PanelOk() const { return FPanelOk; }
  void SetPanelOk(bool v) { FPanelOk = v; }
  // The code of the selected tool button, -1 for none.
  int BtnClick() const { return FBtnClick; }
  void SetBtnClick(int v) { FBtnClick = v; }
  // Added to a button's index to form its component name.
  int OffSet() const { return FOffSet; }
  void SetOffSet(int v) { FOffSet = v; }
  int Num() const { return FNum; }
  void SetNum(int v) { FNum = v; }
  int NumBtn() const { return FNumBtn; }
  void SetNumBtn(int v) { FNumBtn = v; }
  // Buttons per row.
  int NumBtnLine() const { return FNumBtnLine; }
  void SetNumBtnLine(int v) { FNumBtnLine = v; }
  // The scroll position.
  int ToolBoxPosition() const { return FToolBoxPosition; }
  void SetToolBoxPosition(int v) { FToolBoxPosition = v; }
  // The first and last list index shown.
  int Debut() const { return FDebut; }
  void SetDebut(int v) { FDebut = v; }
  int Fin() const { return FFin; }
  void SetFin(int v) { FFin = v; }

 private:
  bool FPanelOk = false;
  int FBtnClick = 0;
  int FOffSet = 0;
  int FNum = 0;
  int FNumBtn = 0;
  int FNumBtnLine = 0;
  int FToolBoxPosition = 0;
  int FDebut = 0;
  int FFin = 0;
};

}  // namespace qtx
