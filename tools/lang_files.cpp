// The language files of the program folder (resources/*.lng). The texts to
// translate are read from the live windows (the main window with its menus
// and dialogs, the about, welcome and download-centre windows, the filter
// gallery with its parameter pages and stage editor and its library
// submission window) on Qt's
// offscreen platform, so that none is missed; each English text is looked up
// in the dictionary of the language (lang_french.h). A text without a
// translation stops the tool with a list of what is missing.
//
//   qtx_lang_files <resources folder>    writes Francais.lng
//   qtx_lang_files --list                prints the texts to translate
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "document/forms/image_options_form.h"
#include "document/forms/image_size_forms.h"
#include "document/forms/layer_palette_form.h"
#include "gallery/forms/filter_gallery_form.h"
#include "gallery/forms/library_form.h"
#include "gallery/gallery_controls.h"
#include "gallery/gallery_list.h"
#include "ini/ini_file.h"
#include "os/folders.h"
#include "shell/forms/about_form.h"
#include "shell/forms/download_form.h"
#include "shell/forms/download_news_form.h"
#include "shell/forms/language_controller.h"
#include "shell/forms/main_form.h"
#include "shell/forms/welcome_form.h"
#include "shell/language_manager.h"
#include "textures/forms/add_form.h"
#include "textures/forms/clipart_forms.h"
#include "textures/forms/tool_palette_form.h"
#include "textures/forms/variations_form.h"

using namespace qtx;

namespace {

#include "lang_french.h"

// Menus whose entries the program builds from data: effect names (translated
// through the constants), plug-in names, file names, language names, layer names.
bool LangIsDataMenu(const QObject* o) {
  static const std::set<QString> kDataMenus = {"mnEffects", "FilterMenu", "RecentMenu", "smViewLanguage",
                                               "mnSelectLayer"};
  for (const QObject* p = o; p; p = p->parent())
    if (kDataMenus.count(p->objectName()) && p != o) return true;
  return false;
}

struct TLangWindowTexts {
  QString Section;
  std::vector<TTranslatableText> Texts;
};

std::vector<TLangWindowTexts> LangCollect(std::vector<QWidget*> windows) {
  std::vector<TLangWindowTexts> r;
  for (QWidget* w : windows) {
    TLangWindowTexts t{w->objectName(), {}};
    for (const TTranslatableText& item : TranslatableTexts(*w)) {
      const QString component = item.Key.section('.', 0, 0);
      const QObject* o = component == w->objectName() ? w : w->findChild<QObject*>(component);
      if (o && LangIsDataMenu(o)) continue;
      t.Texts.push_back(item);
    }
    r.push_back(std::move(t));
  }
  return r;
}

// The effect names the Effects menu and the gallery show.
std::vector<std::string> LangEffectNames() {
  std::set<std::string> seen;
  std::vector<std::string> names;
  const TGalleryList& list = TGalleryList::BuiltIn();
  auto add = [&](const std::string& n) {
    const std::string clean = GetTranslation(n, {});
    if (!clean.empty() && seen.insert(clean).second) names.push_back(clean);
  };
  for (const TEffectMenuCategory& c : list.MenuItems()) {
    add(c.Category);
    for (const TEffectMenuItem& i : c.Items) add(i.Effect);
  }
  for (bool stage : {false, true}) {
    for (const TShownCategory& shown : list.Shown(stage)) {
      const TGalleryCategory& c = list.Categories()[shown.Category];
      if (c.Name != "xxxxxx") add(c.Name);
      for (int e : shown.Entries) add(c.Entries[e].Name);
    }
  }
  return names;
}

std::string LangConstantKey(const std::string& effect) {
  std::string key = effect;
  for (char& ch : key)
    if (ch == ' ') ch = '_';
  if (key == "Anti-alias") key = "Antialias";
  return "SF" + key;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qtx_lang_files <resources folder> | --list\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::filesystem::path temp = std::filesystem::temp_directory_path() / "qtx_lang_files";
  SetWorkFolderOverride(temp / "work");
  SetDocumentsFolderOverride(temp / "docs");
  const bool listOnly = std::string(argv[1]) == "--list";

  auto* form = new TMainFormQTX;
  auto* about = new TAboutForm(form);
  const std::vector<TLangWindowTexts> windows =
      LangCollect({form, form->NewImageForm, form->ResizeForm, form->ExpandForm, form->ImageOptionsForm,
                   form->LayerPaletteForm, form->LayerPaletteForm->LayerNameForm(), about, form->WelcomeForm,
                   form->DownloadForm, form->Downloadv2Form, &AddForm(), FilterGalleryForm(), &ToolPal(), &Variations(), &LoadClipartForm(), &LoadFrameForm(),
                   &FilterGalleryForm()->LibraryForm()});

  const std::map<std::string, std::string> dictionary = FrenchDictionary();
  std::set<std::string> missing;
  auto translate = [&](const std::string& english) -> std::string {
    const auto it = dictionary.find(english);
    if (it == dictionary.end()) {
      missing.insert(english);
      return english;
    }
    return it->second;
  };
  // A line break is written "\\n"; a carriage return beside it shows nothing and is left out.
  auto escaped = [](QString text) { return text.remove(QChar('\r')).replace("\n", "\\n").toStdString(); };

  TLanguageFileText file;
  file.Name = "Français";
  file.ID = 1036;
  for (const TLangWindowTexts& w : windows) {
    std::vector<std::pair<std::string, std::string>> lines;
    for (const TTranslatableText& t : w.Texts) {
      const std::string english = escaped(t.Text);
      if (listOnly) std::printf("%s\t%s\t%s\n", w.Section.toStdString().c_str(), t.Key.toStdString().c_str(),
                                english.c_str());
      if (t.Key.endsWith(".Items")) {
        // A list's items, one a line: each is translated.
        QStringList items;
        for (const QString& item : QString::fromStdString(english).split("\\n"))
          items << QString::fromStdString(translate(item.toStdString()));
        lines.emplace_back(t.Key.toStdString(), items.join("\\n").toStdString());
      } else {
        lines.emplace_back(t.Key.toStdString(), translate(english));
      }
    }
    file.Windows.emplace_back(w.Section.toStdString(), std::move(lines));
  }
  for (const auto& [key, english] : MessageConstants()) file.Constants.emplace_back(key, translate(escaped(QString::fromStdString(english))));
  // The brush-stroke styles: the names of their titles and their credit.
  file.Constants.emplace_back("SBrushInspiredBy", translate("Inspired by:"));
  std::set<std::string> brushKeys;
  for (const std::string& item : BrushStrokeStyles()) {
    const std::string title = item.substr(0, item.find(';'));
    const std::string key = BrushStyleTitleKey(title);
    if (!brushKeys.insert(key).second) continue;
    const std::string name = title.substr(0, title.rfind(" #"));
    file.Constants.emplace_back(key, translate(name));
  }
  for (const std::string& effect : LangEffectNames()) {
    if (listOnly) std::printf("$CONSTANTS\t%s\t%s\n", LangConstantKey(effect).c_str(), effect.c_str());
    file.Constants.emplace_back(LangConstantKey(effect), translate(effect));
  }
  delete form;
  if (listOnly) {
    for (const std::string& m : missing) std::printf("MISSING\t%s\n", m.c_str());
    return 0;
  }
  if (!missing.empty()) {
    for (const std::string& m : missing) std::fprintf(stderr, "no translation: %s\n", m.c_str());
    return 1;
  }
  try {
    WriteFileAtomic(std::filesystem::path(argv[1]) / "Francais.lng", file.Render());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
