/*
 * Shows a gradient model and passes it the mouse. The model paints the whole control into FBuffer,
 * which paintEvent copies to the window, and the callbacks set in Hook turn the model's changes
 * into repaints and Qt signals. The model is the widget's own or one given by reference, both
 * reached through FModel. FSetting is raised while code changes the gradient, so that such changes
 * repaint but are not signalled as the user's.
 */
#include "document/forms/gradient_editor_widget.h"

#include <QMouseEvent>
#include <QPainter>

#include "gr32/qimage_view.h"
#include "engine/gradient_string.h"

namespace qtx {

TGradientEditor::TGradientEditor(QWidget* parent) : QWidget(parent) { Hook(); }

TGradientEditor::TGradientEditor(TGradientEditorModel& model, QWidget* parent) : QWidget(parent), FModel(&model) {
  Hook();
}

// The callbacks capture this widget, so a model that lives longer must not keep them.
TGradientEditor::~TGradientEditor() {
  FModel->OnRepaint = nullptr;
  FModel->OnChange = nullptr;
  FModel->OnChanging = nullptr;
  FModel->OnSelectionChange = nullptr;
}

void TGradientEditor::Hook() {
  setMinimumHeight(40);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_OpaquePaintEvent);
  FModel->OnRepaint = [this] { update(); };
  FModel->OnChange = [this] {
    update();
    if (!FSetting) emit Changed();
  };
  FModel->OnChanging = [this] {
    if (!FSetting) emit Changing();
  };
  FModel->OnSelectionChange = [this] {
    update();
    if (!FSetting) emit SelectionChange();
  };
}

std::string TGradientEditor::Gradient() const { return GradientToString(*FModel); }

bool TGradientEditor::SetGradient(std::string_view gradient) {
  if (gradient.empty()) return false;
  FSetting = true;
  bool ok = true;
  try {
    StringToGradient(gradient, *FModel);
  } catch (const EGradientStringError&) {
    // The error ends here and becomes the result, so the flag below is cleared after malformed
    // text too.
    ok = false;
  }
  FSetting = false;
  update();
  return ok;
}

void TGradientEditor::SetSelectedColor(TColor32 color) {
  if (FModel->SelectedIndex() < 0) return;
  FSetting = true;
  // The top byte is forced to full alpha: 0x00102030 becomes 0xFF102030.
  FModel->SetColor(color | 0xFF000000u, FModel->SelectedIndex());
  FSetting = false;
  update();
}

void TGradientEditor::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  FModel->SetBounds(width(), height());
}

void TGradientEditor::PaintBuffer() {
  const QPalette& pal = palette();
  FModel->PaintBuffer(FBuffer, pal.color(QPalette::Button).rgb(), pal.color(QPalette::Button).rgb(),
                      pal.color(QPalette::Dark).rgb());
}

void TGradientEditor::paintEvent(QPaintEvent*) {
  // Brings the model to the widget's size before painting if they differ, so that the buffer
  // covers the whole control.
  if (FModel->Width() != width() || FModel->Height() != height()) FModel->SetBounds(width(), height());
  PaintBuffer();
  QPainter p(this);
  // The buffer's colours go to the screen opaque.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(QPoint(0, 0), AsQImage(FBuffer).convertToFormat(QImage::Format_RGB32));
}

void TGradientEditor::mousePressEvent(QMouseEvent* e) {
  FModel->MouseDown(e->button() == Qt::LeftButton, e->modifiers() & Qt::AltModifier, false, e->position().toPoint().x(),
                   e->position().toPoint().y());
  update();
}

void TGradientEditor::mouseMoveEvent(QMouseEvent* e) {
  FModel->MouseMove(e->position().toPoint().x(), e->position().toPoint().y());
  update();
}

void TGradientEditor::mouseReleaseEvent(QMouseEvent* e) {
  FModel->MouseUp(e->button() == Qt::LeftButton);
  update();
}

// Qt delivers the second press of a double click here instead of to mousePressEvent, so the model
// gets its press from this handler.
void TGradientEditor::mouseDoubleClickEvent(QMouseEvent* e) {
  FModel->MouseDown(e->button() == Qt::LeftButton, false, true, e->position().toPoint().x(),
                   e->position().toPoint().y());
  if (e->button() == Qt::LeftButton) emit DoubleClicked();
}

}  // namespace qtx
