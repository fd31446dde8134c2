// Small helpers every window uses: text conversion, the busy cursor.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QString>
#include <QToolButton>
#include <string>

namespace qtx {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }

// The hourglass for the lifetime of the object, also when an exception
// leaves the scope.
class TBusyCursor {
 public:
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// A small tool button with its object name, caption and hint.
inline QToolButton* NewToolButton(QWidget* parent, const char* name, const char* text, const char* hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(hint);
  b->setMinimumWidth(32);
  return b;
}

// An editable list box takes a typed text as it is typed: it never completes
// it from its list (a typed 7 stays 7, not 70) and never adds it to the list.
inline void TakeTextAsTyped(QComboBox& box) {
  box.setInsertPolicy(QComboBox::NoInsert);
  box.setCompleter(nullptr);
}

}  // namespace qtx
