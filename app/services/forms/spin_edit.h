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
// - '.' is the decimal separator.
#pragma once

#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QValidator>
#include <optional>

namespace qtx {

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
};

}  // namespace qtx
