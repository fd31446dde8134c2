// The program's number boxes. Every window takes typed numbers by the same
// rules:
// - digits are never dropped as they are typed: a box takes as many digits
//   as its range's widest end has ("30000" can be typed where 15000 is the
//   most), and a sign where the range has that side;
// - a value past the range counts as the range's nearest end at once (what
//   the box reads, so an OK by any way takes it) and shows as that end once
//   the typing is confirmed (Tab, Enter, leaving the box);
// - a value that more digits could still bring into the range (a 1 where the
//   range starts at 2) waits, and becomes the nearest end when confirmed;
// - '.' is the decimal separator;
// - the keys of a value typed in a row are never held behind the work its
//   change starts (a preview, a redraw): the box reads the value typed at
//   once, but tells its change (valueChanged) once the typing pauses, is
//   confirmed (Tab, Enter, leaving the box), or the user does anything else
//   (a click, another key, a short-cut), so that the work runs for the value
//   typed and before anything that comes after it.
#pragma once

#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTimer>
#include <QValidator>
#include <functional>
#include <optional>

namespace qtx {

// How long a pause in the typing is before a typed value's change is told.
inline constexpr int kTypingPauseMs = 350;

// What a number box does while a value is typed into it (above): it holds
// the box's change signals during a typing key and tells the change later
// through `tell`, which emits them; `value` reads the box.
class TTypedChange final : public QObject {
 public:
  TTypedChange(QAbstractSpinBox& box, std::function<double()> value, std::function<void()> tell);
  // The box's key; `handle` hands it to the box's own handling.
  void Key(QKeyEvent* e, const std::function<void()>& handle);
  // The box loses the keyboard (before its own handling of that).
  void FocusOut();
  // The value typed has been told (the box told a change).
  void Told();
  bool Holding() const { return FHolding; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Hold();
  // Holds no more, without telling.
  void Release();
  void Tell();
  bool TypingKey(const QKeyEvent& e) const;

  QAbstractSpinBox& FBox;
  std::function<double()> FValue;
  std::function<void()> FTell;
  QTimer FPause;
  bool FHolding = false;
  // The box's value when its change was last told.
  double FTold = 0;
};

// The rules above, on a box's text without its prefix and suffix.
struct TNumberRange {
  double Min = 0;
  double Max = 0;
  int Decimals = 0;
};
QValidator::State TypedNumberState(const QString& text, const TNumberRange& range);
// The number a text holds ('+' allowed in front), or nothing.
std::optional<double> TypedNumber(const QString& text, const TNumberRange& range);

// A whole-number box.
class TSpinEdit : public QSpinBox {
  Q_OBJECT

 public:
  explicit TSpinEdit(QWidget* parent = nullptr);
  // Named, with its range and first value.
  TSpinEdit(QWidget* parent, const char* name, int min, int max, int value);

  // A value the program shows: one the box holds already leaves its text as
  // it is, so that a value being typed (a 1 on its way to 150) is not
  // written over by controls shown again meanwhile.
  void ShowValue(int v);

 protected:
  QValidator::State validate(QString& text, int& pos) const override;
  void fixup(QString& text) const override;
  int valueFromText(const QString& text) const override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  TTypedChange* FTyped = nullptr;
};

// A box with decimals.
class TFloatSpinEdit : public QDoubleSpinBox {
  Q_OBJECT

 public:
  explicit TFloatSpinEdit(QWidget* parent = nullptr);

 protected:
  QValidator::State validate(QString& text, int& pos) const override;
  void fixup(QString& text) const override;
  double valueFromText(const QString& text) const override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  TTypedChange* FTyped = nullptr;
};

}  // namespace qtx
