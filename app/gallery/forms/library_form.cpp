#include "gallery/forms/library_form.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QUrl>
#include <QGroupBox>
#include <QIcon>
#include <QPixmap>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include "document/forms/bitmap_view.h"
#include "document/forms/form_storage.h"
#include "document/picture_helpers.h"
#include "gallery/library_mail.h"
#include "gr32/qimage_view.h"
#include "ini/ini_file.h"
#include "numerics/number_text.h"
#include "os/folders.h"
#include "progress/progress.h"
#include "services/forms/box_focus.h"
#include "services/forms/message_box.h"
#include "services/forms/open_link.h"
#include "services/translated_text.h"
#include "services/forms/language_controller.h"
#include "text/text_codec.h"
#include "textures/forms/add_form.h"
#include "textures/forms/picture_view.h"
#include "textures/texture_driver.h"
#include "services/forms/help_context.h"

namespace qtx {

namespace fs = std::filesystem;

namespace {

QString LibraryFormQ(const std::string& s) { return QString::fromStdString(s); }
std::string LibraryFormS(const QString& s) { return s.toStdString(); }

// The sample pictures of the tool bar, by image index.
const char* const kLibrarySampleHints[kLibrarySampleCount] = {
    "Anemones", "Camellia", "Forest", "Horses", "Housse", "Ladybug",
    "Lions",    "Macaw",    "Panther", "Roses", "SenegalParrot", "Tiger"};

// A sample button's picture, made from its sample file; none when the file
// cannot be read (the button then shows its number).
QIcon LibrarySampleIcon(int index) {
  try {
    bool noSave = false;
    const TBitmap32 sample = LoadPictureByExtension(LibrarySampleFile(GetExeFolder(), index).string(), true, noSave);
    const TBitmap32 picture = LibrarySampleButtonPicture(sample);
    if (!picture.Empty()) return QIcon(QPixmap::fromImage(AsQImage(picture).copy()));
  } catch (const std::exception&) {
  }
  return {};
}

// A caption label, named for the language file.
void LibraryCaption(QWidget* parent, QVBoxLayout* into, const char* name, const char* text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  into->addWidget(l);
}

// The "Before"/"After" caption of the picture button, in the language in use.
QString LibraryBeforeAfterCaption(bool before) {
  return LibraryFormQ(before ? TranslatedText("SLibraryBefore", "Before") : TranslatedText("SLibraryAfter", "After"));
}

// An edit with its label above it.
QLineEdit* LibraryLabelledEdit(QWidget* parent, QVBoxLayout* into, const char* name, const char* label) {
  LibraryCaption(parent, into, (std::string(name) + "Caption").c_str(), label);
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  into->addWidget(edit);
  return edit;
}

QLabel* LibrarySummaryLabel(QWidget* parent, QVBoxLayout* into, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  KeepCaptionUntranslated(l);  // the program writes the summary
  into->addWidget(l);
  return l;
}

}  // namespace

TLibraryForm::TLibraryForm(ILibraryHost& host, QWidget* parent) : QDialog(parent), FHost(host) {
  setObjectName("LibraryForm");
  setWindowTitle("Send this filter setting to the Corvalin Filter Library");
  SetHelpContext(this, kHelpFilterLibrary);
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  BuildPages();
  FormCreate();
}

TLibraryForm::~TLibraryForm() { FormStorage1SavePlacement(); }

void TLibraryForm::BuildPages() {
  auto* root = new QVBoxLayout(this);
  PageControl1 = new QStackedWidget(this);
  PageControl1->setObjectName("PageControl1");
  root->addWidget(PageControl1, 1);

  // Page 1: the terms.
  TabSheet1 = new QWidget;
  TabSheet1->setObjectName("TabSheet1");
  auto* p1 = new QVBoxLayout(TabSheet1);
  WebBrowser1 = new QTextBrowser(TabSheet1);
  WebBrowser1->setObjectName("WebBrowser1");
  OpenOutsideLinksWithOpenLink(*WebBrowser1);
  p1->addWidget(WebBrowser1, 1);
  CheckBox2 = new QCheckBox("I agree with the above terms and conditions", TabSheet1);
  CheckBox2->setObjectName("CheckBox2");
  p1->addWidget(CheckBox2);
  PageControl1->addWidget(TabSheet1);

  // Page 2: the author and the setting.
  TabSheet2 = new QWidget;
  TabSheet2->setObjectName("TabSheet2");
  auto* p2 = new QVBoxLayout(TabSheet2);
  GroupBox1 = new QGroupBox(" Your user account informations ", TabSheet2);
  GroupBox1->setObjectName("GroupBox1");
  auto* g1 = new QVBoxLayout(GroupBox1);
  AuthorEdit = LibraryLabelledEdit(GroupBox1, g1, "AuthorEdit", "Your Author name");
  AuthorEdit->setReadOnly(true);
  EmailEdit = LibraryLabelledEdit(GroupBox1, g1, "EmailEdit", "Your email");
  SiteEdit = LibraryLabelledEdit(GroupBox1, g1, "SiteEdit", "Your Home page");
  CheckBox1 = new QCheckBox("Yes, you can publish my email", GroupBox1);
  CheckBox1->setObjectName("CheckBox1");
  // An address is published only when its owner ticks the box.
  CheckBox1->setChecked(false);
  g1->addWidget(CheckBox1);
  p2->addWidget(GroupBox1);
  GroupBox2 = new QGroupBox(" Filter setting informations ", TabSheet2);
  GroupBox2->setObjectName("GroupBox2");
  auto* g2 = new QVBoxLayout(GroupBox2);
  FilterNameEdit = LibraryLabelledEdit(GroupBox2, g2, "FilterNameEdit", "Filter name");
  LibraryCaption(GroupBox2, g2, "FilterGroupCaption", "Filter group");
  ComboBox = new QComboBox(GroupBox2);
  ComboBox->setObjectName("ComboBox");
  g2->addWidget(ComboBox);
  LibraryCaption(GroupBox2, g2, "DescriptionCaption", "Description");
  Memo = new QPlainTextEdit(GroupBox2);
  Memo->setObjectName("Memo");
  g2->addWidget(Memo, 1);
  p2->addWidget(GroupBox2, 1);
  PageControl1->addWidget(TabSheet2);

  // Page 3: the summary, the pictures and "Send".
  TabSheet4 = new QWidget;
  TabSheet4->setObjectName("TabSheet4");
  auto* p3 = new QVBoxLayout(TabSheet4);
  FilterNameLabel = LibrarySummaryLabel(TabSheet4, p3, "FilterNameLabel");
  FilterGroupLabel = LibrarySummaryLabel(TabSheet4, p3, "FilterGroupLabel");
  AuteurLabel = LibrarySummaryLabel(TabSheet4, p3, "AuteurLabel");
  EmailLabel = LibrarySummaryLabel(TabSheet4, p3, "EmailLabel");
  SiteLabel = LibrarySummaryLabel(TabSheet4, p3, "SiteLabel");
  DescriptionMemo = new QPlainTextEdit(TabSheet4);
  DescriptionMemo->setObjectName("DescriptionMemo");
  DescriptionMemo->setReadOnly(true);
  DescriptionMemo->setMaximumHeight(60);
  p3->addWidget(DescriptionMemo);

  auto* pictures = new QHBoxLayout;
  Panel1 = new QLabel("Please, wait update...", TabSheet4);
  Panel1->setObjectName("Panel1");
  Panel1->setFixedSize(kLibraryPictureSize + 4, kLibraryPictureSize + 4);
  static_cast<QLabel*>(Panel1)->setAlignment(Qt::AlignCenter);
  Image1 = new TBitmapView(Panel1);
  Image1->setObjectName("Image1");
  Image1->setFrameShape(QFrame::NoFrame);
  Image1->setGeometry(2, 2, kLibraryPictureSize, kLibraryPictureSize);
  Image1->setVisible(false);
  // While no sample picture is chosen there is nothing to render: the
  // panel says what to do instead of waiting.
  LabelSampleHint = new QLabel("Please, select an image source below.", Panel1);
  LabelSampleHint->setObjectName("LabelSampleHint");
  LabelSampleHint->setGeometry(2, 2, kLibraryPictureSize, kLibraryPictureSize);
  LabelSampleHint->setAlignment(Qt::AlignCenter);
  LabelSampleHint->setWordWrap(true);
  LabelSampleHint->setAutoFillBackground(true);
  LabelSampleHint->setVisible(false);
  pictures->addWidget(Panel1);
  auto* side = new QVBoxLayout;
  Image2 = new TBitmapView(TabSheet4);
  Image2->setObjectName("Image2");
  Image2->setFrameShape(QFrame::NoFrame);
  Image2->setFixedSize(kLibraryIconSize, kLibraryIconSize);
  Image2->setVisible(false);
  Image2->setToolTip("Click to take the next quarter of the picture as the icon");
  side->addWidget(Image2);
  Button4 = new QPushButton("Select Image Source", TabSheet4);
  Button4->setObjectName("Button4");
  side->addWidget(Button4);
  Button6 = new QPushButton("Before", TabSheet4);
  Button6->setObjectName("Button6");
  side->addWidget(Button6);
  Button5 = new QPushButton("MI", TabSheet4);
  Button5->setObjectName("Button5");
  side->addWidget(Button5);
  side->addStretch(1);
  pictures->addLayout(side);
  p3->addLayout(pictures);

  PanelImage = new QWidget(TabSheet4);
  PanelImage->setObjectName("PanelImage");
  auto* bar = new QHBoxLayout(PanelImage);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(1);
  for (int i = 0; i < kLibrarySampleCount; ++i) {
    auto* b = new QToolButton(PanelImage);
    b->setObjectName(QString("ToolButton%1").arg(i + 1));
    b->setText(QString::number(i + 1));
    b->setToolTip(kLibrarySampleHints[i]);
    b->setIconSize(QSize(kLibrarySampleButtonSide, kLibrarySampleButtonSide));
    const QIcon picture = LibrarySampleIcon(i);
    if (!picture.isNull()) {
      b->setIcon(picture);
      b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    bar->addWidget(b);
    ToolButtons.push_back(b);
    connect(b, &QToolButton::clicked, this, [this, i] { ToolButtonClick(i + 1); });
  }
  p3->addWidget(PanelImage);
  SendButton = new QPushButton("Send this filter setting to the Filter Library", TabSheet4);
  SendButton->setObjectName("SendButton");
  p3->addWidget(SendButton);
  PageControl1->addWidget(TabSheet4);

  auto* buttons = new QHBoxLayout;
  Button1 = new QPushButton("Cancel", this);
  Button1->setObjectName("Button1");
  Button3 = new QPushButton("Previous", this);
  Button3->setObjectName("Button3");
  Button2 = new QPushButton("Next", this);
  Button2->setObjectName("Button2");
  buttons->addWidget(Button1);
  buttons->addStretch(1);
  buttons->addWidget(Button3);
  buttons->addWidget(Button2);
  root->addLayout(buttons);

  ImagePopupMenu = new QMenu(this);
  ImagePopupMenu->setObjectName("ImagePopupMenu");
  auto* zoomGroup = new QActionGroup(ImagePopupMenu);
  mn100 = ImagePopupMenu->addAction("Image Full Size");
  mn100->setObjectName("mn100");
  mnHalf = ImagePopupMenu->addAction("Image Zoomed");
  mnHalf->setObjectName("mnHalf");
  for (QAction* a : {mn100, mnHalf}) {
    a->setCheckable(true);
    zoomGroup->addAction(a);
  }
  mn100->setChecked(true);
  Image1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Image1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ImagePopupMenu->popup(Image1->mapToGlobal(at)); });

  connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
  connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
  connect(SendButton, &QPushButton::clicked, this, [this] { SendButtonClick(); });
  connect(ComboBox, qOverload<int>(&QComboBox::activated), this, [this] { ComboBoxClick(); });
  connect(mn100, &QAction::triggered, this, [this] { mn100Click(); });
  connect(mnHalf, &QAction::triggered, this, [this] { mnHalfClick(); });
  Image1->OnMouseDown = [this](QMouseEvent* e) { Image1MouseDown(e->button(), e->position().toPoint()); };
  Image1->OnMouseMove = [this](QMouseEvent* e) { Image1MouseMove(e->position().toPoint()); };
  Image1->OnMouseUp = [this](QMouseEvent* e) { Image1MouseUp(e->button()); };
  Image2->OnMouseDown = [this](QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) Image2Click();
  };
}

void TLibraryForm::FormCreate() {
  Button5->setVisible(false);
  FView.IconQuadrant = 0;
  FView.IconOffset = {0, 0};
  FGroupsEffect = -1;
  // The page control is made shorter, and the window with it.
  resize(417, 626 - 30);
  ShowPage(0);
  Button3->setEnabled(false);
  Button2->setEnabled(false);
  // The terms: a local page of the program folder, shown as it is.
  const fs::path terms = GetExeFolder() / "Filter Submission.html";
  std::error_code ec;
  if (fs::is_regular_file(terms, ec)) WebBrowser1->setSource(QUrl::fromLocalFile(QString::fromStdString(terms.string())));

  FormStorage1 = std::make_unique<TFormStorage>("TLibraryForm");
  FormStorage1->AddBool(
      "CheckBox1.Checked", [this] { return CheckBox1->isChecked(); }, [this](bool v) { CheckBox1->setChecked(v); });
  FormStorage1->AddString(
      "author", [this] { return LibraryFormQ(FStoredAuthor); }, [this](QString v) { FStoredAuthor = LibraryFormS(v); });
  FormStorage1->AddString(
      "email", [this] { return LibraryFormQ(FStoredEmail); }, [this](QString v) { FStoredEmail = LibraryFormS(v); });
  FormStorage1->AddString(
      "site", [this] { return LibraryFormQ(FStoredSite); }, [this](QString v) { FStoredSite = LibraryFormS(v); });
  FormStorage1->Restore();
  // The texts of the window in the language in use; the picture button's
  // caption and the summary follow the language when they are written.
  KeepCaptionUntranslated(Button6);
  KeepCaptionUntranslated(ComboBox);  // the groups, shown in the language in use as they are listed
  for (QToolButton* b : ToolButtons) KeepCaptionUntranslated(b);  // pictures (or numbers); their hints are translated
  new TLanguageController(this);
}

void TLibraryForm::FormStorage1SavePlacement() {
  FStoredAuthor = LibraryFormS(AuthorEdit->text());
  FStoredEmail = LibraryFormS(EmailEdit->text());
  FStoredSite = LibraryFormS(SiteEdit->text());
  FormStorage1->Store();
}

void TLibraryForm::ShowPage(int page) {
  PageControl1->setCurrentIndex(page);
  // A page of boxes that comes up takes the keyboard on its first box, as a
  // window that opens does (not the Next button that brought it).
  QWidget* shown = PageControl1->currentWidget();
  if (isVisible() && shown && FirstValueBox(*shown)) GiveKeyboardToFirstBox(*shown);
}

bool TLibraryForm::Zoomed() const { return mnHalf->isChecked(); }

void TLibraryForm::ChooseGroups(bool effect) {
  if (FGroupsEffect == int(effect)) return;
  FGroupsEffect = int(effect);
  ComboBox->clear();
  // Each group shown in the language in use; the item keeps the group's own
  // name, which the library's files take.
  for (const std::string& g : LibraryGroups(effect)) ComboBox->addItem(LibraryFormQ(LibraryGroupShown(g)), LibraryFormQ(g));
  ComboBox->setCurrentIndex(ComboBox->findData(LibraryFormQ(LibraryDefaultGroup(effect))));
}

void TLibraryForm::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  if (e->type() != QEvent::LanguageChange) return;
  for (int i = 0; i < ComboBox->count(); ++i)
    ComboBox->setItemText(i, LibraryFormQ(LibraryGroupShown(LibraryFormS(ComboBox->itemData(i).toString()))));
}

void TLibraryForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormShow();
}

void TLibraryForm::FormShow() {
  Button6->setText(LibraryBeforeAfterCaption(FShowsBefore));
  AuthorEdit->setReadOnly(false);
  ShowPage(0);
  Button2->setEnabled(CheckBox2->isChecked());
  Button3->setEnabled(false);
  if (!FStoredAuthor.empty()) AuthorEdit->setText(LibraryFormQ(FStoredAuthor));
  EmailEdit->setText(LibraryFormQ(FStoredEmail));
  SiteEdit->setText(LibraryFormQ(FStoredSite));
  ChooseGroups(FHost.EffectChecked());
  FView.ResetImageView(ImageSource.Width(), ImageSource.Height(), Zoomed());
}

void TLibraryForm::FormClose() { DescriptionMemo->clear(); }

void TLibraryForm::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_N && e->modifiers() == Qt::ControlModifier) {
    FilterNameEdit->setText(LibraryFormQ(FHost.CurrentToolName()));
    return;
  }
  QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- navigation

void TLibraryForm::CheckBox2Click() { Button2->setEnabled(CheckBox2->isChecked()); }

void TLibraryForm::Button1Click() { reject(); }

void TLibraryForm::reject() {
  // "Send" is disabled while the after picture renders: stop it.
  if (!SendButton->isEnabled()) FHost.StopRender();
  FormClose();
  QDialog::reject();
}

void TLibraryForm::Button2Click() {
  if (PageControl1->currentWidget() == TabSheet2) SetValue();
  const int next = PageControl1->currentIndex() + 1;
  if (next < PageControl1->count()) {
    ShowPage(next);
    Button3->setEnabled(true);
  }
  if (PageControl1->currentIndex() == PageControl1->count() - 1) Button2->setEnabled(false);
}

void TLibraryForm::Button3Click() {
  const int previous = PageControl1->currentIndex() - 1;
  if (previous >= 0) ShowPage(previous);
  Button2->setEnabled(true);
  if (PageControl1->currentIndex() == 0) Button3->setEnabled(false);
}

void TLibraryForm::ComboBoxClick() {
  const int i = ComboBox->currentIndex();
  if (i >= 0 && ComboBox->itemText(i).contains("------") && i + 1 < ComboBox->count()) ComboBox->setCurrentIndex(i + 1);
}

void TLibraryForm::SetValue() {
  FilterNameLabel->setText(LibraryFormQ(TranslatedText("SLibraryFilterName", "Filter name :")) + " " + FilterNameEdit->text());
  FilterGroupLabel->setText(LibraryFormQ(TranslatedText("SLibraryFilterGroup", "Filter group :")) + " " + ComboBox->currentText());
  DescriptionMemo->clear();
  std::vector<std::string> lines;
  for (const QString& l : Memo->toPlainText().split('\n')) lines.push_back(LibraryFormS(l));
  DescriptionMemo->setPlainText(LibraryFormQ(JoinLines(lines)));
  // The author as the library's files will hold it (Windows-1252).
  AuteurLabel->setText(LibraryFormQ(TranslatedText("SLibraryAuthor", "Author :")) + " " + LibraryFormQ(AnsiToUtf8(Utf8ToAnsi(LibraryFormS(AuthorEdit->text())))));
  EmailLabel->setText(CheckBox1->isChecked() ? EmailEdit->text() : QString());
  SiteLabel->setText(SiteEdit->text());
  AuthorEdit->setReadOnly(false);
}

// ---------------------------------------------------------------- pictures

void TLibraryForm::ToolButtonClick(int n) {
  PanelImage->setVisible(false);
  const fs::path file = LibrarySampleFile(GetExeFolder(), n - 1);
  TBitmap32 sample;
  try {
    if (!LoadImageByExtension(file.string(), sample)) return;
  } catch (const std::exception& e) {
    ShowError(this, e.what());
    return;
  }
  ImageSource.Assign(sample);
  FView.ResetImageView(ImageSource.Width(), ImageSource.Height(), Zoomed());
  WaitForPicture(false);
  FHost.RenderSample(ImageSource);
}

void TLibraryForm::WaitForPicture(bool sampleWanted) {
  Image1->setVisible(false);
  Image2->setVisible(false);
  SendButton->setEnabled(false);
  LabelSampleHint->setVisible(sampleWanted);
  if (sampleWanted) PanelImage->setVisible(true);
}

void TLibraryForm::Button4Click() { PanelImage->setVisible(!PanelImage->isVisible()); }

void TLibraryForm::Button6Click() {
  FShowsBefore = !FShowsBefore;
  Button6->setText(LibraryBeforeAfterCaption(FShowsBefore));
  SetImage();
}

void TLibraryForm::mn100Click() {
  mn100->setChecked(true);
  FView.ResetImageView(ImageSource.Width(), ImageSource.Height(), Zoomed());
  SetImage();
}

void TLibraryForm::mnHalfClick() {
  mnHalf->setChecked(true);
  FView.ResetImageView(ImageSource.Width(), ImageSource.Height(), Zoomed());
  SetImage();
}

void TLibraryForm::Image1MouseDown(Qt::MouseButton button, QPoint at) {
  if (button != Qt::LeftButton) {
    if (Image1->mouseGrabber() == Image1) Image1->releaseMouse();
    return;
  }
  FDragFrom = at;
  FDragging = true;
}

void TLibraryForm::Image1MouseMove(QPoint at) {
  if (!FDragging) return;
  FView.Pan = {FDragFrom.x() - at.x(), FDragFrom.y() - at.y()};
  SetImage();
  FDragFrom = at;
}

void TLibraryForm::Image1MouseUp(Qt::MouseButton button) {
  if (button == Qt::LeftButton) FDragging = false;
}

void TLibraryForm::Image2Click() {
  FView.StepIcon(Image1->Bitmap().Width(), Image1->Bitmap().Height());
  SetIcon();
}

void TLibraryForm::SetImage() {
  const TBitmap32 picture = RenderLibraryPicture(FView, FHost.EffectChecked(), Zoomed(), FShowsBefore,
                                                 FHost.PreviewPicture(), FHost.ResultPicture(), ImageSource);
  Image1->SetBitmap(picture);
  SetIcon();
  LabelSampleHint->setVisible(false);
  Image1->setVisible(true);
  Image2->setVisible(true);
  SendButton->setEnabled(true);
}

void TLibraryForm::SetIcon() { Image2->SetBitmap(RenderLibraryIcon(FView, Image1->Bitmap())); }

TBitmap32 TLibraryForm::SaveImage1() {
  FShowsBefore = true;
  Button6->setText(LibraryBeforeAfterCaption(true));
  SetImage();
  TBitmap32 b;
  b.Assign(Image1->Bitmap());
  return b;
}

TBitmap32 TLibraryForm::SaveImage2() {
  TBitmap32 b;
  b.Assign(Image2->Bitmap());
  return b;
}

TBitmap32 TLibraryForm::SaveImageSrc() { return RenderLibrarySource(FView, ImageSource); }

// ---------------------------------------------------------------- sending

void TLibraryForm::SendButtonClick() {
  const std::string author = LibraryFormS(AuthorEdit->text());
  if (!ValidAuthorName(author)) {
    ShowError(this, LibraryFormQ(TranslatedText("SMsg_LibraryAuthor", kLibraryAuthorMessage)));
    return;
  }
  const std::string email = LibraryFormS(EmailEdit->text());
  if (!ValidEmail(email)) {
    ShowError(this, LibraryFormQ(LibraryInvalidEmailMessage(email)));
    return;
  }
  if (FilterNameEdit->text().trimmed().isEmpty()) {
    ShowError(this, LibraryFormQ(TranslatedText("SMsg_LibraryName", kLibraryFilterNameMessage)));
    return;
  }
  if (AskQuestion(this, LibraryFormQ(TranslatedText("SMsg_Library3", kLibraryConfirmMessage)), QMessageBox::Yes | QMessageBox::No) == QMessageBox::No) return;
  const TSendResult result = Submit();
  if (result == TSendResult::Sent)
    ShowMessage(this, LibraryFormQ(TranslatedText("SMsg_Library4", kLibrarySentMessage)));
  else if (result == TSendResult::NoAccount)
    ShowError(this, LibraryFormQ(LibraryNoAccountMessage(DefaultSettingsIniPath())));
  else
    ShowError(this, LibraryFormQ(TranslatedText("SMsg_Library5", kLibraryFailedMessage)));
  FormClose();
  done(result == TSendResult::Sent ? QDialog::Accepted : QDialog::Rejected);
}

TLibraryForm::TSendResult TLibraryForm::Submit() {
  const std::string filterName = LibraryFormS(FilterNameEdit->text());
  const std::string group = LibraryFormS(ComboBox->currentData().toString());
  TLibraryEntry entry;
  entry.FilterName = filterName;
  entry.Group = group;
  entry.Description = LibraryFormS(DescriptionMemo->toPlainText());
  entry.AuthorName = LibraryFormS(AuthorEdit->text());
  entry.Email = LibraryFormS(EmailEdit->text());
  entry.PublishEmail = CheckBox1->isChecked();
  entry.Site = LibraryFormS(SiteEdit->text());
  entry.Effect = FHost.EffectChecked();
  // The user's name at the library: the author name of this window.
  entry.LibraryAuthor = entry.AuthorName;
  const TLibraryNames names = MakeFileName(filterName, group, entry.AuthorName);

  FHost.SaveToolSetting();

  // The tool-file writer's icon: Image2 over the picture colour, 100 x 100.
  TAddForm& writer = AddForm();
  TBitmap32 icon(100, 100);
  icon.Clear(kLibraryPictureColor);
  {
    TBitmap32 shown;
    shown.Assign(Image2->Bitmap());
    shown.DrawMode = dmOpaque;
    if (!shown.Empty()) icon.Draw(icon.BoundsRect(), shown.BoundsRect(), shown);
  }
  writer.Image->SetPicture(icon);
  struct TLibraryWriterMode {
    TAddForm& W;
    ~TLibraryWriterMode() { W.FlagSaveFilter = false; }
  } mode{writer};
  writer.Description = entry.Description;
  writer.Author = entry.AuthorName;
  const auto writeTool = [&](const fs::path& base) {
    writer.FlagSaveFilter = true;
    FilterFileName = base.string();
    writer.FilterFileName = FilterFileName;
    return writer.btnOKClick(nullptr).Result == TAddToolResult::Written;
  };

  TLibraryPictures pictures;
  pictures.After = SaveImage1();
  pictures.Icon = SaveImage2();
  if (entry.Effect) pictures.Source = SaveImageSrc();

  TLibraryFiles files;
  try {
    files = WriteLibraryFiles(GetWorkFolder(), names, entry, pictures, writeTool);
  } catch (const std::exception&) {
    writer.FlagSaveFilter = false;
    return TSendResult::Failed;
  }
  // The user's own copy under My Tools/Library/<group>; the writer reports
  // its own failure, the submission goes on without it.
  const fs::path own = PersonalDataFolder() / "My Tools" / "Library" / fs::path(std::u8string(
                           names.Group.begin(), names.Group.end())) /
                       fs::path(std::u8string(names.Base.begin(), names.Base.end()));
  writeTool(own);
  writer.FlagSaveFilter = false;

  TLibraryMail mail;
  mail.Body = MakeMessage(names, entry);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  struct TLibraryCursor {
    ~TLibraryCursor() { QApplication::restoreOverrideCursor(); }
  } cursor;
  TLibraryAccount account;
  try {
    account = ReadLibraryAccount(TMemIniFile(DefaultSettingsIniPath()));
  } catch (const std::exception&) {
    // No settings file: no account, the send below fails.
  }
  mail.From = entry.Email;
  mail.To = account.Recipient;
  mail.Subject = LibrarySubject(filterName);
  mail.Date = LibraryMailDate();
  mail.Attachments = LibraryAttachments(files);
  std::string error;
  const bool sent = SendLibraryMail(account, mail, error, MailProgress ? MailProgress : &Progress());
  FHost.ToolAdded(names.Group, filterName);
  if (sent) return TSendResult::Sent;
  // Without a server or a recipient nothing was tried: the connection is
  // not what the user should look at.
  return LibraryAccountSet(account) ? TSendResult::Failed : TSendResult::NoAccount;
}

}  // namespace qtx
