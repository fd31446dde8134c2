/*
 * Puts a window around Model, which holds the curves, the texts and the three bitmaps that the
 * picture widgets paint. Each user action takes one path: a control's signal or callback calls a
 * Model method, then Refresh() copies the model's whole visible state back into the controls. The
 * handlers do not adjust other controls themselves, so a new one has to end in Refresh() as well.
 * Model.FormShow() opens the session and done() closes it, passing on whether OK was chosen.
 */
#include "tools/forms/curves_form.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

#include "gr32/qimage_view.h"
#include "os/folders.h"
#include "services/forms/help_context.h"
#include "services/forms/message_box.h"
#include "services/forms/modal_dialogs.h"
#include "services/help_contexts.h"
#include "services/translated_text.h"
#include "services/forms/qt_helpers.h"

namespace qtx {

namespace {

// Shared by the Open and Save dialogs; its extension is the same one that both add to a name typed
// without any.
constexpr const char* kCurvesFilter = "Curves (*.crv)";
// The user's curves files.
constexpr const char* kCurvesFiles = "Curves";

// The pictures of the four flat buttons, drawn once.
QIcon ButtonPicture(int kind) {
  QPixmap pm(20, 20);
  // A new pixmap holds undefined pixels, so it has to be cleared before anything is drawn on it.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1.5));
  switch (kind) {
    case 0: {  // a smooth curve through points
      QPainterPath path(QPointF(2, 18));
      // Halfway along, this curve passes (9.25, 10), which lies under the middle dot drawn at (10,
      // 10) with radius 1.8.
      path.cubicTo(QPointF(8, 18), QPointF(10, 2), QPointF(18, 2));
      p.drawPath(path);
      p.setBrush(Qt::black);
      for (QPointF c : {QPointF(2, 18), QPointF(10, 10), QPointF(18, 2)}) p.drawEllipse(c, 1.8, 1.8);
      break;
    }
    case 1: {  // a line drawn by hand
      const QPointF pts[] = {{2, 16}, {5, 9}, {8, 13}, {11, 5}, {14, 10}, {18, 3}};
      p.drawPolyline(pts, 6);
      break;
    }
    // Kind 2 takes the linear heights and any other number the logarithmic ones, which rise early
    // and then flatten.
    default: {  // histogram bars, linear or logarithmic heights
      const double lin[] = {3, 6, 9, 12, 15};
      const double log[] = {9, 12, 13.5, 14.5, 15};
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(64, 64, 64));
      for (int i = 0; i < 5; ++i) {
        const double h = kind == 2 ? lin[i] : log[i];
        // The y axis points down, so a bar of height h starts at 18 - h and all bars stand on 18.
        // The last one spans x from 15.6 to 18.2 and still fits the 20 pixels.
        p.drawRect(QRectF(2 + i * 3.4, 18 - h, 2.6, h));
      }
    }
  }
  return QIcon(pm);
}

QToolButton* FlatButton(QWidget* parent, const char* name, int picture, const QRect& at) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setCheckable(true);
  b->setAutoRaise(true);
  // Exclusive among buttons with the same parent. The two pairs therefore need different parents:
  // the curve types sit in their group box and the histogram types on the form. Under one parent,
  // choosing a histogram would release the curve type.
  b->setAutoExclusive(true);
  b->setIcon(ButtonPicture(picture));
  b->setIconSize(QSize(20, 20));
  b->setGeometry(at);
  return b;
}

QPushButton* Button(QWidget* parent, const char* name, const char* text, const QRect& at) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  // Keeps a focused button from taking over the Enter key, which belongs to OK, the one button
  // made default.
  b->setAutoDefault(false);
  b->setGeometry(at);
  return b;
}

}  // namespace

// ---------------------------------------------------------------- TCurvesImage

TCurvesImage::TCurvesImage(const TBitmap32& bitmap, QWidget* parent) : QWidget(parent), FBitmap(bitmap) {
  // At the bitmap's exact size, a mouse position in the widget is also a pixel position in the
  // bitmap. The size is read once, so the model's bitmaps need their final dimensions before the
  // widgets are made.
  setFixedSize(bitmap.Width(), bitmap.Height());
}

void TCurvesImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The format without alpha makes each pixel paint opaque, whatever its alpha byte holds.
  p.drawImage(0, 0, AsQImage(FBitmap).convertToFormat(QImage::Format_RGB32));
}

void TCurvesImage::mousePressEvent(QMouseEvent* e) {
  // The callbacks may be unset, as they are for the two range strips, which then ignore the mouse.
  // The button is not examined, so any of them counts as a press.
  if (OnMouseDown) OnMouseDown(e->position().toPoint().x(), e->position().toPoint().y());
}

void TCurvesImage::mouseMoveEvent(QMouseEvent* e) {
  // While a button is held, Qt keeps sending moves after the pointer has left the widget. The
  // coordinates can then be negative or beyond the bitmap, and they are passed on as they are.
  if (OnMouseMove) OnMouseMove(e->position().toPoint().x(), e->position().toPoint().y());
}

void TCurvesImage::mouseReleaseEvent(QMouseEvent*) {
  if (OnMouseUp) OnMouseUp();
}

// ---------------------------------------------------------------- TfrmQTXCurves

TfrmQTXCurves::TfrmQTXCurves(QWidget* parent, IToolHost* host) : QDialog(parent), Model(host) {
  setObjectName("frmQTXCurves");
  setWindowTitle("Curves");
  setWindowFlags(windowFlags() | Qt::Tool | Qt::WindowStaysOnTopHint);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  SetHelpContext(this, kHelpCurves);
  // All positions below are absolute, with no layout, so the size must not change. The right-hand
  // column ends at 292 + 141 = 433, which leaves the same 8 pixels as the left margin.
  setFixedSize(441, 412);

  auto* channelLabel = new QLabel("&Channel:", this);
  channelLabel->setGeometry(8, 12, 60, 20);
  cmbbxCurvesChannel = new QComboBox(this);
  cmbbxCurvesChannel->setObjectName("cmbbxCurvesChannel");
  // The row number is the channel index given to ChangeCurvesChannel() and compared with
  // Model.ChannelIndex, so the order of these names matters.
  cmbbxCurvesChannel->addItems({"Value", "Red", "Green", "Blue"});
  cmbbxCurvesChannel->setGeometry(72, 8, 130, 26);
  channelLabel->setBuddy(cmbbxCurvesChannel);

  img32YRange = new TCurvesImage(Model.YRange, this);
  img32YRange->setObjectName("img32YRange");
  img32YRange->move(8, 44);
  img32Graph = new TCurvesImage(Model.Graph, this);
  img32Graph->setObjectName("img32Graph");
  img32Graph->move(24, 44);
  img32Graph->setCursor(Qt::CrossCursor);
  // Sends moves without a button held too, so the coordinate labels and the cursor shape can
  // follow the pointer as it hovers.
  img32Graph->setMouseTracking(true);
  img32XRange = new TCurvesImage(Model.XRange, this);
  img32XRange->setObjectName("img32XRange");
  img32XRange->move(24, 304);

  lblXCoord = new QLabel(this);
  lblXCoord->setObjectName("lblXCoord");
  lblXCoord->setGeometry(24, 324, 80, 20);
  lblYCoord = new QLabel(this);
  lblYCoord->setObjectName("lblYCoord");
  lblYCoord->setGeometry(110, 324, 80, 20);

  auto* typeGroup = new QGroupBox(" Curves Type: ", this);
  typeGroup->setGeometry(292, 40, 141, 60);
  // Positions here are relative to the group box: 292 + 14 = 306 and 292 + 48 = 340, the same
  // columns as the histogram buttons below.
  spdbtnSmoothCurve = FlatButton(typeGroup, "spdbtnSmoothCurve", 0, QRect(14, 24, 30, 28));
  spdbtnFreeCurve = FlatButton(typeGroup, "spdbtnFreeCurve", 1, QRect(48, 24, 30, 28));
  spdbtnSmoothCurve->setChecked(true);

  spdbtnLinearHistogram = FlatButton(this, "spdbtnLinearHistogram", 2, QRect(306, 108, 30, 28));
  spdbtnLinearHistogram->setToolTip("Linear");
  spdbtnLogHistogram = FlatButton(this, "spdbtnLogHistogram", 3, QRect(340, 108, 30, 28));
  spdbtnLogHistogram->setToolTip("Logarithmic");
  spdbtnLinearHistogram->setChecked(true);

  btnCurvesResetAllChannels = Button(this, "btnCurvesResetAllChannels", "Reset &All", QRect(292, 150, 141, 28));
  btnCurvesResetAllChannels->setToolTip("Reset All Channels");
  btnCurveChannelRest = Button(this, "btnCurveChannelRest", "Channel &Reset", QRect(292, 184, 141, 28));
  btnLoad = Button(this, "btnLoad", "&Open", QRect(292, 228, 141, 28));
  btnSave = Button(this, "btnSave", "&Save", QRect(292, 262, 141, 28));
  btbtnOK = Button(this, "btbtnOK", "OK", QRect(292, 338, 141, 28));
  btbtnOK->setDefault(true);
  btbtnCancel = Button(this, "btbtnCancel", "Cancel", QRect(292, 372, 141, 28));

  img32Graph->OnMouseDown = [this](int x, int y) {
    Model.img32GraphMouseDown(x, y);
    Refresh();
  };
  img32Graph->OnMouseMove = [this](int x, int y) {
    Model.img32GraphMouseMove(x, y);
    Refresh();
  };
  img32Graph->OnMouseUp = [this] {
    Model.img32GraphMouseUp();
    Refresh();
  };
  // Emitted for the user's choice alone, so the setCurrentIndex() in Refresh() does not lead back
  // here.
  connect(cmbbxCurvesChannel, &QComboBox::activated, this, [this](int index) {
    Model.ChangeCurvesChannel(index);
    Refresh();
  });
  for (QToolButton* b : {spdbtnSmoothCurve, spdbtnFreeCurve})
    connect(b, &QToolButton::clicked, this, [this] {
      // By the time clicked is emitted, the exclusive pair has settled, so both states read here
      // are the new ones.
      Model.ChangneCurvesType(spdbtnSmoothCurve->isChecked(), spdbtnFreeCurve->isChecked());
      Refresh();
    });
  for (QToolButton* b : {spdbtnLinearHistogram, spdbtnLogHistogram})
    connect(b, &QToolButton::clicked, this, [this] {
      // One flag is enough for this pair: when the logarithmic button is not down, the linear one
      // is.
      Model.ChangeHistogramType(spdbtnLogHistogram->isChecked());
      Refresh();
    });
  connect(btnCurvesResetAllChannels, &QPushButton::clicked, this, [this] {
    Model.btnCurvesResetAllChannelsClick();
    Refresh();
  });
  connect(btnCurveChannelRest, &QPushButton::clicked, this, [this] {
    Model.btnCurveChannelRestClick();
    Refresh();
  });
  connect(btnLoad, &QPushButton::clicked, this, [this] { btnLoadClick(); });
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btbtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btbtnCancel, &QPushButton::clicked, this, &QDialog::reject);

}

void TfrmQTXCurves::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A window returning from the minimised state must not begin a new session and lose the curves
  // being edited.
  if (e->spontaneous()) return;
  Model.FormShow();
  Refresh();
}

void TfrmQTXCurves::done(int r) {
  // Esc and the close box also arrive here, with a result other than Accepted, so the model is
  // told false for them.
  Model.FormClose(r == QDialog::Accepted);
  QDialog::done(r);
}

void TfrmQTXCurves::Refresh() {
  if (cmbbxCurvesChannel->currentIndex() != Model.ChannelIndex) cmbbxCurvesChannel->setCurrentIndex(Model.ChannelIndex);
  // Qt refuses to release the pressed button of an exclusive pair, so a false has no effect on it.
  // The change happens when its partner is set to true, which releases the other. If the model
  // reported neither, the last one pressed would stay down.
  spdbtnSmoothCurve->setChecked(Model.SmoothDown);
  spdbtnFreeCurve->setChecked(Model.FreeDown);
  (Model.LogarithmicDown ? spdbtnLogHistogram : spdbtnLinearHistogram)->setChecked(true);
  lblXCoord->setText(QString::fromStdString(Model.XCoordText));
  lblYCoord->setText(QString::fromStdString(Model.YCoordText));
  img32Graph->setCursor(Model.Cursor == TCurvesDialogModel::TGraphCursor::SizeAll ? Qt::SizeAllCursor
                                                                                   : Qt::CrossCursor);
  // update() only queues a repaint and Qt merges the requests, so a fast drag does not paint once
  // for each call.
  img32Graph->update();
  img32XRange->update();
  img32YRange->update();
}

void TfrmQTXCurves::btnSaveClick() {
  QFileDialog dialog(this, Q(TranslatedText("SDialogSave", "Save")), UserFilesFolder(kCurvesFiles),
                     Q(TranslatedFileTypes(kCurvesFilter)));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // Keeps the question before an existing file is replaced.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  dialog.setDefaultSuffix("crv");
  const QString chosen = ChosenFile(dialog);
  // An empty name means the dialog was cancelled, and nothing is written.
  if (chosen.isEmpty()) return;
  const std::string error = Model.SaveCurvesFile(chosen.toStdString());
  // The model reports failure as text and success as an empty string. The file is reported as
  // saved only on success.
  if (!error.empty())
    ShowError(this, QString::fromStdString(error));
  else
    UserFileSaved(kCurvesFiles, chosen);
}

void TfrmQTXCurves::btnLoadClick() {
  QFileDialog dialog(this, Q(TranslatedText("SDialogOpen", "Open")), UserFilesFolder(kCurvesFiles),
                     Q(TranslatedFileTypes(kCurvesFilter)));
  dialog.setFileMode(QFileDialog::ExistingFile);
  // A name typed without its extension names the curves file ("cur1" opens
  // cur1.crv).
  dialog.setDefaultSuffix("crv");
  const QString chosen = ChosenFile(dialog);
  if (chosen.isEmpty()) return;
  const std::string error = Model.LoadCurvesFile(chosen.toStdString());
  if (!error.empty()) ShowError(this, QString::fromStdString(error));
  // Runs after a failed load as well, so the controls show what the model holds in either case.
  Refresh();
}

}  // namespace qtx
