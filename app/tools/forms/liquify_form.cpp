/*
 * Runs the image warping dialog, in which a picture is bent with a brush and saved, and the warp
 * mesh is loaded or saved on its own. The sliders and tool buttons are copied into Warp by
 * UpdateBrush, mouse events on the view become strokes there, and the view paints the resulting
 * Warp.View with the brush outline on top. For tools other than the first, a timer can repeat the
 * effect at the chosen rate. FSrc holds the unwarped picture; every showing hands it to Warp
 * again, so it must be filled before the window is shown.
 */
#include "tools/forms/liquify_form.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "codecs/bmp_codec.h"
#include "document/document.h"
#include "document/forms/form_storage.h"
#include "document/picture_helpers.h"
#include "gr32/qimage_view.h"
#include "numerics/numerics.h"
#include "services/app_flags.h"
#include "services/forms/help_context.h"
#include "services/forms/message_box.h"
#include "services/forms/modal_dialogs.h"
#include "tools/forms/view_painting.h"
#include "services/help_contexts.h"
#include "services/translated_text.h"
#include "services/forms/qt_helpers.h"

namespace qtx {

namespace {

constexpr float kPi = 3.14159265358979323846f;

}  // namespace

// ---------------------------------------------------------------- view

TWarpView::TWarpView(TImageWarp& warp, QWidget* parent) : QWidget(parent), FWarp(warp) {
  setObjectName("DstImg");
  // Moves must arrive with no button held too, because the brush outline follows the mouse and
  // stands in for the hidden cursor.
  setMouseTracking(true);
  setCursor(Qt::BlankCursor);
}

// The view is as large as the picture, 1:1. Code that gives Warp a new source resizes the view to
// this hint afterwards, so that the scroll area gets the right extent.
QSize TWarpView::sizeHint() const { return QSize(FWarp.View.Width(), FWarp.View.Height()); }

void TWarpView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!FWarp.View.Empty()) p.drawImage(0, 0, AsQImage(FWarp.View));
  BrushLayer.Paint(p);
}

TWarpViewArea::TWarpViewArea(QWidget* parent) : QScrollArea(parent) {
  setObjectName("ViewArea");
  setAlignment(Qt::AlignCenter);
}

void TWarpViewArea::paintEvent(QPaintEvent* e) {
  QPainter p(viewport());
  // Painted on the viewport, which lies behind the view, so the squares appear both around the
  // picture and through its clear pixels.
  PaintChecker(p, e->rect());
}

void TBrushLayer::Paint(QPainter& p) const {
  // An even number of segments, alternating black and white, the first black.
  p.setRenderHint(QPainter::Antialiasing);
  // Larger circles get more segments. The count is rounded up to even so that the last segment is
  // white and meets the black first one: radius 50 gives 54, radius 3 gives 7 and then 8.
  int n = FRadius + 4;
  if (n % 2) ++n;
  // Starts at angle 0, where the segment with k equal to n ends again, which closes the circle.
  QPointF last(FCenter.x() + FRadius, FCenter.y());
  for (int k = 1; k <= n; ++k) {
    const double a = k * 2 * kPi / n;
    const QPointF next(FCenter.x() + FRadius * std::cos(a), FCenter.y() + FRadius * std::sin(a));
    const int grey = k % 2 ? 0 : 255;
    p.setPen(QColor(grey, grey, grey, 0xA0));
    p.drawLine(last, next);
    last = next;
  }
}

// The view only passes its mouse events on; the window sets the handlers, and one that is not set
// is skipped.
void TWarpView::mousePressEvent(QMouseEvent* e) {
  if (OnMouseDown) OnMouseDown(e);
}
void TWarpView::mouseMoveEvent(QMouseEvent* e) {
  if (OnMouseMove) OnMouseMove(e);
}
void TWarpView::mouseReleaseEvent(QMouseEvent* e) {
  if (OnMouseUp) OnMouseUp(e);
}

// ---------------------------------------------------------------- window

namespace {

QSlider* Bar(const char* name, int lo, int hi, int value) {
  auto* s = new QSlider(Qt::Horizontal);
  s->setObjectName(name);
  s->setRange(lo, hi);
  // The range has to be set first: a new slider ends at 99 and would cut a value such as 350 down
  // to that.
  s->setValue(value);
  return s;
}

// The user's mesh files.
constexpr const char* kMeshFiles = "Meshes";

// A file chosen in an open dialog (the file must exist) or a save dialog
// (asking before overwriting) of the window's, starting in `folder` (empty:
// the user's documents folder).
QString ChooseFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter, bool save) {
  QFileDialog dialog(parent, caption, folder.isEmpty() ? UserDocumentsFolder() : folder, filter);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  return ChosenFile(dialog);
}

}  // namespace

// The order matters: the controls exist before the signals are connected, the signals before the
// stored positions are restored, and the closing ToolGroupClick brings Warp, the labels and the
// timer in line with whatever was restored.
TLiquifyForm::TLiquifyForm(QWidget* parent) : QDialog(parent) {
  setObjectName("LiquifyForm");
  setWindowTitle("Image Warping");
  SetHelpContext(this, kHelpImageWarping);

  auto* menu = new QMenuBar(this);
  EscPassesTheMenuBar(*menu, *this);
  QMenu* file = menu->addMenu("&File");
  auto addHidden = [this](const char* text, QKeySequence key, std::function<void()> run) {
    auto* a = new QAction(text, this);  // works through its shortcut only
    a->setShortcut(key);
    connect(a, &QAction::triggered, this, std::move(run));
    addAction(a);
  };
  const QString meshFilter = Q(TranslatedFileTypes("Image Warping Mesh (*.msh)")),
                bmpFilter = Q(TranslatedFileTypes("Bitmaps (*.bmp)"));
  addHidden("&Open Image...", QKeySequence("Ctrl+O"), [this] {
    const QString f = ChooseFile(this, Q(TranslatedText("SDialogOpenImage", "Open Image")), {}, {}, false);
    if (!f.isEmpty()) OpenImage(f);
  });
  addHidden("&Save Image...", QKeySequence("Ctrl+S"), [this, bmpFilter] {
    const QString f = ChooseFile(this, Q(TranslatedText("SDialogSaveImage", "Save Image")), {}, bmpFilter, true);
    if (!f.isEmpty()) SaveImage(f);
  });
  connect(file->addAction("&Open Mesh..."), &QAction::triggered, this, [this, meshFilter] {
    const QString f = ChooseFile(this, Q(TranslatedText("SDialogOpenMesh", "Open Mesh")), UserFilesFolder(kMeshFiles),
                                 meshFilter, false);
    if (!f.isEmpty()) OpenMesh(f);
  });
  connect(file->addAction("&Save Mesh..."), &QAction::triggered, this, [this, meshFilter] {
    const QString f = ChooseFile(this, Q(TranslatedText("SDialogSaveMesh", "Save Mesh")), UserFilesFolder(kMeshFiles),
                                 meshFilter, true);
    // The file is reported as saved only when SaveMesh succeeded; an empty name stops before
    // either call.
    if (!f.isEmpty() && SaveMesh(f)) UserFileSaved(kMeshFiles, f);
  });
  QAction* reset = file->addAction("&Reset Mesh");
  reset->setShortcut(QKeySequence("Ctrl+R"));
  connect(reset, &QAction::triggered, this, &TLiquifyForm::ResetMesh);

  View = new TWarpView(Warp);
  FViewArea = new TWarpViewArea;
  FViewArea->setWidget(View);
  View->setAutoFillBackground(false);  // the squares show through where the picture is clear
  FViewArea->setMinimumSize(320, 240);

  // Hundredths: the bar runs from -3.00 to 3.00 and starts at 1.00.
  ScaleBar = Bar("ScaleBar", -300, 300, 100);
  ParamBar = Bar("ParamBar", 0, 100, 20);
  // The timer interval is 400 minus this value, so the upper end of 399 keeps it at 1 ms or more,
  // while 0 means no repeating.
  RateBar = Bar("RateBar", 0, 399, 350);
  // The brush's diameter; the outline is drawn with half of it as radius.
  SizeBar = Bar("SizeBar", 5, 500, 100);
  PressureBar = Bar("PressureBar", 0, 100, 50);
  FeatherBar = Bar("FeatherBar", 0, 100, 12);
  PinchBar = Bar("PinchBar", -100, 100, 0);
  ParamLabel = new QLabel("Param");
  ParamLabel->setObjectName("ParamLabel");
  RateLabel = new QLabel("Rate:");
  RateLabel->setObjectName("RateLabel");

  auto* tools = new QGroupBox("Warp Tool");
  auto* toolGrid = new QGridLayout(tools);
  ToolGroup = new QButtonGroup(this);
  const char* toolNames[] = {"Warp", "Zoom", "Twirl", "Flower"};
  for (int i = 0; i < 4; ++i) {
    auto* b = new QRadioButton(toolNames[i]);
    // The id is the tool's number: UpdateBrush casts it to TWarpTool and ToolGroupClick picks the
    // label by it, so the order of the names must match both.
    ToolGroup->addButton(b, i);
    toolGrid->addWidget(b, i / 2, i % 2);
  }
  ToolGroup->button(0)->setChecked(true);

  BrushMeshPreview = new QWidget;
  BrushMeshPreview->setObjectName("BrushMeshPreview");
  BrushMeshPreview->setFixedSize(159, 158);
  // The preview is a plain widget; eventFilter catches its paint event and draws the mesh.
  BrushMeshPreview->installEventFilter(this);

  auto* panel = new QWidget;
  panel->setObjectName("MainPanel");
  auto* col = new QVBoxLayout(panel);
  auto labelled = [col](const QString& text, QWidget* w, QLabel* label = nullptr) {
    // A label passed in is used instead of a new one, for the two that ToolGroupClick later
    // enables, disables or renames.
    if (!label) label = new QLabel(text);
    label->setBuddy(w);
    col->addWidget(label);
    col->addWidget(w);
  };
  labelled("Remap Scale:", ScaleBar);
  col->addWidget(tools);
  labelled({}, ParamBar, ParamLabel);
  labelled({}, RateBar, RateLabel);
  labelled("Size:", SizeBar);
  labelled("Pressure:", PressureBar);
  labelled("Feather:", FeatherBar);
  labelled("Pinch:", PinchBar);
  labelled("Brush Mesh:", BrushMeshPreview);
  col->addStretch();
  // OK and Cancel lie under the panel, outside it: they stay in sight when
  // the panel scrolls.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOk");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The panel scrolls when the window is too low for it.
  auto* panelBox = new QScrollArea;
  panelBox->setObjectName("PanelBox");
  panelBox->setWidget(panel);
  panelBox->setWidgetResizable(true);
  panelBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QScrollBar* ScrollBar = panelBox->verticalScrollBar();  // the panel's gauge when the window is low
  ScrollBar->setObjectName("ScrollBar");
  // With no horizontal scroll bar, the width must hold the whole panel; the 20 extra pixels leave
  // space for the vertical one.
  panelBox->setFixedWidth(panel->sizeHint().width() + 20);

  auto* outer = new QVBoxLayout(this);
  outer->setMenuBar(menu);
  auto* row = new QHBoxLayout;
  row->addWidget(FViewArea, 1);
  auto* side = new QVBoxLayout;
  side->addWidget(panelBox, 1);
  side->addWidget(buttons);
  row->addLayout(side);
  outer->addLayout(row);
  // It opens tall enough for the whole panel (the screen allowing): the
  // panel's scroll bar is for a window the user makes lower.
  const QMargins m = outer->contentsMargins();
  const int panelHeight = menu->sizeHint().height() + outer->spacing() + m.top() + m.bottom() +
                          panel->sizeHint().height() + 2 * panelBox->frameWidth() + side->spacing() +
                          buttons->sizeHint().height();
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Keeps 64 pixels of the screen's free height back; without a screen the panel's own height
  // counts. The resize below still never goes under 640: a panel needing 800 with 636 available
  // opens at 640.
  const int room = screen ? screen->availableGeometry().height() - 64 : panelHeight;
  resize(900, std::max(640, std::min(panelHeight, room)));

  UpdateTimer = new QTimer(this);
  UpdateTimer->setInterval(50);
  connect(UpdateTimer, &QTimer::timeout, this, [this] { Warp.TimerTick(); View->update(); });
  // idClicked comes only from the user's clicks, so the first tool is set up by the direct call at
  // the end.
  connect(ToolGroup, &QButtonGroup::idClicked, this, &TLiquifyForm::ToolGroupClick);
  // The scale and rate bars are left out: the rate concerns only the timer, and the scale changes
  // the mesh, not the brush.
  for (QSlider* s : {ParamBar, SizeBar, PressureBar, FeatherBar, PinchBar})
    connect(s, &QSlider::valueChanged, this, &TLiquifyForm::UpdateBrush);
  connect(SizeBar, &QSlider::sliderMoved, this, [this](int v) {
    View->BrushLayer.SetRadius(v / 2);  // the outline follows while dragging, in the middle of the view
    // The view is a child of the viewport and its position turns negative when scrolled. With the
    // viewport's middle at (299, 199) and the view at (-100, -50), the outline goes to (399, 249)
    // in view coordinates.
    View->BrushLayer.SetCenter(FViewArea->viewport()->rect().center() - View->pos());
    View->update();
  });
  connect(RateBar, &QSlider::valueChanged, this, &TLiquifyForm::RateChanged);
  // The mesh is rescaled once, when the bar is let go, not at each value on the way. Setting the
  // bar from code does not emit this signal.
  connect(ScaleBar, &QSlider::sliderReleased, this, &TLiquifyForm::ScaleRemapper);

  View->OnMouseDown = [this](QMouseEvent* e) {
    const QPoint p = ImagePoint(e->position().toPoint());
    // SetBrushMode runs first and stores the mode that is then read; -1 tells Warp that neither
    // the left nor the right button is down.
    Warp.MouseDownAt(TPoint{p.x(), p.y()}, SetBrushMode(e->buttons()) ? int(Warp.BrushMode) : -1);
  };
  View->OnMouseMove = [this](QMouseEvent* e) {
    View->BrushLayer.SetCenter(e->position().toPoint());
    const QPoint p = ImagePoint(e->position().toPoint());
    Warp.MouseMoveAt(TPoint{p.x(), p.y()}, SetBrushMode(e->buttons()) ? int(Warp.BrushMode) : -1);
    View->update();
  };
  View->OnMouseUp = [this](QMouseEvent*) { Warp.MouseUp(); };

  FStorage = std::make_unique<TFormStorage>("TLiquifyForm");
  // The tool, its parameter and the rate are not kept between runs. Restored values that differ
  // from the defaults already pass through the handlers connected above.
  for (QSlider* s : {ScaleBar, SizeBar, PressureBar, FeatherBar, PinchBar})
    FStorage->AddInteger(s->objectName() + ".Position", [s] { return s->value(); }, [s](int v) { s->setValue(v); });
  FStorage->Restore();
  ToolGroupClick(0);
}

// The sliders are still alive here, since child widgets are deleted only after this body, so their
// positions can be read.
TLiquifyForm::~TLiquifyForm() { FStorage->Store(); }

// The left button wins when both are held. Without either, the result is false and the last mode
// stays in force, which the preview goes on using.
bool TLiquifyForm::SetBrushMode(Qt::MouseButtons buttons) {
  if (!(buttons & (Qt::LeftButton | Qt::RightButton))) return false;
  Warp.BrushMode = (buttons & Qt::LeftButton) ? btmLeft : btmRight;
  return true;
}

// The picture is drawn at (0, 0) without zoom, so both coordinates agree; an offset or zoom in the
// view would have to be undone here.
QPoint TLiquifyForm::ImagePoint(QPoint viewPoint) const { return viewPoint; }

void TLiquifyForm::UpdateBrush() {
  Warp.BrushSize = SizeBar->value();
  Warp.ParamBar = ParamBar->value();
  // checkedId is -1 when no button is checked; that counts as the first tool.
  Warp.Tool = static_cast<TWarpTool>(std::max(0, ToolGroup->checkedId()));
  Warp.GenericBrush.SetPressure(PressureBar->value() / 100.0f);
  Warp.GenericBrush.SetFeather(FeatherBar->value() / 100.0f);
  Warp.GenericBrush.SetPinch(PinchBar->value() / 100.0f);
  // Called once all settings above are in place. The outline and the preview are then refreshed,
  // since both depend on them.
  Warp.UpdateBrush();
  View->BrushLayer.SetRadius(SizeBar->value() / 2);
  View->update();
  BrushMeshPreview->update();
}

void TLiquifyForm::ToolGroupClick(int id) {
  // The first tool has neither a parameter nor repeating, so both bars and their labels are
  // disabled, and its null entry in the label table is not read.
  const bool param = id != 0;
  for (QWidget* w : {static_cast<QWidget*>(ParamLabel), static_cast<QWidget*>(ParamBar),
                     static_cast<QWidget*>(RateLabel), static_cast<QWidget*>(RateBar)})
    w->setEnabled(param);
  static const char* const labels[] = {nullptr, "Softness", "Strength", "Leaves Count"};
  if (param) ParamLabel->setText(labels[id]);
  RateChanged();
  UpdateBrush();
}

void TLiquifyForm::RateChanged() {
  const bool repeat = ToolGroup->checkedId() > 0 && RateBar->value() != 0;
  if (!repeat) {
    UpdateTimer->stop();
    return;
  }
  // A higher rate means a shorter pause: 350 gives 50 ms, 1 gives 399 ms.
  UpdateTimer->setInterval(400 - RateBar->value());
  UpdateTimer->start();
}

void TLiquifyForm::ScaleRemapper() {
  Warp.SetRemapScale(ScaleBar->value() / 100.0);
  View->update();
}

void TLiquifyForm::ResetMesh() {
  Warp.ResetMesh();
  // Only moves the bar back to 1.00 to match the fresh mesh; ScaleRemapper does not run, as it
  // waits for the user to release the bar.
  ScaleBar->setValue(100);
  View->update();
}

bool TLiquifyForm::OpenMesh(const QString& file) {
  try {
    LoadMeshFile(file.toStdString(), Warp.Map, ProgramState().PictureMemoryBudget);
  } catch (const std::exception& e) {
    ShowError(this, QString::fromStdString(e.what()));
    return false;
  }
  // Loading replaces only the mesh, so the picture has to be rendered through it again before the
  // repaint.
  Warp.Render();
  View->update();
  return true;
}

bool TLiquifyForm::SaveMesh(const QString& file) {
  try {
    SaveMeshFile(MeshFileName(file.toStdString()), Warp.Map);
  } catch (const std::exception& e) {
    ShowError(this, QString::fromStdString(e.what()));
    return false;
  }
  return true;
}

bool TLiquifyForm::OpenImage(const QString& file) {
  try {
    bool noSave = false;
    TBitmap32 picture = LoadPictureByExtension(file.toStdString(), false, noSave);
    // The outermost pixel frame becomes transparent.
    const int w = picture.Width(), h = picture.Height();
    for (int x = 0; x < w; ++x) {
      picture.SetPixel(x, 0, 0);
      picture.SetPixel(x, h - 1, 0);
    }
    for (int y = 0; y < h; ++y) {
      picture.SetPixel(0, y, 0);
      picture.SetPixel(w - 1, y, 0);
    }
    // Reached only after loading succeeded, so a file that cannot be read leaves the former source
    // in place. The copy is kept because showEvent starts from it.
    FSrc = picture;
    Warp.SetSource(FSrc);
  } catch (const std::exception& e) {
    ShowError(this, QString::fromStdString(e.what()));
    return false;
  }
  View->resize(View->sizeHint());
  View->update();
  return true;
}

bool TLiquifyForm::SaveImage(const QString& file) {
  std::string name = file.toStdString();
  // The ending is tested without regard to case: "a.BMP" stays as it is, "a.png" becomes
  // "a.png.bmp".
  if (!file.toLower().endsWith(".bmp")) name += ".bmp";
  try {
    SaveBitmap32ToBmp(name, Warp.View);
  } catch (const std::exception& e) {
    ShowError(this, QString::fromStdString(e.what()));
    return false;
  }
  return true;
}

void TLiquifyForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Every showing starts from the handed-in source with an empty mesh.
  Warp.SetSource(FSrc);
  // The bar may hold a restored or earlier scale, so it is applied again after the new source.
  ScaleRemapper();
  View->resize(View->sizeHint());
  View->update();
}

void TLiquifyForm::closeEvent(QCloseEvent* e) {
  // Gives up the large picture's memory; FSrc must be filled again before the next showing.
  FSrc.SetSize(10, 10);
  QDialog::closeEvent(e);
}

bool TLiquifyForm::eventFilter(QObject* watched, QEvent* e) {
  if (watched == BrushMeshPreview && e->type() == QEvent::Paint) {
    QPainter p(BrushMeshPreview);
    DrawBrushMeshPreview(p, BrushMeshPreview->size());
    // The event ends here, so the widget's own painting does not follow.
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

void TLiquifyForm::DrawBrushMeshPreview(QPainter& p, QSize size) {
  p.fillRect(QRect(QPoint(0, 0), size), Qt::black);
  const int W1 = size.width() - 1, H1 = size.height() - 1;
  const int lines = H1 / 8;
  // Keeps the divisions by the line length below from meeting zero.
  if (W1 <= 0 || lines <= 0) return;
  const float q = Warp.GetParam();
  auto grey = [](float w) {
    // Maps weight to brightness, rising fast at first: 0 gives 15, 0.5 gives 195 and 1 gives 255,
    // so lines outside the brush stay faintly visible.
    const int g = int((Round((1 - (1 - w) * (1 - w)) * 240) + 15) % 256);
    return QColor(g, g, g);
  };
  // Horizontal lines at every 8 pixels, then vertical ones with x and y exchanged.
  for (int pass = 0; pass < 2; ++pass) {
    const int along = pass == 0 ? W1 : H1, across = pass == 0 ? H1 / 8 : W1 / 8;
    for (int i = 0; i <= across; ++i) {
      QPointF last;
      for (int j = 0; j <= along; ++j) {
        // Brings the grid point into the brush's square from -1 to 1. A narrow preview can have no
        // second line across, hence the divisor of 1.
        float a = j * 2.0f / along - 1, b = i * 2.0f / (across > 0 ? float(across) : 1.0f) - 1;
        const float x = pass == 0 ? a : b, y = pass == 0 ? b : a;
        float r = std::sqrt(x * x + y * y), theta = std::atan2(y, x);
        // The same operator, tool, mode and parameter as in Warp, applied to the point's radius
        // and angle, so the preview shows the current brush.
        ApplyWarpOperator(Warp.Tool, Warp.BrushMode, q, r, theta);
        const float x2 = r * std::cos(theta), y2 = r * std::sin(theta);
        const float w = Warp.GenericBrush.Weight(x, y);
        const float a2 = pass == 0 ? x2 : y2, b2 = pass == 0 ? y2 : x2;
        // The point is drawn shifted against the operator's displacement, in proportion to the
        // weight. With along 158 and j 79, a shifted a2 of 0.1 lies at 86.9; a weight of 0.5 then
        // draws it at 75.05.
        const double u = j - ((a2 + 1) * along * 0.5 - j) * w;
        // Counted in lines, then multiplied by their distance of 8 pixels.
        const double v = 8 * (i - ((b2 + 1) * across * 0.5 - i) * w);
        const QPointF pt = pass == 0 ? QPointF(u, v) : QPointF(v, u);
        if (j > 0) {
          p.setPen(grey(w));
          p.drawLine(last, pt);
        }
        last = pt;
      }
    }
  }
  // The frame comes last, so that bent lines do not cover it.
  p.setPen(Qt::white);
  p.drawRect(0, 0, W1, H1);
}

}  // namespace qtx
