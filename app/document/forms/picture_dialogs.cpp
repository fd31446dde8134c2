#include "document/forms/picture_dialogs.h"

#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "document/picture_dialog_model.h"
#include "gr32/qimage_view.h"
#include "ini/ini_file.h"
#include "services/forms/language_controller.h"
#include "services/forms/message_box.h"
#include "services/forms/modal_dialogs.h"
#include "services/translated_text.h"

namespace qtx {

namespace {

// The preview button's glyph: a magnifying glass.
QIcon PreviewGlyph() {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 40, 40), 1.6));
  p.setBrush(QColor(200, 225, 250));
  p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
  p.setPen(QPen(QColor(40, 40, 40), 2.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
  return QIcon(pm);
}

}  // namespace

// ---------------------------------------------------------------- paint box

TPicturePaintBox::TPicturePaintBox(const TBitmap32& picture, QWidget* parent) : QWidget(parent), FPicture(picture) {
  setObjectName("PaintBox");
}

void TPicturePaintBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  const TRect r = PreviewRect(FPicture.Width(), FPicture.Height(), width(), height());
  if (r.IsEmpty()) return;
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRect(r.Left, r.Top, r.Width(), r.Height()), AsQImage(FPicture));
}

void TPicturePaintBox::mouseDoubleClickEvent(QMouseEvent*) {
  if (OnDblClick) OnDblClick();
}

// ---------------------------------------------------------------- dialog

TOpenPictureDialog32::TOpenPictureDialog32(QWidget* parent) : QFileDialog(parent) {
  // Qt's own dialog widgets, which the preview panel joins; Qt translates
  // them. The panel's texts are the program's (the title is set by each use).
  setOption(QFileDialog::DontUseNativeDialog);
  for (QObject* qtOwn : children()) LeaveTranslationToQt(qtOwn);
  setObjectName("OpenPictureDialog32");
  KeepCaptionUntranslated(this);
  setFileMode(QFileDialog::ExistingFile);
  SetFilter(DefaultPictureFilter());
  // The user's folders, until the use sets another one.
  setDirectory(UserDocumentsFolder());

  PicturePanel = new QFrame(this);
  PicturePanel->setObjectName("PicturePanel");
  PicturePanel->setFrameShape(QFrame::NoFrame);
  PicturePanel->setFixedWidth(169);
  auto* panelLayout = new QVBoxLayout(PicturePanel);
  panelLayout->setContentsMargins(6, 6, 6, 6);
  panelLayout->setSpacing(0);
  PictureLabel = new QLabel(PicturePanel);
  PictureLabel->setObjectName("PictureLabel");
  PictureLabel->setFixedHeight(23);
  PictureLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  panelLayout->addWidget(PictureLabel);
  PaintPanel = new QFrame(PicturePanel);
  PaintPanel->setObjectName("PaintPanel");
  PaintPanel->setFrameShape(QFrame::Panel);
  PaintPanel->setFrameShadow(QFrame::Sunken);
  PaintPanel->setLineWidth(2);
  panelLayout->addWidget(PaintPanel, 1);
  auto* paintLayout = new QVBoxLayout(PaintPanel);
  paintLayout->setContentsMargins(0, 0, 0, 0);
  PaintBox = new TPicturePaintBox(FPicture, PaintPanel);
  PaintBox->setMinimumSize(153, 141);
  paintLayout->addWidget(PaintBox);
  PaintBox->OnDblClick = [this] { PreviewClick(); };
  PreviewButton = new QToolButton(PicturePanel);
  PreviewButton->setObjectName("PreviewButton");
  PreviewButton->setGeometry(77, 1, 23, 22);
  PreviewButton->setIcon(PreviewGlyph());
  PreviewButton->setToolTip("Preview");
  PreviewButton->setAutoRaise(true);
  PreviewButton->setEnabled(false);
  connect(PreviewButton, &QToolButton::clicked, this, [this] { PreviewClick(); });

  PanelButton = new QWidget(this);
  PanelButton->setObjectName("PanelButton");
  auto* buttonLayout = new QVBoxLayout(PanelButton);
  buttonLayout->setContentsMargins(0, 0, 0, 0);
  OptionsBtn = new QPushButton("Options...", PanelButton);
  OptionsBtn->setObjectName("OptionsBtn");
  OptionsBtn->setAutoDefault(false);
  OptionsBtn->hide();
  OptionsBtn->setEnabled(false);
  buttonLayout->addWidget(OptionsBtn);
  PanelButton->hide();
  connect(OptionsBtn, &QPushButton::clicked, this, [this] {
    if (OnClickOptionsButton) OnClickOptionsButton();
  });

  // The panel to the right of the dialog's own widgets, the options button
  // under its buttons (Open or Save, then Cancel).
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    const int rows = grid->rowCount(), columns = grid->columnCount();
    grid->addWidget(PanelButton, rows, columns - 1);
    grid->addWidget(PicturePanel, 0, columns, rows + 1, 1);
  }

  // The list's selection settles after Qt has filled in the file name. A
  // click on a file followed by a second click, the keyboard moving over a
  // folder, or the name typed in change the selection in bursts: only the
  // last change of a burst is shown, since reading a large picture takes a
  // while.
  connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) {
    FPendingPath = path;
    QMetaObject::invokeMethod(
        this,
        [this, path] {
          if (path == FPendingPath) DoSelectionChange(path);
        },
        Qt::QueuedConnection);
  });
}

TOpenPictureDialog32::~TOpenPictureDialog32() = default;

void TOpenPictureDialog32::SetFilter(const std::string& filter) {
  QStringList names;
  for (const std::string& n : PictureNameFilters(filter)) names << QString::fromStdString(n);
  setNameFilters(names);
}

void TOpenPictureDialog32::SetOptionsButtonEnabled(bool enabled) {
  FOptionsButtonEnabled = enabled;
  OptionsBtn->setEnabled(enabled);
}

bool TOpenPictureDialog32::Execute() {
  PanelButton->setVisible(FOptionsButtonVisible);
  OptionsBtn->setVisible(FOptionsButtonVisible);
  OptionsBtn->setEnabled(FOptionsButtonEnabled);
  const int result = ExecFileDialog(*this);
  DialogClosed();
  return result == QDialog::Accepted && !selectedFiles().isEmpty();
}

QString TOpenPictureDialog32::FileName() const {
  const QStringList files = selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}

void TOpenPictureDialog32::showEvent(QShowEvent* e) {
  QFileDialog::showEvent(e);
  // A fresh start: no picture, no size, and the preview opens by a double
  // click on the picture only.
  PreviewButton->hide();
  FPicture.Delete();
  FPictureStamp = TFileStamp();
  PictureLabel->clear();
  PreviewButton->setEnabled(false);
  PaintBox->update();
  OptionsBtn->setText("Options...");
}

void TOpenPictureDialog32::done(int result) {
  QFileDialog::done(result);
  DialogClosed();
}

void TOpenPictureDialog32::DialogClosed() {
  QToolTip::hideText();
  FOptionsButtonVisible = false;
}

void TOpenPictureDialog32::DoSelectionChange(const QString& path) {
  // The file name takes the selected type's extension. In the open dialog a
  // name that names an existing file (the one the user picked) is left as
  // it is: the rewrite would turn "photo.jpeg" into "photo.jpg" and
  // "a.b.png" into "a.png", other files or none at all. A list of several
  // picked files ("a.png" "b.png") is never rewritten.
  if (auto* edit = findChild<QLineEdit*>("fileNameEdit")) {
    const QString name = edit->text();
    const bool picked = acceptMode() == QFileDialog::AcceptOpen && !name.isEmpty() &&
                        QFileInfo(directory().filePath(name)).isFile();
    if (!picked && !name.contains('"')) {
      const QString rewritten =
          QString::fromStdString(RewriteFileExtension(name.toStdString(), selectedNameFilter().toStdString()));
      if (rewritten != name) edit->setText(rewritten);
    }
  }
  // The picture shown already, of the same unchanged file, is not read again.
  const std::filesystem::path file(path.toStdString());
  const TFileStamp stamp = FileStampOf(file);
  const bool again = !stamp.Path.empty() && stamp == FPictureStamp && !FPicture.Empty();
  const bool shown = again || LoadPreviewPicture(file, FPicture);
  FPictureStamp = shown ? stamp : TFileStamp();
  PictureLabel->setText(QString::fromStdString(PictureSizeLabel(FPicture)));
  PreviewButton->setEnabled(shown);
  PaintBox->update();
}

bool TOpenPictureDialog32::TakePicture(const QString& file, TBitmap32& picture) {
  const std::filesystem::path path(file.toStdString());
  const TFileStamp stamp = FileStampOf(path);
  if (FPicture.Empty() || stamp.Path.empty() || !(stamp == FPictureStamp) || !PreviewReadsAsOpened(path))
    return false;
  picture.SwapPixels(FPicture);
  FPicture.Delete();
  FPictureStamp = TFileStamp();
  PaintBox->update();
  return true;
}

std::unique_ptr<QDialog> TOpenPictureDialog32::MakePreviewForm() {
  auto form = std::make_unique<QDialog>(this, Qt::Tool);
  form->setObjectName("PreviewForm");
  form->setWindowTitle("Preview");
  form->setSizeGripEnabled(true);
  auto* outer = new QVBoxLayout(form.get());
  outer->setContentsMargins(0, 0, 0, 0);
  auto* panel = new QFrame(form.get());
  panel->setObjectName("Panel");
  panel->setFrameStyle(QFrame::Box | QFrame::Plain);
  panel->setLineWidth(1);
  panel->setAutoFillBackground(true);
  panel->setBackgroundRole(QPalette::Base);
  outer->addWidget(panel);
  auto* inner = new QVBoxLayout(panel);
  inner->setContentsMargins(5, 5, 5, 5);
  auto* image = new QLabel(panel);
  image->setObjectName("Image");
  image->setScaledContents(true);
  image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  image->setMinimumSize(1, 1);
  inner->addWidget(image);
  const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                        : QRect(0, 0, 1024, 768);
  if (!FPicture.Empty()) {
    image->setPixmap(QPixmap::fromImage(AsQImage(FPicture).copy()));
    // The picture at its own size: the panel's inside is the picture plus
    // the 5-pixel margin all round. A picture larger than the screen is
    // stretched into it.
    const int frame = 2 * panel->frameWidth();
    form->resize(std::min(FPicture.Width() + 10 + frame, screen.width()),
                 std::min(FPicture.Height() + 10 + frame, screen.height()));
  }
  return form;
}

void TOpenPictureDialog32::PreviewClick() {
  const std::unique_ptr<QDialog> form = MakePreviewForm();
  ExecModal(*form);
}

// ---------------------------------------------------------------- save

TSavePictureDialog32::TSavePictureDialog32(QWidget* parent) : TOpenPictureDialog32(parent) {
  setObjectName("SavePictureDialog32");
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  // The question about an existing file is asked about the file that is
  // really written (accept).
  setOption(QFileDialog::DontConfirmOverwrite, true);
}

std::filesystem::path TSavePictureDialog32::FinalFile() const {
  const std::filesystem::path chosen = FileName().toStdString();
  if (chosen.empty() || !FinalFileName) return chosen;
  return FinalFileName(chosen, int(nameFilters().indexOf(selectedNameFilter())));
}

void TSavePictureDialog32::accept() {
  // A chosen folder is opened by the dialog itself.
  const QString chosen = FileName();
  if (!chosen.isEmpty() && !QFileInfo(chosen).isDir()) {
    const std::filesystem::path file = FinalFile();
    const TFileKind kind = FileKindOf(file);
    if (kind != TFileKind::Missing && kind != TFileKind::Folder &&
        AskQuestion(this,
                    QString::fromStdString(TranslatedText("SMsg_Information2", "File %s exists, Overwrite?", file.string())),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning, QMessageBox::No) != QMessageBox::Yes)
      return;
  }
  QFileDialog::accept();
}

bool TSavePictureDialog32::Execute() {
  setAcceptMode(QFileDialog::AcceptSave);
  return TOpenPictureDialog32::Execute();
}

}  // namespace qtx
