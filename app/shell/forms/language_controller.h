// Translation of windows: a window with a language controller takes the texts
// of the current language (see shell/language_manager.h) whenever the
// language changes. The section of a window in a language file is its object
// name; each component is found by its object name: its caption (menu title,
// action, button, label or group box text, a tab page's tab text, the
// window's title), its hint (tool tip) and a drop-down list's items (one a
// line)
// (tool tip). The English texts are kept on the component when it is first
// translated, so going back to the default language restores them. In a
// language file the two characters "\n" stand for a line break.
#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <vector>

class QTranslator;
class QWidget;

namespace qtx {

class TLanguageManager;

// Puts the current language's texts on the window and its components (or the
// kept English texts back where the language has none).
void TranslateWindow(QWidget& window, const TLanguageManager& manager);

// The captions and hints a language file can give for the window, in the
// order of its components: (component.property, current text). Components
// without an object name, separators and actions that open a submenu (the
// submenu itself is listed) are left out; so are components whose kept
// English text differs from nothing (all texts are the current ones).
struct TTranslatableText {
  QString Key;   // "mNew1.Caption", "cbr.Items"
  QString Text;  // the English text
};
std::vector<TTranslatableText> TranslatableTexts(QWidget& window);

// Marks a component whose caption (a drop-down list: its items) no language
// changes (addresses, names, texts the program builds); its hint is still
// translated.
void KeepCaptionUntranslated(QObject* component);

// A label whose shown text the program builds from a designed caption (a
// slider's "Smoothness : %" shown as "Smoothness : 15 %"): the language file
// translates the designed caption, which the program reads back here to
// build the text again.
void SetCaptionTemplate(QObject* component, const QString& caption);
// The designed caption in the current language; empty when none was set.
QString CaptionTemplate(const QObject* component);

// Attached to a window (its parent): translates it now when a language other
// than the default one is in use, and again at each change of language.
class TLanguageController : public QObject {
 public:
  explicit TLanguageController(QWidget* window);
  ~TLanguageController() override;

 private:
  QWidget* FWindow;
  int FHandle = 0;
};

// The locale of a language ID (a Windows language ID: the primary language in
// the low ten bits, the sublanguage above); English for the default language
// and for IDs it does not know.
QLocale LocaleOfLanguageID(int id);

// Qt's own texts (standard buttons, file and colour dialogs) in the language
// of that ID: `translator` takes Qt's translation ("qtbase") from Qt's
// translations folder and is installed on the application; it is removed for
// English and when Qt's translation is not installed (Qt's English texts).
void ApplyQtTranslation(QTranslator& translator, int languageID);

}  // namespace qtx
