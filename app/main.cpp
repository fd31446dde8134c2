#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QSplashScreen>
#include <filesystem>
#include <QPalette>
#include <QStyleFactory>
#include <QTimer>
#include <new>

#include "gr32/bitmap32.h"
#include "ini/ini_file.h"
#include "os/folders.h"
#include "services/app_flags.h"
#include "services/forms/message_box.h"
#include "services/translated_text.h"
#include "services/version.h"
#include "shell/command_line.h"
#include "shell/forms/main_form.h"
#include "tools/forms/render3d_form.h"
#include "shell/forms/single_instance.h"
#include "shell/work_folder.h"
#include "effects/effect_services.h"
#include "engine/engine_instance.h"
#include "textures/preset_store.h"
#include "textures/special_recipes.h"
#include "textures/texture_driver.h"
#include "engine/texture_parameters_state.h"
#include "textures/texture_recipes.h"

namespace {

// Errors that reach the event loop end the operation, not the program.
// What an error that reached the top says to the user.
void ShowMemoryError() {
  qtx::ShowError(nullptr, "An error is occurred. The process is aborted.\n\rPlease, increase your system memory capacity.");
}

void ShowCurrentError() {
  try {
    throw;
  } catch (const qtx::EBitmapSizeError&) {
    ShowMemoryError();
  } catch (const std::bad_alloc&) {
    ShowMemoryError();
  } catch (const std::exception& e) {
    qtx::ShowError(nullptr, QString::fromStdString(e.what()));
  } catch (...) {
    qtx::ShowError(nullptr, "An error is occurred. The process is aborted.");
  }
}

class TApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (...) {
      ShowCurrentError();
    }
    return false;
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

// The splash picture: drawn here, 615 x 300.
QPixmap SplashPicture() {
  QPixmap pm(615, 300);
  QPainter p(&pm);
  QLinearGradient g(0, 0, 615, 300);
  g.setColorAt(0, QColor(0x1E, 0x3C, 0x72));
  g.setColorAt(1, QColor(0x7A, 0x2E, 0x8E));
  p.fillRect(pm.rect(), g);
  for (int i = 0; i < 12; ++i) {
    p.setPen(QPen(QColor(255, 255, 255, 18 + i * 4), 2));
    p.drawEllipse(QPointF(470, 120), 30.0 + i * 14, 30.0 + i * 9);
  }
  QFont f("DejaVu Sans", 34, QFont::Bold);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(40, 70, 540, 80), Qt::AlignLeft | Qt::AlignVCenter, qtx::kApplicationTitle);
  return pm;
}

}  // namespace

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  QApplication::setApplicationName("qtx");
  // No display name: the window system would add it to every title, and the
  // main window's title names the program already ("Pattern Loom - [a.png]"
  // with a maximised document).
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
    qtx::TranslationTable() = qtx::TMainFormQTX::StoredLanguageTexts(ini);
    if (ini.ReadString("User", "Theme", "") == "Dark") {
      st.DarkThemeActive = true;
      ApplyDarkTheme(app);
    } else {
      app.setStyle(QStyleFactory::create("Fusion"));
    }
  } catch (const std::exception& e) {
    // Before the language is known: the box shows the text as it is.
    qtx::ShowError(nullptr, QString::fromStdString(e.what()));
    return 1;
  }

  // The start itself may fail (a system that cannot give the memory the
  // windows need): the user is told, and the program ends.
  try {
    // A splash while the workspace is set up, in the language chosen last.
    QSplashScreen splash(SplashPicture());
    splash.showMessage(
        QString::fromStdString(qtx::TranslatedText("SMsg_Splash", "Initializes the workspace. Please, wait...")),
        Qt::AlignHCenter | Qt::AlignBottom, Qt::white);
    splash.show();
    app.processEvents();

    // Temporary files of an earlier run are of no use any more.
    qtx::ClearWorkFolder();

    // The texture parameters' gradient presets (the user's own copy when the
    // program has written one).
    const std::string presetsMessage =
        qtx::ParametersForm().LoadGradientPresets(qtx::GetExeFolder(), qtx::GetUserDataFolder());
    if (!presetsMessage.empty()) qtx::ShowError(nullptr, QString::fromStdString(presetsMessage));

    // The engine, then the preset store, whose first section it reads, and the
    // texture recipes.
    qtx::SetEffectEngine(&qtx::Cal());
    qtx::SetInstallPath();
    qtx::RegisterSpecialTextureRecipes();
    try {
      qtx::PropertiesForm().SetStore(qtx::GetExeFolder() / qtx::kPresetStoreFile,
                                     qtx::GetUserDataFolder() / qtx::kPresetStoreFile);
    } catch (const std::exception& e) {
      qtx::ShowError(nullptr, QString::fromStdString(e.what()));
    }
    // The P recipes of the texture families.
    qtx::RegisterTextureRecipes();

    qtx::TMainFormQTX mainForm;
    instance.OnText = [&mainForm](const QString& text) { mainForm.WMOpenFile(text); };
    instance.Listen();
    mainForm.RestoreSettings();
    mainForm.show();
    splash.finish(&mainForm);
    const int result = QApplication::exec();
    // The 3D preview owns a GL context: it goes first, while the windows it
    // draws for still exist.
    qtx::FreeRender3DForm();
    return result;
  } catch (...) {
    ShowCurrentError();
    return 1;
  }
}
