/*
 * Builds the clipart dialog and the frame dialog derived from it, and links their buttons to a
 * TClipartDialogModel. A click or key goes to a handler, the handler calls the model, and
 * ShowModel or UpdateImage then copies the model's state back into the controls. FShowing brackets
 * one showing: showEvent sets it and runs FormShow before FormActivate, and done clears it and
 * runs FormClose. The Add button borrows the shared TAddForm for one modal run and puts its
 * contents back.
 */
#include "textures/forms/clipart_forms.h"

#include <QFileDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "document/forms/form_storage.h"
#include "document/forms/picture_dialogs.h"
#include "services/forms/help_context.h"
#include "services/forms/modal_dialogs.h"
#include "textures/forms/add_form.h"
#include "textures/forms/picture_view.h"
#include "services/forms/qt_helpers.h"
#include "services/help_contexts.h"
#include "services/forms/language_controller.h"
#include "services/translated_text.h"

namespace qtx {

namespace {


// The three columns used below start at 9, 105 and 201: with a width of 88 that leaves 8 pixels
// between buttons and 9 at the right edge of the 298-pixel dialog.
QPushButton* Button(QWidget* parent, const char* name, const char* text, int x, int y) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  // An auto-default button that has the focus takes Enter as its own click; with this off, Enter
  // is left to keyPressEvent, which generates.
  b->setAutoDefault(false);
  b->setGeometry(x, y, 88, 25);
  return b;
}

}  // namespace

// ---------------------------------------------------------------- the clipart dialog

TLoadClipartForm::TLoadClipartForm(QWidget* parent) : TLoadClipartForm(TClipartKind::Clipart, parent) {}

// Shared by both dialogs: kind selects the texts, the help topic, the height and the storage key,
// so each dialog keeps its own position.
TLoadClipartForm::TLoadClipartForm(TClipartKind kind, QWidget* parent) : QDialog(parent), Model(kind) {
  const bool frame = kind == TClipartKind::Frame;
  setObjectName(frame ? "LoadFrameForm" : "LoadClipartForm");
  setWindowTitle(frame ? "Frame or Mask Parameters" : "Clipart Parameters");
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  SetHelpContext(this, frame ? kHelpFrameParameters : kHelpClipartParameters);
  // The lowest buttons start at 201 and are 25 high, so they end at 226; that leaves 13 pixels
  // below them for clipart and 20 for a frame.
  setFixedSize(298, frame ? 246 : 239);

  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(1);
  Panel1->setGeometry(97, 8, 104, 104);
  Image = new TPictureView(kClipartViewSize, kClipartViewSize, kClipartViewColor, Panel1);
  Image->setObjectName("Image");
  Image->move(2, 2);

  Label1 = new QLabel(frame ? "Frame or Mask Filename" : "Clipart filename", this);
  Label1->setObjectName("Label1");
  Label1->setGeometry(9, 116, 280, 16);
  EditFileName = new QLineEdit(this);
  EditFileName->setObjectName("EditFileName");
  EditFileName->setReadOnly(true);
  EditFileName->setGeometry(9, 134, 280, 22);

  // Load sits between the frame dialog's Invert and Rotate.
  const int row1 = 165, row2 = row1 + 36;
  btnLoad = Button(this, "btnLoad", "&Load", 105, row1);
  btnOk = Button(this, "btnOk", "&Generate", 9, row2);
  btnAdd = Button(this, "btnAdd", "&Add...", 105, row2);
  btnAdd->setToolTip(frame ? "Add this frame to the ToolPalette" : "Add this clipart to the ToolPalette");
  btnClose = Button(this, "btnClose", "&Close", 201, row2);

  connect(btnLoad, &QPushButton::clicked, this, [this] { btnLoadClick(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });

  // The position is kept in the settings file.
  FStorage = std::make_unique<TFormStorage>(frame ? "TLoadFrameForm" : "TLoadClipartForm");
  FStorage->Restore(this);
  Model.FormCreate();
  if (!frame) new TLanguageController(this);  // the frame dialog adds its buttons first
}

// Defined here because the header only forward-declares TFormStorage, and unique_ptr needs the
// complete type to delete it.
TLoadClipartForm::~TLoadClipartForm() = default;

// Entries are separated by ";;", which btnLoadClick splits on after translation, so a translated
// text has to keep these separators.
QString TLoadClipartForm::PictureFilter() {
  return "All (*.qtx *.gif *.jpg *.jpeg *.bmp *.png *.cvx);;Portable Network Graphics (*.png);;"
         "Corvalin Picture (*.qtx);;GIF Image (*.gif);;JPEG Image File (*.jpg *.jpeg);;Bitmaps (*.bmp);;"
         "Corvalin Clipart (*.cvx)";
}

void TLoadClipartForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Qt can send further show events while the dialog is open, for example when a minimised window
  // is restored; these must not start the model's showing again.
  if (FShowing) return;
  FShowing = true;
  FormShow();
  // Once per showing: a message about a missing picture takes the focus
  // away, and its closing must not bring the same message back.
  FormActivate();
}

// Copies the file name and the Add button's state only; the picture goes to the view through
// UpdateImage. The tooltip repeats the name because a long one does not fit the field.
void TLoadClipartForm::ShowModel() {
  EditFileName->setText(Q(Model.ShownFileName()));
  EditFileName->setToolTip(EditFileName->text());
  btnAdd->setEnabled(Model.AddEnabled);
}

void TLoadClipartForm::InitParameters() {
  Model.InitParameters();
  ShowModel();
}

void TLoadClipartForm::FormShow() {
  Model.FormShow();
  ShowModel();
}

void TLoadClipartForm::FormActivate() {
  Model.FormActivate();
  UpdateImage();
}

void TLoadClipartForm::UpdateImage() {
  Image->SetPicture(Model.Picture);
  ShowModel();
}

void TLoadClipartForm::FormClose() {
  Model.FormClose();
  FStorage->Store(this);
}

// Close, Esc and the title bar's close button all arrive here through reject. Clearing FShowing
// lets FormClose run once per showing and makes the next show event start afresh.
void TLoadClipartForm::done(int r) {
  if (FShowing) {
    FShowing = false;
    // Runs before QDialog::done hides the window, so the position is stored while the dialog is
    // still on screen.
    FormClose();
  }
  QDialog::done(r);
}

void TLoadClipartForm::btnLoadClick() {
  TOpenPictureDialog32 dialog(this);
  dialog.setWindowTitle(Q(TranslatedText("SDialogOpen", "Open")));
  dialog.setDirectory(QString::fromStdString(Model.PictureFolder().string()));
  dialog.setNameFilters(Q(TranslatedFileTypes(PictureFilter().toStdString())).split(";;"));
  dialog.setObjectName("OpenPictureDialog");
  dialog.setFileMode(QFileDialog::ExistingFiles);
  const QString file = ChosenFile(dialog);
  // A cancelled dialog gives an empty name; the model and the picture shown then stay as they
  // were.
  if (file.isEmpty()) return;
  Model.Load(file.toStdString());
  UpdateImage();
}

void TLoadClipartForm::btnOkClick() {
  setCursor(Qt::WaitCursor);
  Model.Generate();
  unsetCursor();
}

// Lends this dialog's picture, colour and suggested name to the one shared Add dialog. Its
// category and group are not touched, so what the user enters there remains.
void TLoadClipartForm::btnAddClick() {
  const std::string name = Model.PrepareAdd();
  TAddForm& add = AddForm();
  // The Add dialog shows this picture; its own settings come back afterwards.
  const TColor32 color = add.Image->Color();
  const TPictureScale scale = add.Image->Scale();
  // Held by value, as are the colour, scale and name: the setters below overwrite the Add dialog's
  // own contents, which are needed again after the modal run.
  const TBitmap32 picture = add.Image->Picture();
  const QString keptName = add.EditName->text();
  add.Image->SetColor(Image->Color());
  add.Image->SetPicture(Image->Picture(), Image->Scale());
  add.EditName->setText(Q(name));
  // Blocks until the Add dialog is closed; restoring any earlier would change what the user sees
  // in it.
  ExecModal(add);
  add.Image->SetColor(color);
  add.Image->SetPicture(picture, scale);
  add.EditName->setText(keptName);
}

void TLoadClipartForm::btnCloseClick() { reject(); }

// Enter generates and leaves the dialog open, whereas QDialog's own handling would look for a
// default button to click.
void TLoadClipartForm::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    btnOkClick();
  } else if (e->key() == Qt::Key_Escape) {
    btnCloseClick();
  } else {
    QDialog::keyPressEvent(e);
  }
}

// ---------------------------------------------------------------- the frame dialog

TLoadFrameForm::TLoadFrameForm(QWidget* parent) : TLoadClipartForm(TClipartKind::Frame, parent) {
  setObjectName("LoadFrameForm");
  // The height 165 repeats row1 of the base constructor, so Invert and Rotate line up on either
  // side of Load at 105.
  btnInvert = Button(this, "btnInvert", "&Invert", 9, 165);
  btnRotate = Button(this, "btnRotate", "&Rotate", 201, 165);
  connect(btnInvert, &QPushButton::clicked, this, [this] { btnInvertClick(); });
  connect(btnRotate, &QPushButton::clicked, this, [this] { btnRotateClick(); });
  new TLanguageController(this);
}

// The model changes first; UpdateImage then hands its picture to the view and refreshes the file
// name and the Add button.
void TLoadFrameForm::btnInvertClick() {
  Model.Invert();
  UpdateImage();
}

void TLoadFrameForm::btnRotateClick() {
  Model.Rotate();
  UpdateImage();
}

TLoadClipartForm& LoadClipartForm() {
  // Held by a plain pointer, so no destructor runs at static destruction, when the QApplication
  // that widgets depend on may already be gone. The first call needs a running QApplication.
  static TLoadClipartForm* form = new TLoadClipartForm();
  return *form;
}

TLoadFrameForm& LoadFrameForm() {
  static TLoadFrameForm* form = new TLoadFrameForm();
  return *form;
}

}  // namespace qtx
