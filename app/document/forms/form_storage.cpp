/*
 * Keeps a list of named values, each with a getter that yields text and a setter that parses it,
 * and moves them between a form and one section of the settings file. The Add functions fill the
 * list; restoring hands each stored text to its setter, storing asks each getter for its text. A
 * value must be added before either run to take part in it. Both directions build the key alike
 * and apply the same optional encoding, so a stored value is found again.
 */
#include "document/forms/form_storage.h"

#include <QWidget>

#include "gr32/color32.h"
#include "ini/ini_file.h"
#include "numerics/number_text.h"
#include "os/folders.h"
#include "services/forms/form_placement.h"
#include "services/settings_file.h"

namespace qtx {

// The name "Edit1.Text" gives the key "Edit1_Text"; two names that differ only in '.' against '_'
// would share one key.
QString TFormStorage::KeyOf(const QString& name) {
  QString key = name;
  key.replace('.', '_');
  return key;
}

void TFormStorage::AddInteger(const QString& name, std::function<int()> get, std::function<void(int)> set) {
  FItems.push_back({name, TKind::Integer, [get] { return QString::number(get()); },
                    [set](const QString& text) {
                      // Text that is no integer never reaches the setter, so the current value
                      // stays.
                      if (auto v = TryStrToInt(text.toStdString())) set(*v);
                    }});
}

void TFormStorage::AddBool(const QString& name, std::function<bool()> get, std::function<void(bool)> set) {
  FItems.push_back({name, TKind::Bool, [get] { return QString(get() ? "True" : "False"); },
                    [set](const QString& text) {
                      // The words match in any case, then numbers count: "TRUE" and "2" set true,
                      // "0" sets false, and other text changes nothing.
                      if (text.compare("True", Qt::CaseInsensitive) == 0)
                        set(true);
                      else if (text.compare("False", Qt::CaseInsensitive) == 0)
                        set(false);
                      else if (auto v = TryStrToInt(text.toStdString()))
                        set(*v != 0);
                    }});
}

void TFormStorage::AddColor(const QString& name, std::function<QColor()> get, std::function<void(QColor)> set) {
  FItems.push_back({name, TKind::Color,
                    [get] {
                      const QColor c = get();
                      // Written as a decimal Windows colour without alpha: red 255, green 128,
                      // blue 0 is $000080FF, stored as "33023".
                      return QString::number(WinColor(Color32(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()))));
                    },
                    [set](const QString& text) {
                      auto v = TryStrToInt(text.toStdString());
                      if (!v || *v < 0) return;
                      const TColor32 c = Color32FromWin(*v);
                      set(QColor(RedComponent(c), GreenComponent(c), BlueComponent(c)));
                    }});
}

void TFormStorage::AddString(const QString& name, std::function<QString()> get, std::function<void(QString)> set) {
  FItems.push_back({name, TKind::String, [get] { return get(); }, [set](const QString& text) { set(text); }});
}

void TFormStorage::AddStoredInteger(const QString& name, const QString& keyString, std::function<int()> get,
                                   std::function<void(int)> set) {
  AddInteger(name, std::move(get), std::move(set));
  // AddInteger has just appended the item, so back() is that one; an empty key string leaves it
  // stored as plain text.
  FItems.back().KeyString = keyString.toStdString();
}

void TFormStorage::AddStoredBool(const QString& name, const QString& keyString, std::function<bool()> get,
                                std::function<void(bool)> set) {
  AddBool(name, std::move(get), std::move(set));
  FItems.back().KeyString = keyString.toStdString();
}

void TFormStorage::RestoreFrom(const TMemIniFile& ini) {
  const std::string section = FSection.toStdString();
  for (const TItem& item : FItems) {
    const std::string key = KeyOf(item.Name).toStdString();
    // Without this check a missing key would pass the empty default on, and a string setter would
    // clear its control.
    if (!ini.ValueExists(section, key)) continue;
    std::string text = item.Kind == TKind::String ? ReadQuotedString(ini, section, key, "")
                                                  : ini.ReadString(section, key, "");
    if (!item.KeyString.empty()) {
      // A value that fails to decode is skipped, so the setter never sees the encoded text.
      const std::optional<std::string> plain = DecodeStoredValue(text, item.KeyString);
      if (!plain) continue;
      text = *plain;
    }
    item.Set(QString::fromStdString(text));
  }
}

void TFormStorage::StoreTo(TMemIniFile& ini) const {
  const std::string section = FSection.toStdString();
  for (const TItem& item : FItems) {
    const std::string key = KeyOf(item.Name).toStdString();
    std::string value = item.Get().toStdString();
    // Encoding comes before any quoting; RestoreFrom undoes the two in reverse order.
    if (!item.KeyString.empty()) value = EncodeStoredValue(value, item.KeyString);
    if (item.Kind == TKind::String)
      WriteQuotedString(ini, section, key, value);
    else
      ini.WriteString(section, key, value);
  }
}

void TFormStorage::Restore(QWidget* form) {
  // An exception ends the run where it occurs; items already set keep their restored values.
  try {
    TMemIniFile ini(DefaultSettingsIniPath());
    if (form) ReadFormPlacement(form, ini, FSection);
    RestoreFrom(ini);
  } catch (const std::exception&) {
    // No settings: the controls keep their design values.
  }
}

void TFormStorage::Store(QWidget* form) {
  try {
    TMemIniFile ini(DefaultSettingsIniPath());
    if (form) WriteFormPlacement(form, ini, FSection);
    StoreTo(ini);
    // The writes above stay in memory until this call, and an exception before it skips the
    // update.
    ini.UpdateFile();
  } catch (const std::exception&) {
    // A settings file that cannot be written keeps its last good content.
  }
}

}  // namespace qtx
