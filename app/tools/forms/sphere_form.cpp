#include "tools/forms/sphere_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "document/forms/form_storage.h"
#include "document/forms/tool_cursors.h"
#include "gr32/qimage_view.h"
#include "services/forms/help_context.h"
#include "services/forms/least_size.h"
#include "tools/forms/tool_windows.h"
#include "tools/forms/view_painting.h"
#include "services/forms/qt_helpers.h"
#include "services/help_contexts.h"

namespace qtx {

namespace {

// The globe over the transparency background; a drag turns it.
class TSphereView : public QWidget {
 public:
  explicit TSphereView(TSphereForm& form) : QWidget(&form), FForm(form) {
    setObjectName("Dst");
    setMinimumSize(200, 200);
    setCursor(ScreenCursor(FForm.Tool.Cursor()));
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    PaintChecker(p, e->rect());
    const TBitmap32& view = FForm.Tool.View;
    const QRectF r = FForm.ImageRect();
    if (!view.Empty()) {
      p.setRenderHint(QPainter::SmoothPixmapTransform, FForm.Tool.Scale < 1);
      p.drawImage(r, AsQImage(view));
    }
    PaintImageFrame(p, r);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    const QPoint at = e->position().toPoint();
    FForm.Tool.MouseDown(at.x(), at.y());
    setCursor(ScreenCursor(FForm.Tool.Cursor()));
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    const QPoint at = e->position().toPoint();
    if (FForm.Tool.MouseMove(at.x(), at.y(), e->modifiers() & Qt::ShiftModifier)) update();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || !FForm.Tool.isMouseDown) return;
    FForm.Tool.MouseUp();
    setCursor(ScreenCursor(FForm.Tool.Cursor()));
    update();
  }
  void resizeEvent(QResizeEvent*) override {
    // The globe's bitmap covers at least the visible part of the view.
    FForm.Tool.ViewportWidth = width();
    FForm.Tool.ViewportHeight = height();
  }

 private:
  TSphereForm& FForm;
};

}  // namespace

TSphereForm::TSphereForm(QWidget* parent) : QDialog(parent), Tool(480, 320, 100) {
  setObjectName("SphereForm");
  setWindowTitle("Spherize");
  SetHelpContext(this, kHelpSpherize);
  SetLeastSize(*this, QSize(500, 400));
  setSizeGripEnabled(true);

  Dst = new TSphereView(*this);
  auto* radius = new QLabel("Radius : ", this);
  RxSpinEdit = new TRadiusSpinEdit(this);
  RxSpinEdit->setObjectName("RxSpinEdit");
  RxSpinEdit->setRange(10, 1600);
  RxSpinEdit->setValue(100);
  RxSpinEdit->setKeyboardTracking(true);
  radius->setBuddy(RxSpinEdit);
  CheckBox1 = new QCheckBox("Fast Preview", this);
  CheckBox1->setObjectName("CheckBox1");
  SpeedButton1 = NewToolButton(this, "SpeedButton1", "+", "Zoom In");
  SpeedButton2 = NewToolButton(this, "SpeedButton2", "-", "Zoom Out");
  SpeedButton3 = NewToolButton(this, "SpeedButton3", "1:1", "Scales 1:1");
  btnOk = new QPushButton("OK", this);
  btnOk->setObjectName("btnOk");
  btnOk->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setAutoDefault(false);

  // The tool panel centred in the bottom panel.
  auto* panelTool = new QWidget(this);
  panelTool->setObjectName("PanelTool");
  auto* tools = new QHBoxLayout(panelTool);
  tools->setContentsMargins(0, 0, 0, 0);
  tools->addWidget(radius);
  tools->addWidget(RxSpinEdit);
  tools->addSpacing(12);
  tools->addWidget(CheckBox1);
  tools->addSpacing(12);
  for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton1, SpeedButton2, SpeedButton3}) tools->addWidget(w);
  tools->addSpacing(12);
  tools->addWidget(btnOk);
  tools->addWidget(btnCancel);
  auto* main = new QVBoxLayout(this);
  main->addWidget(Dst, 1);
  main->addWidget(panelTool, 0, Qt::AlignHCenter);
  resize(640, 520);

  // Typed (also a text outside the range) or stepped, every change of the
  // box's text renders once.
  connect(RxSpinEdit->Edit(), &QLineEdit::textEdited, this, &TSphereForm::RxSpinEditChange);
  connect(RxSpinEdit, &QSpinBox::valueChanged, this, [this] { RxSpinEditChange(RxSpinEdit->text()); });
  connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { Tool.FastPreview = on; });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { Zoom(Tool.Scale * 1.08); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { Zoom(Tool.Scale / 1.08); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { Zoom(1.0); });
  connect(btnOk, &QPushButton::clicked, this, [this] {
    Tool.ApplyResult();
    accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  // Pending input is answered before a render, so that a drag's queued
  // moves are taken first; a render from inside that does not pump again.
  Tool.ProcessMessages = [this] {
    if (FPumping || !isVisible()) return;
    FPumping = true;
    QCoreApplication::processEvents();
    FPumping = false;
  };

  FStorage = std::make_unique<TFormStorage>("TSphereForm");
  FStorage->AddBool("CheckBox1.Checked", [this] { return CheckBox1->isChecked(); },
                    [this](bool v) { CheckBox1->setChecked(v); });
  FStorage->AddInteger("RxSpinEdit.Value", [this] { return RxSpinEdit->value(); },
                       [this](int v) { RxSpinEdit->setValue(v); });
  FStorage->Restore();
  Tool.FastPreview = CheckBox1->isChecked();
}

TSphereForm::~TSphereForm() = default;

QRectF TSphereForm::ImageRect() const {
  // The globe's bitmap centred in the view.
  const QSizeF size(Tool.View.Width() * Tool.Scale, Tool.View.Height() * Tool.Scale);
  return QRectF(QPointF(std::round((Dst->width() - size.width()) / 2), std::round((Dst->height() - size.height()) / 2)),
                size);
}

void TSphereForm::DoTransform() {
  Tool.DoTransform();
  Dst->update();
}

void TSphereForm::RxSpinEditChange(const QString& text) {
  if (text == FLastRadiusText) return;  // the same change through both signals
  // Past the end: the box shows its end again, before the render, which
  // answers the input that waits first: what the user typed meanwhile lands
  // in the box as it stays.
  const QString shown = QString::fromStdString(TSphereTool::RadiusText(text.toStdString()));
  if (shown != text) {
    const QSignalBlocker block(RxSpinEdit), blockEdit(RxSpinEdit->Edit());
    RxSpinEdit->setValue(shown.toInt());
    RxSpinEdit->Edit()->setText(shown);
  }
  FLastRadiusText = shown;
  Tool.RadiusChanged(shown.toStdString());
  Dst->update();
}

void TSphereForm::Zoom(double scale) {
  Tool.Scale = scale;
  Dst->update();
}

void TSphereForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (FShowing) return;
  FShowing = true;
  // The new image on the globe as it was left last time.
  Tool.ViewportWidth = Dst->width();
  Tool.ViewportHeight = Dst->height();
  Tool.ST.SetRay(static_cast<float>(RxSpinEdit->value()));
  FPumping = true;  // no pending input is answered while the window is being shown
  DoTransform();
  FPumping = false;
}

void TSphereForm::done(int r) {
  if (Tool.isMouseDown) Tool.MouseUp();
  Dst->setCursor(ScreenCursor(Tool.Cursor()));
  FStorage->Store();
  FShowing = false;
  QDialog::done(r);
}

TSphereForm& SphereForm() {
  static QPointer<TSphereForm> form;
  return SingleToolWindow(form);
}

}  // namespace qtx
