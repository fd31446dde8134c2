#include "services/forms/language_controller.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QWidget>
#include <functional>
#include <optional>
#include <set>

#include "services/forms/hints.h"
#include "services/language_manager.h"

namespace qtx {

namespace {

constexpr const char* kLanguageCaptionProperty = "Caption";
constexpr const char* kLanguageHintProperty = "Hint";
constexpr const char* kLanguageItemsProperty = "Items";

// The caption of a component as a language file names it: how to read and
// set it, or nothing for components without one.
struct TLanguageTextSlot {
  std::function<QString()> Get;
  std::function<void(const QString&)> Set;
};

constexpr const char* kLanguageKeepCaption = "qtxKeepCaption";
constexpr const char* kLanguageOwnSection = "qtxOwnLanguageSection";
constexpr const char* kLanguageCaptionTemplate = "qtxCaptionTemplate";
constexpr const char* kLanguageQtOwn = "qtxTranslatedByQt";
// The name a language file gives a component without an object name (see
// LanguageName), and the names so given in a window, each with its text.
constexpr const char* kLanguageGivenName = "qtxLanguageName";
constexpr const char* kLanguageGivenNames = "qtxLanguageNames";
// Set on a component once a translation pass has met it.
constexpr const char* kLanguageMet = "qtxLanguageMet";

// The tab widget showing `w` as one of its pages, or nullptr.
QTabWidget* TabWidgetOfPage(QWidget* w) {
  QWidget* stack = w->parentWidget();
  auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
  return tabs && tabs->indexOf(w) >= 0 ? tabs : nullptr;
}

std::optional<TLanguageTextSlot> LanguageCaptionSlot(QObject* o, QWidget& window) {
  if (o->property(kLanguageKeepCaption).toBool()) return std::nullopt;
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
    if (a->isSeparator() || a->menu()) return std::nullopt;
    return TLanguageTextSlot{[a] { return a->text(); }, [a](const QString& t) { a->setText(t); }};
  }
  if (auto* b = qobject_cast<QAbstractButton*>(o))
    return TLanguageTextSlot{[b] { return b->text(); }, [b](const QString& t) { b->setText(t); }};
  if (auto* l = qobject_cast<QLabel*>(o))
    return TLanguageTextSlot{[l] { return l->text(); }, [l](const QString& t) { l->setText(t); }};
  if (auto* g = qobject_cast<QGroupBox*>(o))
    return TLanguageTextSlot{[g] { return g->title(); }, [g](const QString& t) { g->setTitle(t); }};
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

// The kind of control a component is, as the name a language file gives an
// unnamed one begins; empty for components without a text of their own.
QString LanguageKind(QObject* o, QWidget& window) {
  if (qobject_cast<QMenu*>(o)) return "Menu";
  if (auto* a = qobject_cast<QAction*>(o)) return a->isSeparator() || a->menu() ? QString() : "Item";
  if (qobject_cast<QLabel*>(o)) return "Label";
  if (auto* b = qobject_cast<QToolButton*>(o)) return b->defaultAction() ? QString() : "ToolButton";  // its action's texts
  if (qobject_cast<QCheckBox*>(o)) return "CheckBox";
  if (qobject_cast<QRadioButton*>(o)) return "RadioButton";
  if (qobject_cast<QAbstractButton*>(o)) return "Button";
  if (qobject_cast<QGroupBox*>(o)) return "GroupBox";
  if (qobject_cast<QComboBox*>(o)) return "ComboBox";
  if (auto* w = qobject_cast<QWidget*>(o)) {
    if (TabWidgetOfPage(w)) return "TabSheet";
    if (qobject_cast<QDockWidget*>(o) || qobject_cast<QToolBar*>(o)) return "Bar";
    return w == &window ? QString() : "Control";
  }
  return {};
}

// The words of an English text run together, each capitalised: "&Width:"
// gives "Width", "Load from ToolPalette" "LoadFromToolPalette".
QString LanguageNameWords(const QString& text) {
  QString r;
  bool start = true;
  for (QChar c : text) {
    const bool word = c.isLetterOrNumber() && c.unicode() < 128;
    if (word) r += start ? c.toUpper() : c;
    if (c != '&' && c != '\'') start = !word;
    if (r.size() >= 40) break;
  }
  return r;
}

// The name under which a language file gives the texts of a component: its
// object name; a component without one is named, when first met, by its
// kind and the English text it shows then (a label "Background Color:" is
// "LabelBackgroundColor", an entry "Load from ToolPalette" of a pop-up menu
// "ItemLoadFromToolPalette"). Two unnamed components of a window with the
// same text share their name; a name another text or a named component of
// the window holds already takes a number (2, 3, ...). Empty for components
// without a name and without a text.
QString LanguageName(QObject* o, QWidget& window, const std::set<QString>& objectNames);

// The window and its components that may have texts, window first. Other
// windows inside it (dialogs, tool windows) have sections of their own and
// are left out; menus are walked into; so are Qt's own parts of a
// component (their names start with "qt_"), while the widgets of Qt's own
// dialogs are translated by Qt.
void CollectLanguageComponents(QObject& parent, std::vector<QObject*>& out) {
  for (QObject* o : parent.children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && w->isWindow() && !qobject_cast<QMenu*>(w)) continue;
    if (o->property(kLanguageOwnSection).toBool()) continue;  // translated by its own controller
    if (o->property(kLanguageQtOwn).toBool()) continue;
    if (!o->objectName().startsWith("qt_") && (w || qobject_cast<QAction*>(o))) out.push_back(o);
    CollectLanguageComponents(*o, out);
  }
}

std::vector<QObject*> LanguageComponents(QWidget& window) {
  std::vector<QObject*> r{&window};
  CollectLanguageComponents(window, r);
  std::set<QString> objectNames;
  for (QObject* o : r)
    if (!o->objectName().isEmpty()) objectNames.insert(o->objectName());
  std::vector<QObject*> named;
  named.reserve(r.size());
  for (QObject* o : r)
    if (!LanguageName(o, window, objectNames).isEmpty()) named.push_back(o);
  return named;
}

QByteArray KeptEnglishName(const char* property) { return QByteArray("qtxEnglish") + property; }

// The English text: kept on the component since its first translation, else
// the text it shows.
QString EnglishText(QObject* o, const char* property, const TLanguageTextSlot& slot) {
  const QVariant kept = o->property(KeptEnglishName(property));
  return kept.isValid() ? kept.toString() : slot.Get();
}

QString LanguageName(QObject* o, QWidget& window, const std::set<QString>& objectNames) {
  if (!o->objectName().isEmpty()) return o->objectName();
  const QVariant given = o->property(kLanguageGivenName);
  if (given.isValid()) return given.toString();
  const QString kind = LanguageKind(o, window);
  if (kind.isEmpty()) return {};
  // The English text it shows: its caption, else its list's first item,
  // else its hint.
  QString text;
  if (auto slot = LanguageCaptionSlot(o, window)) text = EnglishText(o, kLanguageCaptionProperty, *slot);
  if (auto slot = LanguageItemsSlot(o); slot && text.trimmed().isEmpty())
    text = EnglishText(o, kLanguageItemsProperty, *slot).section('\n', 0, 0);
  if (auto slot = LanguageHintSlot(o); slot && text.trimmed().isEmpty()) text = ShortHint(EnglishText(o, kLanguageHintProperty, *slot));
  if (text.trimmed().isEmpty()) return {};
  QVariantMap names = window.property(kLanguageGivenNames).toMap();
  const QString base = kind + LanguageNameWords(text);
  QString name = base;
  for (int n = 2; objectNames.count(name) || (names.contains(name) && names.value(name).toString() != text); ++n)
    name = base + QString::number(n);
  names.insert(name, text);
  window.setProperty(kLanguageGivenNames, names);
  o->setProperty(kLanguageGivenName, name);
  return name;
}

void ApplyLanguageText(QObject* o, QWidget& window, const char* property, const std::optional<TLanguageTextSlot>& slot,
                       const TLanguageManager& manager) {
  if (!slot) return;
  const QByteArray keptName = KeptEnglishName(property);
  const std::string* text =
      manager.Translation(window.objectName().toStdString(), LanguageComponentName(*o).toStdString(), property);
  if (text) {
    if (!o->property(keptName).isValid()) o->setProperty(keptName, slot->Get());
    slot->Set(QString::fromStdString(*text).replace("\\n", "\n"));
  } else if (o->property(keptName).isValid()) {
    slot->Set(o->property(keptName).toString());
  }
}

}  // namespace

QString LanguageComponentName(const QObject& component) {
  return component.objectName().isEmpty() ? component.property(kLanguageGivenName).toString() : component.objectName();
}

void LeaveTranslationToQt(QObject* component) { component->setProperty(kLanguageQtOwn, true); }

void KeepCaptionUntranslated(QObject* component) { component->setProperty(kLanguageKeepCaption, true); }

bool CaptionKeptUntranslated(const QObject* component) { return component->property(kLanguageKeepCaption).toBool(); }

void SetCaptionTemplate(QObject* component, const QString& caption) {
  component->setProperty(kLanguageCaptionTemplate, caption);
}

QString CaptionTemplate(const QObject* component) { return component->property(kLanguageCaptionTemplate).toString(); }

bool CaptionTemplateChanged(const QEvent& event) {
  return event.type() == QEvent::DynamicPropertyChange &&
         static_cast<const QDynamicPropertyChangeEvent&>(event).propertyName() == kLanguageCaptionTemplate;
}

void TranslateWindow(QWidget& window, const TLanguageManager& manager, bool newOnly) {
  for (QObject* o : LanguageComponents(window)) {
    if (newOnly && o->property(kLanguageMet).toBool()) continue;
    o->setProperty(kLanguageMet, true);
    ApplyLanguageText(o, window, kLanguageCaptionProperty, LanguageCaptionSlot(o, window), manager);
    ApplyLanguageText(o, window, kLanguageHintProperty, LanguageHintSlot(o), manager);
    ApplyLanguageText(o, window, kLanguageItemsProperty, LanguageItemsSlot(o), manager);
  }
}

std::vector<TTranslatableText> TranslatableTexts(QWidget& window) {
  std::vector<TTranslatableText> r;
  for (QObject* o : LanguageComponents(window)) {
    const QString name = LanguageComponentName(*o);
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
  window->setProperty(kLanguageOwnSection, true);
  FHandle = LanguageManager().AddListener([this] { TranslateWindow(*FWindow, LanguageManager()); });
  if (LanguageManager().LanguageID() != kDefaultLanguageID) TranslateWindow(*FWindow, LanguageManager());
  window->installEventFilter(this);
}

TLanguageController::~TLanguageController() { LanguageManager().RemoveListener(FHandle); }

bool TLanguageController::eventFilter(QObject* watched, QEvent* event) {
  // Components made since the last pass (rows, pages, menus a window builds
  // as it is used) take the language as the window shows.
  if (watched == FWindow && event->type() == QEvent::Show && LanguageManager().LanguageID() != kDefaultLanguageID)
    TranslateWindow(*FWindow, LanguageManager(), true);
  return false;
}

namespace {

// Qt's own dialogs, which Qt's translation serves; a file dialog the
// program extends has a name of its own.
bool IsQtDialog(QWidget& w) {
  if (auto* f = qobject_cast<QFileDialog*>(&w)) return f->objectName() == "QFileDialog";
  return qobject_cast<QMessageBox*>(&w) || qobject_cast<QColorDialog*>(&w) || qobject_cast<QInputDialog*>(&w) ||
         qobject_cast<QFontDialog*>(&w) || qobject_cast<QProgressDialog*>(&w);
}

// Gives each program window its controller as it first shows.
class TLanguageControllerHook : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (IsProgramWindow(*w) && !w->property(kLanguageOwnSection).toBool()) new TLanguageController(w);
    return false;
  }
};

}  // namespace

bool IsProgramWindow(QWidget& w) {
  if (!w.isWindow() || qobject_cast<QMenu*>(&w) || w.objectName().isEmpty() || IsQtDialog(w)) return false;
  const Qt::WindowType type = w.windowType();
  return type != Qt::ToolTip && type != Qt::Popup && type != Qt::Desktop && type != Qt::SplashScreen;
}

void InstallLanguageControllers() {
  static TLanguageControllerHook* hook = nullptr;
  if (!qApp) return;
  if (!hook) {
    hook = new TLanguageControllerHook;
    hook->setParent(qApp);
    qApp->installEventFilter(hook);
  }
  for (QWidget* w : QApplication::topLevelWidgets())
    if (IsProgramWindow(*w) && !w->property(kLanguageOwnSection).toBool()) new TLanguageController(w);
}

QLocale LocaleOfLanguageID(int id) {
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
  return QLocale(QLocale::English, QLocale::UnitedStates);
}

void ApplyQtTranslation(QTranslator& translator, int languageID) {
  QCoreApplication::removeTranslator(&translator);
  const QLocale locale = LocaleOfLanguageID(languageID);
  if (locale.language() == QLocale::English) return;
  if (translator.load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(&translator);
}

}  // namespace qtx
