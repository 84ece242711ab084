#pragma once
// Every text the launcher shows, in its French and its English face. The
// window holds no texts of its own: it asks here by number and language.
namespace kaskader {

enum class Language { French, English };

enum class Txt {
  Title,
  Version,
  MenuFile,
  MenuOptions,
  MenuHelpMenu,
  New,
  Modify,
  ShowFile,
  Duplicate,
  Delete,
  Save,
  SaveAs,
  Insert,
  Execute,
  Quit,
  ShowHint,
  AutoStart,
  ReduceOnStart,
  AfterExec,
  EndNothing,
  EndReduce,
  EndQuit,
  Buttons,
  TextOnly,
  ImageOnly,
  TextImage,
  International,
  French,
  English,
  Help,
  About,
  TbNew,
  TbSave,
  TbShow,
  TbHide,
  TbInsert,
  TbExec,
  TbReduce,
  TbQuit,
  HintNew,
  HintSave,
  HintShow,
  HintInsert,
  HintExec,
  HintReduce,
  HintQuit,
  ModeHidden,
  ModeMinimized,
  ModeNormal,
  ModeMaximized,
  WaitEnd,
  AskDelete,
  AskSaveTo,
  AskSave,
  InsertTitle,
  InsertFilter,
  SaveTitle,
  SaveFilter,
  TrayAbout,
  TrayShow,
  TrayQuit,
  FileNotFound,
  UnknownError,
  BrowserNotFound,
  ErrCom,
  CannotSave,
  CannotRead,
  CannotDelete,
  BadCharacter,
  CannotAutostart,
  HelpNotFound,
  AboutText,
  BatchFiles,
  LineOptions,
  Count
};

// The UTF-8 text of `id` in `language`.
const char* Text(Txt id, Language language);

// Reads the "International" setting: "English" is English, anything else French.
Language LanguageFromSetting(const char* value);
const char* LanguageSetting(Language language);

}  // namespace kaskader
