/*
 * Holds the launcher's texts in a table indexed by Txt, and turns a Language into the word kept in
 * the settings and back. Text() goes straight to an entry by the number of its id, without a
 * search, so table and enum must run in step; two compile-time checks stop the build when they
 * don't. To add a text, put its id before Count and its entry at the same place in kTexts. The
 * texts are literals, so the pointers handed out stay valid for the whole run and must not be
 * freed.
 */
#include "launcher/launcher_texts.h"

#include <cstring>

namespace kaskader {
namespace {

// One text in both languages. In menu texts '&' marks the shortcut letter, which may differ
// between the two. Places such as %1 and %2 are filled in by the caller, so both languages must
// carry the same ones.
struct Pair {
  // Read only by InOrder(); Text() relies on the position and never looks at it.
  Txt id;
  const char* fr;
  const char* en;
};

// Kept in the order of Txt: Text() checks the order once.
constexpr Pair kTexts[] = {
    {Txt::Title, "Kaskader 32", "Kaskader 32"},
    {Txt::Version, "V 2.22", "V 2.22"},
    {Txt::MenuFile, "&Fichier", "&File"},
    {Txt::MenuOptions, "&Options", "&Options"},
    {Txt::MenuHelpMenu, "&?", "&?"},
    {Txt::New, "&Nouveau", "&New"},
    {Txt::Modify, "&Modifier", "&Modify"},
    {Txt::ShowFile, "&Voir Détail", "&Show File"},
    {Txt::Duplicate, "&Dupliquer", "&Duplicate"},
    {Txt::Delete, "&Supprimer", "D&elete"},
    {Txt::Save, "&Enregistrer", "&Save"},
    {Txt::SaveAs, "Enre&gistrer sous ...", "Save &As ..."},
    {Txt::Insert, "&Insérer un fichier ...", "&Insert Order"},
    {Txt::Execute, "&Exécuter", "&Execute"},
    {Txt::Quit, "&Quitter", "&Quit"},
    {Txt::ShowHint, "B&ulles d'Aide", "Show &Hint"},
    {Txt::AutoStart, "&Lancer avec la session", "&Auto start"},
    {Txt::ReduceOnStart, "&Réduire au démarage", "&Reduce on Start"},
    {Txt::AfterExec, "&Action après exécution", "After &Execution"},
    {Txt::EndNothing, "&Ne rien faire", "&Nothing"},
    {Txt::EndReduce, "&Réduire", "&Reduce"},
    {Txt::EndQuit, "&Quitter", "&Quit"},
    {Txt::Buttons, "&Boutons", "&Buttons"},
    {Txt::TextOnly, "Te&xte seul", "&Text Only"},
    {Txt::ImageOnly, "&Image Seule", "&Image Only"},
    {Txt::TextImage, "&Texte + Image", "&All (Text + Image)"},
    {Txt::International, "&International", "&International"},
    {Txt::French, "&Français", "&Français"},
    {Txt::English, "&English", "&English"},
    {Txt::Help, "&Aide", "&Help"},
    {Txt::About, "A &Propos", "&About"},
    {Txt::TbNew, "Nouv.", "New"},
    {Txt::TbSave, "Sauve", "Save"},
    {Txt::TbShow, "Affiche", "Show"},
    {Txt::TbHide, "Masque", "Hide"},
    {Txt::TbInsert, "Insère", "Insert"},
    {Txt::TbExec, "Lance", "Exec."},
    {Txt::TbReduce, "Réduit", "Reduce"},
    {Txt::TbQuit, "Quitte", "Quit"},
    {Txt::HintNew, "Crée un nouveau fichier", "Create new file"},
    {Txt::HintSave, "Enregistre les modifications", "Save the changes"},
    {Txt::HintShow, "Affiche ou masque le contenu du fichier", "Show or hide the file's lines"},
    {Txt::HintInsert, "Ajoute un fichier comme dernière ligne", "Add a file as the last line"},
    {Txt::HintExec, "Lance les lignes du fichier", "Run the lines of the file"},
    {Txt::HintReduce, "Réduit dans la zone de notification", "Reduce to the tray"},
    {Txt::HintQuit, "Quitte Kaskader", "Quit Kaskader"},
    {Txt::ModeHidden, "Cachée", "Hidden"},
    {Txt::ModeMinimized, "Réduite (icône)", "Minimized"},
    {Txt::ModeNormal, "Taille normale", "Normal Size"},
    {Txt::ModeMaximized, "Plein écran", "Full Screen"},
    {Txt::WaitEnd, "Attendre la fin", "Wait Task End"},
    {Txt::AskDelete, "Supprimer le fichier : ", "Delete File : "},
    {Txt::AskSaveTo, "Enregistrer les données dans : ", "Save to : "},
    {Txt::AskSave, "Enregistrer les données ?", "Save ?"},
    {Txt::InsertTitle, "Fichier à insérer", "File to insert"},
    {Txt::InsertFilter,
     "Tous les fichiers (*);;Exécutables (*.sh *.bin *.AppImage);;Raccourcis (*.desktop);;"
     "Kaskader (*.wbt)",
     "All files (*);;Programs (*.sh *.bin *.AppImage);;Shortcuts (*.desktop);;"
     "Kaskader (*.wbt)"},
    {Txt::SaveTitle, "Enregistrer le fichier", "Save to file"},
    {Txt::SaveFilter, "Kaskader (*.wbt)", "Kaskader (*.wbt)"},
    {Txt::TrayAbout, "A propos", "About"},
    {Txt::TrayShow, "Agrandit", "Show"},
    {Txt::TrayQuit, "Quitte", "Quit"},
    {Txt::FileNotFound, "Fichier non trouvé :", "File not found :"},
    {Txt::UnknownError, "Erreur inconnue", "Unknown error"},
    {Txt::BrowserNotFound, "Navigateur/Messagerie non trouvé", "Explorer / Mailer Not Found"},
    {Txt::ErrCom, "Err Com. : ", "Err Com. : "},
    {Txt::CannotSave, "Impossible d'enregistrer %1 :\n%2", "Cannot save %1:\n%2"},
    {Txt::CannotRead, "Impossible de lire %1 :\n%2", "Cannot read %1:\n%2"},
    {Txt::CannotDelete, "Impossible de supprimer %1 :\n%2", "Cannot delete %1:\n%2"},
    {Txt::BadCharacter,
     "La ligne %1 contient un caractère qu'un fichier batch ne peut pas contenir.\n"
     "Rien n'a été enregistré.",
     "Line %1 holds a character that a batch file cannot hold.\nNothing was saved."},
    {Txt::CannotAutostart, "Impossible de modifier le lancement automatique :\n%1",
     "Cannot change the auto start:\n%1"},
    {Txt::HelpNotFound, "Aide non trouvée : %1", "Help not found: %1"},
    {Txt::AboutText, "Lanceur de fichiers batch.\nFait partie de la suite Quendra.",
     "Batch launcher.\nPart of the Quendra suite."},
    {Txt::BatchFiles, "Fichiers batch", "Batch files"},
    {Txt::LineOptions, "Ligne courante", "Current line"},
};
// Count stands last in Txt, so its value is the number of ids before it. A forgotten or surplus
// entry fails here.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<size_t>(Txt::Count));

// Catches what the size check cannot: entries in the wrong place. New has the number 5 and Modify
// 6; with the two swapped the table keeps its length, but at i = 5 the loop finds id 6 and returns
// false.
constexpr bool InOrder() {
  for (size_t i = 0; i < sizeof(kTexts) / sizeof(kTexts[0]); ++i) {
    if (static_cast<size_t>(kTexts[i].id) != i) return false;
  }
  return true;
}
static_assert(InOrder(), "texts must follow the order of Txt");

}  // namespace

// `id` must be a real text and not Count, whose number lies one past the last entry; the index is
// not checked at run time. Text(Txt::New, Language::English) reads entry 5 and gives "&New".
const char* Text(Txt id, Language language) {
  const Pair& p = kTexts[static_cast<size_t>(id)];
  return language == Language::English ? p.en : p.fr;
}

// The match is exact, so "english" or " English" gives French; callers trim first. A null value
// also gives French.
Language LanguageFromSetting(const char* value) {
  return value && std::strcmp(value, "English") == 0 ? Language::English : Language::French;
}

// The English word must stay the same as the one LanguageFromSetting() compares with, or a saved
// choice of English would come back as French. The result is UTF-8 and has to be converted before
// it goes into the settings file.
const char* LanguageSetting(Language language) {
  return language == Language::English ? "English" : "Français";
}

}  // namespace kaskader
