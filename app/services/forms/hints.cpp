/*
 * Splits a hint at its first '|' into the tool tip and status tip of an action or widget, and
 * joins the two again when the hint is read back.
 */
#include "services/forms/hints.h"

#include <QAction>
#include <QWidget>

namespace qtx {

namespace {

QString Joined(const QString& shortPart, const QString& longPart) {
  // Equal parts come from a hint without '|', so "Save" is read back as "Save", not "Save|Save".
  if (longPart == shortPart) return shortPart;
  return shortPart + '|' + longPart;
}

}  // namespace

QString ShortHint(const QString& hint) {
  const qsizetype bar = hint.indexOf('|');
  return bar < 0 ? hint : hint.left(bar);
}

QString LongHint(const QString& hint) {
  const qsizetype bar = hint.indexOf('|');
  // Later bars stay in the long part: "a|b|c" gives "b|c".
  return bar < 0 ? hint : hint.mid(bar + 1);
}

void SetHint(QAction& action, const QString& hint) {
  action.setToolTip(ShortHint(hint));
  action.setStatusTip(LongHint(hint));
}

void SetHint(QWidget& widget, const QString& hint) {
  widget.setToolTip(ShortHint(hint));
  widget.setStatusTip(LongHint(hint));
}

QString HintOf(const QAction& action) {
  // Without a tool tip of its own, an action's tool tip is its text without
  // '&' and "...".
  const QString own = QString(action.text()).remove("...").remove('&');
  // For the text "&Open..." a tool tip of "Open" counts as none.
  const QString shortPart = action.toolTip() == own ? QString() : action.toolTip();
  if (action.statusTip().isEmpty()) return shortPart;
  return Joined(shortPart, action.statusTip());
}

QString HintOf(const QWidget& widget) {
  if (widget.statusTip().isEmpty()) return widget.toolTip();
  return Joined(widget.toolTip(), widget.statusTip());
}

void ReplaceHint(QAction& action, const QString& hint) {
  // SetHint would copy a one-part hint into the status tip as well.
  if (action.statusTip().isEmpty() && !hint.contains('|'))
    action.setToolTip(hint);
  else
    SetHint(action, hint);
}

void ReplaceHint(QWidget& widget, const QString& hint) {
  if (widget.statusTip().isEmpty() && !hint.contains('|'))
    widget.setToolTip(hint);
  else
    SetHint(widget, hint);
}

}  // namespace qtx
