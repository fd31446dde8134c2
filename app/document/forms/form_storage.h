// Stored control values of a form: each stored property is kept in the
// settings file, in the form's section (its class name), under the key
// "<component>_<property>" (for example "ImageWidth_Value"). A form lists
// its stored properties once, restores them when it is created and stores
// them when it is destroyed, together with its placement.
#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace qtx {

class TMemIniFile;

class TFormStorage {
 public:
  explicit TFormStorage(QString section) : FSection(std::move(section)) {}

  const QString& Section() const { return FSection; }

  // Integer, Boolean ("True"/"False"), colour (the Windows colour value
  // $00BBGGRR in decimal) and text properties, named "Component.Property".
  void AddInteger(const QString& name, std::function<int()> get, std::function<void(int)> set);
  void AddBool(const QString& name, std::function<bool()> get, std::function<void(bool)> set);
  void AddColor(const QString& name, std::function<QColor()> get, std::function<void(QColor)> set);
  void AddString(const QString& name, std::function<QString()> get, std::function<void(QString)> set);
  // Stored values that belong to no control (key "<name>"), written encoded
  // with a key string so that they are not readable at a glance; a value
  // that does not decode is left alone on reading.
  void AddStoredInteger(const QString& name, const QString& keyString, std::function<int()> get,
                        std::function<void(int)> set);
  void AddStoredBool(const QString& name, const QString& keyString, std::function<bool()> get,
                     std::function<void(bool)> set);

  // Reads the stored values (and the placement of `form`, when given) from
  // the settings file; missing keys leave the controls as they are. An
  // unreadable settings file changes nothing.
  void Restore(QWidget* form = nullptr);
  // Writes them (and the placement) back to the settings file; a failed
  // write is dropped (the values stay those of the last good write).
  void Store(QWidget* form = nullptr);

  // The same against an INI object held by the caller.
  void RestoreFrom(const TMemIniFile& ini);
  void StoreTo(TMemIniFile& ini) const;

  // "ImageWidth.Value" -> "ImageWidth_Value".
  static QString KeyOf(const QString& name);

 private:
  enum class TKind { Integer, Bool, Color, String };
  struct TItem {
    QString Name;
    TKind Kind;
    std::function<QString()> Get;
    std::function<void(const QString&)> Set;
    std::string KeyString = {};  // non-empty: the value is kept encoded with it
  };
  QString FSection;
  std::vector<TItem> FItems;
};

}  // namespace qtx
