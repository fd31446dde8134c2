#include "services/forms/program_icons.h"

#include <QAction>
#include <QCoreApplication>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <string>

#include "os/folders.h"

namespace qtx {

namespace {

// The icons read so far. A child of the application object, so that the
// pixmaps go before the GUI they belong to.
class TProgramIconStore : public QObject {
 public:
  using QObject::QObject;
  QHash<QString, QIcon> Icons;
};

TProgramIconStore* ProgramIconStore() {
  static QPointer<TProgramIconStore> store;
  if (!store) store = new TProgramIconStore(QCoreApplication::instance());
  return store;
}

QIcon ProgramIconFromDisk(const std::string& name) {
  const std::filesystem::path folder = GetExeFolder() / "Data" / "Icons";
  QIcon icon;
  for (const int side : kProgramIconSides) {
    const std::filesystem::path file = folder / (name + "_" + std::to_string(side) + ".png");
    QPixmap pm;
    if (pm.load(QString::fromStdString(file.string()), "PNG") && !pm.isNull()) icon.addPixmap(pm);
  }
  return icon;
}

}  // namespace

QIcon ProgramIcon(const char* name) {
  if (!name || !*name || !QCoreApplication::instance()) return {};
  // A name is a file stem of the icon folder, never a path.
  const std::string stem(name);
  if (stem.find_first_of("/\\.") != std::string::npos) return {};
  TProgramIconStore* store = ProgramIconStore();
  const QString key = QString::fromStdString(stem);
  auto it = store->Icons.constFind(key);
  if (it != store->Icons.cend()) return *it;
  const QIcon icon = ProgramIconFromDisk(stem);
  store->Icons.insert(key, icon);
  return icon;
}

void SetToolBarIcon(QAction& action, const char* name) {
  action.setIcon(ProgramIcon(name));
  action.setIconVisibleInMenu(false);
}

}  // namespace qtx
