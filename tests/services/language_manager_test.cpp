// The language manager (language files, switching, constants), the about
// box's panel bands and the welcome window's fades.
#include <gtest/gtest.h>

#include "shell/about_panel.h"
#include "document/picture_dialog_model.h"
#include "gallery/gallery_list.h"
#include "document/file_errors.h"
#include "document/text_layer.h"
#include "plugins/filter_host.h"
#include "tools/model_3ds.h"
#include "os/folders.h"
#include "services/language_manager.h"
#include "services/message_texts.h"
#include "shell/welcome_fader.h"
#include "test_support.h"

namespace qtx {
namespace {

namespace fs = std::filesystem;

std::string LangFileText(const std::string& name, int id, const std::string& body) {
  return "[$HEADER]\r\nLangName=" + name + "\r\nLangID=" + std::to_string(id) + "\r\n\r\n" + body;
}

class LanguageManagerTest : public ::testing::Test {
 protected:
  void TearDown() override { TranslationTable().clear(); }
  test::TTempDir dir;
  TLanguageManager manager;
};

TEST_F(LanguageManagerTest, AFolderWithoutLanguageFilesOffersTheDefaultLanguageAlone) {
  manager.ScanForLangFiles(dir.Path, "*.lng", false);
  manager.ScanForLangFiles(dir / "missing", "*.lng", false);
  ASSERT_EQ(manager.LanguageCount(), 1);
  EXPECT_EQ(manager.LanguageIDs(0), 1033);
  EXPECT_EQ(manager.LanguageNames(0), "English");
  EXPECT_TRUE(manager.LanguageResources(0).empty());
  EXPECT_EQ(manager.LanguageID(), 1033);
}

TEST_F(LanguageManagerTest, OnlyWellFormedFilesOfTheMaskRegisterInNameOrder) {
  test::WriteBytes(dir / "b_german.lng", LangFileText("Deutsch", 1031, ""));
  test::WriteBytes(dir / "a_french.LNG", LangFileText("Français", 1036, ""));
  test::WriteBytes(dir / "c_same_id.lng", LangFileText("Autre", 1036, ""));      // ID taken
  test::WriteBytes(dir / "d_english.lng", LangFileText("English 2", 1033, ""));  // the built-in ID
  test::WriteBytes(dir / "e_no_name.lng", LangFileText("", 1040, ""));
  test::WriteBytes(dir / "f_bad_id.lng", LangFileText("Italiano", 70000, ""));
  test::WriteBytes(dir / "g_spanish.txt", LangFileText("Español", 1034, ""));
  fs::create_directories(dir / "sub");
  test::WriteBytes(dir / "sub" / "dutch.lng", LangFileText("Nederlands", 1043, ""));

  manager.ScanForLangFiles(dir.Path, "*.lng", false);
  ASSERT_EQ(manager.LanguageCount(), 3);
  EXPECT_EQ(manager.LanguageNames(1), "Français");
  EXPECT_EQ(manager.LanguageIDs(1), 1036);
  EXPECT_EQ(manager.LanguageResources(1), dir / "a_french.LNG");
  EXPECT_EQ(manager.LanguageIDs(2), 1031);
  EXPECT_EQ(manager.IndexOfLanguageID(1031), 2);
  EXPECT_EQ(manager.IndexOfLanguageID(1043), -1);
  // A second scan registers nothing twice; a recursive one finds the subfolder.
  manager.ScanForLangFiles(dir.Path, "*.lng", true);
  ASSERT_EQ(manager.LanguageCount(), 4);
  EXPECT_EQ(manager.LanguageNames(3), "Nederlands");
}

TEST_F(LanguageManagerTest, SwitchingReadsTheWindowsTextsAndTellsEveryListener) {
  test::WriteBytes(dir / "fr.lng", LangFileText("Français", 1036,
                                                "[MainFormQTX]\r\nmNew1.Caption=&Nouveau...\r\n"
                                                "mNew1.Hint=Nouvelle image\r\nMainFormQTX.Caption=Métier\r\n"));
  manager.ScanForLangFiles(dir.Path, "*.lng", false);
  int told = 0;
  const int handle = manager.AddListener([&] { ++told; });

  manager.SetLanguageID(1036);
  EXPECT_EQ(manager.LanguageID(), 1036);
  ASSERT_NE(manager.Translation("mainformqtx", "MNEW1", "caption"), nullptr);
  EXPECT_EQ(*manager.Translation("MainFormQTX", "mNew1", "Caption"), "&Nouveau...");
  EXPECT_EQ(*manager.Translation("MainFormQTX", "mNew1", "Hint"), "Nouvelle image");
  EXPECT_EQ(manager.Translation("MainFormQTX", "mOpen1", "Caption"), nullptr);
  EXPECT_EQ(manager.Translation("OtherForm", "mNew1", "Caption"), nullptr);

  // An unknown language is the default one.
  manager.SetLanguageID(4242);
  EXPECT_EQ(manager.LanguageID(), 1033);
  EXPECT_EQ(manager.Translation("MainFormQTX", "mNew1", "Caption"), nullptr);
  EXPECT_EQ(told, 2);

  // A file that went away since the scan gives the default language.
  fs::remove(dir / "fr.lng");
  manager.SetLanguageID(1036);
  EXPECT_EQ(manager.LanguageID(), 1033);
  manager.RemoveListener(handle);
  manager.SetLanguageID(1033);
  EXPECT_EQ(told, 3);
}

// A window named twice (in any case) is one window; of a text named twice
// the last counts; the "$" sections and texts without a name translate
// nothing. The translated windows are listed in lower case, sorted.
TEST_F(LanguageManagerTest, TextsNamedTwiceTakeTheLastAndWindowsNamedTwiceAreOne) {
  test::WriteBytes(dir / "fr.lng", LangFileText("Français", 1036,
                                                "[Zeta]\r\nOk.Caption=Un\r\nOK.CAPTION=Deux\r\n=Rien\r\n"
                                                "[Alpha]\r\nOk.Hint=Aide\r\n[ZETA]\r\nok.caption=Trois\r\n"
                                                "Cancel.Caption=Annuler\r\n[Empty]\r\n"
                                                "[$CONSTANTS]\r\nOk.Caption=Constante\r\n"));
  manager.ScanForLangFiles(dir.Path, "*.lng", false);
  manager.SetLanguageID(1036);
  ASSERT_EQ(manager.LanguageID(), 1036);
  ASSERT_NE(manager.Translation("zeta", "Ok", "Caption"), nullptr);
  EXPECT_EQ(*manager.Translation("zeta", "Ok", "Caption"), "Trois");
  EXPECT_EQ(*manager.Translation("Zeta", "cancel", "caption"), "Annuler");
  EXPECT_EQ(*manager.Translation("ALPHA", "ok", "hint"), "Aide");
  EXPECT_EQ(manager.Translation("Alpha", "Ok", "Caption"), nullptr);
  EXPECT_EQ(manager.Translation("Zeta", "", ""), nullptr);
  EXPECT_EQ(manager.Translation("$CONSTANTS", "Ok", "Caption"), nullptr);
  EXPECT_EQ(manager.TranslatedWindows(), (std::vector<std::string>{"alpha", "empty", "zeta"}));
}

TEST_F(LanguageManagerTest, ConstantsComeFromTheirSectionOnlyAndFormatTheirArgument) {
  test::WriteBytes(dir / "with.lng", LangFileText("Français", 1036,
                                                  "[MainFormQTX]\r\nmNew1.Caption=&Nouveau...\r\n\r\n"
                                                  "[$CONSTANTS]\r\nSMsg_Error1=Le fichier %s n'existe pas\r\n"
                                                  "SFGaussian_Blur=Flou gaussien\r\n"));
  test::WriteBytes(dir / "without.lng", LangFileText("Deutsch", 1031, "[MainFormQTX]\r\nmNew1.Caption=&Neu...\r\n"));
  EXPECT_EQ(ReadLanguageConstants(dir / "with.lng"),
            (TTranslationTable{"SMsg_Error1=Le fichier %s n'existe pas", "SFGaussian_Blur=Flou gaussien"}));
  EXPECT_TRUE(ReadLanguageConstants(dir / "without.lng").empty());

  TranslationTable() = ReadLanguageConstants(dir / "with.lng");
  EXPECT_EQ(TranslatedText("smsg_error1", "File %s does not exist", "/x.png"), "Le fichier /x.png n'existe pas");
  EXPECT_EQ(TranslatedText("SMsg_Web1", "Please visit the Corvalin Web Site and upgrade it."),
            "Please visit the Corvalin Web Site and upgrade it.");
  EXPECT_EQ(GetTranslation("&Gaussian Blur...", TranslationTable()), "Flou gaussien");
  TranslationTable().clear();
  EXPECT_EQ(TranslatedText("SMsg_Error1", "File %s does not exist", "a%sb"), "File a%sb does not exist");
}

// The text layer's refusal of a layer too large to draw.
std::string TextTooLargeText() {
  try {
    CheckTextPictureMemory({10000, 10000}, false, false, int64_t(1) << 30);
  } catch (const EPictureError& e) {
    return e.what();
  }
  return {};
}

// A message box's text, made in English by whichever part of the program,
// reads in the language in use: each line that is one of the program's
// message texts, with the names and reasons inside it, whatever they are.
TEST_F(LanguageManagerTest, MessageBoxTextsMadeInEnglishReadInTheLanguageInUse) {
  struct TCase {
    std::string English;
    std::string French;
  };
  const std::vector<TCase> cases = {
      {ELoadError("/d/a.qtx").what(), "Erreur de chargement : le fichier \"/d/a.qtx\" est endommag\u00E9."},
      {"The tool file \"/t/x.qvx\" cannot be read: its settings text is not valid UTF-8.",
       "Le fichier d'outil \"/t/x.qvx\" ne peut pas \u00EAtre lu : le texte de ses r\u00E9glages n'est pas en UTF-8 "
       "valide."},
      {"Sorry, you indicated an invalid filename.", "D\u00E9sol\u00E9, vous avez indiqu\u00E9 un nom de fichier non valide."},
      // Two lines, each a message; the line break stays as it is.
      {"An error is occurred. The process is aborted.\n\rThis filter file is probably corrupted.",
       "Une erreur est survenue. Le traitement est interrompu.\n\rCe fichier de filtre est probablement endommag\u00E9."},
      // A message inside another; the most particular text wins.
      {"Load Error : Cannot read \"/x\": it is a folder", "Erreur de chargement : Impossible de lire \"/x\" : c'est un dossier"},
      {"Cannot read \"/x\": gone", "Impossible de lire \"/x\" : gone"},
      {ENotAFileError("/p", TFileKind::Pipe).what(),
       "Impossible de lire \"/p\" : c'est un tube nomm\u00E9, pas un fichier"},
      // A quoted part is a name, whatever it reads like.
      {"Load Error : File \"File format error\" is corrupted.",
       "Erreur de chargement : le fichier \"File format error\" est endommag\u00E9."},
      // Several parts in their order.
      {"'99' is not a valid font size (6 to 72).", "'99' n'est pas une taille de police valide (6 \u00E0 72)."},
      // What the system says and what is no message stay as they are.
      {ESaveError("/x.png", "No space left on device").UserText(),
       "Erreur syst\u00E8me : le fichier \"/x.png\" n'est pas enregistr\u00E9.\nNo space left on device"},
      // A plug-in's result, the gallery's own list refused (three lines, the
      // middle one a message of its own).
      {PluginResultText(-108), "M\u00E9moire \u00E9puis\u00E9e [pas assez de place dans la zone du tas]"},
      {"The list of effects \"/p/Gallery.ini\" cannot be used:\n\rThe gallery list holds no effect.\n\rThe "
       "program's own list of effects is used.",
       "La liste des effets \"/p/Gallery.ini\" ne peut pas \u00EAtre utilis\u00E9e :\n\rLa liste de la galerie ne "
       "contient aucun effet.\n\rLa liste des effets propre au programme est utilis\u00E9e."},
      // A macro's gradient that cannot be read, the reason inside.
      {"Stage 2 of the list cannot be read. The macro of \"Glow\" gives \"G1\" a gradient that cannot be read: "
       "gradient text without stops",
       "L'\u00E9tape 2 de la liste ne peut pas \u00EAtre lue. La macro de \"Glow\" donne \u00E0 \"G1\" un "
       "d\u00E9grad\u00E9 illisible : texte de d\u00E9grad\u00E9 sans points de couleur"},
      // A damaged 3DS object, its details nested three deep.
      {Load3dsErrorText("4110", "chunk 4110 at byte 40: 12 vertices need 144 bytes at byte 46, but the chunk holds "
                                "only 6 more"),
       "Erreur lors du chargement du fichier 3DS !\r\rDernier segment trait\u00E9 du fichier : 4110\rMessage : bloc "
       "4110 \u00E0 l'octet 40 : 12 sommets : 144 octets n\u00E9cessaires \u00E0 l'octet 46, mais le bloc n'en "
       "contient plus que 6"},
      // A picture file longer than the picture memory budget allows, and a
      // picture file the memory could not hold: the same words as every
      // reader of whole files says them, the limit's own inside.
      {PictureLoadErrorText("/p/big.png", EFileError("Cannot read \"/p/big.png\": the file holds 20480 MiB, more than "
                                                     "the 2112 MiB a picture file may hold (the memory limit for a "
                                                     "picture is 1024 MiB)")),
       "Erreur de chargement : Impossible de lire \"/p/big.png\" : le fichier contient 20480 Mio, plus que les 2112 Mio "
       "qu'un fichier d'image peut contenir (la limite de m\u00E9moire d'une image est de 1024 Mio)"},
      {"Cannot read \"/p/big.ini\": the file holds 129 MiB, more than the 128 MiB a text file may hold",
       "Impossible de lire \"/p/big.ini\" : le fichier contient 129 Mio, plus que les 128 Mio qu'un fichier texte peut "
       "contenir"},
      {PictureLoadErrorText("/p/big.png", std::bad_alloc()),
       "Erreur de chargement : \"/p/big.png\" est trop grand pour tenir en m\u00E9moire"},
      // The text layer too large to draw.
      {TextTooLargeText(),
       "Le calque de texte : taille trop grande (10000 x 10000 pixels occupent 1145 Mio pour le dessin ; la limite "
       "de m\u00E9moire d'une image est de 1024 Mio). Une police ou une ombre plus petite, ou des lignes moins "
       "nombreuses ou plus courtes, le rendent plus petit."},
      {"/home/ann/pic.png", "/home/ann/pic.png"},
      {"", ""},
  };
  TranslationTable() = ReadLanguageConstants(GetExeFolder() / "Francais.lng");
  ASSERT_FALSE(TranslationTable().empty());
  for (const TCase& c : cases) EXPECT_EQ(TranslatedMessage(c.English), c.French) << c.English;
  TranslationTable().clear();
  for (const TCase& c : cases) EXPECT_EQ(TranslatedMessage(c.English), c.English);
}

// A damaged effects list whose section name repeats "Load Error : " gives a
// message with a message inside it over and over. In French it is read in a
// few passes over it: the messages a few levels deep are translated, the rest
// of the name stays as it is.
TEST_F(LanguageManagerTest, AMessageInsideItselfOverAndOverIsTranslatedAFewLevelsDeep) {
  std::string name;
  for (int i = 0; i < 40000; ++i) name += "Load Error : ";
  std::string english;
  try {
    TGalleryList::Parse("[" + name + "x]\r\nBlur=y\r\n");
  } catch (const EGalleryListError& e) {
    english = e.what();
  }
  ASSERT_EQ(english, "The gallery list gives \"y\" for \"Blur\" in [" + name + "x]: a whole number is expected.");
  TranslationTable() = ReadLanguageConstants(GetExeFolder() / "Francais.lng");
  ASSERT_FALSE(TranslationTable().empty());
  const std::string french = TranslatedMessage(english);
  const std::string start = "La liste de la galerie donne \"y\" pour \"Blur\" dans [Erreur de chargement : Erreur de "
                            "chargement : Erreur de chargement : ";
  EXPECT_EQ(french.substr(0, start.size()), start);
  const std::string end = "Load Error : Load Error : x] : un nombre entier est attendu.";
  ASSERT_GE(french.size(), end.size());
  EXPECT_EQ(french.substr(french.size() - end.size()), end);
  EXPECT_LT(french.size(), english.size() + 200);
}

// A language file whose text of a message nested in messages repeats its
// part 131,072 times: each level could make 256 KiB more than the last, and
// the lines of a message add up. The whole message, all lines and all levels,
// is bounded as one text is: at most twice the message and
// kMaxTranslatedTextBytes, cut and marked beyond.
TEST_F(LanguageManagerTest, AMessageOfManyNestedLinesIsBoundedAsAWhole) {
  std::string many = "SMsg_3dsMessage=";
  for (int i = 0; i < 131072; ++i) many += "%s";
  TranslationTable() = {many, "SMsg_LoadError=Erreur de chargement : %s"};
  std::string nested;
  for (int level = 0; level < 8; ++level) nested += "Msg: ";
  std::string message;
  for (int line = 0; line < 40; ++line) message += nested + "x" + std::to_string(line) + "\r\n";
  const std::string made = TranslatedMessage(message);
  EXPECT_LE(made.size(), MaxTranslatedMessageBytes(message.size()) + std::string("\u2026").size());
  EXPECT_TRUE(made.starts_with("Msg: x0Msg: x0")) << made.substr(0, 20);
  EXPECT_TRUE(made.ends_with("\u2026"));
  // Lines that make little go on being translated whatever came before.
  const std::string plain = "Load Error : a\r\nLoad Error : b";
  EXPECT_EQ(TranslatedMessage(plain), "Erreur de chargement : a\r\nErreur de chargement : b");
}

// A language file's text may hold any number of "%s", each filled with a
// whole argument: what it makes is cut a little beyond what the English text
// makes of the same argument, and marked as cut. Texts that repeat their
// argument a few times, line breaks and percent signs read as before.
TEST_F(LanguageManagerTest, ALanguageTextOfManyPartsMakesABoundedMessage) {
  std::string many = "SMsg_LoadError=";
  for (int i = 0; i < 100000; ++i) many += "%s";
  const std::string argument(100000, 'a');
  TranslationTable() = {many};
  const std::string made = TranslatedText("SMsg_LoadError", "Load Error : %s", argument);
  const size_t english = std::string("Load Error : ").size() + argument.size();
  EXPECT_EQ(made.size(), english + kMaxTranslatedTextBytes + std::string("\u2026").size());
  EXPECT_TRUE(made.ends_with("a\u2026"));

  const std::string longName(400000, 'n');
  TranslationTable() = {"SMsg_LoadError=Erreur\\nde chargement : %s (%s, 100 %)"};
  EXPECT_TRUE(TranslatedText("SMsg_LoadError", "Load Error : %s", longName.substr(0, 1000)) ==
              "Erreur\nde chargement : " + longName.substr(0, 1000) + " (" + longName.substr(0, 1000) + ", 100 %)");
  TranslationTable() = {"SMsg_LoadError=Erreur de chargement : %s"};
  EXPECT_TRUE(TranslatedText("SMsg_LoadError", "Load Error : %s", longName) == "Erreur de chargement : " + longName);
  // A cut never splits a character: here it falls inside the last one of a
  // copy of the argument (52429 bytes, which 2^18 + 1 is a multiple of).
  TranslationTable() = {many};
  const std::string accented = std::string(52427, 'e') + "\u00E9";
  const std::string cut = TranslatedText("SMsg_LoadError", "%s", accented);
  EXPECT_EQ(cut.size(), accented.size() + kMaxTranslatedTextBytes - 1 + std::string("\u2026").size());
  EXPECT_TRUE(cut.ends_with("e\u2026"));
  EXPECT_TRUE(IsValidUtf8(cut));
}

// Every text of the message table has its text in the French language file
// the program ships.
TEST_F(LanguageManagerTest, EveryMessageTextHasItsFrenchText) {
  TranslationTable() = ReadLanguageConstants(GetExeFolder() / "Francais.lng");
  ASSERT_FALSE(TranslationTable().empty());
  std::vector<std::string> missing;
  for (const TMessageText& m : MessageTexts())
    if (TranslatedText(m.Key, "\x01") == "\x01") missing.push_back(m.Key);
  TranslationTable().clear();
  EXPECT_EQ(missing, std::vector<std::string>{});
  EXPECT_GT(MessageTexts().size(), 150u);
}

// A text is found by its key as a scan of the lines from the top finds it:
// the first line of the key, its letters in either case; the trimmed look-up
// leaves out the blanks around the line's key and text. The same in a table
// of a million lines and more, whatever the order of its keys.
TEST_F(LanguageManagerTest, ATextIsFoundByItsKeyAsAScanFindsIt) {
  const TTranslationTable table = {"SMsg_A=first", "smsg_a=second", "no equals sign", "=empty key",
                                   " SMsg_B = spaced ", "SMsg_B=plain", "SMsg_C=", "SMsg_D=x=y"};
  const struct {
    const char* Key;
    std::optional<std::string_view> Value, Trimmed;
  } cases[] = {
      {"SMsg_A", "first", "first"},           {"SMSG_a", "first", "first"},
      {"SMsg_B", "plain", "spaced"},          {" SMsg_B ", " spaced ", std::nullopt},
      {"", "empty key", "empty key"},         {"SMsg_C", "", ""},
      {"SMsg_D", "x=y", "x=y"},               {"SMsg_E", std::nullopt, std::nullopt},
      {"no equals sign", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    EXPECT_EQ(table.Value(c.Key), c.Value);
    EXPECT_EQ(table.TrimmedValue(c.Key), c.Trimmed);
  }
  const TTranslationTable copy = table;
  EXPECT_EQ(copy.Value("smsg_d"), "x=y");
  EXPECT_FALSE(TTranslationTable().Value("SMsg_A").has_value());

  std::vector<std::string> lines;
  for (int i = 1250000; i-- > 0;) lines.push_back("K" + std::to_string(i) + "=v" + std::to_string(i));
  lines.push_back("k77=again");
  TranslationTable() = std::move(lines);
  EXPECT_EQ(TranslationOf("K77"), "v77");
  EXPECT_EQ(TranslationOf("K0"), "v0");
  EXPECT_EQ(TranslationOf("k1249999"), "v1249999");
  EXPECT_FALSE(TranslationOf("K1250000").has_value());
  EXPECT_EQ(TranslatedText("K654321", "English"), "v654321");
  TranslationTable().clear();
  EXPECT_EQ(TranslatedText("K654321", "English"), "English");
}

TEST_F(LanguageManagerTest, FileDialogsListTheirTypesInTheLanguageInUse) {
  TranslationTable() = {"SFileTypeBitmaps=Images bitmap", "SFileTypeAll=Tous les formats"};
  struct TCase {
    const char* Filter;
    const char* Shown;
  };
  const TCase cases[] = {
      // The program's lists: pairs of "name (patterns)" and patterns, or Qt's.
      {"Bitmaps (*.bmp)|*.bmp", "Images bitmap (*.bmp)|*.bmp"},
      {"All (*.qtx;*.bmp)|*.qtx;*.bmp|Bitmaps (*.bmp)|*.bmp", "Tous les formats (*.qtx;*.bmp)|*.qtx;*.bmp|Images bitmap (*.bmp)|*.bmp"},
      {"All (*.png *.bmp);;Bitmaps (*.bmp)", "Tous les formats (*.png *.bmp);;Images bitmap (*.bmp)"},
      // A name the table lacks, or a format's own name, stays.
      {"Portable Network Graphics (*.png);;Bitmaps (*.bmp)", "Portable Network Graphics (*.png);;Images bitmap (*.bmp)"},
      {"", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(TranslatedFileTypes(c.Filter), c.Shown) << c.Filter;
  // The picture dialogs' list, and the whole list keeping the file's extension.
  EXPECT_EQ(PictureNameFilters("Bitmaps (*.bmp)|*.bmp"), std::vector<std::string>{"Images bitmap (*.bmp)"});
  EXPECT_EQ(RewriteFileExtension("a.png", "Tous les formats (*.png *.bmp)"), "a.png");
  EXPECT_EQ(RewriteFileExtension("a.png", "Images bitmap (*.bmp)"), "a.bmp");
  TranslationTable().clear();
  EXPECT_EQ(TranslatedFileTypes("Bitmaps (*.bmp)|*.bmp"), "Bitmaps (*.bmp)|*.bmp");
}

TEST_F(LanguageManagerTest, AWrittenFileReadsBack) {
  TLanguageFileText text;
  text.Name = "Français";
  text.ID = 1036;
  text.Windows = {{"AboutForm", {{"OkBtn.Caption", "D'accord"}, {"Button1.Caption", "Ligne 1\\nLigne 2"}}}};
  text.Constants = {{"SMsg_File2", "Ce fichier est introuvable."}};
  test::WriteBytes(dir / "fr.lng", text.Render());
  manager.ScanForLangFiles(dir.Path, "*.lng", false);
  ASSERT_EQ(manager.LanguageCount(), 2);
  manager.SetLanguageID(1036);
  EXPECT_EQ(*manager.Translation("AboutForm", "OkBtn", "Caption"), "D'accord");
  EXPECT_EQ(*manager.Translation("AboutForm", "Button1", "Caption"), "Ligne 1\\nLigne 2");
  EXPECT_EQ(ReadLanguageConstants(dir / "fr.lng"), (TTranslationTable{"SMsg_File2=Ce fichier est introuvable."}));
}

TEST(AboutPanelBands, GreyToSilverInAtMost64BandsThatCoverTheArea) {
  struct Case {
    int height;
    int bands;
  } cases[] = {{300, 64}, {64, 64}, {63, 63}, {10, 10}, {2, 2}, {1, 2}, {0, 2}};
  for (const Case& c : cases) {
    const std::vector<TPanelBand> bands = PanelGradientBands(c.height);
    ASSERT_EQ(int(bands.size()), c.bands) << c.height;
    EXPECT_EQ(bands.front().Top, 0) << c.height;
    EXPECT_EQ(bands.back().Bottom, c.height) << c.height;
    EXPECT_EQ(bands.front().Color, 0x808080u) << c.height;
    EXPECT_EQ(bands.back().Color, 0xC0C0C0u) << c.height;
    for (size_t i = 1; i < bands.size(); ++i) {
      EXPECT_EQ(bands[i].Top, bands[i - 1].Bottom) << c.height;
      EXPECT_GE(bands[i].Color & 0xFF, bands[i - 1].Color & 0xFF) << c.height;
      // Grey: the three channels alike.
      EXPECT_EQ(bands[i].Color, (bands[i].Color & 0xFF) * 0x010101u) << c.height;
    }
  }
  // 64 bands over 0x40 levels: one level a band, at most.
  const std::vector<TPanelBand> bands = PanelGradientBands(640);
  EXPECT_EQ(bands[1].Color, 0x818181u);
  EXPECT_EQ(bands[1].Top, 10);
  EXPECT_EQ(bands[32].Color, 0xA0A0A0u);
}

TEST(WelcomeFades, AHotSpotLightsUpAndAFadeOutHoldsThePointerUntilItEnds) {
  TWelcomeFader fader(5);
  fader.MouseMove(1);  // hot spot 2
  EXPECT_FALSE(fader.WelcomeFading());
  int steps = 0;
  while (fader.Step()) ++steps;
  EXPECT_EQ(steps + 1, 22);  // 21 steps of 12 reach 252, the 22nd stops at 255
  EXPECT_EQ(fader.Alpha(1), 255);

  // Off the hot spots: hot spot 2 fades out; hot spot 3 meanwhile is ignored.
  fader.MouseMove(-1);
  EXPECT_TRUE(fader.WelcomeFading());
  fader.Step();
  EXPECT_EQ(fader.Alpha(1), 243);
  fader.MouseMove(2);
  fader.Step();
  EXPECT_EQ(fader.Alpha(2), 0);
  EXPECT_EQ(fader.Alpha(1), 231);
  while (fader.Step()) {
  }
  EXPECT_FALSE(fader.WelcomeFading());
  EXPECT_EQ(fader.Alpha(1), 0);
  fader.MouseMove(2);
  fader.Step();
  EXPECT_EQ(fader.Alpha(2), 12);
}

TEST(WelcomeFades, LitHotSpotsGoDarkOneAfterTheOther) {
  TWelcomeFader fader(5);
  fader.MouseMove(0);
  fader.MouseMove(4);
  while (fader.Step()) {
  }
  ASSERT_EQ(fader.Alpha(0), 255);
  ASSERT_EQ(fader.Alpha(4), 255);
  fader.MouseMove(-1);
  for (int i = 0; i < 22; ++i) fader.Step();
  EXPECT_EQ(fader.Alpha(0), 0);
  EXPECT_EQ(fader.Alpha(4), 255);  // its turn comes next
  EXPECT_TRUE(fader.WelcomeFading());
  fader.Step();
  EXPECT_EQ(fader.Alpha(4), 243);
  fader.Stop();
  EXPECT_FALSE(fader.WelcomeFading());
  EXPECT_FALSE(fader.Active());
}

}  // namespace
}  // namespace qtx
