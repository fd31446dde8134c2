// The gradient editor control: the ramp of a multi-stop gradient with a row
// of small colour boxes (the stops) under it. It shows TGradientEditorModel,
// which paints the whole control into a buffer, and passes it the mouse: a
// press on a box selects that stop (Alt: duplicates it; elsewhere below the
// ramp: adds a stop that keeps the colour there), dragging moves it, dragging
// it off the bottom removes it; a double click asks the form to edit the
// selected stop's colour. The gradient travels as a gradient string.
#pragma once

#include <QWidget>
#include <string>
#include <string_view>

#include "engine/gradient_editor_model.h"

namespace qtx {

class TGradientEditor : public QWidget {
  Q_OBJECT

 public:
  explicit TGradientEditor(QWidget* parent = nullptr);
  // Shows and edits a model that outlives the widget (a program-wide
  // gradient); the widget unhooks itself from it when destroyed.
  explicit TGradientEditor(TGradientEditorModel& model, QWidget* parent = nullptr);
  ~TGradientEditor() override;

  TGradientEditorModel& Model() { return *FModel; }
  const TGradientEditorModel& Model() const { return *FModel; }

  // The gradient string; an empty or malformed text changes nothing (false).
  std::string Gradient() const;
  bool SetGradient(std::string_view gradient);
  // The selected stop takes `color` (opaque); nothing without a selection.
  void SetSelectedColor(TColor32 color);

  QSize sizeHint() const override { return QSize(278, 40); }
  // The painted control.
  const TBitmap32& Buffer() const { return FBuffer; }

 signals:
  // The user changed the gradient (a drag ended, a stop was added or removed).
  void Changed();
  // A stop is being dragged.
  void Changing();
  void DoubleClicked();
  // The selected stop changed (a press below the ramp, an added or deleted stop).
  void SelectionChange();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  void Hook();
  // Fills FBuffer from the model.
  void PaintBuffer();
  TGradientEditorModel FOwn;
  TBitmap32 FBuffer;
  TGradientEditorModel* FModel = &FOwn;
  bool FSetting = false;
};

}  // namespace qtx
