/*
 * Translates windows in place and picks Qt's own translation to match. A window's named components
 * are collected, and each one's caption, hint and list items are read and set through small
 * get/set slots. The English text is saved on the component before its first replacement, so it
 * can be restored or listed under any language. A TLanguageController ties one window to the
 * language manager and translates it again whenever the manager calls its listener.
 */
#include "shell/forms/language_controller.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QTranslator>
#include <QWidget>
#include <functional>
#include <optional>

#include "services/forms/hints.h"
#include "shell/language_manager.h"

namespace qtx {

namespace {

constexpr const char* kLanguageCaptionProperty = "Caption";
constexpr const char* kLanguageHintProperty = "Hint";
constexpr const char* kLanguageItemsProperty = "Items";

// The caption of a component as a language file names it: how to read and
// set it, or nothing for components without one.
struct TLanguageTextSlot {
  // The functions hold a bare pointer to the component, so a slot must not outlive it; here slots
  // are used at once and dropped.
  std::function<QString()> Get;
  std::function<void(const QString&)> Set;
};

// These marks are dynamic properties on the components themselves, so they vanish with them and no
// list has to be kept in step.
constexpr const char* kLanguageKeepCaption = "qtxKeepCaption";
constexpr const char* kLanguageOwnSection = "qtxOwnLanguageSection";
constexpr const char* kLanguageCaptionTemplate = "qtxCaptionTemplate";

// The tab widget showing `w` as one of its pages, or nullptr.
QTabWidget* TabWidgetOfPage(QWidget* w) {
  // QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the page's
  // grandparent.
  QWidget* stack = w->parentWidget();
  auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
  return tabs && tabs->indexOf(w) >= 0 ? tabs : nullptr;
}

// The first match wins, so the order matters: the keep mark beats everything, a template beats the
// shown text, and the window's title is used whatever class the window has. A group box used as a
// tab page gives its own title, not the tab's.
std::optional<TLanguageTextSlot> LanguageCaptionSlot(QObject* o, QWidget& window) {
  if (o->property(kLanguageKeepCaption).toBool()) return std::nullopt;
  // Only the template property is read and set; the shown caption does not change here.
  if (o->property(kLanguageCaptionTemplate).isValid())
    return TLanguageTextSlot{[o] { return o->property(kLanguageCaptionTemplate).toString(); },
                             [o](const QString& t) { o->setProperty(kLanguageCaptionTemplate, t); }};
  if (o == &window) {
    auto* w = static_cast<QWidget*>(o);
    return TLanguageTextSlot{[w] { return w->windowTitle(); }, [w](const QString& t) { w->setWindowTitle(t); }};
  }
  if (auto* m = qobject_cast<QMenu*>(o))
    return TLanguageTextSlot{[m] { return m->title(); }, [m](const QString& t) { m->setTitle(t); }};
  if (auto* a = qobject_cast<QAction*>(o)) {
    // An action that opens a menu shares the menu's title, which the QMenu case above handles.
    if (a->isSeparator() || a->menu()) return std::nullopt;
    return TLanguageTextSlot{[a] { return a->text(); }, [a](const QString& t) { a->setText(t); }};
  }
  if (auto* b = qobject_cast<QAbstractButton*>(o))
    return TLanguageTextSlot{[b] { return b->text(); }, [b](const QString& t) { b->setText(t); }};
  if (auto* l = qobject_cast<QLabel*>(o))
    return TLanguageTextSlot{[l] { return l->text(); }, [l](const QString& t) { l->setText(t); }};
  if (auto* g = qobject_cast<QGroupBox*>(o))
    return TLanguageTextSlot{[g] { return g->title(); }, [g](const QString& t) { g->setTitle(t); }};
  // The index is looked up on every call, so the slot still fits after tabs have moved.
  if (auto* w = qobject_cast<QWidget*>(o); w && TabWidgetOfPage(w))
    return TLanguageTextSlot{[w] { return TabWidgetOfPage(w)->tabText(TabWidgetOfPage(w)->indexOf(w)); },
                             [w](const QString& t) { TabWidgetOfPage(w)->setTabText(TabWidgetOfPage(w)->indexOf(w), t); }};
  if (qobject_cast<QDockWidget*>(o) || qobject_cast<QToolBar*>(o)) {
    auto* w = static_cast<QWidget*>(o);
    return TLanguageTextSlot{[w] { return w->windowTitle(); }, [w](const QString& t) { w->setWindowTitle(t); }};
  }
  return std::nullopt;
}

// The items of a drop-down list, one a line; a text with another number of
// lines leaves the list as it is (the program reads the item index only).
std::optional<TLanguageTextSlot> LanguageItemsSlot(QObject* o) {
  auto* c = qobject_cast<QComboBox*>(o);
  // The keep mark covers a list's items as well as captions, but not hints.
  if (!c || c->isEditable() || o->property(kLanguageKeepCaption).toBool()) return std::nullopt;
  return TLanguageTextSlot{[c] {
                             QStringList items;
                             for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
                             return items.join('\n');
                           },
                           [c](const QString& t) {
                             const QStringList items = t.split('\n');
                             if (items.size() != c->count()) return;
                             for (int i = 0; i < c->count(); ++i) c->setItemText(i, items[i]);
                           }};
}

// A hint is "short|long": the tool tip and the message panel's text.
std::optional<TLanguageTextSlot> LanguageHintSlot(QObject* o) {
  if (auto* a = qobject_cast<QAction*>(o)) {
    if (a->isSeparator() || a->menu()) return std::nullopt;
    return TLanguageTextSlot{[a] { return HintOf(*a); }, [a](const QString& t) { ReplaceHint(*a, t); }};
  }
  if (auto* w = qobject_cast<QWidget*>(o))
    return TLanguageTextSlot{[w] { return HintOf(*w); }, [w](const QString& t) { ReplaceHint(*w, t); }};
  return std::nullopt;
}

// The window and its named components, window first. Other windows inside
// it (dialogs, tool windows) have sections of their own and are left out;
// menus are walked into.
void CollectLanguageComponents(QObject& parent, std::vector<QObject*>& out) {
  // Walks depth first, listing a component before its children.
  for (QObject* o : parent.children()) {
    auto* w = qobject_cast<QWidget*>(o);
    // A QMenu counts as a window to Qt, so it needs the exception to be walked into.
    if (w && w->isWindow() && !qobject_cast<QMenu*>(w)) continue;
    if (o->property(kLanguageOwnSection).toBool()) continue;  // translated by its own controller
    // Unnamed components and Qt's internal "qt_" ones are not listed, but their children are still
    // visited; tab pages are reached that way.
    if (!o->objectName().isEmpty() && !o->objectName().startsWith("qt_")) out.push_back(o);
    CollectLanguageComponents(*o, out);
  }
}

std::vector<QObject*> LanguageComponents(QWidget& window) {
  // The window goes in without the own-section test. Its own controller sets that mark on it, and
  // it must still be translated itself.
  std::vector<QObject*> r{&window};
  CollectLanguageComponents(window, r);
  return r;
}

// For "Caption" this gives "qtxEnglishCaption", so the three texts of one component are saved
// apart.
QByteArray KeptEnglishName(const char* property) { return QByteArray("qtxEnglish") + property; }

// The English text: kept on the component since its first translation, else
// the text it shows.
QString EnglishText(QObject* o, const char* property, const TLanguageTextSlot& slot) {
  const QVariant kept = o->property(KeptEnglishName(property));
  return kept.isValid() ? kept.toString() : slot.Get();
}

void ApplyLanguageText(QObject* o, QWidget& window, const char* property, const std::optional<TLanguageTextSlot>& slot,
                       const TLanguageManager& manager) {
  if (!slot) return;
  const QByteArray keptName = KeptEnglishName(property);
  // Looked up by window name, component name and property; null means the current language has no
  // such text.
  const std::string* text = manager.Translation(window.objectName().toStdString(), o->objectName().toStdString(), property);
  if (text) {
    // Saved only once. Going from "Close" to "Fermer" and then to "Schließen", the second change
    // would otherwise save "Fermer" as the English text.
    if (!o->property(keptName).isValid()) o->setProperty(keptName, slot->Get());
    // The language text spells a line break as a backslash and an "n". Item lists depend on this,
    // since they are split at real line breaks.
    slot->Set(QString::fromStdString(*text).replace("\\n", "\n"));
  } else if (o->property(keptName).isValid()) {
    // Puts the English back when the new language lacks the text. A component that was never
    // translated is left alone.
    slot->Set(o->property(keptName).toString());
  }
}

}  // namespace

// Meant for texts the program sets itself, which a language change would otherwise replace. Mark
// the component before its window is translated.
void KeepCaptionUntranslated(QObject* component) { component->setProperty(kLanguageKeepCaption, true); }

void SetCaptionTemplate(QObject* component, const QString& caption) {
  component->setProperty(kLanguageCaptionTemplate, caption);
}

// Gives an empty string when no template was set.
QString CaptionTemplate(const QObject* component) { return component->property(kLanguageCaptionTemplate).toString(); }

void TranslateWindow(QWidget& window, const TLanguageManager& manager) {
  for (QObject* o : LanguageComponents(window)) {
    ApplyLanguageText(o, window, kLanguageCaptionProperty, LanguageCaptionSlot(o, window), manager);
    ApplyLanguageText(o, window, kLanguageHintProperty, LanguageHintSlot(o), manager);
    ApplyLanguageText(o, window, kLanguageItemsProperty, LanguageItemsSlot(o), manager);
  }
}

// Gives the English texts even while another language is shown, as "component.property" pairs such
// as "OkBtn.Caption" with "OK". Blank texts are left out.
std::vector<TTranslatableText> TranslatableTexts(QWidget& window) {
  std::vector<TTranslatableText> r;
  for (QObject* o : LanguageComponents(window)) {
    const QString name = o->objectName();
    if (auto slot = LanguageCaptionSlot(o, window)) {
      const QString text = EnglishText(o, kLanguageCaptionProperty, *slot);
      if (!text.trimmed().isEmpty()) r.push_back({name + "." + kLanguageCaptionProperty, text});
    }
    if (auto slot = LanguageHintSlot(o)) {
      const QString text = EnglishText(o, kLanguageHintProperty, *slot);
      if (!text.trimmed().isEmpty()) r.push_back({name + "." + kLanguageHintProperty, text});
    }
    if (auto slot = LanguageItemsSlot(o)) {
      const QString text = EnglishText(o, kLanguageItemsProperty, *slot);
      if (!text.trimmed().isEmpty()) r.push_back({name + "." + kLanguageItemsProperty, text});
    }
  }
  return r;
}

TLanguageController::TLanguageController(QWidget* window) : QObject(window), FWindow(window) {
  // Makes the walk of an enclosing window skip this one and everything in it, so that its texts
  // are looked up under its own name only.
  window->setProperty(kLanguageOwnSection, true);
  // The listener captures this object, so the destructor has to remove it.
  FHandle = LanguageManager().AddListener([this] { TranslateWindow(*FWindow, LanguageManager()); });
  // Under the default language the texts are already right as built.
  if (LanguageManager().LanguageID() != kDefaultLanguageID) TranslateWindow(*FWindow, LanguageManager());
}

TLanguageController::~TLanguageController() { LanguageManager().RemoveListener(FHandle); }

QLocale LocaleOfLanguageID(int id) {
  // A Windows language identifier holds the primary language in its low 10 bits and the
  // sublanguage above them. 0x0416 splits into 0x16 and 1, Brazilian Portuguese; 0x0816 into 0x16
  // and 2, which gives Portugal.
  const int primary = id & 0x3FF, sub = id >> 10;
  struct TPrimaryLanguage {
    int Primary;
    QLocale::Language Language;
  };
  static constexpr TPrimaryLanguage kLanguages[] = {
      {0x01, QLocale::Arabic},   {0x02, QLocale::Bulgarian},  {0x03, QLocale::Catalan},   {0x05, QLocale::Czech},
      {0x06, QLocale::Danish},   {0x07, QLocale::German},     {0x08, QLocale::Greek},     {0x0A, QLocale::Spanish},
      {0x0B, QLocale::Finnish},  {0x0C, QLocale::French},     {0x0D, QLocale::Hebrew},    {0x0E, QLocale::Hungarian},
      {0x10, QLocale::Italian},  {0x11, QLocale::Japanese},   {0x12, QLocale::Korean},    {0x13, QLocale::Dutch},
      {0x15, QLocale::Polish},   {0x19, QLocale::Russian},    {0x1A, QLocale::Croatian},  {0x1B, QLocale::Slovak},
      {0x1D, QLocale::Swedish},  {0x1F, QLocale::Turkish},    {0x22, QLocale::Ukrainian}, {0x24, QLocale::Slovenian},
      {0x26, QLocale::Latvian},  {0x29, QLocale::Persian},    {0x91, QLocale::Gaelic},
  };
  // Languages whose sublanguage names the written form Qt translates to.
  switch (primary) {
    case 0x04: return sub == 1 ? QLocale(QLocale::Chinese, QLocale::Taiwan) : QLocale(QLocale::Chinese, QLocale::China);
    case 0x14: return QLocale(sub == 2 ? QLocale::NorwegianNynorsk : QLocale::NorwegianBokmal);
    case 0x16: return sub == 1 ? QLocale(QLocale::Portuguese, QLocale::Brazil) : QLocale(QLocale::Portuguese, QLocale::Portugal);
    default: break;
  }
  for (const TPrimaryLanguage& l : kLanguages)
    if (l.Primary == primary) return QLocale(l.Language);
  // English has no row in the table, so it ends here together with unknown languages.
  return QLocale(QLocale::English, QLocale::UnitedStates);
}

void ApplyQtTranslation(QTranslator& translator, int languageID) {
  // Removed first, so that the previous language does not stay active when the new one is English
  // or its file fails to load.
  QCoreApplication::removeTranslator(&translator);
  const QLocale locale = LocaleOfLanguageID(languageID);
  // Qt's built-in texts are English and need no translator.
  if (locale.language() == QLocale::English) return;
  // Looks for names such as "qtbase_de" in Qt's translations folder. The application keeps only a
  // pointer to the translator, so the caller's object must live as long as it is installed.
  if (translator.load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(&translator);
}

}  // namespace qtx
