// The main window's clipboard commands (Edit menu, main tool bar and the
// document windows' image popup) and the popup itself.
//
// A picture goes onto the clipboard as an image with its alpha and, beside
// it, as the alpha block (the pixel count, then one alpha byte per pixel)
// under the format "Bitmap32 Alpha Channel": programs that take the image
// without its alpha still find the alpha there, and the block's presence
// tells a paste that the picture is this program's own, whose layer
// properties are kept in CopiedLayer.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <functional>
#include <optional>

#include "document/blend_modes.h"
#include "document/forms/image_size_forms.h"
#include "document/forms/image_view.h"
#include "document/forms/slider_control.h"
#include "document/forms/view_form.h"
#include "document/layer_commands.h"
#include "document/picture_helpers.h"
#include "gr32/qimage_view.h"
#include "numerics/numerics.h"
#include "services/app_flags.h"
#include "services/forms/message_box.h"
#include "shell/forms/main_form.h"
#include "shell/forms/main_form_internal.h"
#include "services/language_manager.h"
#include "shell/layer_clipboard.h"
#include "shell/layer_menu_rules.h"

namespace qtx {

namespace {

// The alpha block's clipboard format: on Windows the registered format of
// that name, elsewhere a MIME type of our own named after it.
QString ClipAlphaMimeType() {
#ifdef Q_OS_WIN
  return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(kAlphaChannelFormatName);
#else
  return QStringLiteral("application/x-bitmap32-alpha-channel");
#endif
}

// The bitmap onto the clipboard: the image with its alpha, and the alpha block.
void ClipPutBitmap(const TBitmap32& bitmap) {
  if (bitmap.Empty()) return;
  auto* mime = new QMimeData;
  mime->setImageData(AsQImage(bitmap).copy());
  const std::string block = EncodeAlphaBlock(bitmap);
  mime->setData(ClipAlphaMimeType(), QByteArray(block.data(), qsizetype(block.size())));
  QGuiApplication::clipboard()->setMimeData(mime);
  ClipboardState().PictureCopied = true;
}

// The clipboard's picture, false when it holds none. The alpha block is put
// over the picture's own alpha when it was written for a picture of this size.
bool ClipTakeBitmap(TBitmap32& out) {
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  if (!mime || !mime->hasImage()) return false;
  const QImage image = qvariant_cast<QImage>(mime->imageData());
  if (image.isNull()) return false;
  out = BitmapFromQImage(image);
  if (mime->hasFormat(ClipAlphaMimeType())) {
    const QByteArray block = mime->data(ClipAlphaMimeType());
    ApplyAlphaBlock(out, std::string_view(block.constData(), size_t(block.size())));
  }
  return !out.Empty();
}

// Cut and Copy: a pending selection's part of the background, the selected
// bitmap layer, or the whole background.
void ClipCutCopy(TView& v, bool cut, const std::function<void()>& deleteLayer) {
  TDocument& d = v.Doc();
  // Cut's undo point holds the whole change (the selection's own undo point
  // and the layer's deletion nest inside it).
  std::optional<ModifyScope> undoPoint;
  if (cut) undoPoint.emplace(d.UndoRedo());
  TBitmapLayerPlus* layer = d.SelectedBitmapLayer();
  if (!d.Selection() || d.Selector != -1) {
    if (d.Selector == -1) {
      ClipPutBitmap(d.Background);
      if (cut) d.Background.Clear(0);
    } else {
      TBitmap32 bit;
      CutCopyToSelection(d, cut, bit);
      ClipPutBitmap(bit);
    }
    if (cut) {
      d.Background.DrawMode = dmBlend;
      d.Background.Changed();
    }
    ResetLayerProperties();
  } else if (layer) {
    ClipPutBitmap(layer->Bitmap);
    StoreLayerProperties(*layer);
    if (cut) deleteLayer();
  }
}

}  // namespace

void TMainFormQTX::InitClipboard() {
  connect(mCut, &QAction::triggered, this, &TMainFormQTX::mCutExecute);
  connect(mCopy, &QAction::triggered, this, &TMainFormQTX::mCopyExecute);
  connect(mPasteLayer, &QAction::triggered, this, &TMainFormQTX::mPasteLayerExecute);
  connect(mPasteImage, &QAction::triggered, this, &TMainFormQTX::mPasteImageExecute);
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TMainFormQTX::ClipboardChanged);
  ClipboardChanged();

  ImageViewPopupMenu = new QMenu(this);
  ImageViewPopupMenu->setObjectName("ImageViewPopupMenu");
  ImageViewPopupMenu->addActions({mCut, mCopy, mPasteLayer, mPasteImage});
  ImageViewPopupMenu->addSeparator();
  mnSelectLayerPM = ImageViewPopupMenu->addMenu("&Select Layer");
  mnSelectLayerPM->setObjectName("mnSelectLayerPM");
}

void TMainFormQTX::ClipboardChanged() {
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ClipboardHasPicture = mime && mime->hasImage();
  ClipboardState().ClipboardHasAlpha =
      ClipboardHasPicture && mime->hasFormat(ClipAlphaMimeType()) && !mime->data(ClipAlphaMimeType()).isEmpty();
}

void TMainFormQTX::mCutExecute() {
  OnDocument([this](TView& v) { ClipCutCopy(v, true, [this] { mnDeleteClick(false); }); })();
}

void TMainFormQTX::mCopyExecute() {
  OnDocument([](TView& v) { ClipCutCopy(v, false, {}); })();
}

void TMainFormQTX::mPasteLayerExecute() {
  if (!ActiveView()) return;
  TBitmap32 pasted;
  if (!ClipTakeBitmap(pasted)) return;
  OnDocument([this, &pasted](TView& v) {
    TDocument& d = v.Doc();
    ModifyScope undoPoint(d.UndoRedo());
    // A pending selection rectangle stays pending; the layer goes in beside it.
    const int selector = d.Selector;
    TBitmapLayer* kept = selector != -1 ? d.Selection() : nullptr;
    d.Selector = -1;
    struct TRestoreSelector {
      TDocument& Doc;
      int Selector;
      ~TRestoreSelector() { Doc.Selector = Selector; }
    } restore{d, selector};
    const QPoint c = main_form::ViewCentre(v);
    TBitmapLayerPlus* l = NewBitmapLayerAt(d, pasted.Width(), pasted.Height(), c.x(), c.y());
    if (d.Selection() != l) return;
    l->Bitmap.AssignPixels(pasted);
    l->Bitmap.MasterAlpha =
        static_cast<uint8_t>(Clamp<int64_t>(Round(OpacitySlider->Value() / 100.0 * 255.0), 0, 255));
    l->Bitmap.DrawMode = dmCustom;
    l->Bitmap.OnPixelCombine = GetViewBlendCombiner(BlendComboBox->currentIndex());
    l->Bitmap.Resampler = TLinearResampler();
    ApplyLayerProperties(*l);
    l->Bitmap.Changed();
    v.SetSelection(nullptr);
    v.SetSelection(kept ? kept : l);
  })();
}

void TMainFormQTX::mPasteImageExecute() {
  TBitmap32 pasted;
  if (!ClipTakeBitmap(pasted)) return;
  TBusyScope busy;
  try {
    TView* v = CreateNewImage(pasted.Width(), pasted.Height(), NewImageForm->FillColor());
    TBitmap32& b = v->Doc().Background;
    b.AssignPixels(pasted);
    // A picture with transparency shows it, as where it was copied from.
    if (HasTransparency(b)) b.DrawMode = dmBlend;
    b.Resampler = TLinearResampler();
    b.Changed();
    v->ViewDraw();
    InitLayerPalette(false);
  } catch (const std::exception& e) {
    ShowError(this, e.what());
  }
}

void TMainFormQTX::ImageViewPopupMenuPopup(TView* clicked) {
  if (ProgramState().WorkInProgress) {
    mPasteLayer->setEnabled(false);
    mPasteImage->setEnabled(false);
    mnSelectLayerPM->menuAction()->setEnabled(false);
    return;
  }
  if (QMdiSubWindow* sub = clicked ? SubWindowOf(clicked) : nullptr) MDIArea->setActiveSubWindow(sub);
  QCoreApplication::processEvents();
  TView* v = ActiveView();
  if (!v) return;
  mnSelectLayerPM->menuAction()->setEnabled(CollectionCount(v->Doc()) > 1);
  SelectLayerInit();
}

void TMainFormQTX::InstallImageViewPopup(TView& view) {
  view.ImageView->setContextMenuPolicy(Qt::CustomContextMenu);
  TView* clicked = &view;
  connect(view.ImageView, &QWidget::customContextMenuRequested, this, [this, clicked](const QPoint&) {
    ImageViewPopupMenuPopup(clicked);
    ImageViewPopupMenu->popup(QCursor::pos());
  });
}

void TMainFormQTX::AskClipboardAtExit() {
  const TClipboardState& clip = ClipboardState();
  if (!clip.PictureCopied || !clip.ClipboardHasAlpha) return;
  const QString text = QString::fromStdString(
      TranslatedText("SMsg_Clipboard", "Leave the contents of the Clipboard for another applications?"));
  if (AskQuestion(this, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) == QMessageBox::No)
    QGuiApplication::clipboard()->clear();
}

}  // namespace qtx
