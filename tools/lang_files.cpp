// The language files of the program folder (resources/*.lng). The texts to
// translate are read from the live windows on Qt's offscreen platform: the
// main window with everything it makes at its start, and each window the
// program makes on first use or afresh for each use, made here by its own
// class; so none is missed. Each English text is looked up in the
// dictionary of the language (lang_french.h). A text without a translation
// stops the tool with a list of what is missing.
//
//   qtx_lang_files <resources folder>          writes Francais.lng
//   qtx_lang_files --check <resources folder>  fails when Francais.lng is not
//                                              what the tool would write
//   qtx_lang_files --list                      prints the texts to translate
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QRegularExpression>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "document/forms/global_view_form.h"
#include "document/forms/image_options_form.h"
#include "document/forms/image_size_forms.h"
#include "document/forms/layer_palette_form.h"
#include "document/forms/mask_editor_form.h"
#include "document/forms/picture_dialogs.h"
#include "document/forms/text_form.h"
#include "gallery/forms/filter_gallery_form.h"
#include "gallery/forms/library_form.h"
#include "gallery/gallery_controls.h"
#include "gallery/gallery_list.h"
#include "gallery/library_submission.h"
#include "ini/ini_file.h"
#include "os/folders.h"
#include "services/forms/help_form.h"
#include "services/message_texts.h"
#include "services/translated_text.h"
#include "shell/forms/about_form.h"
#include "shell/forms/download_form.h"
#include "shell/forms/download_news_form.h"
#include "services/forms/language_controller.h"
#include "shell/forms/main_form.h"
#include "shell/forms/main_form_internal.h"
#include "shell/forms/welcome_form.h"
#include "services/language_manager.h"
#include "textures/forms/add_filter_form.h"
#include "textures/forms/add_form.h"
#include "textures/forms/clipart_forms.h"
#include "textures/forms/light_direction_form.h"
#include "textures/forms/parameters_form.h"
#include "textures/forms/texture_pack_forms.h"
#include "textures/forms/tool_organizer_form.h"
#include "textures/forms/tool_palette_form.h"
#include "textures/forms/variations_form.h"
#include "textures/slider_captions.h"
#include "tools/forms/change_form.h"
#include "tools/forms/color_balance_form.h"
#include "tools/forms/colour_form.h"
#include "tools/forms/curves_form.h"
#include "tools/forms/deform_form.h"
#include "tools/forms/equalize_brightness_form.h"
#include "tools/forms/flare_fx_form.h"
#include "tools/forms/grad_edit_form.h"
#include "tools/forms/levels_form.h"
#include "tools/forms/liquify_form.h"
#include "tools/forms/lut_form.h"
#include "tools/forms/projective_form.h"
#include "tools/forms/render3d_form.h"
#include "tools/forms/resynthesizer_form.h"
#include "tools/forms/sphere_form.h"
#include "tools/forms/tiling_forms.h"
#include "tools/render3d_model.h"

using namespace qtx;

namespace {

#include "lang_french.h"

struct TLangWindowTexts {
  QString Section;
  std::vector<TTranslatableText> Texts;
};

// Every window with a section: the program's windows (the main window
// first, the others by name, one of each name) and the forms with a section
// of their own inside another window.
std::vector<TLangWindowTexts> LangCollect(QWidget* main, std::vector<QWidget*> forms) {
  std::map<QString, QWidget*> byName;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != main && IsProgramWindow(*w)) byName.emplace(w->objectName(), w);
  for (QWidget* w : forms) byName.emplace(w->objectName(), w);
  std::vector<QWidget*> windows{main};
  for (const auto& [name, w] : byName) windows.push_back(w);
  std::vector<TLangWindowTexts> r;
  for (QWidget* w : windows) {
    TLangWindowTexts t{w->objectName(), {}};
    // Menus the program builds from data (effect names, plug-ins, files,
    // languages, layers) keep their captions: they are left out.
    t.Texts = TranslatableTexts(*w);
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
  const std::string mode = argc > 1 ? argv[1] : "";
  if (argc < 2 || (mode == "--check" && argc < 3)) {
    std::fprintf(stderr, "usage: qtx_lang_files <resources folder> | --check <resources folder> | --list\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::filesystem::path temp = std::filesystem::temp_directory_path() /
                                     ("qtx_lang_files_" + std::to_string(QCoreApplication::applicationPid()));
  SetWorkFolderOverride(temp / "work");
  SetDocumentsFolderOverride(temp / "docs");
  SetUserDataFolderOverride(temp / "user");
  const bool listOnly = mode == "--list";
  const bool check = mode == "--check";
  const std::filesystem::path resources = argv[check ? 2 : 1];

  auto* form = new TMainFormQTX;
  // The windows the program makes on first use (the parameters window by the
  // palette's command) or afresh for each use.
  (void)main_form::ParametersWindow(*form);
  (void)Variations();
  (void)LightDirection();
  (void)GradEditForm();
  (void)AddForm();
  (void)LoadTPForm();
  (void)MakeClipartForm();
  (void)LoadClipartForm();
  (void)LoadFrameForm();
  (void)RGBALoaderForm();
  (void)TextForm();
  (void)ChangeForm();
  (void)ColorModifyForm();
  (void)ColorFormWindow();
  (void)FlareFXForm();
  (void)SphereForm();
  (void)EqualizeBrightnessForm();
  (void)ProjectiveForm();
  for (QWidget* w : std::initializer_list<QWidget*>{
           new TAboutForm(form), new TOpenPictureDialog32(form), new TSavePictureDialog32(form),
           new TfrmQTXLevelsTool(form), new TfrmQTXCurves(form), new TColorBalanceForm(form), new TLutForm(form),
           new TResynthesizerForm(form), new TRollForm(form), new TSpreadForm(form), new TMakeSeamlessForm(form),
           new TDeformForm(form), new TLiquifyForm(form), new TRender3DForm(form), new TAddFilterForm(form),
           new TfmBrowser(form), new TPropertyForm(form), new TfmSelectDirectory(form),
           new THelpForm(THelpFile{}, form)})
    (void)w;
  // The picture dialogs' enlarged preview (a window of its own, kept to the end).
  QDialog* preview = (new TOpenPictureDialog32(form))->MakePreviewForm().release();
  (void)preview;
  (void)FilterGalleryForm()->LibraryForm();
  const std::vector<TLangWindowTexts> windows = LangCollect(form, {form->LayerPaletteForm});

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
      // Signs and numbers ("+", "1:1", "%") read the same in every language.
      if (!t.Text.contains(QRegularExpression("[A-Za-z]"))) continue;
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
  // The constants the program looks up by key, then the message boxes' texts
  // its parts build in English; a key stands for one English text.
  std::map<std::string, std::string> keyed;
  std::set<std::string> twice;
  auto constant = [&](const std::string& key, const std::string& english) {
    const auto [at, added] = keyed.emplace(key, english);
    if (!added && at->second != english) twice.insert(key);
    if (added) file.Constants.emplace_back(key, translate(escaped(QString::fromStdString(english))));
  };
  for (const auto& [key, english] : MessageConstants()) constant(key, english);
  for (const TMessageText& m : MessageTexts()) constant(m.Key, m.English);
  // The 3D preview's own objects.
  for (const TPreviewObject& o : ListPreviewObjects(resources / kObjectsFolderName))
    file.Constants.emplace_back("S3DObject" + o.Name, translate(o.Name));
  // The file types the file dialogs list.
  for (const auto& [key, english] : FileTypeNames()) file.Constants.emplace_back(key, translate(english));
  // The texture parameters' caption list, by entry number.
  const std::vector<std::string> captionList = TSliderCaptions().ListString;
  for (size_t i = 0; i < captionList.size(); ++i)
    if (captionList[i].find_first_not_of(' ') != std::string::npos)
      file.Constants.emplace_back("SParameterCaption" + std::to_string(i + 1), translate(captionList[i]));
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
  // The groups of the online filter library.
  for (const bool effect : {false, true})
    for (const std::string& group : LibraryGroups(effect))
      file.Constants.emplace_back(LibraryGroupKey(group), translate(group));
  for (const std::string& effect : LangEffectNames()) {
    if (listOnly) std::printf("$CONSTANTS\t%s\t%s\n", LangConstantKey(effect).c_str(), effect.c_str());
    file.Constants.emplace_back(LangConstantKey(effect), translate(effect));
  }
  delete form;
  if (listOnly) {
    for (const std::string& m : missing) std::printf("MISSING\t%s\n", m.c_str());
    return 0;
  }
  for (const std::string& key : twice) std::fprintf(stderr, "key with two texts: %s\n", key.c_str());
  if (!twice.empty()) return 1;
  if (!missing.empty()) {
    for (const std::string& m : missing) std::fprintf(stderr, "no translation: %s\n", m.c_str());
    return 1;
  }
  try {
    const std::filesystem::path target = resources / "Francais.lng";
    if (check) {
      if (ReadFileBytes(target) == file.Render()) return 0;
      std::fprintf(stderr, "%s is not what qtx_lang_files writes: run it on the resources folder\n",
                   target.string().c_str());
      return 1;
    }
    WriteFileAtomic(target, file.Render());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
