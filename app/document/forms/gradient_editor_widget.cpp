#include "document/forms/gradient_editor_widget.h"

#include <QMouseEvent>
#include <QPainter>

#include "gr32/qimage_view.h"
#include "textures/gradient_string.h"

namespace qtx {

TGradientEditor::TGradientEditor(QWidget* parent) : QWidget(parent) { Hook(); }

TGradientEditor::TGradientEditor(TGradientEditorModel& model, QWidget* parent) : QWidget(parent), FModel(&model) {
  Hook();
}

TGradientEditor::~TGradientEditor() {
  FModel->OnRepaint = nullptr;
  FModel->OnChange = nullptr;
  FModel->OnChanging = nullptr;
}

void TGradientEditor::Hook() {
  setMinimumHeight(34);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  FModel->SetRampHeight(20);
  FModel->SetColorBoxSize(10);
  FModel->OnRepaint = [this] { update(); };
  FModel->OnChange = [this] {
    update();
    if (!FSetting) emit Changed();
  };
  FModel->OnChanging = [this] {
    if (!FSetting) emit Changing();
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
    ok = false;
  }
  FSetting = false;
  update();
  return ok;
}

void TGradientEditor::SetSelectedColor(TColor32 color) {
  if (FModel->SelectedIndex() < 0) return;
  FSetting = true;
  FModel->SetColor(color | 0xFF000000u, FModel->SelectedIndex());
  FSetting = false;
  update();
}

void TGradientEditor::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  FModel->SetBounds(width(), height());
}

void TGradientEditor::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int m = FModel->Margin(), rh = FModel->RampHeight();
  const QImage ramp = AsQImage(FModel->RampImage());
  if (!ramp.isNull()) p.drawImage(QPoint(m, 0), ramp);
  p.setPen(palette().color(QPalette::Shadow));
  p.drawRect(m, 0, FModel->RampWidth() - 1, rh - 1);
  TArrayOfColor32 colors;
  TArrayOfSingle stops;
  FModel->AquireGradient(colors, stops);
  const int half = FModel->ColorBoxSize() / 2;
  for (int i = 0; i < static_cast<int>(colors.size()); ++i) {
    const int x = FModel->StopColumn(i);
    const QColor c = QColor::fromRgba(colors[static_cast<size_t>(i)]);
    const bool selected = i == FModel->SelectedIndex();
    QPolygon arrow;
    arrow << QPoint(x, rh) << QPoint(x - half, rh + half) << QPoint(x + half, rh + half);
    p.setBrush(selected ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid));
    p.setPen(Qt::NoPen);
    p.drawPolygon(arrow);
    const QRect well(x - half, rh + half, 2 * half, height() - rh - half - 2);
    p.fillRect(well, QColor(c.red(), c.green(), c.blue()));
    p.setPen(selected ? QPen(palette().color(QPalette::Highlight), 2) : QPen(palette().color(QPalette::Shadow)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(well);
  }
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

void TGradientEditor::mouseDoubleClickEvent(QMouseEvent* e) {
  FModel->MouseDown(e->button() == Qt::LeftButton, false, true, e->position().toPoint().x(),
                   e->position().toPoint().y());
  if (e->button() == Qt::LeftButton) emit DoubleClicked();
}

}  // namespace qtx
