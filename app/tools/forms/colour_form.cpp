/*
 * Connects a preset list, a gradient editor, a colour field and a popup menu to TColorFormModel,
 * which holds the state. The handlers hand the user's action to the model, then bring the list
 * back in line with Model.ItemIndex or repaint the editor, which draws the model's own gradient. A
 * session begins with the first show event and ends in done(), where any result but Accepted
 * counts as Cancel. FShowing marks the time between the two.
 */
#include "tools/forms/colour_form.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "document/forms/color_button.h"
#include "document/forms/form_storage.h"
#include "document/forms/gradient_editor_widget.h"
#include "document/forms/rgb_panel_widget.h"
#include "gr32/qimage_view.h"
#include "ini/ini_file.h"
#include "services/forms/message_box.h"
#include "tools/forms/grad_edit_form.h"
#include "tools/forms/tool_windows.h"
#include "services/forms/help_context.h"

namespace qtx {

namespace {

constexpr int kThumbWidth = 128, kThumbHeight = 14;
// A thumbnail 14 high in a row of 18 leaves (18 - 14) / 2 = 2 pixels above and below it.
constexpr int kRowHeight = 18;

// The rows of the preset list: white, the selected one $F8D1C5 with its name
// in blue; the thumbnail one pixel from the left, centred; the name 138
// pixels from the left, at the row's top.
class TPresetDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Draws the whole row without calling the base class, so the style adds no highlight or focus
  // frame of its own.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect r = option.rect;
    const bool selected = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
    // QColor takes red first, while the $F8D1C5 noted above is written blue first; hence C5, D1,
    // F8 here.
    p->fillRect(r, selected ? QColor(0xC5, 0xD1, 0xF8) : QColor(Qt::white));
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    // A row without an icon keeps its name at the same indent, so the names stay in one column.
    if (!icon.isNull())
      p->drawPixmap(r.left() + 1, r.top() + (r.height() - kThumbHeight) / 2,
                    icon.pixmap(QSize(kThumbWidth, kThumbHeight)));
    p->setPen(selected ? QColor(Qt::blue) : QColor(Qt::black));
    p->drawText(QRect(r.left() + 138, r.top(), r.width() - 138, r.height()), Qt::AlignLeft | Qt::AlignTop,
                index.data(Qt::DisplayRole).toString());
  }
  // The width makes room for the name after its indent plus 8 pixels: a name 100 pixels wide asks
  // for 138 + 100 + 8 = 246. The height ignores the style, which keeps the thumbnail's centring
  // valid.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    return QSize(std::max(s.width(), 138 + option.fontMetrics.horizontalAdvance(index.data().toString()) + 8),
                 kRowHeight);
  }
};

}  // namespace

// The signal goes out before the list opens, so its handler has finished, including any message it
// shows, when the rows appear.
void TPresetComboBox::showPopup() {
  emit DropDown();
  QComboBox::showPopup();
}

TColorForm::TColorForm(QWidget* parent, IToolHost* host) : QDialog(parent), Model(host) {
  setObjectName("ColorForm");
  setWindowTitle("Colors Change");
  SetHelpContext(this, kHelpColorsChange);
  setWindowFlag(Qt::WindowStaysOnTopHint);

  ComboBox = new TPresetComboBox(this);
  ComboBox->setObjectName("ComboBox");
  ComboBox->setIconSize(QSize(kThumbWidth, kThumbHeight));
  ComboBox->setItemDelegate(new TPresetDelegate(ComboBox));
  // The list may be wider than the closed combo: 138 pixels up to the name and 140 for the name
  // itself.
  ComboBox->view()->setMinimumWidth(138 + 140);
  ComboBox->setMaxVisibleItems(20);
  MakeIcon();
  ComboBox->setCurrentIndex(0);
  ComboBox->installEventFilter(this);

  // The widget works on the model's editor, so a change made through Model needs no more than an
  // update() to be seen.
  GradientEditor = new TGradientEditor(Model.Editor(), this);
  GradientEditor->setObjectName("GradientEditor");
  GradientEditor->setMinimumWidth(300);
  // With this policy a right click arrives as customContextMenuRequested, which opens the popup
  // menu below.
  GradientEditor->setContextMenuPolicy(Qt::CustomContextMenu);

  RGBPanel1 = new TRGBPanel(this);
  RGBPanel1->setObjectName("RGBPanel1");
  SetHuePickingField(*RGBPanel1);
  RGBPanel1->setMinimumSize(300, 70);

  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");

  PopupMenu = new QMenu(this);
  CopyGradient1 = PopupMenu->addAction("Copy Gradient");
  PasteGradient1 = PopupMenu->addAction("Paste Gradient");
  PasteGradient1->setEnabled(false);
  Randomize1 = PopupMenu->addAction("Randomize");
  Randomize1->setToolTip("Randomize the Gradient");
  Randomize1->setStatusTip("Randomize the Gradient");
  PopupMenu->setToolTipsVisible(true);

  auto* gradientBox = new QGroupBox(this);
  auto* gradientLayout = new QVBoxLayout(gradientBox);
  gradientLayout->addWidget(ComboBox);
  gradientLayout->addWidget(GradientEditor);
  gradientLayout->addWidget(RGBPanel1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* main = new QVBoxLayout(this);
  main->addWidget(gradientBox);
  main->addLayout(buttons);

  // The signal activated comes from the user's choice alone, so ShowComboItem() can move the
  // selection without applying a preset.
  connect(ComboBox, &QComboBox::activated, this, [this] { ComboBoxChange(); });
  connect(ComboBox, &TPresetComboBox::DropDown, this, [this] { ComboBoxDropDownOrKey(); });
  connect(GradientEditor, &TGradientEditor::Changed, this, [this] { GradientEditorChange(); });
  connect(GradientEditor, &TGradientEditor::Changing, this, [this] { GradientEditorChanging(); });
  connect(GradientEditor, &TGradientEditor::DoubleClicked, this, [this] { GradientEditorDblClick(); });
  // The Paste entry is brought up to date before the menu opens. The position arrives in the
  // editor's coordinates and has to be mapped to the screen.
  connect(GradientEditor, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PopupMenuPopup();
    PopupMenu->popup(GradientEditor->mapToGlobal(at));
  });
  connect(RGBPanel1, &TRGBPanel::MouseDown, this, &TColorForm::RGBPanel1MouseDown);
  connect(RGBPanel1, &TRGBPanel::MouseMove, this, &TColorForm::RGBPanel1MouseMove);
  connect(RGBPanel1, &TRGBPanel::MouseUp, this, &TColorForm::RGBPanel1MouseUp);
  connect(RGBPanel1, &TRGBPanel::Clicked, this, [this] {
    Model.ColorFieldClick();
    ShowComboItem();
  });
  connect(CopyGradient1, &QAction::triggered, this, [this] { CopyGradientClick(); });
  connect(PasteGradient1, &QAction::triggered, this, [this] { PasteGradientClick(); });
  connect(Randomize1, &QAction::triggered, this, [this] { RandomizeClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

  // The placement is kept between runs.
  FStorage = std::make_unique<TFormStorage>("TColorForm");
  FStorage->Restore(this);
}

void TColorForm::MakeIcon() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Thumbnails and names run in parallel: entry i of one belongs to entry i of the other, and
  // there must be at least as many thumbnails as names. The resulting row number is what
  // Model.ItemIndex counts.
  const std::vector<TBitmap32> icons = ColorFormPresetThumbnails();
  const auto& names = ColorFormPresetNames();
  // The language table gives the name shown; the item keeps the preset's own
  // name, its key in the gradient presets.
  for (size_t i = 0; i < names.size(); ++i)
    ComboBox->addItem(QIcon(QPixmap::fromImage(AsQImage(icons[i]).copy())), QString::fromStdString(names[i]),
                      QString::fromStdString(names[i]));
  QApplication::restoreOverrideCursor();
}

// Ends the model's session here too, for a form destroyed while open. After a normal close this is
// a second FormClose(), which the model has to accept.
TColorForm::~TColorForm() {
  Model.FormClose();
  FStorage->Store(this);
}

void TColorForm::ShowComboItem() { ComboBox->setCurrentIndex(Model.ItemIndex); }

void TColorForm::FormShow() {
  // A combo with no current row reports -1; the model then starts from row 0.
  Model.ItemIndex = std::max(ComboBox->currentIndex(), 0);
  Model.FormShow();
  GradientEditor->update();
}

void TColorForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A show event can come again during a session, as when a minimised window returns. Starting
  // anew would disturb the work in progress; done() clears the flag for the next opening.
  if (FShowing) return;
  FShowing = true;
  FormShow();
}

void TColorForm::ComboBoxChange() {
  Model.ItemIndex = ComboBox->currentIndex();
  // On failure the user is told which preset it was, and the editor is repainted all the same.
  if (!Model.ComboBoxChange())
    ShowError(this, QString("The gradient preset \"%1\" is corrupted.").arg(ComboBox->currentText()));
  GradientEditor->update();
}

// An empty note means there is nothing to tell. The file error is caught here because this runs
// inside Qt event handling, which exceptions must not pass through.
void TColorForm::SaveCustom() {
  try {
    const std::string note = Model.SaveCustomWhenShown();
    if (!note.empty()) ShowMessage(this, QString::fromStdString(note));
  } catch (const EFileError& e) {
    ShowError(this, QString::fromStdString(e.what()));
  }
}

void TColorForm::ComboBoxDropDownOrKey() {
  // The model gets the row shown now, before the opening list or the key can change it.
  Model.ItemIndex = ComboBox->currentIndex();
  SaveCustom();
}

bool TColorForm::eventFilter(QObject* watched, QEvent* e) {
  // Runs ahead of the combo's own handling of the key. The event is then passed to the base class,
  // not swallowed, so the key still does its work.
  if (watched == ComboBox && e->type() == QEvent::KeyPress) ComboBoxDropDownOrKey();
  return QDialog::eventFilter(watched, e);
}

void TColorForm::GradientEditorChange() { Model.RefreshGradientMap(); }

void TColorForm::GradientEditorChanging() {
  Model.SelectCustom();
  ShowComboItem();
}

void TColorForm::GradientEditorDblClick() {
  TGradientEditorModel& editor = Model.Editor();
  // A negative index means that no stop is selected, and no colour dialog opens.
  if (editor.SelectedIndex() >= 0) {
    // The mask below drops the alpha byte, so a stop of 0xFF336699 presets the dialog with
    // 0x336699. A cancelled dialog returns nothing and the stop keeps its colour, yet the list
    // still moves to the custom entry.
    const TColor32 stop = editor.SelectedColor();
    if (const auto chosen = ExecColorDialog(this, QColor::fromRgb(stop & 0x00FFFFFFu)))
      Model.SetSelectedStopColor(chosen->rgb());
    GradientEditor->update();
  }
  Model.SelectCustom();
  ShowComboItem();
}

void TColorForm::RGBPanel1MouseDown(int X, int Y) {
  Model.ColorFieldMouseDown(RGBPanel1->ColorAt(X, Y));
  GradientEditor->update();
}

void TColorForm::RGBPanel1MouseMove(int X, int Y) {
  // Moves count only between the press and the release that the model has seen; others must not
  // recolour anything.
  if (!Model.Dragging) return;
  Model.ColorFieldMouseMove(RGBPanel1->ColorAt(X, Y));
  GradientEditor->update();
}

void TColorForm::RGBPanel1MouseUp(int, int) { Model.ColorFieldMouseUp(); }

void TColorForm::PopupMenuPopup() {
  // Paste is switched on here and not off again: once something could be pasted, the entry stays
  // enabled.
  if (Model.CanPaste()) PasteGradient1->setEnabled(true);
}

void TColorForm::CopyGradientClick() { Model.CopyGradient(); }

void TColorForm::PasteGradientClick() {
  // The list moves only when the paste succeeded.
  if (Model.PasteGradient()) ShowComboItem();
  GradientEditor->update();
}

void TColorForm::RandomizeClick() {
  std::string gradient = Model.GradientText();
  // The text goes in as the starting gradient and comes back changed through the same variable.
  // When the dialog returns false, the model is left as it was.
  if (!ExecuteGradEditForm(gradient)) return;
  Model.RandomizeResult(gradient);
  ShowComboItem();
  GradientEditor->update();
}

void TColorForm::btnOkClick() {
  Model.ItemIndex = ComboBox->currentIndex();
  std::string note;
  // The model's work comes before accept(), since it can fail. Returning from the handler below
  // keeps the dialog and the user's gradient on screen.
  try {
    note = Model.btnOkClick();
  } catch (const EFileError& e) {
    // The custom gradient could not be written: the dialog stays open.
    ShowError(this, QString::fromStdString(e.what()));
    return;
  }
  if (!note.empty()) ShowMessage(this, QString::fromStdString(note));
  accept();
}

void TColorForm::btnCancelClick() {
  Model.btnCancelClick();
  // This leads to done() with Rejected, which calls the model's cancel again, so a repeated cancel
  // has to be harmless there.
  reject();
}

void TColorForm::done(int r) {
  // Esc and the window's close box end as Cancel.
  if (r != QDialog::Accepted) Model.btnCancelClick();
  Model.FormClose();
  FShowing = false;
  FStorage->Store(this);
  QDialog::done(r);
}

TColorForm& ColorFormWindow() {
  // A QPointer turns null when its window is destroyed, so a deleted form is not mistaken for a
  // live one.
  static QPointer<TColorForm> form;
  return SingleToolWindow(form);
}

}  // namespace qtx
