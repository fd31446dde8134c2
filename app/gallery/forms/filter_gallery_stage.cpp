// The stage-edit side of the gallery window: the stage tree with its buttons
// and popup menu, and the preview with its zoom buttons and panning.
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "document/document.h"
#include "gallery/forms/filter_gallery_form.h"
#include "gr32/qimage_view.h"

namespace qtx {

namespace {

// Builds the stage tree, its buttons and popup, and the preview, and links them to the stage
// editor. The editor owns the list of stages and the tree only mirrors it: a command changes the
// editor, then SyncTree writes the nodes back, with row i of the tree standing for node i.
// FSyncing is raised meanwhile so that the tree's signals are not returned to the editor as the
// user's. The preview draws the run state's PreviewBitmap and passes mouse events to the form,
// which pans the picture; zooming and releasing the left button run the effect again.
const QColor kTreeColor(0xD1, 0xDB, 0xF8);  // $F8DBD1 as a Windows colour

// The button belongs to the given parent, which deletes it; the parent's style also supplies the
// icon.
QToolButton* StageButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const char* hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setIcon(parent->style()->standardIcon(icon));
  b->setIconSize(QSize(16, 16));
  b->setToolTip(hint);
  b->setAutoRaise(true);
  b->setFixedSize(28, 26);
  return b;
}

// The on/off picture of the tree's first column.
QIcon StageOnIcon() {
  QPixmap pm(14, 14);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0x2E, 0x9E, 0x3F));
  p.setPen(QColor(0x1C, 0x5E, 0x26));
  p.drawEllipse(QRectF(1.5, 1.5, 11, 11));
  p.setPen(QPen(Qt::white, 1.6));
  p.drawLine(QPointF(4.2, 7.2), QPointF(6.2, 9.4));
  p.drawLine(QPointF(6.2, 9.4), QPointF(10, 4.6));
  return QIcon(pm);
}

}  // namespace

void TFilterGalleryForm::BuildStagePanel(QWidget* panel) {
  auto* v = new QVBoxLayout(panel);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(4);

  EditTree = new TStageTree(panel);
  EditTree->setObjectName("EditTree");
  EditTree->setColumnCount(2);
  EditTree->setHeaderHidden(true);
  EditTree->setRootIsDecorated(false);
  EditTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  EditTree->setSelectionBehavior(QAbstractItemView::SelectRows);
  EditTree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  EditTree->setColumnWidth(0, 26);
  EditTree->setColumnWidth(1, 220);
  EditTree->header()->setStretchLastSection(true);
  EditTree->setContextMenuPolicy(Qt::CustomContextMenu);
  EditTree->setAutoFillBackground(true);
  QPalette pal = EditTree->palette();
  pal.setColor(QPalette::Base, kTreeColor);
  pal.setColor(QPalette::Text, Qt::black);
  EditTree->setPalette(pal);
  v->addWidget(EditTree, 1);

  auto* row = new QHBoxLayout;
  row->setSpacing(2);
  btnNew = StageButton(panel, "btnNew", QStyle::SP_FileIcon, "New Node");
  btnDelete = StageButton(panel, "btnDelete", QStyle::SP_TrashIcon, "Delete Selected Node");
  btnUp = StageButton(panel, "btnUp", QStyle::SP_ArrowUp, "Bring Forward Selected Node");
  btnDown = StageButton(panel, "btnDown", QStyle::SP_ArrowDown, "Send Backward Selected Node");
  btnFUndo = StageButton(panel, "btnFUndo", QStyle::SP_ArrowBack, "Undo|Undoes your last action.");
  btnFRedo = StageButton(panel, "btnFRedo", QStyle::SP_ArrowForward, "Redo|Reapplies your last undo.");
  // The hint shows its short part (before "|").
  btnFUndo->setToolTip("Undo");
  btnFRedo->setToolTip("Redo");
  for (QToolButton* b : {btnNew, btnDelete, btnUp, btnDown}) row->addWidget(b);
  row->addSpacing(10);
  row->addWidget(btnFUndo);
  row->addWidget(btnFRedo);
  row->addStretch(1);
  v->addLayout(row);

  auto* panel1 = new QWidget(panel);
  panel1->setObjectName("Panel1");
  auto* pv = new QVBoxLayout(panel1);
  pv->setContentsMargins(0, 0, 0, 0);
  pv->setSpacing(2);
  Preview = new TGalleryPreview(*this, panel1);
  pv->addWidget(Preview, 0, Qt::AlignHCenter);
  auto* zoom = new QHBoxLayout;
  zoom->setSpacing(2);
  auto makeZoom = [&](const char* name, const char* caption, const char* hint, TPreviewZoom z) {
    auto* b = new QToolButton(panel1);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setCheckable(true);
    b->setAutoExclusive(true);
    b->setFixedSize(40, 22);
    // The zoom is captured by value, because the slot is called long after this function and its
    // arguments are gone.
    connect(b, &QToolButton::clicked, this, [this, z] { ZoomClick(z); });
    zoom->addWidget(b);
    return b;
  };
  zoom->addStretch(1);
  btn2_1 = makeZoom("btn2_1", "2:1", "Preview Zoom Level 200 %", TPreviewZoom::Zoom2_1);
  btn1_1 = makeZoom("btn1_1", "1:1", "Preview Zoom Level 100 %", TPreviewZoom::Zoom1_1);
  btn1_2 = makeZoom("btn1_2", "1:2", "Preview Zoom Level 50 %", TPreviewZoom::Zoom1_2);
  btn1_4 = makeZoom("btn1_4", "1:4", "Preview Zoom Level 25 %", TPreviewZoom::Zoom1_4);
  // Only marks the button: clicked is not emitted for setChecked, so ZoomClick and its effect run
  // are not started while the panel is being built.
  btn1_1->setChecked(true);
  zoom->addStretch(1);
  pv->addLayout(zoom);
  v->addWidget(panel1);

  // The popup of the tree.
  ETPopupMenu = new QMenu(this);
  ETPopupMenu->setObjectName("ETPopupMenu");
  auto item = [this](const char* caption, const char* name) {
    QAction* a = ETPopupMenu->addAction(caption);
    a->setObjectName(name);
    return a;
  };
  mnShowAll = item("&Show All", "mnShowAll");
  mnHideAll = item("&Hide All", "mnHideAll");
  ETPopupMenu->addSeparator();
  mnClear = item("Clear &All", "mnClear");
  mnCopyAll = item("&Copy All", "mnCopyAll");
  ETPopupMenu->addSeparator();
  mnCut = item("&Cut", "mnCut");
  mnCopy = item("&Copy", "mnCopy");
  mnPaste = item("&Paste", "mnPaste");
  connect(ETPopupMenu, &QMenu::aboutToShow, this, [this] { mnPaste->setEnabled(FEditor->PasteEnabled()); });
  connect(EditTree, &QWidget::customContextMenuRequested, this,
          [this](QPoint at) { ETPopupMenu->popup(EditTree->viewport()->mapToGlobal(at)); });

  // Every command works on the editor and shows its stages again.
  auto command = [this](auto&& f) {
    // Wraps a call on the editor into a slot that refreshes the tree afterwards. The call is
    // captured by copy because the slot outlives this function; a command connected without the
    // wrapper would leave the tree showing the old stages.
    return [this, f] {
      f(*FEditor);
      SyncTree();
    };
  };
  connect(mnShowAll, &QAction::triggered, this, command([](TStageEditor& e) { e.mnShowAllClick(); }));
  connect(mnHideAll, &QAction::triggered, this, command([](TStageEditor& e) { e.mnHideAllClick(); }));
  connect(mnClear, &QAction::triggered, this, command([](TStageEditor& e) { e.mnClearClick(); }));
  connect(mnCopyAll, &QAction::triggered, this, command([](TStageEditor& e) { e.mnCopyAllClick(); }));
  connect(mnCut, &QAction::triggered, this, command([](TStageEditor& e) { e.mnCutClick(); }));
  connect(mnCopy, &QAction::triggered, this, command([](TStageEditor& e) { e.mnCopyClick(); }));
  // Tested again when triggered, since the enabled state of the menu item is only brought up to
  // date when the popup is about to show.
  connect(mnPaste, &QAction::triggered, this, command([](TStageEditor& e) {
            if (e.PasteEnabled()) e.mnPasteClick();
          }));
  connect(btnNew, &QToolButton::clicked, this, command([](TStageEditor& e) { e.btnNewClick(); }));
  connect(btnDelete, &QToolButton::clicked, this, command([](TStageEditor& e) { e.btnDeleteClick(); }));
  connect(btnUp, &QToolButton::clicked, this, command([](TStageEditor& e) { e.btnUpClick(); }));
  connect(btnDown, &QToolButton::clicked, this, command([](TStageEditor& e) { e.btnDownClick(); }));
  connect(btnFUndo, &QToolButton::clicked, this, command([](TStageEditor& e) { e.btnFUndoClick(); }));
  connect(btnFRedo, &QToolButton::clicked, this, command([](TStageEditor& e) { e.btnFRedoClick(); }));

  // The user's selection and focus into the editor.
  connect(EditTree, &QTreeWidget::itemSelectionChanged, this, [this] {
    // SyncTree changes the selection item by item; without this test a half-updated selection
    // would be written back over the editor's. The loop below stops at the shorter of the two
    // lists, should their lengths differ.
    if (FSyncing) return;
    for (int i = 0; i < EditTree->topLevelItemCount() && i < FEditor->Count(); ++i)
      FEditor->Select(i, EditTree->topLevelItem(i)->isSelected());
  });
  connect(EditTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (FSyncing) return;
    // The editor knows the focused stage by its position; -1 stands for no current item, and
    // SyncTree reads it the same way.
    FEditor->SetFocused(item ? EditTree->indexOfTopLevelItem(item) : -1);
  });
  connect(EditTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem*, int column) { EditTreeClick(column); });
  connect(EditTree, &TStageTree::KeyUp, this, [this] {
    if (FSyncing) return;
    FEditor->EditTreeKeyUp();
    SyncTree();
  });
}

void TFilterGalleryForm::EditTreeClick(int column) {
  // Stored before the editor handles the click, and used again by SyncTree, which puts the current
  // cell back into the same column.
  FEditor->FocusedColumn = column;
  FEditor->EditTreeClick(true);
  SyncTree();
}

void TFilterGalleryForm::SyncTree() {
  // The tree may not exist yet when a sync is asked for; it is created in BuildStagePanel.
  if (!EditTree) return;
  ++FSyncing;
  // Drawn once, on the first sync, and shared from then on. A pixmap needs the running
  // application, so it cannot be made as a global at program start.
  static const QIcon on = StageOnIcon();
  const std::vector<TStageNode>& nodes = FEditor->Nodes();
  // Items are reused and only the difference is removed or added at the end: with 5 items and 3
  // nodes the last two go. Taking an item out of the tree hands over its ownership, hence the
  // delete.
  while (EditTree->topLevelItemCount() > static_cast<int>(nodes.size()))
    delete EditTree->takeTopLevelItem(EditTree->topLevelItemCount() - 1);
  while (EditTree->topLevelItemCount() < static_cast<int>(nodes.size())) EditTree->addTopLevelItem(new QTreeWidgetItem);
  for (size_t i = 0; i < nodes.size(); ++i) {
    QTreeWidgetItem* item = EditTree->topLevelItem(static_cast<int>(i));
    item->setIcon(0, nodes[i].On() ? on : QIcon());
    item->setText(1, QString::fromStdString(nodes[i].Caption));
    item->setToolTip(1, QString::fromStdString(nodes[i].Macro));
  }
  const int focused = FEditor->Focused();
  // NoUpdate moves the focus without touching the selection, which the next loop sets from the
  // nodes. With the default behaviour the focused stage would be selected as well, even if the
  // editor has it unselected.
  EditTree->setCurrentItem(focused >= 0 ? EditTree->topLevelItem(focused) : nullptr, FEditor->FocusedColumn,
                           QItemSelectionModel::NoUpdate);
  for (size_t i = 0; i < nodes.size(); ++i) EditTree->topLevelItem(static_cast<int>(i))->setSelected(nodes[i].Selected);
  --FSyncing;
}

// ---------------------------------------------------------------- preview

TGalleryPreview::TGalleryPreview(TFilterGalleryForm& form, QWidget* parent) : QWidget(parent), FForm(form) {
  setObjectName("Preview");
  // The control keeps this size at each zoom level; ZoomClick changes the size of the bitmap and
  // the scale it is drawn at.
  setFixedSize(kPreviewControlSize, kPreviewControlSize);
}

void TGalleryPreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The documents' checkerboard behind the picture (transparent parts show it).
  const QColor grey = QColor::fromRgba(kCheckerGrey), white = QColor::fromRgba(kCheckerWhite);
  // Column and row of a square are added and even sums are grey: the top left one (0 + 0) is grey,
  // its right neighbour (1 + 0) white.
  for (int y = 0; y < height(); y += kCheckerSquare)
    for (int x = 0; x < width(); x += kCheckerSquare)
      p.fillRect(x, y, kCheckerSquare, kCheckerSquare,
                 ((x / kCheckerSquare + y / kCheckerSquare) % 2 == 0) ? grey : white);
  const TBitmap32& bmp = FForm.FRun.PreviewBitmap;
  if (!bmp.Empty()) {
    const QImage img = AsQImage(bmp);
    const double s = FForm.FPreviewScale;
    const int w = static_cast<int>(bmp.Width() * s), h = static_cast<int>(bmp.Height() * s);
    // Smoothing is for shrinking only. At a scale of 1 or more the pixels stay sharp, so an
    // enlarged preview shows them as they are.
    p.setRenderHint(QPainter::SmoothPixmapTransform, s < 1.0);
    p.drawImage(QRect((width() - w) / 2, (height() - h) / 2, w, h), img);
  }
  p.setPen(palette().color(QPalette::Shadow));
  // A one pixel pen draws the right and bottom edges just outside the rectangle it is given;
  // taking off one pixel keeps the frame inside the widget.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TGalleryPreview::mousePressEvent(QMouseEvent* e) { FForm.PreviewMouseDown(e->button(), e->position().toPoint()); }
void TGalleryPreview::mouseMoveEvent(QMouseEvent* e) { FForm.PreviewMouseMove(e->position().toPoint()); }
void TGalleryPreview::mouseReleaseEvent(QMouseEvent* e) { FForm.PreviewMouseUp(e->button()); }

void TFilterGalleryForm::PreviewChanged() {
  if (Preview) Preview->update();
}

void TFilterGalleryForm::ZoomClick(TPreviewZoom zoom) {
  // The size and scale are set first, because the bitmap below is resized from the new PreviewSize
  // and painting uses the new scale.
  FRun.PreviewSize = PreviewSizeOf(zoom);
  FPreviewScale = PreviewScaleOf(zoom);
  QToolButton* button = zoom == TPreviewZoom::Zoom2_1   ? btn2_1
                        : zoom == TPreviewZoom::Zoom1_1 ? btn1_1
                        : zoom == TPreviewZoom::Zoom1_2 ? btn1_2
                                                        : btn1_4;
  button->setChecked(true);
  FRun.PreviewBitmap.SetSize(FRun.PreviewSize, FRun.PreviewSize);
  // The selected bitmap layer is the source, or the document's background when there is none.
  // Without a document the preview is only resized.
  if (TDocument* doc = ActiveDocument()) {
    TBitmapLayerPlus* layer = doc->SelectedBitmapLayer();
    InitPreviewFrom(FRun, layer ? layer->Bitmap : doc->Background, false);
  }
  // Set right before the run, as in PreviewMouseUp: what changed is the view of the picture and
  // not a stage.
  FEditor->SkipStageSnapshot = true;
  RunEffect();
  PreviewChanged();
}

void TFilterGalleryForm::PreviewMouseDown(Qt::MouseButton button, QPoint at) {
  // Pressing a button shows the picture without the effect, even when there is nothing to pan.
  // Dragging starts only with the left button and on a cropped preview, where part of the picture
  // lies outside.
  ShowOriginalPreview(FRun);
  PreviewChanged();
  if (!FRun.PreviewCropped) return;
  if (button == Qt::LeftButton) {
    FPanning = true;
    FPanFrom = at;
  }
}

void TFilterGalleryForm::PreviewMouseMove(QPoint at) {
  if (!FPanning) return;
  if (PreviewPan(FRun, FPanFrom.x(), FPanFrom.y(), at.x(), at.y())) PreviewChanged();
  // Moved along with each event, so PreviewPan gets the last step and not the whole way: going
  // from x 10 to 14 and on to 20 pans by 4, then by 6.
  FPanFrom = at;
}

void TFilterGalleryForm::PreviewMouseUp(Qt::MouseButton button) {
  if (button != Qt::LeftButton) return;
  FPanning = false;
  // The preview now holds the original picture at the panned position, so it becomes the source of
  // the next run. The copy has to come before RunEffect, which brings the effect back into view,
  // also after a click without a drag.
  FRun.SourceBitmap.Assign(FRun.PreviewBitmap);
  FEditor->SkipStageSnapshot = true;
  RunEffect();
}

}  // namespace qtx
