// Hints as the program writes them: "short|long". The short part is the tool
// tip shown beside the control; the long part is what the main window's
// message panel says while the mouse is over the control or its menu item.
// A hint without '|' is both; a hint ending in '|' has no long part.
#pragma once

#include <QString>

class QAction;
class QWidget;

namespace qtx {

QString ShortHint(const QString& hint);
QString LongHint(const QString& hint);

// The tool tip and the status text of an action or a control from one hint
// (the tool buttons of an action take both from it).
void SetHint(QAction& action, const QString& hint);
void SetHint(QWidget& widget, const QString& hint);

// The hint as it was given, from the tool tip and the status text; empty for
// an action whose tool tip is only its own text.
QString HintOf(const QAction& action);
QString HintOf(const QWidget& widget);

// A new hint (a translation) for an action or a control: one that had a tool
// tip alone keeps a tool tip alone unless the new hint has two parts.
void ReplaceHint(QAction& action, const QString& hint);
void ReplaceHint(QWidget& widget, const QString& hint);

}  // namespace qtx
