#include <QApplication>

#include "shell/forms/main_form.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("qtx");
  QApplication::setApplicationDisplayName(qtx::kApplicationTitle);
  QApplication::setOrganizationName("Corvalin");

  qtx::TMainFormQTX mainForm;
  mainForm.show();
  return QApplication::exec();
}
