#include <QApplication>
#include <QMessageBox>
#include <QPalette>
#include <QStyleFactory>
#include <QTimer>
#include <new>

#include "gr32/bitmap32.h"
#include "ini/ini_file.h"
#include "os/folders.h"
#include "shell/app_flags.h"
#include "shell/command_line.h"
#include "shell/forms/main_form.h"
#include "shell/forms/message_box.h"
#include "shell/forms/single_instance.h"

namespace {

// Errors that reach the event loop end the operation, not the program.
class TApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const qtx::EBitmapSizeError&) {
      ShowMemoryError();
    } catch (const std::bad_alloc&) {
      ShowMemoryError();
    } catch (const std::exception& e) {
      qtx::ShowError(nullptr, QString::fromStdString(e.what()));
    } catch (...) {
      qtx::ShowError(nullptr, "An error is occurred. The process is aborted.");
    }
    return false;
  }

 private:
  static void ShowMemoryError() {
    qtx::ShowError(nullptr, "An error is occurred. The process is aborted.\n\rPlease, increase your system memory capacity.");
  }
};

void ApplyDarkTheme(QApplication& app) {
  app.setStyle(QStyleFactory::create("Fusion"));
  QPalette p;
  p.setColor(QPalette::Window, QColor(0x3A, 0x3D, 0x41));
  p.setColor(QPalette::WindowText, QColor(0xE6, 0xE6, 0xE6));
  p.setColor(QPalette::Base, QColor(0x2B, 0x2D, 0x30));
  p.setColor(QPalette::AlternateBase, QColor(0x35, 0x37, 0x3A));
  p.setColor(QPalette::Text, QColor(0xE6, 0xE6, 0xE6));
  p.setColor(QPalette::Button, QColor(0x45, 0x48, 0x4C));
  p.setColor(QPalette::ButtonText, QColor(0xE6, 0xE6, 0xE6));
  p.setColor(QPalette::Highlight, QColor(0x5A, 0x7F, 0xB0));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::ToolTipBase, QColor(0x45, 0x48, 0x4C));
  p.setColor(QPalette::ToolTipText, QColor(0xE6, 0xE6, 0xE6));
  app.setPalette(p);
}

}  // namespace

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  QApplication::setApplicationName("qtx");
  QApplication::setApplicationDisplayName(qtx::kApplicationTitle);
  QApplication::setOrganizationName("Corvalin");

  qtx::TProgramState& st = qtx::ProgramState();
  for (int i = 1; i < argc; ++i) st.CommandLine.emplace_back(argv[i]);
  st.CommandLineCount = int(st.CommandLine.size());

  // One copy per user: a second start hands its file over and ends.
  qtx::TMainInstance instance;
  const QString joined = QString::fromStdString(qtx::TrimRightBlanks(qtx::JoinCommandLine(st.CommandLine)));
  if (instance.HandOver(joined)) return 0;

  try {
    qtx::TMemIniFile ini(qtx::DefaultSettingsIniPath());
    if (ini.ReadString("User", "Theme", "") == "Dark") {
      st.DarkThemeActive = true;
      ApplyDarkTheme(app);
    } else {
      app.setStyle(QStyleFactory::create("Fusion"));
    }
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, qtx::kApplicationTitle, QString::fromStdString(e.what()));
    return 1;
  }

  qtx::TMainFormQTX mainForm;
  instance.OnText = [&mainForm](const QString& text) {
    const std::string path = qtx::TrimRightBlanks(text.toStdString());
    if (!path.empty()) qtx::ProgramState().PendingFiles.push_back(path);
    mainForm.raise();
    mainForm.activateWindow();
  };
  instance.Listen();
  mainForm.RestoreSettings();
  mainForm.show();
  return QApplication::exec();
}
