// The program's own track bar: a ruler strip, a thumb that moves along it,
// optional tick marks, bevel and focus rectangle. Dialogs listen to OnChange
// (the value moved) and OnChanged (a user gesture ended).
//
// TKvoCustomSlider holds the behaviour (through TSliderModel in core) and the
// painting; TSlider publishes the properties. Forms use TSlider.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <memory>

#include "document/slider_model.h"

class QTimer;
class QPainter;

namespace qtx {

class TKvoCustomSlider : public QWidget {
  Q_OBJECT

 public:
  explicit TKvoCustomSlider(QWidget* parent = nullptr);
  ~TKvoCustomSlider() override;

  // --- properties (defaults: 0, 100, 10, 0) ---
  int MinValue() const { return FModel->MinValue(); }
  void SetMinValue(int v) { FModel->SetMinValue(v); }
  int MaxValue() const { return FModel->MaxValue(); }
  void SetMaxValue(int v) { FModel->SetMaxValue(v); }
  int Increment() const { return FModel->Increment(); }
  // Throws ESliderError outside 1..(MaxValue - MinValue).
  void SetIncrement(int v) { FModel->SetIncrement(v); }
  int Value() const { return FModel->Value(); }
  void SetValue(int v) { FModel->SetValue(v); }

  TSliderOrientation Orientation() const { return FModel->Orientation(); }
  // Outside loading the control's width and height are exchanged.
  void SetOrientation(TSliderOrientation o);
  TSliderOptions Options() const { return FModel->Options(); }
  void SetOptions(TSliderOptions o) { FModel->SetOptions(o); }
  int EdgeSize() const { return FModel->EdgeSize(); }
  void SetEdgeSize(int v) { FModel->SetEdgeSize(v); }
  int NumThumbStates() const { return FModel->NumThumbStates(); }
  void SetNumThumbStates(int n) { FModel->SetNumThumbStates(n); }
  TBevelCut BevelStyle() const { return FModel->BevelStyle(); }
  void SetBevelStyle(TBevelCut b) { FModel->SetBevelStyle(b); }
  int SilderLooks() const { return FModel->SilderLooks(); }
  void SetSilderLooks(int look) { FModel->SetSilderLooks(static_cast<uint8_t>(look)); }
  // The background; the parent's background colour unless set. Painting in
  // the dark theme sets it to RGB(39, 39, 39).
  QColor Color() const;
  void SetColor(const QColor& c);

  // The pictures of the four slots. A null image brings back the look's own.
  QImage Image(TSliderImage slot) const;
  void SetImage(TSliderImage slot, const QImage& img);
  QImage ImageHThumb() const { return Image(siHThumb); }
  void SetImageHThumb(const QImage& i) { SetImage(siHThumb, i); }
  QImage ImageHRuler() const { return Image(siHRuler); }
  void SetImageHRuler(const QImage& i) { SetImage(siHRuler, i); }
  QImage ImageVThumb() const { return Image(siVThumb); }
  void SetImageVThumb(const QImage& i) { SetImage(siVThumb, i); }
  QImage ImageVRuler() const { return Image(siVRuler); }
  void SetImageVRuler(const QImage& i) { SetImage(siVRuler, i); }

  // While loading, range checks are relaxed and resizes do not lay out.
  void BeginLoading() { FModel->BeginLoading(); }
  void EndLoading();

  // The painter of the paint in progress (null outside painting); an
  // OnDrawPoints handler draws with it.
  QPainter* Canvas() const { return FCanvas; }
  // Tick marks every PointsStep values (widened until 4 pixels apart).
  void DefaultDrawPoints(int PointsStep, int PointsHeight, int ExtremePointsHeight);

  // The model, brought to the control's current size.
  TSliderModel& Model();
  bool TrackTimerActive() const;

  QSize sizeHint() const override;

 signals:
  void OnChange(qtx::TKvoCustomSlider* Sender);
  void OnChanged(qtx::TKvoCustomSlider* Sender);
  // When connected, replaces the default tick marks.
  void OnDrawPoints(qtx::TKvoCustomSlider* Sender);
  void OnMouseWheelUp(qtx::TKvoCustomSlider* Sender);
  void OnMouseWheelDown(qtx::TKvoCustomSlider* Sender);

 protected:
  // For sliders with a model of their own kind.
  TKvoCustomSlider(std::unique_ptr<TSliderModel> model, QWidget* parent);

  virtual void DoChange();
  virtual void DoChanged();

  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void Init();
  void SyncSize();
  void UpdateSizePolicy();
  void DrawThumb(QPainter& p, const TPoint& at, bool second);

  std::unique_ptr<TSliderModel> FModel;
  QTimer* FTrackTimer = nullptr;
  QPainter* FCanvas = nullptr;
  QColor FColor;
};

// The slider every form uses: publishes the properties.
class TSlider : public TKvoCustomSlider {
  Q_OBJECT
  Q_PROPERTY(int MinValue READ MinValue WRITE SetMinValue)
  Q_PROPERTY(int MaxValue READ MaxValue WRITE SetMaxValue)
  Q_PROPERTY(int Increment READ Increment WRITE SetIncrement)
  Q_PROPERTY(int Value READ Value WRITE SetValue)
  Q_PROPERTY(int EdgeSize READ EdgeSize WRITE SetEdgeSize)
  Q_PROPERTY(int NumThumbStates READ NumThumbStates WRITE SetNumThumbStates)
  Q_PROPERTY(int SilderLooks READ SilderLooks WRITE SetSilderLooks)
  Q_PROPERTY(QColor Color READ Color WRITE SetColor)
  Q_PROPERTY(QImage ImageHThumb READ ImageHThumb WRITE SetImageHThumb)
  Q_PROPERTY(QImage ImageHRuler READ ImageHRuler WRITE SetImageHRuler)
  Q_PROPERTY(QImage ImageVThumb READ ImageVThumb WRITE SetImageVThumb)
  Q_PROPERTY(QImage ImageVRuler READ ImageVRuler WRITE SetImageVRuler)

 public:
  explicit TSlider(QWidget* parent = nullptr) : TKvoCustomSlider(parent) {}
};

}  // namespace qtx
