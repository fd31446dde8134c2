// The main window's Image menu.
#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QSpinBox>
#include <QUrl>
#include <optional>

#include "codecs/bmp_codec.h"
#include "document/forms/image_size_forms.h"
#include "document/forms/view_form.h"
#include "document/layer_commands.h"
#include "ini/ini_file.h"
#include "os/folders.h"
#include "services/forms/modal_dialogs.h"
#include "services/forms/message_box.h"
#include "shell/forms/main_form.h"
#include "services/forms/hints.h"

namespace qtx {

namespace fs = std::filesystem;

namespace {

// Runs the desktop's settings command with these arguments, through no
// shell, for 10 seconds at most: what it printed, or nothing when it could
// not run or failed.
std::optional<QString> RunDesktopSetting(const QStringList& args) {
  QProcess p;
  p.start("gsettings", args);
  if (!p.waitForFinished(10000)) {
    p.kill();
    p.waitForFinished(1000);
    return std::nullopt;
  }
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A string value as the settings command prints it ('text', with \ and \'
// escaped), as the text itself.
QString SettingText(const QString& printed) {
  if (printed.size() < 2 || !printed.startsWith('\'') || !printed.endsWith('\'')) return printed;
  QString out;
  const QString inner = printed.mid(1, printed.size() - 2);
  for (int i = 0; i < inner.size(); ++i) {
    if (inner[i] == '\\' && i + 1 < inner.size()) ++i;
    out += inner[i];
  }
  return out;
}

}  // namespace

void TMainFormQTX::BuildImageMenu() {
  QAction* resize = mnImage->addAction("Re&size Image...");
  resize->setObjectName("mnResize");
  connect(resize, &QAction::triggered, this, &TMainFormQTX::mnResizeClick);
  QAction* expand = mnImage->addAction("&Expand Canvas...");
  expand->setObjectName("mnExpand");
  connect(expand, &QAction::triggered, this, &TMainFormQTX::mnExpandClick);
  // "&Crop to Selection" (mnCrop2): the Selection menu's command (mCrop),
  // enabled when it is.
  QAction* crop = mnImage->addAction(mCrop->text());
  crop->setObjectName("mnCrop2");
  auto follow = [crop, this] {
    crop->setEnabled(mCrop->isEnabled());
    crop->setVisible(mCrop->isVisible());
  };
  follow();
  connect(mCrop, &QAction::changed, crop, follow);
  connect(crop, &QAction::triggered, mCrop, [this] { mCrop->trigger(); });
  QMenu* wallpaper = mnImage->addMenu("Set as &Wallpaper");
  wallpaper->setObjectName("mnWallpaper");
  QAction* tiled = wallpaper->addAction("&Tiled");
  tiled->setObjectName("mnTiled");
  connect(tiled, &QAction::triggered, this, &TMainFormQTX::mnTiledClick);
  QAction* centred = wallpaper->addAction("&Centered");
  centred->setObjectName("mnCenter");
  connect(centred, &QAction::triggered, this, &TMainFormQTX::mnCenterClick);
  mnImage->addSeparator();
  BuildRotateMenu();
  mnImage->addSeparator();
  mnFreeTransform = AddCommand(mnImage, "Free &Transform", "mnFreeTransform", [this] { mnFreeTransformClick(true); });
  SetHint(*mnFreeTransform, "Rotate and Skew");
  BuildToolMenus();
}

void TMainFormQTX::mnResizeClick() {
  TView* v = ActiveView();
  if (!v) return;
  TDocument& d = v->Doc();
  ResizeForm->OldImageWidth = d.Background.Width();
  ResizeForm->OldImageHeight = d.Background.Height();
  ResizeForm->TargetBitmap = &d.Background;
  if (ExecModal(*ResizeForm) == QDialog::Accepted) {
    TBusyScope busy;
    ResizeImage(d, ResizeForm->ImageWidth->value(), ResizeForm->ImageHeight->value(), ResizeForm->StretchFilter);
  }
  ResizeForm->TargetBitmap = nullptr;
  AfterLayerChange(*v);
}

void TMainFormQTX::mnExpandClick() {
  TView* v = ActiveView();
  if (!v) return;
  TDocument& d = v->Doc();
  ExpandForm->SetActualSize(d.Background.Width(), d.Background.Height());
  if (ExecModal(*ExpandForm) != QDialog::Accepted) return;
  TBusyScope busy;
  ExpandCanvas(d, ExpandForm->NewWidth(), ExpandForm->NewHeight(), ExpandForm->ImageLeft->value(),
               ExpandForm->ImageTop->value(), ExpandForm->FillColor());
  AfterLayerChange(*v);
}

void TMainFormQTX::mnTiledClick() { SetAsWallpaper(true); }

void TMainFormQTX::mnCenterClick() { SetAsWallpaper(false); }

void TMainFormQTX::SetAsWallpaper(bool tiled) {
  TView* v = ActiveView();
  if (!v) return;
  TBusyScope busy;
  TBitmap32 picture;
  v->Doc().PaintTo(picture);
  fs::path file;
  try {
    file = DefaultSettingsIniPath().parent_path() / "qtxdesktop.bmp";
    SaveBitmap32ToBmp(file, picture);
  } catch (const std::exception& e) {
    ShowError(this, e.what());
    return;
  }
  // The desktop's own setting, where the desktop has one. A desktop without
  // its settings service takes the values and forgets them at once, so the
  // picture counts as set only when the setting reads it back.
  const QString uri = QUrl::fromLocalFile(QString::fromStdString(file.string())).toString();
  const QString schema = "org.gnome.desktop.background";
  const bool set = RunDesktopSetting({"set", schema, "picture-uri", uri}) &&
                   RunDesktopSetting({"set", schema, "picture-options", tiled ? "wallpaper" : "centered"}) &&
                   SettingText(RunDesktopSetting({"get", schema, "picture-uri"}).value_or(QString())) == uri;
  if (set) {
    // The dark style's picture too, where the desktop has one.
    RunDesktopSetting({"set", schema, "picture-uri-dark", uri});
  } else {
    ShowMessage(this, "The desktop wallpaper cannot be set from here; the picture is saved as " +
                          QString::fromStdString(file.string()) + ".");
  }
}

}  // namespace qtx
