/*
 * Lets the user drag a quadrilateral over the source and shows the picture rendered from it beside
 * it. Both views hold a reference to the form and work on its one Tool, which keeps the vertices,
 * scale, shift and output rectangle. The source view passes mouse input to Tool and then calls
 * VerticesChanged; the result view moves or resizes the output rectangle itself. Tool.Shift must
 * match the centred source origin before vertices are drawn or hit, so UpdateShift runs ahead of
 * both. showEvent starts a session with a new source, and done() stores the vertices for the next
 * one.
 */
#include "tools/forms/projective_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "document/forms/form_storage.h"
#include "gr32/qimage_view.h"
#include "services/forms/help_context.h"
#include "services/forms/least_size.h"
#include "tools/forms/tool_windows.h"
#include "tools/forms/view_painting.h"
#include "services/forms/qt_helpers.h"
#include "services/help_contexts.h"

namespace qtx {

namespace {

constexpr const char* kVertexKeyString = "HarborMistPeak";

// The phase of the outline's dash pattern.
constexpr double StippleStart = 0;

// A line dashed black, black, white, white: two pixels of each.
void DashedLine(QPainter& p, const QPolygonF& line) {
  // A solid white line goes first and black dashes over it, so the white shows in the gaps and the
  // line stands out on dark and light pictures alike. Dash lengths count in pen widths, which are
  // one pixel here.
  p.setPen(QPen(Qt::white, 1));
  p.drawPolyline(line);
  QPen black(Qt::black, 1);
  black.setDashPattern({2, 2});
  black.setDashOffset(StippleStart);
  p.setPen(black);
  p.drawPolyline(line);
}

// The source at the zoom with the quadrilateral over it; presses and drags
// move a vertex or the whole quadrilateral.
class TProjectiveSrcView : public QWidget {
 public:
  explicit TProjectiveSrcView(TProjectiveForm& form) : QWidget(&form), FForm(form) {
    setObjectName("Src");
    setMinimumSize(200, 200);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    PaintChecker(p, e->rect());
    // The view's size may have changed since the last paint, and ScreenVertex depends on the shift
    // set here.
    FForm.UpdateShift();
    TProjectiveTool& t = FForm.Tool;
    const QPointF o = FForm.SrcOrigin();
    const QRectF image(o, QSizeF(t.Src().Width() * t.Scale, t.Src().Height() * t.Scale));
    if (!t.Src().Empty()) {
      // Smoothing is used only when the picture is reduced; at 1:1 and above its pixels keep hard
      // edges.
      p.setRenderHint(QPainter::SmoothPixmapTransform, t.Scale < 1);
      p.drawImage(image, AsQImage(t.Src()));
    }
    PaintImageFrame(p, image);
    // The outline 3-0-1-2-3 and a framed white square at each vertex.
    QPolygonF outline;
    for (int i : {3, 0, 1, 2, 3}) {
      const TFloatPoint s = t.ScreenVertex(i);
      // Half a pixel moves the line onto pixel centres.
      outline << QPointF(s.X + 0.5, s.Y + 0.5);
    }
    DashedLine(p, outline);
    for (int i = 0; i < 4; ++i) {
      const TFloatPoint s = t.ScreenVertex(i);
      const int x = static_cast<int>(std::lround(s.X)), y = static_cast<int>(std::lround(s.Y));
      // A QRect made from two corners includes both, so this is 7 x 7 black with 5 x 5 white on
      // top, leaving a frame one pixel wide.
      p.fillRect(QRect(QPoint(x - 3, y - 3), QPoint(x + 3, y + 3)), Qt::black);
      p.fillRect(QRect(QPoint(x - 2, y - 2), QPoint(x + 2, y + 2)), Qt::white);
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    const QPoint at = e->position().toPoint();
    // The press must be tested against the same shift that the vertices are drawn with.
    FForm.UpdateShift();
    FForm.Tool.MouseDown(at.x(), at.y());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    const QPoint at = e->position().toPoint();
    if (!FForm.Tool.MouseMove(at.x(), at.y())) return;
    FForm.VerticesChanged();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // A negative DraggedVertex means that no drag is under way, so there is nothing to end.
    if (e->button() != Qt::LeftButton || FForm.Tool.DraggedVertex < 0) return;
    FForm.Tool.MouseUp();
    FForm.VerticesChanged();
  }

 private:
  TProjectiveForm& FForm;
};

// The output layer over the (cleared) result bitmap, framed by a rubber band
// that moves it, and resizes it unless "Auto Size" is checked.
class TProjectiveDstView : public QWidget {
 public:
  explicit TProjectiveDstView(TProjectiveForm& form) : QWidget(&form), FForm(form) {
    setObjectName("Dst");
    setMinimumSize(200, 200);
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // on hovering.
    setMouseTracking(true);
  }

 protected:
  // Edges of the rubber band under a point: 1 left, 2 top, 4 right, 8
  // bottom; 16 inside; 0 outside.
  int HitTest(QPointF at) const {
    // The band reaches 4 view pixels to either side of each edge, whatever the zoom. Bits add up
    // at corners: near the left and top edges the result is 1 + 2 = 3. On a layer at most 8 pixels
    // wide, left and right can both match, giving 5.
    const QRectF r = LayerRect();
    constexpr double grip = 4;
    if (!r.adjusted(-grip, -grip, grip, grip).contains(at)) return 0;
    int edges = 0;
    if (std::fabs(at.x() - r.left()) <= grip) edges |= 1;
    if (std::fabs(at.y() - r.top()) <= grip) edges |= 2;
    if (std::fabs(at.x() - r.right()) <= grip) edges |= 4;
    if (std::fabs(at.y() - r.bottom()) <= grip) edges |= 8;
    return edges ? edges : 16;
  }
  // Turns the output rectangle from picture units into view pixels. With the origin at 30, Left 10
  // and scale 2, the left edge lies at 30 + 10 * 2 = 50.
  QRectF LayerRect() const {
    const TProjectiveTool& t = FForm.Tool;
    const QPointF o = FForm.DstOrigin();
    const TFloatRect& r = t.OutputRect;
    return QRectF(o + QPointF(r.Left, r.Top) * t.Scale, QSizeF(r.Width(), r.Height()) * t.Scale);
  }
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    PaintChecker(p, e->rect());
    const TProjectiveTool& t = FForm.Tool;
    const TBitmap32& dst = FForm.DstBitmap();
    const QRectF image(FForm.DstOrigin(), QSizeF(dst.Width() * t.Scale, dst.Height() * t.Scale));
    if (!dst.Empty()) p.drawImage(image, AsQImage(dst));
    PaintImageFrame(p, image);
    const QRectF layer = LayerRect();
    if (!t.Output.Empty()) {
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawImage(layer, AsQImage(t.Output));  // stretched to the rectangle
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    // Drawn one pixel in at the right and bottom, so those lines fall on the layer's last pixels
    // and not beyond them.
    QPolygonF frame(layer.adjusted(0, 0, -1, -1));
    frame << frame.front();
    DashedLine(p, frame);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    // The grip, the pointer and the rectangle are frozen at the press; every move of the drag is
    // worked out from these three.
    FGrip = HitTest(e->position());
    FPress = e->position();
    FStart = FForm.Tool.OutputRect;
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    // Without a drag the move only picks the cursor for what lies under the pointer.
    if (!(e->buttons() & Qt::LeftButton) || !FGrip) {
      SetGripCursor(HitTest(e->position()));
      return;
    }
    TProjectiveTool& t = FForm.Tool;
    // The whole way since the press, in picture units: 30 view pixels at scale 2 are 15. Adding it
    // to FStart rather than to the current rectangle keeps errors from piling up over many moves.
    const QPointF d = (e->position() - FPress) / t.Scale;
    TFloatRect r = FStart;
    if (FGrip == 16) {
      r = TFloatRect{float(FStart.Left + d.x()), float(FStart.Top + d.y()), float(FStart.Right + d.x()),
                     float(FStart.Bottom + d.y())};
    } else {
      if (t.AutoSize) return;  // a fixed size: only moving
      // A dragged edge stops one unit short of the opposite one, so the rectangle cannot turn
      // inside out. With Left 10, Right 50 and a drag of 60, Left becomes min(70, 49) = 49.
      if (FGrip & 1) r.Left = std::min<float>(FStart.Left + d.x(), r.Right - 1);
      if (FGrip & 2) r.Top = std::min<float>(FStart.Top + d.y(), r.Bottom - 1);
      if (FGrip & 4) r.Right = std::max<float>(FStart.Right + d.x(), r.Left + 1);
      if (FGrip & 8) r.Bottom = std::max<float>(FStart.Bottom + d.y(), r.Top + 1);
    }
    t.SetOutputRect(r);
    // The text is read back from Tool, so it shows the rectangle that Tool holds after the call.
    FForm.EditRect->setText(QString::fromStdString(t.OutputRectString()));
    update();
  }
  void mouseReleaseEvent(QMouseEvent*) override { FGrip = 0; }

 private:
  // Takes the bits of HitTest. The exact corner sums come before the masks, because a corner such
  // as 3 would also match grip & 5. Corners 3 and 12 lie on the falling diagonal, 6 and 9 on the
  // rising one.
  void SetGripCursor(int grip) {
    if (grip == 16)
      setCursor(Qt::SizeAllCursor);
    else if (grip && FForm.Tool.AutoSize)
      setCursor(Qt::SizeAllCursor);
    else if (grip == 5 || grip == 10)
      setCursor(Qt::ArrowCursor);
    else if (grip == 3 || grip == 12)
      setCursor(Qt::SizeFDiagCursor);
    else if (grip == 6 || grip == 9)
      setCursor(Qt::SizeBDiagCursor);
    else if (grip & 5)
      setCursor(Qt::SizeHorCursor);
    else if (grip & 10)
      setCursor(Qt::SizeVerCursor);
    else
      unsetCursor();
  }

  TProjectiveForm& FForm;
  // The HitTest value at the press; 0 means that no drag is under way.
  int FGrip = 0;
  QPointF FPress;
  TFloatRect FStart;
};

}  // namespace

TProjectiveForm::TProjectiveForm(QWidget* parent) : QDialog(parent) {
  setObjectName("ProjectiveForm");
  setWindowTitle("Transforming Perspective");
  SetHelpContext(this, kHelpPerspective);
  SetLeastSize(*this, QSize(713, 400));
  setSizeGripEnabled(true);

  Src = new TProjectiveSrcView(*this);
  Dst = new TProjectiveDstView(*this);
  auto* original = new QLabel("Original", this);
  auto* transformed = new QLabel("Transformed", this);
  for (QLabel* l : {original, transformed}) l->setAlignment(Qt::AlignHCenter);

  LabelConvex = new QLabel("Polygon is not Convex !", this);
  LabelConvex->setObjectName("LabelConvex");
  LabelConvex->setStyleSheet("color: red; font-weight: bold;");
  LabelConvex->setAlignment(Qt::AlignHCenter);
  LabelConvex->setVisible(false);

  SpeedButton1 = NewToolButton(this, "SpeedButton1", "+", "Zoom In");
  SpeedButton2 = NewToolButton(this, "SpeedButton2", "-", "Zoom Out");
  SpeedButton3 = NewToolButton(this, "SpeedButton3", "1:1", "Scales 1:1");
  CheckBoxAutoSize = new QCheckBox("Auto Size", this);
  CheckBoxAutoSize->setObjectName("CheckBoxAutoSize");
  CheckBoxAutoSize->setChecked(true);
  CheckBoxDoTransform = new QCheckBox("Auto Preview", this);
  CheckBoxDoTransform->setObjectName("CheckBoxDoTransform");
  CheckBoxDoTransform->setChecked(true);
  ButtonReset = new QPushButton("Reset", this);
  ButtonReset->setObjectName("ButtonReset");
  ButtonReset->setToolTip("Reset transformation");
  // Auto-default buttons take over Enter when focused; with this off here and on Cancel, Enter
  // stays with OK.
  ButtonReset->setAutoDefault(false);
  btnOk = new QPushButton("OK", this);
  btnOk->setObjectName("btnOk");
  btnOk->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setAutoDefault(false);
  EditVertices = new QLineEdit(this);
  EditVertices->setObjectName("EditVertices");
  EditRect = new QLineEdit(this);
  EditRect->setObjectName("EditRect");
  for (QLineEdit* e : {EditVertices, EditRect}) {
    e->setReadOnly(true);
    e->setVisible(false);
  }

  // The two views side by side, each with its caption; the tool panel
  // centred in the bottom panel.
  auto* views = new QHBoxLayout;
  views->setSpacing(24);
  for (auto [view, caption] : {std::pair<QWidget*, QLabel*>{Src, original}, {Dst, transformed}}) {
    auto* col = new QVBoxLayout;
    col->addWidget(view, 1);
    col->addWidget(caption);
    views->addLayout(col, 1);
  }
  auto* tools = new QHBoxLayout;
  tools->addStretch();
  for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton1, SpeedButton2, SpeedButton3})
    tools->addWidget(w);
  tools->addSpacing(16);
  tools->addWidget(CheckBoxAutoSize);
  tools->addWidget(CheckBoxDoTransform);
  tools->addWidget(ButtonReset);
  tools->addSpacing(16);
  tools->addWidget(btnOk);
  tools->addWidget(btnCancel);
  tools->addStretch();
  auto* main = new QVBoxLayout(this);
  main->addLayout(views, 1);
  main->addWidget(LabelConvex);
  main->addLayout(tools);
  resize(900, 520);

  // Each step multiplies or divides by the same 1.08, so one step in and one step out lead back to
  // the same scale.
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { Zoom(Tool.Scale * 1.08); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { Zoom(Tool.Scale / 1.08); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { Zoom(1.0); });
  // The output is rendered again at once, since the sizing mode affects it.
  connect(CheckBoxAutoSize, &QCheckBox::toggled, this, [this](bool on) {
    Tool.AutoSize = on;
    DoTransform();
  });
  connect(CheckBoxDoTransform, &QCheckBox::toggled, this, [this](bool on) { Tool.AutoPreview = on; });
  connect(ButtonReset, &QPushButton::clicked, this, &TProjectiveForm::ButtonResetClick);
  // The result goes into FDstBitmap before the dialog is accepted. When that fails the window
  // stays open, so the user can change the shape or cancel.
  connect(btnOk, &QPushButton::clicked, this, [this] {
    if (!Tool.Result(FDstBitmap)) {
      QApplication::beep();  // a rectangle too large for a picture
      return;
    }
    accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  // Pending input is answered before a render, so that a drag's queued
  // moves are taken first (a render meanwhile returns at once).
  Tool.ProcessMessages = [] { QCoreApplication::processEvents(); };

  FStorage = std::make_unique<TFormStorage>("TProjectiveForm");
  FStorage->AddBool("CheckBoxAutoSize.Checked", [this] { return CheckBoxAutoSize->isChecked(); },
                    [this](bool v) { CheckBoxAutoSize->setChecked(v); });
  FStorage->AddBool("CheckBoxDoTransform.Checked", [this] { return CheckBoxDoTransform->isChecked(); },
                    [this](bool v) { CheckBoxDoTransform->setChecked(v); });
  FStorage->AddStoredBool("Flag", kVertexKeyString, [this] { return StoredFlag; }, [this](bool v) { StoredFlag = v; });
  // Names follow the layout of StoredVertices, X and Y in turn: index 0 is Vertices0X, 1 is
  // Vertices0Y and 7 is Vertices3Y. showEvent and done() use the same layout.
  for (int i = 0; i < 8; ++i)
    FStorage->AddStoredInteger(QString("Vertices%1%2").arg(i / 2).arg(i % 2 ? 'Y' : 'X'), kVertexKeyString,
                               [this, i] { return StoredVertices[i]; }, [this, i](int v) { StoredVertices[i] = v; });
  FStorage->Restore();
  // Restore reaches Tool only through the toggled signals, which stay silent when a stored value
  // equals the box's present state; copying both here covers that case.
  Tool.AutoSize = CheckBoxAutoSize->isChecked();
  Tool.AutoPreview = CheckBoxDoTransform->isChecked();

  Tool.InitVertices();
  VerticesChanged();
}

// Defined here, where TFormStorage is a complete type, as deleting FStorage requires.
TProjectiveForm::~TProjectiveForm() = default;

// Rounded to whole pixels so the picture does not sit between them. The origin is negative when
// the picture exceeds the view: a view of 400 and a source of 300 at scale 2 give (400 - 600) / 2
// = -100.
QPointF TProjectiveForm::SrcOrigin() const {
  // The image centred in its view.
  return QPointF(std::round((Src->width() - Tool.Src().Width() * Tool.Scale) / 2),
                 std::round((Src->height() - Tool.Src().Height() * Tool.Scale) / 2));
}

QPointF TProjectiveForm::DstOrigin() const {
  return QPointF(std::round((Dst->width() - FDstBitmap.Width() * Tool.Scale) / 2),
                 std::round((Dst->height() - FDstBitmap.Height() * Tool.Scale) / 2));
}

// Hands the view's origin to Tool. It must run again whenever the view size, the source size or
// the scale changes.
void TProjectiveForm::UpdateShift() {
  const QPointF o = SrcOrigin();
  Tool.Shift = TFloatPoint{o.x(), o.y()};
}

// Both views share this scale, so both are repainted.
void TProjectiveForm::Zoom(double scale) {
  Tool.Scale = scale;
  UpdateShift();
  Src->update();
  Dst->update();
}

void TProjectiveForm::FitZoom() {
  // The views are laid out before the window shows. A source larger than
  // its view is shown whole, with room for the corner squares around it, so
  // that every corner can be seen and taken; a smaller one at 1:1.
  constexpr int kRoom = 16;
  const int w = FSrcBitmap.Width(), h = FSrcBitmap.Height();
  if (w <= 0 || h <= 0) return;
  // The tighter direction decides. A view of 416 x 416 and a source of 800 x 400 give min(400 /
  // 800, 400 / 400) = 0.5. A view no larger than the margin gives no usable factor, and 1:1 is
  // taken.
  const double fit = std::min(double(Src->width() - kRoom) / w, double(Src->height() - kRoom) / h);
  Tool.Scale = fit > 0 ? std::min(1.0, fit) : 1.0;
}

// The rectangle's text is renewed after the render, because rendering may change the rectangle.
// The source view is unaffected.
void TProjectiveForm::DoTransform() {
  Tool.DoTransform();
  EditRect->setText(QString::fromStdString(Tool.OutputRectString()));
  Dst->update();
}

// Brings texts, warning and views in line with Tool; it starts no render itself.
void TProjectiveForm::VerticesChanged() {
  EditVertices->setText(QString::fromStdString(Tool.GetVerticesString()));
  EditRect->setText(QString::fromStdString(Tool.OutputRectString()));
  LabelConvex->setVisible(!Tool.IsConvex());
  Src->update();
  Dst->update();
}

void TProjectiveForm::ButtonResetClick() {
  Tool.InitVertices();
  VerticesChanged();
  DoTransform();
}

void TProjectiveForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A window can get further show events while open, for instance after being minimized. Setting
  // up again would throw away the user's vertices, so only the first show after done() passes.
  if (FShowing) return;
  FShowing = true;
  Tool.SetSource(FSrcBitmap);
  // The result has the source's size and starts fully transparent, so the checker shows through
  // until OK fills it.
  FDstBitmap.SetSize(FSrcBitmap.Width(), FSrcBitmap.Height());
  FDstBitmap.Clear(0);
  FitZoom();
  // The quadrilateral of the last use; the first use ever starts from the
  // source's corners (a quadrilateral collapsed into one point could not be
  // pulled apart by dragging).
  if (StoredFlag) {
    for (int i = 0; i < 4; ++i) Tool.Vertices[i] = TPoint{StoredVertices[2 * i], StoredVertices[2 * i + 1]};
  } else {
    Tool.InitVertices();
  }
  // The shift depends on the source and the scale, so it follows SetSource and FitZoom.
  UpdateShift();
  VerticesChanged();
  // No pending input is answered here: the window is still being shown.
  auto pump = std::move(Tool.ProcessMessages);
  DoTransform();
  // The handler is put back after the first render, so later renders answer input again.
  Tool.ProcessMessages = std::move(pump);
}

void TProjectiveForm::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  UpdateShift();
}

void TProjectiveForm::done(int r) {
  // Every close keeps the quadrilateral for the next use.
  for (int i = 0; i < 4; ++i) {
    // Written before Store, which reads these fields through the getters registered in the
    // constructor.
    StoredVertices[2 * i] = Tool.Vertices[i].X;
    StoredVertices[2 * i + 1] = Tool.Vertices[i].Y;
  }
  StoredFlag = true;
  FStorage->Store();
  // Lets the next show set up its source afresh.
  FShowing = false;
  QDialog::done(r);
}

TProjectiveForm& ProjectiveForm() {
  // A QPointer turns null by itself when the window is destroyed, so no dangling pointer is left
  // here.
  static QPointer<TProjectiveForm> form;
  return SingleToolWindow(form);
}

}  // namespace qtx
