#include "services/forms/form_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "ini/ini_file.h"
#include "services/settings_file.h"

namespace qtx {

namespace {

struct TScreenFacts {
  int Ppi = 96, Width = 1920, Height = 1080;
};

TScreenFacts Facts(QWidget* form) {
  TScreenFacts f;
  QScreen* s = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
  if (s) {
    f.Ppi = int(s->logicalDotsPerInch() + 0.5);
    f.Width = s->size().width();
    f.Height = s->size().height();
  }
  return f;
}

}  // namespace

void WriteFormPlacement(QWidget* form, TMemIniFile& ini, const QString& section) {
  const TScreenFacts f = Facts(form);
  const QRect g = form->normalGeometry().isValid() ? form->normalGeometry() : form->geometry();
  TWindowPlacement p;
  p.ShowCmd = form->isMaximized() ? swMaximized : (form->isMinimized() ? swMinimized : swNormal);
  p.Flags = form->isMaximized() ? 2 : 0;
  p.NormalRect = TRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  WritePlacementKeys(ini, section.toStdString(), p, f.Ppi, f.Width, f.Height);
}

void ReadFormPlacement(QWidget* form, const TMemIniFile& ini, const QString& section, bool restoreState) {
  const TScreenFacts f = Facts(form);
  const QRect g = form->geometry();
  TWindowPlacement current;
  current.NormalRect = TRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  const TReadPlacement r = ReadPlacementKeys(ini, section.toStdString(), current, f.Ppi, f.Width, f.Height);
  if (r.PositionStored) {
    const TRect& n = r.Placement.NormalRect;
    if (n.Width() >= 100 && n.Height() >= 80) form->setGeometry(n.Left, n.Top, n.Width(), n.Height());
  }
  if (restoreState && StateFromShowCmd(r.Placement.ShowCmd, TWindowState::Normal) == TWindowState::Maximized) {
    form->setWindowState(form->windowState() | Qt::WindowMaximized);
  }
}

}  // namespace qtx
