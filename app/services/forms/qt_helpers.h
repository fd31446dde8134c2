// Small helpers every window uses: text conversion, the busy cursor.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTimer>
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

// Esc on a dialog's menu bar while no menu is open ends the dialog as Esc
// anywhere else in it does. A menu closed by Esc leaves the bar holding the
// keyboard with its title barely marked: the next Esc is the user's Esc
// for the dialog, not one spent on the bar.
inline void EscPassesTheMenuBar(QMenuBar& bar, QDialog& dialog) {
  class TEscFilter final : public QObject {
   public:
    TEscFilter(QMenuBar& bar, QDialog& dialog) : QObject(&bar), FDialog(dialog) { bar.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape &&
          !QApplication::activePopupWidget())
        QTimer::singleShot(0, &FDialog, &QDialog::reject);  // once the bar has let the keyboard go
      return false;
    }

   private:
    QDialog& FDialog;
  };
  new TEscFilter(bar, dialog);
}

}  // namespace qtx
