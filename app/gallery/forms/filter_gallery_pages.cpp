// The gallery's parameter pages, built from the control rows: one panel
// "PanelX" + page index per page, its controls in design order (group boxes
// and sub-pages holding their own rows), and the mirroring of the values
// model into the widgets and back.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>

#include "document/forms/color_button.h"
#include "document/forms/gradient_editor_widget.h"
#include "document/forms/slider_control.h"
#include "gallery/forms/filter_gallery_form.h"
#include "gallery/gallery_closing.h"
#include "gallery/gallery_finishing.h"
#include "gallery/gallery_list.h"
#include "services/forms/language_controller.h"

namespace qtx {

namespace {

// Turns the flat table of control rows into the gallery's parameter pages and keeps their widgets
// and the values model in step. A row's position in that table also indexes FRows and the value
// calls such as SetValueAt, which ties the three together. BuildPages has BuildRows lay out each
// page, BuildRow makes a control and ConnectRow wires its signals, so a user's change is stored
// first and an effect run usually follows. SyncRow goes the other way, raising the FSyncing
// counter so that the handlers ignore the signals it causes. The pages have to be built before a
// sync can reach their widgets.
const std::vector<TGalleryControl>& Rows() { return GalleryControls(); }

// Held while values are put into the widgets: their signals are not values
// the user changed.
class TSyncScope {
 public:
  // A counter rather than a flag lets scopes nest: a SyncRow reached from inside the gradient
  // handler takes it from 1 to 2 and back to 1, and the handlers stay quiet until the outer scope
  // ends too.
  explicit TSyncScope(int& counter) : FCounter(counter) { ++FCounter; }
  ~TSyncScope() { --FCounter; }
  // A copy would lower the counter twice for one raise. It would end at -1, which still tests as
  // true, and the handlers would go on dropping the user's changes.
  TSyncScope(const TSyncScope&) = delete;
  TSyncScope& operator=(const TSyncScope&) = delete;

 private:
  int& FCounter;
};

QVBoxLayout* NewColumn(QWidget* parent, int margin = 0, int spacing = 4) {
  auto* l = new QVBoxLayout(parent);
  l->setContentsMargins(margin, margin, margin, margin);
  l->setSpacing(spacing);
  return l;
}

}  // namespace

// Gives the inner panel that holds the controls, not the scroll area around it; a page number out
// of range gives null.
QWidget* TFilterGalleryForm::PagePanel(int page) const {
  return page >= 0 && page < static_cast<int>(FPagePanels.size()) ? FPagePanels[static_cast<size_t>(page)] : nullptr;
}

QWidget* TFilterGalleryForm::ControlWidget(const std::string& name) const {
  const int row = GalleryControlIndex(name);
  return row < 0 ? nullptr : FRows[static_cast<size_t>(row)].Widget;
}

// Colour buttons that took over the label before them have one here too, not only sliders. Unknown
// names and rows without a label give null, so callers have to check.
QLabel* TFilterGalleryForm::SliderLabel(const std::string& name) const {
  const int row = GalleryControlIndex(name);
  return row < 0 ? nullptr : FRows[static_cast<size_t>(row)].Label;
}

void TFilterGalleryForm::BuildPages() {
  // Sized to the whole table, not to one page, because the rows are addressed by table position.
  // The assignment also wipes what is there, so the options of page -1 have to be built after it,
  // or their widgets would be forgotten.
  FRows.assign(Rows().size(), TRowWidget{});
  FPagePanels.assign(kGalleryPageCount, nullptr);
  const std::vector<std::string> names = FModel.List.PageNames();
  for (int page = 0; page < kGalleryPageCount; ++page) {
    auto* sheet = new QScrollArea(PageControl);
    sheet->setFrameShape(QFrame::NoFrame);
    sheet->setWidgetResizable(true);
    sheet->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* panel = new QWidget(sheet);
    panel->setObjectName(QString("PanelX%1").arg(page));
    // Every page number is looked up here, so PageNames has to return at least kGalleryPageCount
    // entries; an empty one leaves the sheet without an object name.
    if (!names[static_cast<size_t>(page)].empty()) sheet->setObjectName(QString::fromStdString(names[page]));
    auto* layout = NewColumn(panel, 4, 3);
    BuildRows(page, layout);
    // The scroll area stretches the panel to its own height when the rows are shorter; the stretch
    // takes up that spare room so the rows stay together at the top.
    layout->addStretch(1);
    sheet->setWidget(panel);
    PageControl->addWidget(sheet);
    FPagePanels[static_cast<size_t>(page)] = panel;
  }
}

// The rows of a page (or of the window's options, page -1) in design order.
// Group boxes and sheets take the rows whose parent they are; a label right
// before a colour button shares its line.
void TFilterGalleryForm::BuildRows(int page, QBoxLayout* pageLayout) {
  std::map<std::string, QBoxLayout*> containers;
  std::map<std::string, QTabWidget*> pageControls;
  // The label placed last and the layout it went into, remembered for just one row of this page. A
  // colour button that follows directly in the same layout takes the label over; after a row of
  // another kind both are cleared at the end of the loop.
  QLabel* pendingLabel = nullptr;
  QBoxLayout* pendingInto = nullptr;
  int labels = 0;  // the page's own labels, named in order for the language file
  const auto& rows = Rows();
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    const TGalleryControl& c = rows[static_cast<size_t>(row)];
    if (c.Page != page) continue;
    QBoxLayout* into = pageLayout;
    // A parent is found only if its own row came earlier in the table, so group boxes and sheets
    // have to stand before the rows they hold. A row whose parent is not found goes straight onto
    // the page.
    if (!c.Parent.empty()) {
      if (auto it = containers.find(c.Parent); it != containers.end()) into = it->second;
    }
    switch (c.Kind) {
      case TControlKind::GroupBox: {
        auto* box = new QGroupBox(QString::fromStdString(c.Caption).trimmed());
        box->setObjectName(QString::fromStdString(c.Name));
        containers[c.Name] = NewColumn(box, 6, 4);
        into->addWidget(box);
        FRows[static_cast<size_t>(row)].Widget = box;
        FRows[static_cast<size_t>(row)].Box = box;
        break;
      }
      case TControlKind::PageControl: {
        auto* tabs = new QTabWidget;
        tabs->setObjectName(QString::fromStdString(c.Name));
        tabs->setDocumentMode(true);
        tabs->tabBar()->setExpanding(true);
        tabs->tabBar()->setUsesScrollButtons(false);
        tabs->setStyleSheet("QTabBar::tab { padding: 3px 4px; }");
        pageControls[c.Name] = tabs;
        into->addWidget(tabs);
        FRows[static_cast<size_t>(row)].Widget = tabs;
        break;
      }
      case TControlKind::TabSheet: {
        auto* sheet = new QWidget;
        sheet->setObjectName(QString::fromStdString(c.Name));
        containers[c.Name] = NewColumn(sheet, 4, 6);
        if (auto it = pageControls.find(c.Parent); it != pageControls.end())
          it->second->addTab(sheet, QString::fromStdString(c.Caption));
        FRows[static_cast<size_t>(row)].Widget = sheet;
        break;
      }
      case TControlKind::Label: {
        auto* label = new QLabel(QString::fromStdString(c.Caption).trimmed());
        // The number is raised before use, so the first label of page 2 is "PanelX2Label1". Labels
        // that a colour button later renames are counted as well, so adding or removing a label
        // row shifts the names of those after it.
        label->setObjectName(QString("PanelX%1Label%2").arg(page).arg(++labels));
        label->setWordWrap(true);
        into->addWidget(label);
        FRows[static_cast<size_t>(row)].Widget = label;
        pendingLabel = label;
        pendingInto = into;
        continue;  // a following colour button joins its line
      }
      case TControlKind::ColorButton:
        if (pendingLabel && pendingInto == into) {
          // The label and its button on one line.
          const int at = into->indexOf(pendingLabel);
          auto* line = new QWidget;
          auto* h = new QHBoxLayout(line);
          h->setContentsMargins(0, 0, 0, 0);
          // The label's position was read before it leaves the layout, since it has none
          // afterwards. The new line goes in at the same index: a label at 3 is replaced by its
          // line at 3, and the design order holds.
          into->removeWidget(pendingLabel);
          pendingLabel->setParent(line);
          pendingLabel->setObjectName(QString::fromStdString(c.Name) + "Label");
          h->addWidget(pendingLabel, 1);
          QWidget* w = BuildRow(row, h);
          FRows[static_cast<size_t>(row)].Label = pendingLabel;
          // BuildRow has just set Box to the button alone. Pointing it at the whole line lets
          // SyncCellularPage hide the label together with its button.
          FRows[static_cast<size_t>(row)].Box = line;
          (void)w;
          into->insertWidget(at, line);
          break;
        }
        BuildRow(row, into);
        break;
      default: BuildRow(row, into); break;
    }
    pendingLabel = nullptr;
    pendingInto = nullptr;
  }
  // Finish the sheets so their rows sit at the top.
  for (auto& [name, layout] : containers)
    if (const TGalleryControl* c = FindGalleryControl(name); c && c->Kind == TControlKind::TabSheet)
      layout->addStretch(1);
}

QWidget* TFilterGalleryForm::BuildRow(int row, QBoxLayout* into) {
  const TGalleryControl& c = Rows()[static_cast<size_t>(row)];
  TRowWidget& rw = FRows[static_cast<size_t>(row)];
  const QString name = QString::fromStdString(c.Name);
  const QString caption = QString::fromStdString(c.Caption);
  QWidget* w = nullptr;
  switch (c.Kind) {
    case TControlKind::Slider: {
      auto* box = new QWidget;
      auto* v = NewColumn(box, 0, 1);
      auto* label = new QLabel(box);
      label->setObjectName(c.LabelName.empty() ? name + "Label" : QString::fromStdString(c.LabelName));
      auto* slider = new TSlider(box);
      slider->setObjectName(name);
      slider->SetMinValue(c.MinValue);
      slider->SetMaxValue(c.MaxValue);
      // An increment below 1 or wider than the range is not applied and the slider keeps its
      // default. For a range of 0 to 100, 5 is taken, while 0 and 150 are passed over.
      if (c.Increment >= 1 && c.Increment <= c.MaxValue - c.MinValue) slider->SetIncrement(c.Increment);
      if (c.Flags & cfTicksShown) {
        TSliderOptions o = slider->Options();
        o.Include(soShowPoints);
        slider->SetOptions(o);
      }
      slider->setMinimumWidth(120);
      slider->setFixedHeight(32);
      slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      label->setBuddy(slider);
      // The designed caption is kept beside the label because its text is replaced on each sync:
      // SyncRow formats the template and the current value into the text shown.
      SetCaptionTemplate(label, caption);
      v->addWidget(label);
      v->addWidget(slider);
      into->addWidget(box);
      rw.Label = label;
      rw.Box = box;
      w = slider;
      break;
    }
    case TControlKind::CheckBox: w = new QCheckBox(caption); break;
    case TControlKind::RadioButton:
      w = new QRadioButton(caption);
      w->setToolTip(QString::fromStdString(c.Hint));
      KeepCaptionUntranslated(w);  // the number of the colour alteration
      break;
    case TControlKind::ColorButton: {
      auto* b = new TColoredButton97;
      b->setFixedSize(40, 22);
      b->SetColorWidth(40);
      b->SetColorHeight(22);
      w = b;
      break;
    }
    case TControlKind::RadioGroup: {
      auto* box = new QGroupBox(caption.trimmed());
      auto* v = NewColumn(box, 6, 2);
      for (size_t i = 0; i < c.Items.size(); ++i) {
        // The buttons become children of the box in item order, and ConnectRow and SyncRow count
        // on it: they list the children and take the position as the value, so choosing the third
        // item stores 2.
        auto* b = new QRadioButton(QString::fromStdString(c.Items[i]), box);
        b->setObjectName(name + QString("Item%1").arg(i));
        v->addWidget(b);
      }
      w = box;
      break;
    }
    case TControlKind::ComboBox: {
      auto* combo = new QComboBox;
      for (const std::string& item : c.Items) combo->addItem(QString::fromStdString(item));
      combo->setMaxVisibleItems(24);
      // The width follows the 12 characters set below instead of the longest item. A long entry
      // would otherwise widen the page, whose horizontal scroll bar is switched off.
      combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
      combo->setMinimumContentsLength(12);
      w = combo;
      break;
    }
    case TControlKind::GradientEditor: {
      auto* editor = new TGradientEditor;
      // Without this policy Qt does not emit customContextMenuRequested, the signal ConnectRow
      // uses to open the gradient popup.
      editor->setContextMenuPolicy(Qt::CustomContextMenu);
      w = editor;
      break;
    }
    case TControlKind::Image: {
      auto* b = new QToolButton;
      b->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
      b->setIconSize(QSize(20, 20));
      b->setText(QString::fromStdString(c.Hint));
      b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
      b->setToolTip(QString::fromStdString(c.Hint));
      b->setAutoRaise(true);
      w = b;
      break;
    }
    case TControlKind::Button: {
      auto* b = new QPushButton(caption);
      b->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
      w = b;
      break;
    }
    default: return nullptr;
  }
  w->setObjectName(name);
  if (c.Flags & cfHidden) w->setVisible(false);
  // A slider has already set Box to its own column and placed it, so it is not added again. A
  // plain control is placed here and serves as its own Box.
  if (!rw.Box) {
    into->addWidget(w, 0, c.Kind == TControlKind::Button ? Qt::AlignLeft : Qt::Alignment());
    rw.Box = w;
  } else if (c.Kind != TControlKind::Slider) {
    into->addWidget(w);
  }
  // Has to be stored before ConnectRow, which takes the widget from FRows and not as an argument.
  rw.Widget = w;
  ConnectRow(row);
  return w;
}

// Widget changes into the values model, and the handlers of each kind.
void TFilterGalleryForm::ConnectRow(int row) {
  const TGalleryControl& c = Rows()[static_cast<size_t>(row)];
  QWidget* w = FRows[static_cast<size_t>(row)].Widget;
  switch (c.Kind) {
    case TControlKind::Slider: {
      auto* s = static_cast<TSlider*>(w);
      // This signal only stores the value; the effect runs from OnChanged below, so moving through
      // values here does not start a run for each of them.
      connect(s, &TKvoCustomSlider::OnChange, this, [this, row](TKvoCustomSlider* sender) {
        if (FSyncing) return;
        FModel.Values.SetValueAt(row, sender->Value());
      });
      connect(s, &TKvoCustomSlider::OnChanged, this, [this, row](TKvoCustomSlider* sender) {
        if (FSyncing) return;
        FModel.Values.SetValueAt(row, sender->Value());
        sender->update();
        // Slider80 has a handler of its own in place of the usual effect run; its value is already
        // in the model when that handler is called.
        if (Rows()[static_cast<size_t>(row)].Name == "Slider80") {
          Slider80Changed(Context());
          return;
        }
        RunIfIdle();
      });
      break;
    }
    case TControlKind::CheckBox:
      // Qt emits clicked for the user's clicks but not for setChecked, so SyncRow does not set
      // this off. The value is stored before the branch, so the special handlers already find the
      // new state in the model.
      connect(static_cast<QCheckBox*>(w), &QCheckBox::clicked, this, [this, row](bool checked) {
        if (FSyncing) return;
        FModel.Values.SetValueAt(row, checked ? 1 : 0);
        const std::string& n = Rows()[static_cast<size_t>(row)].Name;
        if (n == "CheckBox6") {
          ToggleTiledView(Context());
        } else if (n == "CheckBox7") {
          CheckBox7Click(Context());
        } else if (n == "CBEffect") {
          FEditor->CBEffectClick(checked);
        } else {
          RunIfIdle();
        }
      });
      break;
    case TControlKind::RadioButton:
      // Unlike clicked, toggled also fires when code sets the button, hence the FSyncing test. It
      // fires for the button being switched off as well; dropping that one leaves a single run per
      // choice.
      connect(static_cast<QRadioButton*>(w), &QRadioButton::toggled, this, [this, row](bool on) {
        if (FSyncing || !on) return;
        ValueChangedByUser(row, 1);
      });
      break;
    case TControlKind::RadioGroup: {
      const QList<QRadioButton*> buttons = w->findChildren<QRadioButton*>();
      for (int i = 0; i < buttons.size(); ++i)
        connect(buttons[i], &QRadioButton::toggled, this, [this, row, i](bool on) {
          if (FSyncing || !on) return;
          ValueChangedByUser(row, i);
        });
      break;
    }
    case TControlKind::ComboBox:
      connect(static_cast<QComboBox*>(w), &QComboBox::activated, this,
              [this, row](int index) { ValueChangedByUser(row, index); });
      break;
    case TControlKind::ColorButton:
      connect(static_cast<TColoredButton97*>(w), &TColoredButton97::clicked, this, [this, row] { ColorButtonClick(row); });
      break;
    case TControlKind::GradientEditor: {
      auto* e = static_cast<TGradientEditor*>(w);
      connect(e, &TGradientEditor::Changed, this, [this, row, e] {
        if (FSyncing) return;
        {
          // Held only while the gradient is stored, so that a widget signal raised by the store is
          // not taken for another change. It ends before RunIfIdle, and the run starts with the
          // counter back down.
          TSyncScope sync(FSyncing);
          FModel.Values.SetGradientAt(row, e->Gradient());
        }
        RunIfIdle();
      });
      connect(e, &TGradientEditor::DoubleClicked, this, [this, row] { GradientEditorDblClick(row); });
      connect(e, &QWidget::customContextMenuRequested, this, [this, row, e](QPoint at) {
        const std::string name = Rows()[static_cast<size_t>(row)].Name;
        QAction *copy = mnCopyGradient, *paste = mnPasteGradient, *randomize = mnRandomizeGradient;
        paste->setEnabled(FMainHost->CanPasteGradient());
        // Blocks until the popup closes and returns null when it is dismissed, in which case none
        // of the comparisons below match and nothing happens.
        QAction* chosen = GradientPopupMenu->exec(e->mapToGlobal(at));
        if (chosen == copy) FMainHost->CopyGradient(name);
        if (chosen == paste) FMainHost->PasteGradient(name);
        if (chosen == randomize) FMainHost->RandomizeGradient(name);
      });
      break;
    }
    case TControlKind::Image:
      connect(static_cast<QToolButton*>(w), &QToolButton::clicked, this,
              [this, row] { ImagePictureClick(Rows()[static_cast<size_t>(row)].Name); });
      break;
    case TControlKind::Button:
      if (c.Flags & cfRandomButton) {
        connect(static_cast<QPushButton*>(w), &QPushButton::clicked, this, [this] {
          if (FModel.ControlsLoading()) return;
          FEditor->btnRandomClick();
          SyncTree();
        });
      } else if (c.Name == "Button22") {
        // "Randomize" of the ReColor page: the gradient popup's "Randomize"
        // as a button.
        connect(static_cast<QPushButton*>(w), &QPushButton::clicked, this, [this] {
          FMainHost->RandomizeGradient("GradientEditor4");
        });
      }
      break;
    default: break;
  }
}

void TFilterGalleryForm::ValueChangedByUser(int row, int value) {
  if (FSyncing) return;
  FModel.Values.SetValueAt(row, value);
  RunIfIdle();
}

// Drops the run while the controls are being loaded, when the model may hold only part of the new
// values. The value itself has been stored by the caller already.
void TFilterGalleryForm::RunIfIdle() {
  if (FModel.ControlsLoading()) return;
  RunEffect();
}

// ---------------------------------------------------------------- values into widgets

void TFilterGalleryForm::SyncRow(int row) {
  if (row < 0 || row >= static_cast<int>(FRows.size())) return;
  const TGalleryControl& c = Rows()[static_cast<size_t>(row)];
  TRowWidget& rw = FRows[static_cast<size_t>(row)];
  if (!rw.Widget) return;
  TSyncScope sync(FSyncing);
  const int v = FModel.Values.ValueAt(row);
  switch (c.Kind) {
    case TControlKind::Slider: {
      auto* s = static_cast<TSlider*>(rw.Widget);
      if (s->Value() != v) s->SetValue(v);
      if (rw.Label) {
        // A label without a stored template falls back to the caption of the table, so the value
        // is put into a designed text and not into the last formatted one.
        const QString designed = CaptionTemplate(rw.Label);
        rw.Label->setText(QString::fromStdString(
            FormatGallerySliderCaption(designed.isEmpty() ? c.Caption : designed.toStdString(), v)));
      }
      break;
    }
    case TControlKind::CheckBox: static_cast<QCheckBox*>(rw.Widget)->setChecked(v != 0); break;
    case TControlKind::RadioButton: {
      auto* b = static_cast<QRadioButton*>(rw.Widget);
      // Auto-exclusive buttons cannot be unchecked directly.
      b->setAutoExclusive(false);
      b->setChecked(v != 0);
      b->setAutoExclusive(true);
      break;
    }
    case TControlKind::RadioGroup: {
      const QList<QRadioButton*> buttons = rw.Widget->findChildren<QRadioButton*>();
      // Exactly the button at position v ends up on; a value outside the items leaves the whole
      // group unchecked.
      for (int i = 0; i < buttons.size(); ++i) {
        buttons[i]->setAutoExclusive(false);
        buttons[i]->setChecked(i == v);
        buttons[i]->setAutoExclusive(true);
      }
      break;
    }
    case TControlKind::ComboBox: static_cast<QComboBox*>(rw.Widget)->setCurrentIndex(v); break;
    case TControlKind::ColorButton: static_cast<TColoredButton97*>(rw.Widget)->SetColor(v); break;
    case TControlKind::GradientEditor: {
      auto* e = static_cast<TGradientEditor*>(rw.Widget);
      const std::string& g = FModel.Values.GradientAt(row);
      // An unchanged gradient is not set again, so a sync that follows the user's own edit leaves
      // the editor alone.
      if (e->Gradient() != g) e->SetGradient(g);
      break;
    }
    default: break;
  }
  SyncDependents(row);
}

// Controls whose state follows another's value.
void TFilterGalleryForm::SyncDependents(int row) {
  const std::string& name = Rows()[static_cast<size_t>(row)].Name;
  // Greys out the slider and its caption together; a name not in the table or a row not yet built
  // is passed over.
  auto enable = [this](const char* slider, bool on) {
    const int r = GalleryControlIndex(slider);
    if (r < 0) return;
    TRowWidget& rw = FRows[static_cast<size_t>(r)];
    if (rw.Widget) rw.Widget->setEnabled(on);
    if (rw.Label) rw.Label->setEnabled(on);
  };
  if (name == "cbg") enable("Slider65", FModel.Values.Value("cbg") != 0);
  if (name == "CheckBox7") enable("Slider80", FModel.Values.Checked("CheckBox7"));
}

void TFilterGalleryForm::SyncAllRows() {
  for (int row = 0; row < static_cast<int>(FRows.size()); ++row) SyncRow(row);
}

// The Cellular page shows its gradient editor for "Cellular 2" and its four
// colour buttons for "Cellular".
void TFilterGalleryForm::SyncCellularPage() {
  const std::string effect = FModel.EffectName();
  // Other effects leave the page as it is. For these two exactly one set is shown: "Cellular 2"
  // shows the gradient editor and hides the four buttons, "Cellular" does the reverse.
  if (effect != "Cellular" && effect != "Cellular 2") return;
  const bool gradient = effect == "Cellular 2";
  if (QWidget* g = ControlWidget("GradientEditor1")) g->setVisible(gradient);
  for (const char* cb : {"cb37b", "cb37m1", "cb37m2", "cb37e"}) {
    const int r = GalleryControlIndex(cb);
    if (r >= 0 && FRows[static_cast<size_t>(r)].Box) FRows[static_cast<size_t>(r)].Box->setVisible(!gradient);
  }
}

// ---------------------------------------------------------------- colour buttons and gradient stops

void TFilterGalleryForm::ColorButtonClick(int row) {
  if (FModel.ControlsLoading()) return;
  // The model keeps colours as Windows values with red in the lowest byte, so pure red is 255.
  // They are converted for the dialog and back again for the model.
  const std::optional<QColor> c = ExecColorDialog(this, QColorOfWin(FModel.Values.ValueAt(row)));
  if (c) FModel.Values.SetValueAt(row, WinColorOf(*c));
  RunEffect();  // also when the dialog was cancelled
}

void TFilterGalleryForm::GradientEditorDblClick(int row) {
  auto* e = static_cast<TGradientEditor*>(FRows[static_cast<size_t>(row)].Widget);
  // Without a selected stop there is no colour to edit, so the double click does nothing.
  if (!e || e->Model().SelectedIndex() < 0) return;
  const TColor32 stop = e->Model().SelectedColor();
  const std::optional<QColor> c = ExecColorDialog(this, QColor::fromRgb(stop));
  if (!c) return;
  // The top byte makes the stop opaque whatever it was before: a chosen pure green is set as
  // 0xFF00FF00. A cancelled dialog has returned above, so here, unlike with the colour buttons, it
  // starts no run.
  e->SetSelectedColor(0xFF000000u | c->rgb());
  FModel.Values.SetGradientAt(row, e->Gradient());
  update();
  RunIfIdle();
}

}  // namespace qtx
