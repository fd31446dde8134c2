/*
 * Turns the text typed into a number box into a value within its range, and delays the box's
 * change signals while typing goes on. The validate, fixup and valueFromText overrides strip
 * prefix and suffix, then rely on the same two parsing functions, so they agree on what counts as
 * a number. Keys go through TTypedChange::Key, which lets the box take the value silently and
 * starts a hold. The hold ends by a pause, a confirmation or another user action, and the change
 * is then emitted if the value differs from the one last told.
 */
#include "services/forms/spin_edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace qtx {

namespace {

// How many digits the range's widest end has before its point.
int WholeDigits(const TNumberRange& r) {
  // The end with the larger magnitude decides: -100 to 50 gives 3 digits, and a range within 0 to
  // 0.5 still gives 1.
  double m = std::max(std::fabs(r.Min), std::fabs(r.Max));
  int digits = 1;
  while (m >= 10) {
    m /= 10;
    ++digits;
  }
  return digits;
}

// A box's text without its prefix and suffix (typed over, a suffix may have
// lost its blank).
QString Stripped(QString text, const QString& prefix, const QString& suffix) {
  // The exact form is tried before the trimmed one, and only one is removed: with the suffix "
  // px", both "12 px" and "12px" leave "12".
  for (const QString& p : {prefix, prefix.trimmed()}) {
    if (!p.isEmpty() && text.startsWith(p)) {
      text.remove(0, p.size());
      break;
    }
  }
  for (const QString& s : {suffix, suffix.trimmed()}) {
    if (!s.isEmpty() && text.endsWith(s)) {
      text.chop(s.size());
      break;
    }
  }
  return text.trimmed();
}

double Held(double v, const TNumberRange& r) { return std::clamp(v, r.Min, r.Max); }

}  // namespace

// Reads syntax only; range and number of decimals are left to the callers. "-2.5" gives whole 2
// and fraction 5 * 0.1, negated at the end; a lone sign or point has no digits and gives nothing.
std::optional<double> TypedNumber(const QString& text, const TNumberRange& r) {
  const QString t = text.trimmed();
  int i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  double whole = 0, fraction = 0, scale = 1;
  bool point = false, digits = false;
  for (; i < t.size(); ++i) {
    const QChar c = t[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      if (point) {
        scale /= 10;
        fraction += (c.unicode() - '0') * scale;
      } else {
        whole = whole * 10 + (c.unicode() - '0');
      }
    } else if (c == '.' && !point && r.Decimals > 0) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  const double v = whole + fraction;
  return negative ? -v : v;
}

QValidator::State TypedNumberState(const QString& text, const TNumberRange& r) {
  const QString t = text.trimmed();
  int i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    // A sign only where the range has that side.
    if (t[i] == '-' ? r.Min >= 0 : r.Max <= 0) return QValidator::Invalid;
    ++i;
  }
  int whole = 0, fraction = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    const QChar c = t[i];
    if (c >= '0' && c <= '9')
      ++(point ? fraction : whole);
    else if (c == '.' && !point && r.Decimals > 0)
      point = true;
    else
      return QValidator::Invalid;
  }
  // Leading zeros count as digits too. With 2 to 150, "200" passes here and is Acceptable below,
  // "1" is Intermediate, and "1000" is refused.
  if (whole > WholeDigits(r) || fraction > r.Decimals) return QValidator::Invalid;
  const std::optional<double> v = TypedNumber(t, r);
  if (!v) return QValidator::Intermediate;  // nothing yet, a sign or a point
  if (*v >= r.Min && *v <= r.Max) return QValidator::Acceptable;
  // Past an end that more digits only go further past: that end.
  if ((*v > r.Max && *v > 0) || (*v < r.Min && *v < 0)) return QValidator::Acceptable;
  // More digits may still bring it in (a 1 where the range starts at 2).
  return QValidator::Intermediate;
}

// ---------------------------------------------------------------- typing

TTypedChange::TTypedChange(QAbstractSpinBox& box, std::function<double()> value, std::function<void()> tell)
    : QObject(&box), FBox(box), FValue(std::move(value)), FTell(std::move(tell)) {
  FPause.setSingleShot(true);
  FPause.setInterval(kTypingPauseMs);
  connect(&FPause, &QTimer::timeout, this, [this] {
    if (FBox.isVisible())
      Tell();
    else
      Release();
  });
  FTold = FValue();
}

// Cursor keys count as typing, so moving within the text does not end the hold. Up, Down and Tab
// carry no printable text and do not count, nor does anything with Ctrl, Alt or Meta.
bool TTypedChange::TypingKey(const QKeyEvent& e) const {
  if (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  switch (e.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
      return true;
    default:
      break;
  }
  const QString t = e.text();
  return !t.isEmpty() && t.at(0).isPrint();
}

void TTypedChange::Key(QKeyEvent* e, const std::function<void()>& handle) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // Enter confirms the typing: the box tells the value itself.
    Release();
    handle();
    return;
  }
  // The typed value is told before the key acts, so a step by Up starts from a value that
  // listeners already know.
  if (FBox.isReadOnly() || !TypingKey(*e)) {
    Tell();
    handle();
    return;
  }
  {
    // The box's value changes under the blocker but valueChanged does not get out, so Told is not
    // run and FTold keeps the earlier value for the comparison below.
    const QSignalBlocker held(&FBox);
    handle();
  }
  // With 20 told and a range from 0, Backspace leaves 2 and starts a hold; typing 0 makes it 20
  // again and ends the hold with nothing to tell.
  if (FValue() != FTold)
    Hold();
  else
    Release();  // typed back to the value told
}

void TTypedChange::FocusOut() {
  // If interpretText changes the value, its valueChanged runs Told, which ends the hold, and the
  // Tell after it does nothing. The change is so told once.
  if (!FHolding) return;
  // The box shows the value it took before the work for it runs.
  FBox.interpretText();
  Tell();
}

void TTypedChange::Told() {
  FTold = FValue();
  Release();
}

void TTypedChange::Hold() {
  // The application-wide filter is there exactly while FHolding is set; further keys only restart
  // the pause.
  if (!FHolding) qApp->installEventFilter(this);
  FHolding = true;
  FPause.start();
}

void TTypedChange::Release() {
  if (FHolding) qApp->removeEventFilter(this);
  FHolding = false;
  FPause.stop();
}

void TTypedChange::Tell() {
  if (!FHolding) return;
  // The hold ends before FTell runs, since the work that the signal starts may handle events and
  // come back here; it then finds nothing held.
  Release();
  if (FValue() != FTold) FTell();
}

bool TTypedChange::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress:
      // The box's own keys are its own to tell (a key reaches the window
      // before its control: the control says).
      if (watched->isWidgetType() && watched != &FBox) Tell();
      break;
    case QEvent::ShortcutOverride: {
      // A short-cut acts without the key reaching the box: it is told
      // first. Keys that go on to the box (offered to it, then to its
      // parents) are the box's.
      const auto* key = static_cast<QKeyEvent*>(e);
      const bool confirms = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                            key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
      // Ctrl with a letter is no typing key, so the value is told before that short-cut acts.
      if (QApplication::focusWidget() == &FBox && (TypingKey(*key) || confirms)) break;
      Tell();
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::Wheel:
    case QEvent::Close:
      Tell();
      break;
    default:
      break;
  }
  // The event is never consumed: it goes on to its receiver after the change has been told.
  return false;
}

// ---------------------------------------------------------------- TSpinEdit

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {
  FTyped = new TTypedChange(*this, [this] { return double(value()); }, [this] {
    emit textChanged(lineEdit()->displayText());
    emit valueChanged(value());
  });
  // Connected in the constructor, so Told runs before slots connected later. Changes by setValue
  // come through here too and end a hold.
  connect(this, &QSpinBox::valueChanged, FTyped, [typed = FTyped] { typed->Told(); });
}

TSpinEdit::TSpinEdit(QWidget* parent, const char* name, int min, int max, int value) : TSpinEdit(parent) {
  setObjectName(name);
  // The range comes first, because setValue clamps to the range in force, which is 0 to 99 by
  // default.
  setRange(min, max);
  setValue(value);
}

void TSpinEdit::keyPressEvent(QKeyEvent* e) {
  FTyped->Key(e, [this, e] { QSpinBox::keyPressEvent(e); });
}

void TSpinEdit::focusOutEvent(QFocusEvent* e) {
  // Told before the base handling, which emits editingFinished, so listeners get the value's
  // change first.
  FTyped->FocusOut();
  QSpinBox::focusOutEvent(e);
}

void TSpinEdit::ShowValue(int v) {
  if (v != value()) setValue(v);
}

QValidator::State TSpinEdit::validate(QString& text, int&) const {
  return TypedNumberState(Stripped(text, prefix(), suffix()), {double(minimum()), double(maximum()), 0});
}

// Qt calls this for text that is not yet Acceptable when it is confirmed: with 2 to 150, "1"
// becomes "2", prefix and suffix put back. Text without a number is left alone.
void TSpinEdit::fixup(QString& text) const {
  const TNumberRange r{double(minimum()), double(maximum()), 0};
  if (const std::optional<double> v = TypedNumber(Stripped(text, prefix(), suffix()), r))
    text = prefix() + textFromValue(int(Held(*v, r))) + suffix();
}

int TSpinEdit::valueFromText(const QString& text) const {
  const TNumberRange r{double(minimum()), double(maximum()), 0};
  const std::optional<double> v = TypedNumber(Stripped(text, prefix(), suffix()), r);
  // With 150 as the most, "200" reads as 150; text without a number keeps the present value.
  // Clamping comes before the cast, so the result fits an int.
  return v ? int(Held(*v, r)) : value();
}

// ---------------------------------------------------------------- TFloatSpinEdit

TFloatSpinEdit::TFloatSpinEdit(QWidget* parent) : QDoubleSpinBox(parent) {
  // TypedNumber takes no other separator, so text that textFromValue wrote with a comma would be
  // refused.
  setLocale(QLocale::c());  // "." as the decimal separator
  FTyped = new TTypedChange(*this, [this] { return value(); }, [this] {
    emit textChanged(lineEdit()->displayText());
    emit valueChanged(value());
  });
  connect(this, &QDoubleSpinBox::valueChanged, FTyped, [typed = FTyped] { typed->Told(); });
}

void TFloatSpinEdit::keyPressEvent(QKeyEvent* e) {
  FTyped->Key(e, [this, e] { QDoubleSpinBox::keyPressEvent(e); });
}

void TFloatSpinEdit::focusOutEvent(QFocusEvent* e) {
  FTyped->FocusOut();
  QDoubleSpinBox::focusOutEvent(e);
}

QValidator::State TFloatSpinEdit::validate(QString& text, int&) const {
  return TypedNumberState(Stripped(text, prefix(), suffix()), {minimum(), maximum(), decimals()});
}

void TFloatSpinEdit::fixup(QString& text) const {
  // With a range from 0.5 and two decimals, "0.2" becomes "0.50".
  const TNumberRange r{minimum(), maximum(), decimals()};
  if (const std::optional<double> v = TypedNumber(Stripped(text, prefix(), suffix()), r))
    text = prefix() + textFromValue(Held(*v, r)) + suffix();
}

double TFloatSpinEdit::valueFromText(const QString& text) const {
  const TNumberRange r{minimum(), maximum(), decimals()};
  const std::optional<double> v = TypedNumber(Stripped(text, prefix(), suffix()), r);
  // With 2.5 as the most, "9" reads as 2.5 at once, while the text stays as typed until it is
  // confirmed.
  return v ? Held(*v, r) : value();
}

}  // namespace qtx
