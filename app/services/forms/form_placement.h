// Window placement in the settings file: each form keeps its position, size
// and state in a section named after its class, written when it closes and
// read when it is created.
#pragma once

#include <QString>

class QWidget;

namespace qtx {

class TMemIniFile;

// Stores the window's placement into `section` of the settings text.
void WriteFormPlacement(QWidget* form, TMemIniFile& ini, const QString& section);
// Restores it: the position only when it was stored at this pixel density,
// the state (normal, maximised) unless `restoreState` is false (the main
// window maximises itself in its start-up check). A minimised state is not
// restored.
void ReadFormPlacement(QWidget* form, const TMemIniFile& ini, const QString& section, bool restoreState = true);

}  // namespace qtx
