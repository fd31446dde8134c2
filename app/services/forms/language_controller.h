// Translation of windows: a window with a language controller takes the texts
// of the current language (see services/language_manager.h) whenever the
// language changes, and when it shows, for components it has gained since.
// Every window of the program has one: the main window gives it to each
// window (InstallLanguageControllers), and a form that lives inside another
// window (a palette in a dock) attaches its own.
// The section of a window in a language file is its object name; each
// component is found by its name (LanguageComponentName): its caption (menu
// title, action, button, label or group box text, a tab page's tab text,
// the window's title), its hint (tool tip) and a drop-down list's items
// (one a line). The English texts are kept on the component when it is
// first translated, so going back to the default language restores them.
// In a language file the two characters "\n" stand for a line break.
//
// A text the program builds or sets as it runs (a title naming a document,
// a caption with a value, a dialog's title for one use) is not the
// component's: the component keeps its caption (KeepCaptionUntranslated) and
// the program builds the text from the language table's constants
// (TranslatedText), again on Qt's language change event, which the main
// window sends every window after a change of language.
#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <vector>

class QEvent;
class QTranslator;
class QWidget;

namespace qtx {

class TLanguageManager;

// Puts the current language's texts on the window and its components (or the
// kept English texts back where the language has none); with `newOnly`, on
// the components no pass has met yet.
void TranslateWindow(QWidget& window, const TLanguageManager& manager, bool newOnly = false);

// The name of a component in its window's section: its object name, or for
// a component without one the name it was given when a translation pass
// first met it (its kind and the words of its English text then:
// "LabelBackgroundColor", "ItemLoadFromToolPalette"); empty when it has none.
QString LanguageComponentName(const QObject& component);

// Gives every window of the program made so far its language controller,
// and from now on every window made later one when it first shows (but Qt's
// own dialogs, which Qt translates, and windows without an object name).
// The main window calls it as it starts and before each change of language.
void InstallLanguageControllers();
// A window with a section of its own: one of the program's windows with an
// object name (not a menu, a tool tip or one of Qt's own dialogs).
bool IsProgramWindow(QWidget& window);

// Marks the widgets Qt made for one of its own dialogs that the program
// extends (the picture dialogs extend Qt's file dialog): Qt translates them.
void LeaveTranslationToQt(QObject* component);

// The captions and hints a language file can give for the window, in the
// order of its components: (component.property, English text). Components
// without a name (LanguageComponentName), separators and actions that open
// a submenu (the submenu itself is listed) are left out.
struct TTranslatableText {
  QString Key;   // "mNew1.Caption", "cbr.Items"
  QString Text;  // the English text
};
std::vector<TTranslatableText> TranslatableTexts(QWidget& window);

// Marks a component whose caption (a drop-down list: its items) no language
// changes (addresses, names, texts the program builds); its hint is still
// translated.
void KeepCaptionUntranslated(QObject* component);
bool CaptionKeptUntranslated(const QObject* component);

// A label whose shown text the program builds from a designed caption (a
// slider's "Smoothness : %" shown as "Smoothness : 15 %"): the language file
// translates the designed caption, which the program reads back here to
// build the text again.
void SetCaptionTemplate(QObject* component, const QString& caption);
// The designed caption in the current language; empty when none was set.
QString CaptionTemplate(const QObject* component);
// True for the event a component gets when its designed caption changed (a
// translation put another one): the component shows its text again.
bool CaptionTemplateChanged(const QEvent& event);

// Attached to a window (its parent): translates it now when a language other
// than the default one is in use, again at each change of language, and
// its new components each time it shows.
class TLanguageController : public QObject {
 public:
  explicit TLanguageController(QWidget* window);
  ~TLanguageController() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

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
