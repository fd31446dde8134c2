/*
 * Builds five sliders with captions and two hue strips, and passes their values to Model, which
 * does the colour work. While a slider moves, OnChange refreshes only its caption and, for hue,
 * the lower strip; OnChanged at the end of the slide hands all five values to Model. Each real
 * show starts a session through FormShow, and done() ends it, whichever way the window closes.
 * Captions are built from a template kept with each label, so a new value or a new language can
 * rebuild them.
 */
#include "tools/forms/lut_form.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "services/forms/language_controller.h"
#include "document/forms/slider_control.h"
#include "gr32/qimage_view.h"
#include "document/forms/form_storage.h"
#include "services/forms/help_context.h"
#include "textures/format_slider_caption.h"
#include "services/help_contexts.h"

namespace qtx {

namespace {

constexpr int kStripWidth = 267, kStripHeight = 10;

struct TSliderDesign {
  const char* name;
  const char* label;
  const char* caption;
  int min, max, increment;
};

// The order must match the two pointer arrays in the constructor, which are filled by the same
// index. The ampersand marks the shortcut letter that focuses the slider through the label's
// buddy. The hue caption ends in a degree sign written as UTF-8 bytes, hence fromUtf8 where
// captions are read.
constexpr TSliderDesign kSliders[] = {
    {"SliderBrightness", "Label1", "&Brightness : %", -100, 100, 10},
    {"SliderContrast", "Label2", "&Contrast : %", -100, 100, 10},
    {"SliderGamma", "Label3", "&Gamma : %", -100, 100, 10},
    {"SliderSaturation", "Label4", "&Saturation : %", -100, 100, 10},
    {"SliderHue", "Label5", "&Hue : \xC2\xB0", -180, 180, 20},
};

// The pixels are copied, so the pixmap stays valid when b goes away, as the local strip in
// SliderHueChange does.
QPixmap StripPixmap(const TBitmap32& b) { return QPixmap::fromImage(AsQImage(b).copy()); }

}  // namespace

TLutForm::TLutForm(QWidget* parent, IToolHost* host) : QDialog(parent), Model(host) {
  setObjectName("LutForm");
  setWindowTitle("Adjust Colors");
  setWindowFlag(Qt::Tool);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  SetHelpContext(this, kHelpAdjustColors);

  TSlider** sliders[] = {&SliderBrightness, &SliderContrast, &SliderGamma, &SliderSaturation, &SliderHue};
  QLabel** labels[] = {&Label1, &Label2, &Label3, &Label4, &Label5};
  auto* main = new QVBoxLayout(this);
  for (size_t i = 0; i < std::size(kSliders); ++i) {
    const TSliderDesign& d = kSliders[i];
    auto* slider = new TSlider(this);
    slider->setObjectName(d.name);
    slider->SetMinValue(d.min);
    slider->SetMaxValue(d.max);
    slider->SetIncrement(d.increment);
    slider->SetValue(0);
    slider->setFixedHeight(28);
    slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* label = new QLabel(QString::fromUtf8(d.caption), this);
    label->setObjectName(d.label);
    SetCaptionTemplate(label, QString::fromUtf8(d.caption));
    label->setBuddy(slider);
    label->installEventFilter(this);
    *sliders[i] = slider;
    *labels[i] = label;
    // SliderHue is still null until the last round assigns it just above, so the strips are added
    // once, ahead of the hue slider in the layout.
    if (slider == SliderHue) {
      // The spectrum strips sit between the saturation and the hue slider.
      FSpectrum = HueSpectrum(kStripWidth, kStripHeight);
      Image1 = new QLabel(this);
      Image1->setObjectName("Image1");
      Image2 = new QLabel(this);
      Image2->setObjectName("Image2");
      for (QLabel* strip : {Image1, Image2}) {
        strip->setFixedSize(kStripWidth, kStripHeight);
        strip->setPixmap(StripPixmap(FSpectrum));
        main->addWidget(strip, 0, Qt::AlignHCenter);
      }
    }
    main->addWidget(slider);
    main->addWidget(label);
    connect(slider, &TKvoCustomSlider::OnChange, this, [this](TKvoCustomSlider* s) { SliderValueChange(s); });
    connect(slider, &TKvoCustomSlider::OnChanged, this, [this](TKvoCustomSlider* s) { SliderChanged(s); });
  }
  main->addStretch();

  btnOk = new QPushButton("OK", this);
  btnOk->setObjectName("btnOk");
  btnOk->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  main->addLayout(buttons);
  resize(298, 359);
  FStorage = std::make_unique<TFormStorage>("TLutForm");
  FStorage->Restore(this);
}

// Covers a window destroyed without passing through done(). The body runs while the widgets and
// FStorage still exist.
TLutForm::~TLutForm() { FStorage->Store(this); }

QLabel* TLutForm::LabelOf(TKvoCustomSlider* slider) const {
  if (slider == SliderBrightness) return Label1;
  if (slider == SliderContrast) return Label2;
  if (slider == SliderGamma) return Label3;
  if (slider == SliderSaturation) return Label4;
  if (slider == SliderHue) return Label5;
  return nullptr;
}

// Captions are refreshed directly, so they are right even if setting 0 on a slider already at 0
// reports no change.
void TLutForm::FormShow() {
  Model.FormShow();
  for (TSlider* s : {SliderBrightness, SliderContrast, SliderGamma, SliderSaturation, SliderHue}) {
    s->SetValue(0);
    SliderValueChange(s);
  }
}

void TLutForm::SliderValueChange(TKvoCustomSlider* Sender) {
  QLabel* label = LabelOf(Sender);
  if (!label) return;
  // The template is read, not the label's text, which already holds an earlier value.
  const std::string design = CaptionTemplate(label).toStdString();
  label->setText(QString::fromStdString(FormatSliderCaption(design, Sender->Value())));
  if (Sender == SliderHue) SliderHueChange();
}

// Each shift starts from the untouched FSpectrum, so shifts do not add up: moving from 20 to 40
// shows 40, not 60.
void TLutForm::SliderHueChange() {
  TBitmap32 strip;
  ShiftHueStrip(FSpectrum, strip, SliderHue->Value());
  Image2->setPixmap(StripPixmap(strip));
}

void TLutForm::SliderChanged(TKvoCustomSlider* Sender) {
  Sender->update();
  // Override cursors are stacked, so this call needs its matching restore below.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  Model.SliderChanged(SliderBrightness->Value(), SliderContrast->Value(), SliderGamma->Value(),
                      SliderSaturation->Value(), SliderHue->Value());
  QGuiApplication::restoreOverrideCursor();
}

void TLutForm::LabelClick(QLabel* Sender) {
  if (Sender && Sender->buddy()) Sender->buddy()->setFocus();
}

void TLutForm::btnOkClick() { accept(); }
void TLutForm::btnCancelClick() { reject(); }

void TLutForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous shows come from the window system, such as restoring a minimized window; they must
  // not reset the sliders in mid-session.
  if (!e->spontaneous()) FormShow();
}

// accept() and reject() both end here, and so does closing the frame, which QDialog turns into a
// reject. Model settles the picture before its FormClose.
void TLutForm::done(int r) {
  if (r == QDialog::Accepted) Model.btnOkClick();
  else Model.btnCancelClick();
  Model.FormClose();
  FStorage->Store(this);
  QDialog::done(r);
}

bool TLutForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress)
    if (auto* label = qobject_cast<QLabel*>(watched)) LabelClick(label);
  // A caption in another language: the label shows it with its value.
  if (CaptionTemplateChanged(*event))
    for (TSlider* s : {SliderBrightness, SliderContrast, SliderGamma, SliderSaturation, SliderHue})
      if (LabelOf(s) == watched) SliderValueChange(s);
  return QDialog::eventFilter(watched, event);
}

}  // namespace qtx
