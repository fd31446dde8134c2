/*
 * Runs two small dialogs, each kept as a single instance that is created on first use. The
 * download page works on shared program state: on showing it saves and clears
 * PaletteGenerationBusy, picks its banner and caption from RequiredTexturePack, and on closing by
 * any route through done it puts the flag back. A click on the banner does the same as the
 * download button. The clipart dialog collects a name and a start number, and its browse button
 * puts a chosen file into the name field.
 */
#include "textures/forms/texture_pack_forms.h"

#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "document/forms/picture_dialogs.h"
#include "services/app_flags.h"
#include "services/forms/help_context.h"
#include "services/forms/least_size.h"
#include "services/forms/modal_dialogs.h"
#include "textures/texture_pack_page.h"
#include "textures/texture_state.h"
#include "services/help_contexts.h"
#include "services/translated_text.h"
#include "services/forms/qt_helpers.h"
#include "services/forms/spin_edit.h"

namespace qtx {

// ---------------------------------------------------------------- the texture-pack page

TLoadTPForm::TLoadTPForm(QWidget* parent) : QDialog(parent) {
  setObjectName("LoadTPForm");
  setWindowTitle("Download Texture Pack");
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  setFixedSize(467, 288);

  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(8, 8, kTexturePackBannerWidth, kTexturePackBannerHeight);
  Image1->setCursor(Qt::PointingHandCursor);
  Image1->installEventFilter(this);
  Button2 = new QPushButton("Download Texture Packs", this);
  Button2->setObjectName("Button2");
  // Cancel is the default button, so Enter closes the page without a download. Without this line
  // the download button would take over as default whenever it has the focus.
  Button2->setAutoDefault(false);
  SetHelpContext(Button2, kHelpTexturePack);
  Button2->setGeometry(8, 250, 340, 28);
  Button1 = new QPushButton("Cancel", this);
  Button1->setObjectName("Button1");
  Button1->setDefault(true);
  Button1->setGeometry(358, 250, 100, 28);

  for (int i = 0; i < 3; ++i) Bitmap32List1[size_t(i)] = Banner(i);

  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button1, &QPushButton::clicked, this, [this] { reject(); });
}

QImage TLoadTPForm::Banner(int item) {
  static const QColor kColors[3][2] = {
      {QColor(32, 80, 48), QColor(150, 200, 110)},
      {QColor(70, 40, 20), QColor(220, 160, 90)},
      {QColor(20, 40, 90), QColor(120, 170, 230)},
  };
  // An item outside 0 to 2 gets the nearest banner, for example 7 gives 2, so the colour table is
  // not read past its end.
  item = std::clamp(item, 0, 2);
  QImage image(kTexturePackBannerWidth, kTexturePackBannerHeight, QImage::Format_ARGB32);
  QPainter p(&image);
  QLinearGradient g(0, 0, image.width(), image.height());
  g.setColorAt(0, kColors[item][0]);
  g.setColorAt(1, kColors[item][1]);
  // The gradient covers the whole image, which holds undefined pixels until then.
  p.fillRect(image.rect(), g);
  // A few tiles suggest the pack's textures.
  for (int i = 0; i < 6; ++i) {
    const QRect tile(20 + i * 70, 130, 60, 60);
    // The hue moves 120 degrees per banner and 25 per tile, wrapped into the circle: banner 2,
    // tile 5 gives 240 + 125 = 365, so hue 5.
    p.fillRect(tile, QColor::fromHsv((item * 120 + i * 25) % 360, 120, 200));
    p.setPen(QColor(255, 255, 255, 160));
    // A one pixel pen draws the right and bottom edges just outside the rectangle, so it is made
    // one smaller to keep the frame on the tile.
    p.drawRect(tile.adjusted(0, 0, -1, -1));
  }
  QFont font = p.font();
  font.setPixelSize(34);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(20, 20, image.width() - 40, 50), Qt::AlignLeft | Qt::AlignVCenter,
             QString("Texture Pack %1").arg(22 + item));
  font.setPixelSize(18);
  font.setBold(false);
  p.setFont(font);
  p.drawText(QRect(20, 70, image.width() - 40, 40), Qt::AlignLeft | Qt::AlignVCenter, "Free download");
  return image;
}

void TLoadTPForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A dialog can get more than one show event before it is closed. A second FormShow would save
  // the flag it had already cleared, and the real value would be lost.
  if (FShowing) return;
  FShowing = true;
  FormShow();
}

void TLoadTPForm::FormShow() {
  bool& busy = ProgramState().PaletteGenerationBusy;
  Flag = busy;
  busy = false;
  const std::string& pack = TextureState().RequiredTexturePack;
  const int item = TexturePackIndex(pack);
  // An unknown pack leaves the caption and banner as they were. The busy flag is already saved and
  // cleared by now, so FormClose has the right value to put back in this case too.
  if (item < 0) return;
  Button2->setText(QString::fromStdString(TexturePackButtonCaption(pack)));
  Image1->setPixmap(QPixmap::fromImage(Bitmap32List1[size_t(item)]));
  ShownBanner = item;
}

void TLoadTPForm::Button2Click() {
  // Closing comes first: accept runs done, which restores the busy flag before the address is
  // opened. A pack without an address only closes the page.
  accept();
  const std::string url = TexturePackDownloadUrl(TextureState().RequiredTexturePack);
  if (!url.empty()) TextureOpenUrl(url);
}

void TLoadTPForm::FormClose() { ProgramState().PaletteGenerationBusy = Flag; }

// OK, Cancel, Esc and the window's close button all end here. FShowing makes FormClose run once
// per showing, so a done without a showing before it does not write an old Flag into the program
// state.
void TLoadTPForm::done(int r) {
  if (FShowing) {
    FShowing = false;
    FormClose();
  }
  QDialog::done(r);
}

bool TLoadTPForm::eventFilter(QObject* watched, QEvent* e) {
  // A QLabel has no clicked signal, so the release of a mouse button over the banner is caught
  // here. Returning true keeps the event from the label.
  if (watched == Image1 && e->type() == QEvent::MouseButtonRelease) {
    Button2Click();
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

// ---------------------------------------------------------------- the clipart maker

TMakeClipartForm::TMakeClipartForm(QWidget* parent) : QDialog(parent) {
  setObjectName("MakeClipartForm");
  setWindowTitle("Make Clipart");
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  SetLeastSize(*this, QSize(298, 151));

  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  Button3 = new QPushButton("N", this);
  Button3->setObjectName("Button3");
  Button3->setAutoDefault(false);
  Button3->setFixedWidth(28);
  Start = new TSpinEdit(this, "Start", 0, 1000000, 1);
  Button1 = new QPushButton("Ok", this);
  Button1->setObjectName("Button1");
  Button2 = new QPushButton("Cancel", this);
  Button2->setObjectName("Button2");

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Name", this), 0, 0);
  grid->addWidget(Edit1, 0, 1);
  grid->addWidget(Button3, 0, 2);
  grid->addWidget(new QLabel("Start", this), 1, 0);
  grid->addWidget(Start, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  auto* main = new QVBoxLayout(this);
  main->addLayout(grid);
  main->addStretch();
  main->addLayout(buttons);

  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button1, &QPushButton::clicked, this, [this] { accept(); });
  connect(Button2, &QPushButton::clicked, this, [this] { reject(); });
}

QString TMakeClipartForm::PictureFilter() {
  return "All (*.png *.jng *.mng *.jpg *.jpeg *.jfif *.jpe *.gif *.bmp *.ico *.emf *.wmf);;"
         "Portable Network Graphics (*.png);;JPEG Network Graphics (*.jng);;Multiple Network Graphics (*.mng);;"
         "JPEG Image File (*.jpg *.jpeg *.jfif *.jpe);;GIF Image (*.gif);;Bitmaps (*.bmp);;Icons (*.ico);;"
         "Enhanced Metafiles (*.emf);;Metafiles (*.wmf)";
}

QString TMakeClipartForm::ExecutePictureDialog() {
  TOpenPictureDialog32 dialog(this);
  dialog.setWindowTitle(Q(TranslatedText("SDialogOpen", "Open")));
  // The filter is translated as one text and then cut at each ";;" into the separate entries the
  // dialog expects.
  dialog.setNameFilters(Q(TranslatedFileTypes(PictureFilter().toStdString())).split(";;"));
  dialog.setObjectName("OpenPictureDialog1");
  return ChosenFile(dialog);
}

void TMakeClipartForm::Button3Click() {
  const QString file = ExecutePictureDialog();
  if (!file.isEmpty()) Edit1->setText(file);
  // A long path can be read in the hint.
  Edit1->setToolTip(Edit1->text());
}

void ShowTexturePackPage() {
  TLoadTPForm& page = LoadTPForm();
  // A page on screen is already in its modal loop, so a second one must not be started on the same
  // form.
  if (page.isVisible()) return;
  page.raise();
  ExecModal(page);
}

TLoadTPForm& LoadTPForm() {
  // The form is never deleted, so its widgets are not destroyed after QApplication at exit. The
  // first call must come when QApplication exists.
  static TLoadTPForm* form = new TLoadTPForm();
  return *form;
}

TMakeClipartForm& MakeClipartForm() {
  static TMakeClipartForm* form = new TMakeClipartForm();
  return *form;
}

}  // namespace qtx
