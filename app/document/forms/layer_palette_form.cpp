/*
 * Shows a document's layers as a scrolling list of rows, with a tool bar, a rename dialog and a
 * dock frame around it. The row data lives in FModel; row widgets exist just for the rows in or
 * near the visible part and are refilled as the list scrolls. A press in a row becomes a signal,
 * is looked up as a row number and goes to the model's list, after which AfterChange refreshes the
 * rows, redraws the view and tells the owner. Showing or activating the palette sets FlagFocused
 * and closing clears it; InitLayerPalette fills the rows only while it is set.
 */
#include "document/forms/layer_palette_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "document/forms/view_form.h"
#include "gr32/qimage_view.h"
#include "progress/progress.h"
#include "services/forms/modal_dialogs.h"
#include "services/forms/form_placement.h"
#include "services/forms/help_context.h"
#include "services/forms/least_size.h"
#include "services/forms/message_box.h"
#include "services/help_contexts.h"
#include "services/translated_text.h"
#include "services/forms/language_controller.h"
#include "services/forms/qt_helpers.h"

namespace qtx {

// ---------------------------------------------------------------- pictures

namespace {

QImage Blank(int size = 16) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}

// Drawn for a 16-pixel picture. Each lid curve passes halfway to its control point, so the upper
// one peaks at y 4.75 and the lower at 11.25, which leaves room for the iris from y 5 to 11.
void DrawEye(QPainter& p) {
  QPainterPath lid;
  lid.moveTo(1.5, 8);
  lid.quadTo(8, 1.5, 14.5, 8);
  lid.quadTo(8, 14.5, 1.5, 8);
  p.setPen(QPen(QColor(40, 40, 40), 1.2));
  p.setBrush(Qt::white);
  p.drawPath(lid);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 90, 160));
  p.drawEllipse(QPointF(8, 8), 3, 3);
  p.setBrush(Qt::black);
  p.drawEllipse(QPointF(8, 8), 1.4, 1.4);
}

// The handle, the metal band and the bristles are painted in that order, since each covers the end
// of the one before it.
void DrawPaintbrush(QPainter& p) {
  p.setPen(QPen(QColor(120, 70, 30), 2.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(14, 2), QPointF(8.5, 7.5));
  p.setPen(QPen(QColor(150, 150, 160), 2.8, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(8.5, 7.5), QPointF(6.5, 9.5));
  QPainterPath tip;
  tip.moveTo(7, 9);
  tip.cubicTo(6, 13, 3, 14, 1.5, 14.5);
  tip.cubicTo(2, 12, 3, 9.5, 5.5, 8.5);
  tip.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 30, 30));
  p.drawPath(tip);
}

void DrawMask(QPainter& p) {
  p.setPen(QPen(QColor(40, 40, 40), 1));
  p.setBrush(QColor(60, 60, 60));
  p.drawRect(QRectF(1.5, 2.5, 13, 11));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(8, 8), 3.8, 3.8);
}

// A small stack of sheets; `raised` marks the highlighted one (0 the front).
void DrawSheets(QPainter& p, int raised) {
  // Goes from the back sheet to the front one, so that nearer sheets cover farther ones. Sheet 2
  // starts at (4.5, 2.5) and sheet 0 at (1.5, 6.5).
  for (int i = 2; i >= 0; --i) {
    const QRectF r(1.5 + i * 1.5, 6.5 - i * 2.0, 9, 6);
    p.setPen(QPen(QColor(50, 50, 50), 1));
    p.setBrush(i == raised ? QColor(90, 150, 230) : QColor(235, 235, 235));
    p.drawRect(r);
  }
}

void DrawArrow(QPainter& p, bool up, int heads) {
  p.setPen(QPen(QColor(20, 110, 30), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  const double x = 13;
  for (int h = 0; h < heads; ++h) {
    // With y growing downwards, the heads of an up arrow have their tips at 3.5 and 7.5, those of
    // a down arrow at 12.5 and 8.5. The sign of `d` puts the wings behind the tip.
    const double y = up ? 3.5 + h * 4 : 12.5 - h * 4;
    const double d = up ? 2.5 : -2.5;
    QPolygonF head;
    head << QPointF(x - 2.5, y + d) << QPointF(x, y) << QPointF(x + 2.5, y + d);
    p.drawPolyline(head);
  }
  p.drawLine(QPointF(x, 3.5), QPointF(x, 13));
}

}  // namespace

// A name other than the three tested gives a fully transparent picture, not a null one.
QImage LayerPalettePicture(const QString& name) {
  QImage img = Blank();
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  if (name == "EYE") {
    DrawEye(p);
  } else if (name == "PAINTBRUSH") {
    DrawPaintbrush(p);
  } else if (name == "MASK") {
    DrawMask(p);
  }
  return img;
}

// The index is the one the palette's constructor passes for each tool button, so the cases and
// those calls must change together. An index outside 0 to 6 gives a transparent picture.
QImage LayerPaletteToolImage(int index) {
  QImage img = Blank();
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  switch (index) {
    case 0: {  // new layer: a sheet with a folded corner and a plus
      QPolygonF sheet;
      sheet << QPointF(2.5, 1.5) << QPointF(9.5, 1.5) << QPointF(12.5, 4.5) << QPointF(12.5, 14.5)
            << QPointF(2.5, 14.5);
      p.setPen(QPen(QColor(60, 60, 60), 1));
      p.setBrush(Qt::white);
      p.drawPolygon(sheet);
      // The plus is centred on (11.5, 11.5), over the sheet's lower right corner, so it has to be
      // drawn after the sheet.
      p.setPen(QPen(QColor(20, 140, 40), 2.2));
      p.drawLine(QPointF(11.5, 8), QPointF(11.5, 15));
      p.drawLine(QPointF(8, 11.5), QPointF(15, 11.5));
      break;
    }
    case 1:
      DrawMask(p);
      break;
    case 2: {  // delete: a bin
      p.setPen(QPen(QColor(60, 60, 60), 1));
      p.setBrush(QColor(210, 70, 60));
      p.drawRect(QRectF(4.5, 4.5, 8, 10));
      p.drawLine(QPointF(2.5, 3.5), QPointF(14.5, 3.5));
      p.drawLine(QPointF(6.5, 1.5), QPointF(10.5, 1.5));
      p.setPen(QPen(QColor(255, 230, 230), 1));
      p.drawLine(QPointF(7, 6.5), QPointF(7, 12.5));
      p.drawLine(QPointF(10, 6.5), QPointF(10, 12.5));
      break;
    }
    case 3:  // bring to front
      DrawSheets(p, 0);
      DrawArrow(p, true, 2);
      break;
    case 4:  // bring forward
      DrawSheets(p, 1);
      DrawArrow(p, true, 1);
      break;
    case 5:  // send backward
      DrawSheets(p, 1);
      DrawArrow(p, false, 1);
      break;
    case 6:  // send to back
      DrawSheets(p, 2);
      DrawArrow(p, false, 2);
      break;
    default:
      break;
  }
  return img;
}

// ---------------------------------------------------------------- row

namespace {

QFrame* NewHolder(QWidget* parent, int width) {
  auto* holder = new QFrame(parent);
  holder->setFrameShape(QFrame::Panel);
  holder->setFrameShadow(QFrame::Sunken);
  holder->setLineWidth(1);
  // The 4 pixels taken off leave 2 above and 2 below the holder, as ArrangeHolders places it at y
  // 2.
  holder->setFixedSize(width, kRowHeight - 4);
  return holder;
}

QLabel* NewImage(QWidget* holder, const QString& hint) {
  auto* image = new QLabel(holder);
  image->setToolTip(hint);
  image->setAttribute(Qt::WA_TranslucentBackground);
  return image;
}

// The holder must have its final size already, which NewHolder's fixed size ensures. Call it again
// whenever the child's picture changes size, as ShowRow does for the thumbnail.
void CentreChild(QWidget* holder, QWidget* child, int w, int h) {
  const TPoint at = CenterInHolder(holder->width(), holder->height(), w, h, {child->x(), child->y()});
  child->setGeometry(at.X, at.Y, w, h);
}

}  // namespace

TLayerPanel::TLayerPanel(QWidget* parent) : QFrame(parent) {
  // The row has no layout: ArrangeHolders and FitNameLabel place its children by hand, so a new
  // child needs a place there.
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Raised);
  setLineWidth(1);
  setFixedHeight(kRowHeight);
  setMinimumWidth(160);
  setAutoFillBackground(true);

  FLayerImageHolder = NewHolder(this, kThumbHolderWidth);
  FLayerImageHolder->setFrameShadow(QFrame::Raised);
  FLayerImage = NewImage(FLayerImageHolder, QString());
  FMaskImageHolder = NewHolder(this, kMaskHolderWidth);
  FMaskImage = NewImage(FMaskImageHolder, QString());
  ShowHints();
  {
    // The mask picture is a plain white square. ShowRow does not replace it; a row's mask state
    // only shows or hides its holder.
    QImage white(10, 10, QImage::Format_ARGB32);
    white.fill(Qt::white);
    FMaskImage->setPixmap(QPixmap::fromImage(white));
    CentreChild(FMaskImageHolder, FMaskImage, 10, 10);
  }
  FStageHolder = NewHolder(this, kStageHolderWidth);
  FStageImage = NewImage(FStageHolder, QString());
  FStageImage->setPixmap(QPixmap::fromImage(LayerPalettePicture("PAINTBRUSH")));
  CentreChild(FStageHolder, FStageImage, 16, 16);
  FEyeHolder = NewHolder(this, kEyeHolderWidth);
  FEyeImage = NewImage(FEyeHolder, QString());
  FEyeImage->setPixmap(QPixmap::fromImage(LayerPalettePicture("EYE")));
  CentreChild(FEyeHolder, FEyeImage, 16, 16);

  FLayerNameLabel = new QLabel(this);
  KeepCaptionUntranslated(FLayerNameLabel);  // the layer's name
  // The offset counts the mask holder's width even when that holder is hidden, so names start at
  // the same x in each row. FitNameLabel sets the y later.
  FLayerNameLabel->move(kEyeHolderWidth + kStageHolderWidth + kThumbHolderWidth + kMaskHolderWidth + 10, 0);

  for (QWidget* w : std::initializer_list<QWidget*>{FLayerImageHolder, FLayerImage, FMaskImageHolder, FMaskImage,
                                                    FStageHolder, FStageImage, FEyeHolder, FEyeImage,
                                                    FLayerNameLabel}) {
    // The children would get the presses instead of the row, so the row watches them and sorts the
    // presses in its eventFilter.
    w->installEventFilter(this);
  }
  ArrangeHolders();
}

// Lays the holders out from left to right: eye, stage, thumbnail, mask. The mask comes last, so
// hiding it moves none of the others.
void TLayerPanel::ArrangeHolders() {
  const int top = 2;
  int left = 2;
  FEyeHolder->move(left, top);
  left += FEyeHolder->width();
  FStageHolder->move(left, top);
  left += FStageHolder->width();
  FLayerImageHolder->move(left, top);
  left += FLayerImageHolder->width();
  FMaskImageHolder->move(left, top);
  FEyeHolder->show();
  FStageHolder->show();
  FLayerImageHolder->show();
  FMaskImageHolder->setVisible(FEnabledMask);
}

QString TLayerPanel::LayerName() const { return FLayerNameLabel->text(); }

void TLayerPanel::ShowHints() {
  FLayerImage->setToolTip(Q(TranslatedText("SLayerThumbnail", "Layer thumbnail")));
  FMaskImage->setToolTip(Q(TranslatedText("SLayerMaskThumbnail", "Layer mask thumbnail")));
}

void TLayerPanel::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) ShowHints();
}

void TLayerPanel::SetLayerName(const QString& name) {
  FLayerNameLabel->setText(name);
  // The tool tip keeps the full name, since FitNameLabel may cut the label short.
  FLayerNameLabel->setToolTip(name);
  FitNameLabel();
}

// The name takes the room the row has now (rows are sized after they are filled).
void TLayerPanel::FitNameLabel() {
  // Going back to the text's full width first lets a name that was cut grow again when the row
  // gets wider. With the label at x 150 in a row 274 wide the room is 120, so a name of 200 pixels
  // is cut to 120. When there is no room at all the width is left alone.
  FLayerNameLabel->adjustSize();
  const int room = width() - FLayerNameLabel->x() - 4;
  if (room > 0 && FLayerNameLabel->width() > room) FLayerNameLabel->resize(room, FLayerNameLabel->height());
  FLayerNameLabel->move(FLayerNameLabel->x(), (kRowHeight - FLayerNameLabel->height()) / 2);
}

void TLayerPanel::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  FitNameLabel();
}

// Fills the widget from one row of the model. Widgets are reused for other rows while scrolling,
// so whatever depends on the row must be set here in both its states, or the last row's look would
// remain. The flags come first because ArrangeHolders reads FEnabledMask at the end.
void TLayerPanel::ShowRow(const TLayerRow& row) {
  FSelected = row.IsSelected;
  FLayerVisible = row.IsLayerVisible;
  FEnabledMask = row.IsEnabledMask;

  QPalette pal = palette();
  // The unselected colours come from the application's palette, not from the widget's own, which
  // may still hold the colours of a selected row.
  const QColor back = FSelected ? QColor(RedComponent(kSelectedRowColor), GreenComponent(kSelectedRowColor),
                                         BlueComponent(kSelectedRowColor))
                                : QApplication::palette().color(QPalette::Button);
  const QColor text = FSelected ? QColor(Qt::black) : QApplication::palette().color(QPalette::ButtonText);
  pal.setColor(QPalette::Window, back);
  pal.setColor(QPalette::WindowText, text);
  setPalette(pal);
  setFrameShadow(FSelected ? QFrame::Sunken : QFrame::Raised);

  FStageImage->setPixmap(QPixmap::fromImage(
      LayerPalettePicture(row.LayerProcessStage == lpsMask ? QStringLiteral("MASK") : QStringLiteral("PAINTBRUSH"))));
  FStageImage->setVisible(FSelected);
  if (FLayerVisible) {
    FEyeImage->setPixmap(QPixmap::fromImage(LayerPalettePicture("EYE")));
  } else {
    // The label stays shown with an empty picture, so a press on it is still an eye click and can
    // bring the layer back.
    FEyeImage->setPixmap(QPixmap::fromImage(Blank()));
  }

  TBitmap32 shown;
  RenderRowThumbnail(row.Thumbnail, shown);
  // The deep copy gives FThumbnailShown pixels of its own, so that it does not depend on `shown`,
  // which ends with this method.
  FThumbnailShown = AsQImage(shown).copy();
  FLayerImage->setPixmap(QPixmap::fromImage(FThumbnailShown));
  CentreChild(FLayerImageHolder, FLayerImage, FThumbnailShown.width(), FThumbnailShown.height());

  SetLayerName(QString::fromStdString(row.LayerName));
  ArrangeHolders();
}

// Turns left presses on the children into one of three signals. Returning true stops the press
// there; otherwise it could go on to the row's mousePressEvent and an eye click would count as a
// row click too. Other buttons and events take the normal way.
bool TLayerPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == FEyeImage || watched == FEyeHolder) {
      emit EyeClicked(this);
      return true;
    }
    if (watched == FLayerImage || watched == FLayerImageHolder) {
      emit ThumbnailClicked(this);
      return true;
    }
    if (watched == FLayerNameLabel || watched == FMaskImage || watched == FMaskImageHolder ||
        watched == FStageHolder || watched == FStageImage) {
      emit RowClicked(this);
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}

// Gets the presses on the bare parts of the row; those on its children are dealt with in
// eventFilter.
void TLayerPanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    emit RowClicked(this);
    return;
  }
  QFrame::mousePressEvent(event);
}

// ---------------------------------------------------------------- name dialog

TLayerNameForm::TLayerNameForm(QWidget* parent) : QDialog(parent) {
  setObjectName("LayerNameForm");
  // Its title says what it is used for (a new layer, a change of name):
  // each use sets it, in the language in use.
  setWindowTitle(Q(TranslatedText("SDialogChangeLayerName", "Change Layer Name")));
  KeepCaptionUntranslated(this);
  SetHelpContext(this, kHelpChangeLayerName);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  SetLeastSize(*this, QSize(298, 75));
  Label1 = new QLabel("Layer Name: ", this);
  LayerNameEdit = new QLineEdit(this);
  LayerNameEdit->setObjectName("LayerNameEdit");
  QFont f = LayerNameEdit->font();
  f.setPixelSize(13);
  LayerNameEdit->setFont(f);
  btnOk = new QPushButton("OK", this);
  btnOk->setObjectName("btnOk");
  btnOk->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  // The two buttons end the dialog with the result that mnLayerNameClick compares with
  // QDialog::Accepted.
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(8, 8, 8, 8);
  auto* line = new QHBoxLayout;
  line->addWidget(Label1);
  line->addWidget(LayerNameEdit, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  outer->addLayout(line);
  outer->addLayout(buttons);
}

// The palette keeps one dialog for all its uses, so the focus is put back on the name at each
// showing, with the text selected so that typing replaces it.
void TLayerNameForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  LayerNameEdit->setFocus(Qt::OtherFocusReason);
  LayerNameEdit->selectAll();
}

// Escape cancels and either Enter key accepts, whichever control has the focus; other keys get
// QDialog's own handling.
void TLayerNameForm::FormKeyDown(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      reject();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      accept();
      break;
    default:
      QDialog::keyPressEvent(event);
  }
}

// ---------------------------------------------------------------- palette

TLayerPaletteForm::TLayerPaletteForm(QWidget* parent) : QWidget(parent) {
  setObjectName("LayerPaletteForm");
  setWindowTitle("Layers Palette");
  SetHelpContext(this, kHelpLayersPalette);
  setWindowFlag(Qt::Tool);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setMinimumSize(250, 250);
  resize(274, 380);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  outer->addWidget(Panel1);
  auto* inner = new QVBoxLayout(Panel1);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(0);

  LayerPaletteScrollBox = new QScrollArea(Panel1);
  LayerPaletteScrollBox->setObjectName("LayerPaletteScrollBox");
  LayerPaletteScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  LayerPaletteScrollBox->verticalScrollBar()->setSingleStep(33);
  // Without this policy the scroll box would not emit customContextMenuRequested, which opens the
  // popup menu below.
  LayerPaletteScrollBox->setContextMenuPolicy(Qt::CustomContextMenu);
  // The rows lie on a widget as wide as the view and as high as all of the
  // rows (at least the view); their widgets are placed on it by PlacePanels.
  FRowsHost = new QWidget;
  FRowsHost->setObjectName("LayerRows");
  // The scroll area takes ownership of the host. Its widgetResizable property stays off, so the
  // host keeps the size PlacePanels gives it.
  LayerPaletteScrollBox->setWidget(FRowsHost);
  // The filter reports the viewport's resizes, and the connection below the scrolling; both change
  // which rows need a widget.
  LayerPaletteScrollBox->viewport()->installEventFilter(this);
  connect(LayerPaletteScrollBox->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlacePanels(false); });
  inner->addWidget(LayerPaletteScrollBox, 1);

  tlbrLayerOperator = new QToolBar(Panel1);
  tlbrLayerOperator->setObjectName("tlbrLayerOperator");
  tlbrLayerOperator->setIconSize(QSize(16, 16));
  tlbrLayerOperator->setFloatable(false);
  tlbrLayerOperator->setMovable(false);
  inner->addWidget(tlbrLayerOperator);
  auto add = [&](const char* name, const char* hint, int image) {
    QAction* a = tlbrLayerOperator->addAction(QIcon(QPixmap::fromImage(LayerPaletteToolImage(image))), hint);
    a->setObjectName(name);  // its tool tip is its text
    return a;
  };
  tlbrLayerOperator->addSeparator();
  tlbtnNewLayer = add("tlbtnNewLayer", "New Layer", 0);
  tlbtnMask = add("tlbtnMask", "Mask", 1);
  tlbtnMask->setVisible(false);
  tlbrLayerOperator->addSeparator();
  tlbtnDeleteLayer = add("tlbtnDeleteLayer", "Delete Layer", 2);
  tlbrLayerOperator->addSeparator();
  tlbtnBringToFront = add("tlbtnBringToFront", "Bring to Front", 3);
  tlbtnBringForward = add("tlbtnBringForward", "Bring Forward", 4);
  tlbtnSendBackward = add("tlbtnSendBackward", "Send Backward", 5);
  tlbtnSendToBack = add("tlbtnSendToBack", "Send to Back", 6);
  connect(tlbtnNewLayer, &QAction::triggered, this, [this] { tlbtnNewLayerClick(); });
  connect(tlbtnDeleteLayer, &QAction::triggered, this, [this] { tlbtnDeleteLayerClick(); });
  connect(tlbtnBringToFront, &QAction::triggered, this, [this] { ArrangeLayer(almBringToFront); });
  connect(tlbtnBringForward, &QAction::triggered, this, [this] { ArrangeLayer(almBringForward); });
  connect(tlbtnSendBackward, &QAction::triggered, this, [this] { ArrangeLayer(almSendBackward); });
  connect(tlbtnSendToBack, &QAction::triggered, this, [this] { ArrangeLayer(almSendToBack); });

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  mnLayerName = PopupMenu1->addAction("Layer name");
  mnLayerName->setObjectName("mnLayerName");
  connect(mnLayerName, &QAction::triggered, this, [this] { mnLayerNameClick(); });
  // The position is in the scroll box's coordinates because that widget sends the signal, hence
  // its mapToGlobal.
  connect(LayerPaletteScrollBox, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(LayerPaletteScrollBox->mapToGlobal(at)); });

  FLayerNameForm = new TLayerNameForm(this);
}

TLayerPaletteForm::~TLayerPaletteForm() {
  // The rows' view and scroll bar go after this window's members: they must
  // not place rows any more.
  LayerPaletteScrollBox->viewport()->removeEventFilter(this);
  disconnect(LayerPaletteScrollBox->verticalScrollBar(), nullptr, this, nullptr);
}

// When GetActiveView is set its answer counts, even a null one; the view given to SetDocument is
// used only without it.
TView* TLayerPaletteForm::ActiveView() const { return GetActiveView ? GetActiveView() : FFixedView.data(); }

// Gives the active view only while the rows show that same view, else null. Commands that use the
// row list start from it, so that the list of one document is not applied to another.
TView* TLayerPaletteForm::PaletteView() const {
  TView* view = ActiveView();
  return (view && view == FShownView.data()) ? view : nullptr;
}

// FPanels[i] shows row FTopRow - i, as higher rows lie nearer the top: with FTopRow 9, row 7 is at
// index 2. A row without a widget gives null.
TLayerPanel* TLayerPaletteForm::PanelOfRow(int row) const {
  const int i = FTopRow - row;
  return (row >= 0 && i >= 0 && i < int(FPanels.size())) ? FPanels[size_t(i)] : nullptr;
}

// The reverse of PanelOfRow, with -1 for a widget no longer in use. The click handlers ask at the
// time of the click, because scrolling gives a widget other rows.
int TLayerPaletteForm::RowOfPanel(const TLayerPanel* panel) const {
  for (size_t i = 0; i < FPanels.size(); ++i)
    if (FPanels[i] == panel) return FTopRow - int(i);
  return -1;
}

void TLayerPaletteForm::WatchView(TView* view) {
  if (!view || view == FShownView.data()) return;
  FShownView = view;
  // The document's address is taken now because `destroyed` is sent from QObject's destructor,
  // when the view's own part is gone and Doc() can no longer be called.
  TDocument* doc = &view->Doc();
  connect(view, &QObject::destroyed, this, [this, doc] {
    FModel.DocumentClosed(doc);
    SyncPanels();
  });
}

// On a closed palette this just remembers the view: InitLayerPalette returns at once, and the next
// FormShow fills the rows.
void TLayerPaletteForm::SetDocument(TView* view) {
  FFixedView = view;
  InitLayerPalette(true);
}

// Fills the rows from the active view's document, or empties them when there is none. If the model
// answers false, the rows and the watched view stay as they are.
void TLayerPaletteForm::InitLayerPalette(bool flag) {
  if (!FModel.FlagFocused) return;
  TView* view = ActiveView();
  if (!FModel.InitLayerPalette(view ? &view->Doc() : nullptr, flag)) return;
  // FShownView must follow the model here, since PaletteView compares it with the active view
  // before a command may run.
  if (view) WatchView(view);
  if (!view) FShownView = nullptr;
  // Painting is held back so that the new rows and the new scroll position appear together.
  LayerPaletteScrollBox->setUpdatesEnabled(false);
  SyncPanels();
  ScrollToSelected();
  LayerPaletteScrollBox->setUpdatesEnabled(true);
}

void TLayerPaletteForm::UpdateLayerPalette() {
  if (!PaletteView()) return;
  if (FModel.UpdateLayerPalette()) SyncPanels();
}

// For changed row data: it refills the widgets even if the same rows stay in sight, which
// PlacePanels(false) would skip.
void TLayerPaletteForm::SyncPanels() {
  PlacePanels(true);
  emit RowsChanged();
}

// Gives widgets to the rows in sight plus kSpareRows on either side. For example, with 100 rows 40
// high, one spare row, a scroll value of 400 and a viewport 200 high, the slots are 9 to 16, so 8
// widgets show rows 90 down to 83. With no list or no rows the count is 0 and the widgets are
// removed.
void TLayerPaletteForm::PlacePanels(bool showRows) {
  const TLayerPanelList* list = FModel.LayerPanelList();
  const int n = list ? list->Count() : 0;
  const QWidget* port = LayerPaletteScrollBox->viewport();
  // Row r lies in slot n - 1 - r, slot 0 at the top.
  const int64_t rowsHeight = std::min<int64_t>(int64_t(n) * kRowHeight, QWIDGETSIZE_MAX);
  const QSize hostSize(port->width(), std::max(int(rowsHeight), port->height()));
  // A resize can change the scroll value and so call this method again from within; that is why
  // the scroll value is read only afterwards.
  if (FRowsHost->size() != hostSize) FRowsHost->resize(hostSize);
  // Resizing may have scrolled the rows, and placed them already.
  const int top = LayerPaletteScrollBox->verticalScrollBar()->value();
  const int firstSlot = std::max(0, top / kRowHeight - kSpareRows);
  const int lastSlot = std::min(n - 1, (top + port->height()) / kRowHeight + kSpareRows);
  const int count = std::max(0, lastSlot - firstSlot + 1);
  const int topRow = n - 1 - firstSlot;
  // When the first row or the number of widgets changes, widgets stand for other rows and must be
  // refilled whatever the caller asked. A scroll that stays within the same slots needs no refill.
  if (topRow != FTopRow || count != int(FPanels.size())) showRows = true;
  while (int(FPanels.size()) > count) {
    TLayerPanel* panel = FPanels.back();
    FPanels.pop_back();
    panel->hide();
    // Deletion waits for the event loop because this may run inside a signal of that very widget:
    // a row click leads through AfterChange to here.
    panel->deleteLater();
  }
  while (int(FPanels.size()) < count) {
    auto* panel = new TLayerPanel(FRowsHost);
    connect(panel, &TLayerPanel::RowClicked, this, [this](TLayerPanel* p) {
      if (const int r = RowOfPanel(p); r >= 0) RowClick(r);
    });
    connect(panel, &TLayerPanel::EyeClicked, this, [this](TLayerPanel* p) {
      if (const int r = RowOfPanel(p); r >= 0) EyeClick(r);
    });
    connect(panel, &TLayerPanel::ThumbnailClicked, this, [this](TLayerPanel* p) {
      if (const int r = RowOfPanel(p); r >= 0) LayerThumbnailClick(r);
    });
    FPanels.push_back(panel);
  }
  // With no widgets the top row is -1, so that PanelOfRow finds nothing.
  FTopRow = count > 0 ? topRow : -1;
  for (int i = 0; i < count; ++i) {
    TLayerPanel* panel = FPanels[size_t(i)];
    // The position is on the host, not in the viewport, so widgets move along with the host as it
    // scrolls.
    panel->setGeometry(0, (firstSlot + i) * kRowHeight, hostSize.width(), kRowHeight);
    if (!showRows) continue;
    // `list` cannot be null here: without a list the count is 0 and the loop does not run.
    panel->ShowRow(list->Row(topRow - i));
    panel->show();
  }
}

void TLayerPaletteForm::ScrollToSelected() {
  const TLayerPanelList* list = FModel.LayerPanelList();
  if (!list) return;
  const int row = list->SelectedIndex();
  if (row < 0 || row >= list->Count()) return;
  const int slotTop = (list->Count() - 1 - row) * kRowHeight;
  // Aims at the middle of the row with a margin of half a row, so the whole row comes into sight.
  // With rows 40 high, row 2 of 5 has its top at 80, so y is 100 and the margin of 20 covers 80 to
  // 120.
  LayerPaletteScrollBox->ensureVisible(0, slotTop + kRowHeight / 2, 0, kRowHeight / 2);
}

// The common end of the commands that change layers or their state. `layersChanged` has the
// model's list built again from the document first; the others have worked on the list itself. The
// owner is told last, when the rows and the view are up to date.
void TLayerPaletteForm::AfterChange(TView& view, bool layersChanged) {
  if (layersChanged) FModel.InitLayerPalette(&view.Doc(), false);
  SyncPanels();
  view.ViewDraw();
  if (OnDocumentChanged) OnDocumentChanged(view);
}

// --- window events ---

void TLayerPaletteForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
}

// Serves the palette as a window of its own. Inside the dock, the frame's closeEvent makes the
// same two calls.
void TLayerPaletteForm::closeEvent(QCloseEvent* event) {
  FormCloseQuery();
  FormClose();
  event->accept();
}

// A new viewport size changes the width of the rows and how many are in sight. The event is only
// observed and still reaches the viewport.
bool TLayerPaletteForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == LayerPaletteScrollBox->viewport() && event->type() == QEvent::Resize) PlacePanels(false);
  return QWidget::eventFilter(watched, event);
}

void TLayerPaletteForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
  // The background's row is named in the new language (its panel, its hints).
  if (event->type() == QEvent::LanguageChange)
    if (TLayerPanelList* list = FModel.LayerPanelList()) {
      // Row 0 is the background, in the lowest slot. The name is stored in the list, so it has to
      // be replaced there before the rows are refilled.
      list->SetLayerName(0, TranslatedText("SLayerBackground", "Background"));
      SyncPanels();
    }
}

void TLayerPaletteForm::FormShow() {
  // The flag must be set before InitLayerPalette, which does nothing while it is false.
  FModel.FlagFocused = true;
  // A docked palette is never activated on its own: showing it checks the item.
  if (OnShowChanged) OnShowChanged(true);
  InitLayerPalette(false);
}

void TLayerPaletteForm::FormActivate() {
  FModel.FlagFocused = true;
  if (OnShowChanged) OnShowChanged(true);
}

void TLayerPaletteForm::FormClose() {
  FModel.FlagFocused = false;
  if (OnShowChanged) OnShowChanged(false);
}

// Marks that a close is under way. The dock's TopLevelChanged reads it, so that floating the frame
// as part of closing does not clear LayerPaletteDocking.
void TLayerPaletteForm::FormCloseQuery() { FFlagClose = true; }

// --- commands ---

void TLayerPaletteForm::tlbtnNewLayerClick() {
  TView* view = PaletteView();
  TLayerPanelList* list = FModel.LayerPanelList();
  if (!view || !list) return;
  TBusyScope busy;
  TNewLayerFunc make;
  // Without an owner callback `make` stays empty and is passed on that way. The lambda ignores the
  // document it gets, as the callback works on the view.
  if (OnNewBitmapLayer) make = [this, view](TDocument&) { return OnNewBitmapLayer(*view); };
  if (!PaletteNewLayer(view->Doc(), *list, make)) return;
  AfterChange(*view, false);
  // Comes after AfterChange, which has sized the host for the new row; before that the row might
  // lie beyond the scroll range.
  ScrollToSelected();
}

void TLayerPaletteForm::tlbtnDeleteLayerClick() {
  TView* view = PaletteView();
  TLayerPanelList* list = FModel.LayerPanelList();
  if (!view || !list) return;
  auto confirm = [this](const std::string& text) {
    return AskQuestion(this, QString::fromStdString(text), QMessageBox::Ok | QMessageBox::Cancel,
                       QMessageBox::Question) == QMessageBox::Ok;
  };
  TBusyScope busy;
  TDeleteLayerFunc remove;
  if (OnDeleteLayer) remove = [this, view](TDocument&) { OnDeleteLayer(*view); };
  // PaletteDeleteLayer gets the question and the removal as callbacks. On success the list is
  // built again from the document; on false the rows are only refilled.
  if (PaletteDeleteLayer(view->Doc(), *list, confirm, remove)) {
    AfterChange(*view, true);
  } else {
    SyncPanels();
  }
  if (OnTiledViewRedraw) OnTiledViewRedraw();
}

void TLayerPaletteForm::ArrangeLayer(TArrangeLayerMode mode) {
  TView* view = PaletteView();
  TLayerPanelList* list = FModel.LayerPanelList();
  if (!view || !list) return;
  TBusyScope busy;
  if (!PaletteArrangeLayer(view->Doc(), *list, mode)) return;
  AfterChange(*view, false);
  ScrollToSelected();
  if (OnTiledViewRedraw) OnTiledViewRedraw();
}

void TLayerPaletteForm::mnLayerNameClick() {
  // Takes the active view, not PaletteView, so a layer can be renamed even when the rows show
  // another view. `list` is then null below, and only the document is passed for renaming.
  TView* view = ActiveView();
  if (!view) return;
  TBitmapLayerPlus* layer = view->Doc().SelectedBitmapLayer();
  if (!layer) return;
  TLayerNameForm& dlg = *FLayerNameForm;
  dlg.LayerNameEdit->setText(QString::fromStdString(layer->LayerName));
  dlg.LayerNameEdit->selectAll();
  dlg.setWindowTitle(Q(TranslatedText("SDialogChangeLayerName", "Change Layer Name")));
  SetHelpContext(&dlg, kHelpChangeLayerName);
  const int result = ExecModal(dlg);
  if (result != QDialog::Accepted) return;
  TLayerPanelList* list = view == FShownView.data() ? FModel.LayerPanelList() : nullptr;
  // On false nothing is refreshed. After a change of name the rows are refilled and the owner is
  // told, but the view is not redrawn.
  if (!PaletteRenameLayer(view->Doc(), list, dlg.LayerNameEdit->text().toStdString())) return;
  SyncPanels();
  if (OnDocumentChanged) OnDocumentChanged(*view);
}

void TLayerPaletteForm::RowClick(int row) {
  TView* view = PaletteView();
  TLayerPanelList* list = FModel.LayerPanelList();
  if (!view || !list) return;
  // A false answer from the list ends the click without a refresh; the thumbnail and eye clicks
  // work the same way.
  if (!list->RowClick(row)) return;
  AfterChange(*view, false);
}

void TLayerPaletteForm::LayerThumbnailClick(int row) {
  TView* view = PaletteView();
  TLayerPanelList* list = FModel.LayerPanelList();
  if (!view || !list) return;
  if (!list->LayerThumbnailClick(row)) return;
  AfterChange(*view, false);
}

void TLayerPaletteForm::EyeClick(int row) {
  TView* view = PaletteView();
  TLayerPanelList* list = FModel.LayerPanelList();
  if (!view || !list) return;
  if (!list->EyeClick(row)) return;
  AfterChange(*view, false);
  // Unlike the other two clicks, this one also asks for the tiled view to be redrawn, as do
  // deleting and arranging.
  if (OnTiledViewRedraw) OnTiledViewRedraw();
}

// ---------------------------------------------------------------- dock

TLayerPaletteDock::TLayerPaletteDock(TLayerPaletteForm* palette, QMainWindow* mainWindow)
    : QDockWidget("Layers Palette", mainWindow), FPalette(palette), FMainWindow(mainWindow) {
  setObjectName("LayerPaletteDock");
  // F1 on the palette's frame, docked or floating, is help on the palette.
  SetHelpContext(this, kHelpLayersPalette);
  setAllowedAreas(Qt::LeftDockWidgetArea);
  setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  // Clears the tool window and stay-on-top flags set in the palette's constructor, so that it can
  // lie inside the frame as a plain child.
  palette->setWindowFlags(Qt::Widget);
  setWidget(palette);
  // The frame shows the palette's title, in the language in use: the title
  // is the palette's, which its own section translates, never the frame's
  // (a frame that kept a title of its own would keep the French one when the
  // language goes back to English).
  KeepCaptionUntranslated(this);
  setWindowTitle(palette->windowTitle());
  connect(palette, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
  connect(this, &QDockWidget::topLevelChanged, this, [this](bool floating) { TopLevelChanged(floating); });
  if (mainWindow) mainWindow->addDockWidget(Qt::LeftDockWidgetArea, this);
  // Starts floating and hidden; mnLayerPaletteClick is what docks or places it and shows it.
  setFloating(true);
  hide();
}

bool TLayerPaletteDock::PaletteOpen() const { return isVisible() && FPalette->FlagFocused(); }

// Keeps LayerPaletteDocking in step with the frame, so that the next opening docks it again if it
// was docked. A float made by closing leaves the value alone.
void TLayerPaletteDock::TopLevelChanged(bool floating) {
  if (!floating) {
    LayerPaletteDocking = true;
    if (OnHelpContext) OnHelpContext(kHelpLayersPalette);
  } else {
    if (!FPalette->FlagClose()) LayerPaletteDocking = false;
    if (OnHelpContext) OnHelpContext(kHelpMainWindow);
  }
}

void TLayerPaletteDock::FloatLayerPalette() {
  if (isFloating()) return;
  // The position is taken while still docked, because after setFloating the frame's own
  // coordinates map to another place on the screen.
  const QPoint at = mapToGlobal(QPoint(-4, -22));
  setFloating(true);
  move(at);
  resize(FPalette->sizeHint());
}

namespace {
constexpr const char* kPlaceSection = "TLayerPaletteForm";
}

void TLayerPaletteDock::StorePlace(TMemIniFile& ini) {
  // Only a floating place is written; while docked, the main window decides where the frame lies.
  if (isFloating()) WriteFormPlacement(this, ini, kPlaceSection);
}

void TLayerPaletteDock::RestorePlace(const TMemIniFile& ini) {
  // The place is also kept in FStoredPlace, which stays empty if the frame is docked or the read
  // fails; the first opening then uses the corner instead.
  if (isFloating() && ReadFormPlacement(this, ini, kPlaceSection, false)) FStoredPlace = geometry();
}

// Opens the palette or closes it if open. FPlaced limits the placing to the first floating
// opening, so later ones come back where the user left the frame.
void TLayerPaletteDock::mnLayerPaletteClick() {
  if (PaletteOpen()) {
    close();
    return;
  }
  if (LayerPaletteDocking) {
    setFloating(false);
  } else if (isFloating() && FMainWindow && !FPlaced) {
    // The first time where it was left in an earlier run, else in the bottom
    // right corner of the main window's work area, clear of the document
    // windows that cascade from its top left and of the bars above it.
    FPlaced = true;
    const QSize size = FPalette->sizeHint();
    const QWidget* work = FMainWindow->centralWidget() ? FMainWindow->centralWidget() : FMainWindow;
    const QRect area(work->mapToGlobal(QPoint(0, 0)), work->size());
    // For a work area of 1000 by 700 at the screen's origin and a size of 274 by 380, the corner
    // is x 999 - 274 - 8 = 717 and y 699 - 380 - 8 = 311. The maximum keeps the top left corner
    // inside the area when the palette is larger than it.
    setGeometry(FStoredPlace ? *FStoredPlace
                             : QRect(QPoint(std::max(area.left(), area.right() - size.width() - 8),
                                            std::max(area.top(), area.bottom() - size.height() - 8)),
                                     size));
  }
  show();
  raise();
}

// The order matters. FormCloseQuery goes first so that floating does not clear
// LayerPaletteDocking, and FormClose follows the floating because that may show the palette again
// and so set FlagFocused through FormShow.
void TLayerPaletteDock::closeEvent(QCloseEvent* event) {
  FPalette->FormCloseQuery();
  FloatLayerPalette();
  FPalette->FormClose();
  QDockWidget::closeEvent(event);
}

}  // namespace qtx
