// The commands of the check language: one TCheckCmd per command, read
// through the reader's tokenizer.

#include <filesystem>

#include "checks/check_obj.h"
#include "checks/colors.h"
#include "checks/process_state.h"
#include "checks/reader_util.h"
#include "core/text/texts.h"
#include "core/values/values.h"

namespace quendra::checks {

using namespace detail;
namespace fs = std::filesystem;

namespace {

// IF blocks nest; past this depth a file is taken as hostile rather than
// recursing without end.
constexpr int kMaxIfDepth = 256;
// Reference code of the nesting limit in the out-of-memory text.
constexpr int kIfDepthReferenceCode = 345;

// Accepts digits only, with no sign. An empty string is not a number, so in ParseColor a missing
// colour word goes on to the name lookup and is rejected there.
bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The blank counts as part of a name so that BooleanRewrite can step back over the gap in front of
// an equals sign; it trims the result before looking the name up.
bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
}

// Splits at commas and blanks; double quotes group (and are removed).
std::vector<std::string> SplitItems(const std::string& text) {
  std::vector<std::string> items;
  std::string item;
  // `any` records that an item has begun, even an empty one. A pair of quotes with nothing between
  // them therefore yields an empty item, while a run of separators yields none: "1, 2" gives two
  // items, not three.
  bool quoted = false, any = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ',' || c == ' ')) {
      if (any) items.push_back(item);
      item.clear();
      any = false;
    } else {
      item += c;
      any = true;
    }
  }
  // The last item has no separator after it, so it is added here. An unclosed quote also ends
  // here, with everything after it in one item.
  if (any) items.push_back(item);
  return items;
}

}  // namespace

// Reads one command whose first token the caller has already fetched. An empty result means either
// a word that closes or divides a block, or a command that failed and was reported, so callers
// have to test for the closing words themselves, as ParseIf does. Several commands change df_ or
// data_ while being parsed, not just the returned command.
std::optional<TCheckCmd> TCheckObj::ParseCommand(const std::string& token) {
  if (token.empty()) return std::nullopt;
  std::string upper = core::UpperCase(token);
  if (upper == "END" || upper == "ENDIF" || upper == "ELSE") return std::nullopt;
  if (token[0] == '*') {
    TCheckCmd cmd;
    cmd.Kind = cmdComment;
    cmd.CommentText = TrimControl(Cut(token, 200));  // the cut may end in blanks
    return cmd;
  }
  int kind = FindCommandKeyword(token);
  std::optional<TCheckCmd> simple;
  auto make = [](TCheckCmdKind k) {
    TCheckCmd cmd;
    cmd.Kind = k;
    return cmd;
  };
  switch (kind) {
    case cmdIf: return ParseIf();
    case cmdHelp: return ParseHelp();
    case cmdHide:
    case cmdUnhide:
    case cmdClear:
    case cmdGoto: return ParseFieldAction(static_cast<TCheckCmdKind>(kind));
    case cmdCommentLegal: return ParseCommentLegalCmd();
    case cmdExit: return make(cmdExit);
    case cmdQuit: return make(cmdQuit);
    case cmdDefine: return ParseDefine();
    case cmdAutosave:
      df_->AutoSave = true;
      return make(cmdAutosave);
    case cmdConfirm:
      df_->Confirm = true;
      return make(cmdConfirm);
    case cmdType: return ParseTypeCmd();
    case cmdRelate: return ParseRelate();
    case cmdIgnoreMissing:
      // The switch is made during parsing, so it takes effect even when the command stands inside
      // an IF whose condition is never met.
      SetMissingPropagation(false);
      return make(cmdIgnoreMissing);
    case cmdWriteNote: return ParseWriteNote();
    case cmdBackup: return ParseBackup();
    case cmdBeep: return ParseBeep();
    case cmdLoad: return ParseLoad();
    case cmdExecute: return ParseExecute();
    case cmdColor: return ParseColor();
    case cmdMissingValue: return ParseMissingValueCmd();
    case cmdCopyToClipboard: return ParseCopyToClipboard();
    // A word without a case of its own may be the start of an assignment written without LET. If
    // it is not that either, ParseLet reports it as unknown.
    default: return ParseLet(token);
  }
}

// Handles a line that is no known command. Only when revising with ShowLines on is the user asked
// whether to keep it; otherwise the question is skipped and the line is just reported. A kept line
// inside a field block is turned into a comment and stored with the field.
void TCheckObj::UnknownCommand(const std::string& message) {
  bool tolerated = ReviseMode && ShowLines;
  // Taken before CommentOutLine is called, because the stored copy adds its own "* " in front of
  // the line.
  std::string line = parser_->PeekLine();
  bool keep = tolerated && AskKeepUnknownCommand();
  unknownSeen_ = true;
  Report(message, !tolerated);
  if (!keep) return;
  if (blockField_ >= 0) {
    parser_->CommentOutLine();
    // The CR LF goes between kept lines, not after the last, so the first line needs none.
    if (!scratch_.FKeptCheckLines.empty()) scratch_.FKeptCheckLines += "\r\n";
    scratch_.FKeptCheckLines += "* " + line;
  } else {
    // Outside a field block there is nowhere to keep the line; failing the
    // read keeps it from being dropped when the checks are written back.
    result_ = false;
    ++failures_;
  }
}

// Parses "LET name = expression" and "name = expression". ParseCommand has already consumed the
// first token, so it is put back in front of the rest of the line before the text is split.
std::optional<TCheckCmd> TCheckObj::ParseLet(const std::string& token) {
  std::string text = core::Trim(token + " " + parser_->RestOfLine());
  TCheckCmd cmd;
  cmd.Kind = cmdLet;
  std::size_t space = text.find(' ');
  // Without a blank, substr takes the whole text. A lone LET is thus recognised, leaves an empty
  // text and ends in the report for a missing equals sign.
  if (core::UpperCase(text.substr(0, space)) == "LET") {
    text = core::Trim(space == std::string::npos ? std::string() : text.substr(space));
    cmd.WithLet = true;
  }
  // Only the first equals sign divides name from expression; later ones stay in the expression. "A
  // = B = C" assigns to A the expression "B = C".
  std::size_t eq = text.find('=');
  if (eq == std::string::npos) {
    UnknownCommand(core::GetText(22733));
    return std::nullopt;
  }
  if (eq == 0) {
    UnknownCommand(core::GetText(22756));
    return std::nullopt;
  }
  std::string name = Cut(core::Trim(text.substr(0, eq)), 20);
  // Fields take precedence: variables are searched only when no field has the name. ParseDefine
  // refuses variable names that match a field for the same reason.
  int field = FieldNumber(name);
  TDefVar* var = field < 0 ? GetDefVar(*df_, name) : nullptr;
  if (field < 0 && !var) {
    UnknownCommand(core::GetText(22758));
    return std::nullopt;
  }
  cmd.VarName = name;
  cmd.FieldNo = field;
  cmd.IsField = var == nullptr;
  // Expressions are kept whole: a cut expression would silently compute something else.
  cmd.LetExpr = core::DoubleToSingleQuotes(core::Trim(text.substr(eq + 1)));
  return cmd;
}

// Replaces comparisons of boolean fields or variables with "Y" or "N" by comparisons with True or
// False. For a boolean SMOKER, SMOKER="Y" becomes SMOKER=True, while the same test on a text field
// is copied unchanged. The match is on capital Y and N and allows at most one blank after the
// equals sign.
std::string TCheckObj::BooleanRewrite(const std::string& condition) const {
  static const std::array<std::pair<const char*, const char*>, 4> kForms{{
      {"=\"Y\"", "=True"}, {"= \"Y\"", "= True"}, {"=\"N\"", "=False"}, {"= \"N\"", "= False"}}};
  std::string out;
  std::size_t i = 0;
  while (i < condition.size()) {
    bool replaced = false;
    for (const auto& [form, replacement] : kForms) {
      std::string f(form);
      if (condition.compare(i, f.size(), f) != 0) continue;
      std::size_t j = i;
      while (j > 0 && IsNameChar(condition[j - 1])) --j;
      // `i` stands on the equals sign and `j` on the first character of the name, so the piece
      // between them is the name to look up. It comes from the original condition, not from `out`,
      // which may already hold replacements.
      std::string name = core::Trim(condition.substr(j, i - j));
      int field = FieldNumber(name);
      TDefVar* var = field < 0 ? GetDefVar(*df_, name) : nullptr;
      bool boolean = (field >= 0 && df_->FieldList[static_cast<std::size_t>(field)]->Felttype == core::ftBoolean) ||
                     (var && var->Felttype == core::ftBoolean);
      if (boolean) {
        out += replacement;
        i += f.size();
        replaced = true;
      }
      // No two forms can match at the same position, so the search stops here whether or not the
      // name was boolean.
      break;
    }
    // Without a replacement one character is copied and the scan moves on by one. This step or the
    // jump over a replaced form advances `i` on every pass, which is what ends the loop.
    if (!replaced) out += condition[i++];
  }
  return out;
}

// Parses an IF up to its ENDIF, calling ParseCommand for the commands inside, which calls back
// here for nested IFs. The IF is returned only when its own ENDIF was found; if not, the commands
// already collected are dropped with it.
std::optional<TCheckCmd> TCheckObj::ParseIf() {
  if (ifDepth_ >= kMaxIfDepth) {
    Report(core::Format(core::GetText(20204), {std::to_string(kIfDepthReferenceCode)}));
    return std::nullopt;
  }
  std::string joined;
  bool then = false;
  while (true) {
    std::string part = parser_->NextToken(tokLineQuoted);
    if (part.empty()) break;
    if (core::UpperCase(part) == "THEN") {
      then = true;
      break;
    }
    // Pieces are joined with single blanks, so wide spacing between them shrinks to the one blank
    // that BooleanRewrite can match.
    joined += (joined.empty() ? "" : " ") + part;
  }
  // The condition may end at the line end without THEN, in which case the next token, wherever it
  // stands, has to be THEN.
  if (!then && parser_->NextTokenUpper(tokAny) != "THEN") {
    Report(core::GetText(22760));
    return std::nullopt;
  }
  TCheckCmd cmd;
  cmd.Kind = cmdIf;
  cmd.CondText = core::Trim(joined);
  // BooleanRewrite has to run before the quotes are converted, because its forms contain double
  // quotes and would not match afterwards. With a boolean SMOKER, SMOKER="Y" ends as
  // (SMOKER=True), while CondText keeps the wording of the file.
  cmd.CondExpr = "(" + core::Trim(core::DoubleToSingleQuotes(BooleanRewrite(cmd.CondText))) + ")";
  cmd.ThenCmds = std::make_unique<CommandList>();
  cmd.ElseCmds = std::make_unique<CommandList>();

  // Raised only after the early returns above. The loop below is left by break alone, so the
  // decrement after it is always reached; a return inside the loop would leave the depth too high
  // for the rest of the read.
  ++ifDepth_;
  bool inElse = false, closed = false;
  while (true) {
    std::string token = parser_->NextToken(tokAny);
    if (parser_->EndOfText()) {
      Report(core::GetText(22762));
      break;
    }
    std::string upper = core::UpperCase(token);
    if (upper == "ENDIF") {
      closed = true;
      break;
    }
    if (upper == "ELSE") {
      inElse = true;
      continue;
    }
    if (upper == "END") {
      Report(core::GetText(22764));
      endSeen_ = true;  // the END still closes the block around the IF
      break;
    }
    // A nested command that fails adds nothing, but the loop goes on, so later mistakes in the
    // same IF are reported too.
    if (auto nested = ParseCommand(token)) (inElse ? cmd.ElseCmds : cmd.ThenCmds)->Items.push_back(std::move(*nested));
    // A nested IF may have met the END. Each enclosing IF then stops here as well, so a single END
    // unwinds all levels, and none of them counts as closed.
    if (endSeen_) break;
  }
  --ifDepth_;
  if (!closed) return std::nullopt;
  // An empty branch is stored as a null pointer, not as an empty list, so code that walks the
  // branches has to test the pointer first.
  if (cmd.ThenCmds->empty()) cmd.ThenCmds.reset();
  if (cmd.ElseCmds->empty()) cmd.ElseCmds.reset();
  return cmd;
}

// Reads the message text, then an optional KEYS="..." and an optional TYPE=..., in that order.
// ExpandLineBreaks runs before the cut, so the limit of 250 applies to the expanded text.
std::optional<TCheckCmd> TCheckObj::ParseHelp() {
  TCheckCmd cmd;
  cmd.Kind = cmdHelp;
  cmd.MsgText = Cut(ExpandLineBreaks(parser_->NextToken(tokLine)), 250);
  std::string word = parser_->NextTokenUpper(tokLine);
  // The prefix KEYS=" takes six characters and the closing quote one. KEYS="YN" has nine, so two
  // are taken from position 6: YN. With nothing between the quotes the length is 7 and no keys are
  // set. The keys come out in upper case because the whole word was read that way.
  if (word.size() > 7 && word.rfind("KEYS=\"", 0) == 0 && word.back() == '"')
    cmd.MsgKeys = Cut(word.substr(6, word.size() - 7), 10);
  // Without KEYS the word already read may be the TYPE part itself; fetching another here would
  // lose it.
  if (word.rfind("TYPE", 0) != 0) word = parser_->NextTokenUpper(tokLine);
  // "TYPE = WARNING" and "TYPE=WARNING" mean the same.
  std::string joined = word;
  // The remaining words are glued together without blanks and compared as a whole. Extra words
  // after the type therefore spoil the match, and the message becomes plain information, as it
  // does when the type is missing or unknown.
  for (std::string more = parser_->NextTokenUpper(tokLine); !more.empty(); more = parser_->NextTokenUpper(tokLine))
    joined += more;
  if (joined == "TYPE=ERROR" || joined == "TYPE=E") cmd.MsgType = helpError;
  else if (joined == "TYPE=WARNING" || joined == "TYPE=W") cmd.MsgType = helpWarning;
  else if (joined == "TYPE=CONFIRMATION" || joined == "TYPE=C") cmd.MsgType = helpConfirmation;
  else cmd.MsgType = helpInformation;
  return cmd;
}

// Shared by HIDE, UNHIDE, CLEAR and GOTO. Without a name the command applies to the field whose
// block is being read, so that form is an error outside a field block.
std::optional<TCheckCmd> TCheckObj::ParseFieldAction(TCheckCmdKind kind) {
  TCheckCmd cmd;
  cmd.Kind = kind;
  std::string word = parser_->NextTokenUpper(tokLine);
  auto needsBlockField = [&]() {
    if (blockField_ >= 0) return true;
    Report(core::Format(core::GetText(23046), {CommandKeyword(kind)}));
    return false;
  };
  if (word.empty()) {
    if (!needsBlockField()) return std::nullopt;
    cmd.FieldNo = blockField_;
    cmd.FieldName = Cut(core::Trim(df_->FieldList[static_cast<std::size_t>(blockField_)]->FName), 10);
    return cmd;
  }
  // Tested before the field lookup, so for GOTO the words WRITE and WRITEREC win over fields of
  // the same name. The field number -1 tells this target from a real field.
  if (kind == cmdGoto && (word == "WRITE" || word == "WRITEREC")) {
    cmd.FieldNo = -1;
    cmd.FieldName = "WRITE";
    return cmd;
  }
  int field = FieldNumber(word);
  if (field >= 0) {
    cmd.FieldNo = field;
    cmd.FieldName = Cut(core::Trim(df_->FieldList[static_cast<std::size_t>(field)]->FName), 10);
    return cmd;
  }
  // Reached only when no field is called COMMENT. The second word is consumed only if the first
  // one matches.
  if (word == "COMMENT" && parser_->NextTokenUpper(tokLine) == "LEGAL") {
    if (!needsBlockField()) return std::nullopt;
    cmd.FieldNo = blockField_;
    cmd.FieldName = kComLegFieldName;
    return cmd;
  }
  Report(core::GetText(22708));
  return std::nullopt;
}

std::optional<TCheckCmd> TCheckObj::ParseCommentLegalCmd() {
  if (parser_->NextTokenUpper(tokLine) != "LEGAL") {
    Report(core::GetText(22732));
    return std::nullopt;
  }
  // The command refers to the field of the block, so this is checked before ReadCommentLegal
  // starts to read the label source.
  if (blockField_ < 0) {
    Report(core::Format(core::GetText(23046), {"COMMENT LEGAL"}));
    return std::nullopt;
  }
  auto r = ReadCommentLegal("");
  if (!r) return std::nullopt;
  TCheckCmd cmd;
  cmd.Kind = cmdCommentLegal;
  cmd.FieldNo = blockField_;
  cmd.LabelName = Cut(r->name, 40);
  cmd.LabelSet = r->set;
  cmd.ShowList = r->show;
  return cmd;
}

// Parses DEFINE name pattern [scope] and creates the variable at once, so that later lines can
// refer to it. All checks come before the variable is created or altered; a rejected DEFINE leaves
// the variable lists as they were.
std::optional<TCheckCmd> TCheckObj::ParseDefine() {
  std::string name = parser_->NextToken(tokLine);
  // The comma operator runs Report first and then yields the empty result; the same form is used
  // for most errors below.
  if (name.empty()) return Report(core::GetText(22766)), std::nullopt;
  if (name.size() > 16) return Report(core::GetText(22768)), std::nullopt;
  // ParseLet and BooleanRewrite look for fields first, so a variable with a field's name could not
  // be reached by them.
  if (FieldNumber(name) >= 0) return Report(core::GetText(22770)), std::nullopt;
  std::string type = parser_->NextTokenUpper(tokLine);
  if (type.empty()) return Report(core::GetText(22774)), std::nullopt;

  TCheckCmd cmd;
  cmd.Kind = cmdDefine;
  cmd.VarName = name;
  // The pattern's own length is the default length; the date, boolean, upper-case and soundex
  // patterns replace it below.
  cmd.VarLength = static_cast<std::int32_t>(type.size());
  if (type[0] == '#' || type[0] == '.') {
    std::size_t dots = 0;
    // Counts the decimal points. A foreign character sets the count to 99, so one test rejects
    // both a second point and a wrong character.
    for (char c : type) {
      if (c == '.') ++dots;
      else if (c != '#') dots = 99;
    }
    if (dots > 1) return Report(core::GetText(22776)), std::nullopt;
    std::size_t dot = type.find('.');
    // Up to four digits without a point make an integer; "#####" is already a float with no
    // decimals. "###.##" has length 6 and its point at position 3, which gives 6 - 3 - 1 = 2
    // decimals.
    if (dot == std::string::npos && type.size() < 5) {
      cmd.VarType = core::ftInteger;
    } else {
      cmd.VarType = core::ftFloat;
      cmd.VarDecimals = dot == std::string::npos ? 0 : static_cast<std::uint8_t>(type.size() - dot - 1);
    }
  } else if (type[0] == '_') {
    cmd.VarType = core::ftText;
  } else if (type == "<MM/DD/YYYY>" || type == "<DD/MM/YYYY>" || type == "<YYYY/MM/DD>") {
    cmd.VarType = type == "<MM/DD/YYYY>" ? core::ftDateMDY : type == "<DD/MM/YYYY>" ? core::ftDateDMY : core::ftDateYMD;
    cmd.VarLength = 10;  // a date value always has ten characters
  } else if (type == "<Y>") {
    cmd.VarType = core::ftBoolean;
    cmd.VarLength = 1;
  } else if ((type.rfind("<A", 0) == 0 || type.rfind("<S", 0) == 0) && type.size() > 2) {
    cmd.VarType = type[1] == 'A' ? core::ftUpperText : core::ftSoundex;
    // The two characters taken off are the angle brackets; the letter A or S counts towards the
    // length. "<AAAA>" gives length 4 and "<A>" gives 1.
    cmd.VarLength = static_cast<std::int32_t>(type.size()) - 2;
  } else {
    return Report(core::GetText(22778)), std::nullopt;
  }

  // Only the first letter of the scope decides, so G and GLOBAL mean the same. No scope means
  // local.
  std::string scope = parser_->NextTokenUpper(tokLine);
  if (scope.empty()) cmd.VarScope = scopeLocal;
  else if (scope[0] == 'G') cmd.VarScope = scopeGlobal;
  else if (scope[0] == 'C') cmd.VarScope = scopeCumulative;
  else return Report(core::GetText(22780)), std::nullopt;

  // A name may be defined again only as a global. If the existing variable is global too, type,
  // length and decimals have to agree, because both definitions then use the same entry.
  TDefVar* existing = GetDefVar(*df_, name);
  if (existing) {
    if (cmd.VarScope != scopeGlobal || (existing->FScope != scopeGlobal && ShowLines))
      return Report(core::GetText(22772)), std::nullopt;
    if (existing->FScope == scopeGlobal &&
        (existing->Felttype != cmd.VarType || existing->FLength != cmd.VarLength ||
         existing->FNumDecimals != cmd.VarDecimals))
      return Report(core::GetText(22773)), std::nullopt;
  }
  TDefVar* var = existing;
  if (!var) {
    auto created = std::make_shared<TDefVar>();
    // The plain pointer is taken before the shared pointer is moved into its list. From then on
    // the list owns the variable, and `var` is used only to fill it in.
    var = created.get();
    if (cmd.VarScope == scopeGlobal) GlobalVars().push_back(std::move(created));
    else data_->DefinedVars.push_back(std::move(created));
  }
  var->FName = Cut(name, 16);
  var->Felttype = cmd.VarType;
  var->FLength = cmd.VarLength;
  var->FNumDecimals = cmd.VarDecimals;
  var->FScope = cmd.VarScope;
  var->FFieldText.clear();
  return cmd;
}

// Handles two forms: TYPE COMMENT ALLFIELDS with an optional colour, which is a setting for the
// whole file and needs no field block, and TYPE with a text and optional colour, which belongs to
// the field of the block.
std::optional<TCheckCmd> TCheckObj::ParseTypeCmd() {
  std::string text = parser_->NextToken(tokLine);
  std::string upper = core::UpperCase(text);
  TCheckCmd cmd;
  cmd.Kind = cmdType;
  if (upper == "COMMENT") {
    if (parser_->NextTokenUpper(tokLine) != "ALLFIELDS") return Report(core::GetText(22741)), std::nullopt;
    data_->TypeCommentAllFields = true;
    std::string colourName = parser_->NextToken(tokLine);
    if (!colourName.empty()) {
      int colour = ColourNumber(colourName);
      if (colour < 0) return Report(core::GetText(22743)), std::nullopt;
      data_->TypeCommentAllFieldsColour = colour;
    }
    cmd.FieldNo = -1;
    cmd.TypeText = kTypeCommentAllFieldsMarker;
    return cmd;
  }
  if (upper == "STATUSBAR") return Report(core::GetText(22741)), std::nullopt;
  if (text.empty()) return Report(core::GetText(22746)), std::nullopt;
  if (blockField_ < 0) return Report(core::Format(core::GetText(23046), {"TYPE"})), std::nullopt;
  cmd.TypeText = Cut(text, 40);
  std::string colourName = parser_->NextToken(tokLine);
  // The default applies only when no colour is given; an unknown colour name is an error and does
  // not fall back to it.
  cmd.TypeColor = kDefaultTypeColour;
  if (!colourName.empty()) {
    int colour = ColourNumber(colourName);
    if (colour < 0) return Report(core::GetText(22743)), std::nullopt;
    cmd.TypeColor = colour;
  }
  parser_->RestOfLine();
  cmd.FieldNo = blockField_;
  scratch_.FTypeString = true;
  return cmd;
}

// Parses RELATE keyfield file [1]. The checks run from the key field to the file, and the relation
// is registered only after all of them have passed.
std::optional<TCheckCmd> TCheckObj::ParseRelate() {
  std::string keyName = parser_->NextToken(tokLine);
  if (keyName.empty()) return Report(core::GetText(22840)), std::nullopt;
  int keyField = FieldNumber(keyName);
  if (keyField < 0) return Report(core::GetText(22708)), std::nullopt;
  bool uniqueKey = false;
  // Keys are numbered from 1, so slot 0 is not looked at. The field has to be in df_ with a unique
  // index by the time this line is read.
  for (int k = 1; k <= core::kMaxKeys; ++k)
    if (df_->IndexFields[static_cast<std::size_t>(k)] == keyField && df_->IndexIsUnique[static_cast<std::size_t>(k)])
      uniqueKey = true;
  if (!uniqueKey) return Report(core::GetText(22842)), std::nullopt;
  std::string file = parser_->NextToken(tokLine);
  if (file.empty()) return Report(core::GetText(22840)), std::nullopt;
  if (blockField_ < 0) return Report(core::Format(core::GetText(23046), {"RELATE"})), std::nullopt;
  fs::path path(file);
  // The extension is replaced whatever it was, so "visits" and "visits.chk" both lead to
  // visits.rec. A relative path is taken from the folder of the data file.
  path.replace_extension(".rec");
  if (path.is_relative()) path = fs::path(DataFileFolder()) / path;
  std::string found = ExistingFile(path);
  // A missing file is an error only with ShowLines on. Otherwise the constructed path is
  // registered as it stands.
  if (ShowLines && found.empty()) return Report(core::Format(core::GetText(22126), {path.string()})), std::nullopt;
  // The registry compares paths ignoring letter case, so the name keeps its case on disk.
  std::string full = found.empty() ? path.string() : found;
  TCheckCmd cmd;
  cmd.Kind = cmdRelate;
  cmd.RelFileNo = RegisterRelation(full, df_);
  cmd.RelFile = Cut(full, 200);
  cmd.RelField = Cut(core::Trim(df_->FieldList[static_cast<std::size_t>(keyField)]->FName), 10);
  // Only a literal 1 marks the relation as one to one; a missing or different word leaves it off.
  cmd.OneToOne = parser_->NextToken(tokLine) == "1";
  data_->Relations.push_back({cmd.RelFileNo, keyField, blockField_, cmd.OneToOne});
  data_->HasRelations = true;
  return cmd;
}

std::optional<TCheckCmd> TCheckObj::ParseWriteNote() {
  TCheckCmd cmd;
  cmd.Kind = cmdWriteNote;
  // As in HELP, line breaks are expanded before the cut, so the 200 characters count the expanded
  // text.
  cmd.NoteText = Cut(ExpandLineBreaks(parser_->NextToken(tokLine)), 200);
  cmd.ShowNotes = parser_->NextTokenUpper(tokLine) == "SHOW";
  return cmd;
}

std::optional<TCheckCmd> TCheckObj::ParseBackup() {
  // When revising, BACKUP is accepted only in the AFTER FILE block; in other modes the block is
  // not tested.
  if (ReviseMode && block_ != BlockKind::AfterFile) return Report(core::GetText(22864)), std::nullopt;
  std::string dir = parser_->NextToken(tokLine);
  if (dir.empty()) return Report(core::GetText(22866)), std::nullopt;
  TCheckCmd cmd;
  cmd.Kind = cmdBackup;
  cmd.BackupDir = Cut(dir, 200);
  // The first BACKUP fixes the target. Later ones are still returned as commands but do not change
  // it.
  if (!data_->BackupList) data_->BackupList = BackupTarget{cmd.BackupDir, df_->RecFileName};
  return cmd;
}

std::optional<TCheckCmd> TCheckObj::ParseBeep() {
  TCheckCmd cmd;
  cmd.Kind = cmdBeep;
  std::string word = parser_->NextTokenUpper(tokLine);
  // Anything other than the warning and confirmation words, including no word at all, gives kind
  // 2.
  cmd.BeepKind = (word == "WARNING" || word == "W") ? 0 : (word == "CONFIRMATION" || word == "C") ? 1 : 2;
  return cmd;
}

// The library is only located here; the expression engine loads it when the
// data file is used for entry.
std::optional<TCheckCmd> TCheckObj::ParseLoad() {
  std::string name = Cut(parser_->NextToken(tokLine), 200);
  if (name.empty()) return Report(core::GetText(23028)), std::nullopt;
  if (!HasExtension(name)) name += ".DLL";
  fs::path path(name);
  // Only a bare file name is looked up in the data file's folder; a name that brings a folder of
  // its own is used as written.
  if (!path.has_parent_path()) path = fs::path(DataFileFolder()) / path;
  std::string found = ExistingFile(path);
  // Unlike RELATE, a missing file is an error here whatever ShowLines says.
  if (found.empty()) return Report(core::Format(core::GetText(22126), {path.string()})), std::nullopt;
  TCheckCmd cmd;
  cmd.Kind = cmdLoad;
  cmd.LibPath = Cut(found, 200);
  data_->LoadLibraryPath = found;
  return cmd;
}

std::optional<TCheckCmd> TCheckObj::ParseExecute() {
  TCheckCmd cmd;
  cmd.Kind = cmdExecute;
  cmd.ExecTarget = Cut(parser_->NextToken(tokLine), 255);
  if (cmd.ExecTarget.empty()) return Report(core::GetText(22854)), std::nullopt;
  std::string word = parser_->NextToken(tokLine);
  std::string upper = core::UpperCase(word);
  // The parameters are optional, so the second word is either the wait mode or the parameters. In
  // the latter case the mode has to follow as the third word, since it is required in both forms.
  if (upper != "WAIT" && upper != "NOWAIT") {
    cmd.ExecParams = Cut(word, 255);
    upper = parser_->NextTokenUpper(tokLine);
  }
  if (upper != "WAIT" && upper != "NOWAIT") return Report(core::GetText(22856)), std::nullopt;
  cmd.ExecWait = upper == "WAIT";
  cmd.ExecHide = parser_->NextTokenUpper(tokLine) == "HIDE";
  return cmd;
}

std::optional<TCheckCmd> TCheckObj::ParseColor() {
  TCheckCmd cmd;
  cmd.Kind = cmdColor;
  std::string part = parser_->NextTokenUpper(tokLine);
  // The colours for text, background and form are stored in data_ only from the BEFORE FILE block.
  // In other blocks they are just recorded in the returned command.
  const bool beforeFile = block_ == BlockKind::BeforeFile;
  if (part == "QUESTION" || part == "DATA") {
    cmd.ColorPart = part == "QUESTION" ? colorQuestion : colorData;
    std::vector<std::string> words = SplitItems(core::UpperCase(parser_->RestOfLine()));
    if (words.empty()) return Report(core::GetText(22862)), std::nullopt;
    std::optional<FormColour> text, back, highlight;
    long long n = 0;
    if (AllDigits(words[0])) {
      if (!ParseInteger(words[0], n) || n >= 256) return Report(core::GetText(22862)), std::nullopt;
      // Tells later code which table the colour numbers belong to: the palette when set, the named
      // colours when not. The same number means different colours in the two.
      cmd.NumberCodes = true;
      // One number holds both colours: text plus 16 times background. 30 gives text 30 % 16 = 14
      // and background 30 / 16 = 1. The background wraps at 8, so 158 (158 / 16 = 9, 9 % 8 = 1)
      // gives the same pair.
      cmd.TextColor = static_cast<std::uint8_t>(n % 16);
      cmd.BackColor = static_cast<std::uint8_t>((n / 16) % 8);
      text = FormColour{PaletteRgb(cmd.TextColor)};
      back = FormColour{PaletteRgb(cmd.BackColor)};
    } else {
      // -1 marks a colour that was not given. The first is always valid after the loop, since
      // there is at least one word and an unknown name returns; words after the third are ignored.
      std::array<int, 3> colours{-1, -1, -1};
      for (std::size_t i = 0; i < words.size() && i < 3; ++i) {
        colours[i] = ColourNumber(words[i]);
        if (colours[i] < 0) return Report(core::GetText(22862)), std::nullopt;
      }
      cmd.TextColor = static_cast<std::uint8_t>(colours[0]);
      text = FormColour{ColourRgb(colours[0])};
      if (colours[1] >= 0) {
        cmd.BackColor = static_cast<std::uint8_t>(colours[1]);
        back = FormColour{ColourRgb(colours[1])};
      }
      if (colours[2] >= 0) data_->FieldHighlight = FormColour{ColourRgb(colours[2])};
    }
    if (beforeFile) {
      auto& textSlot = cmd.ColorPart == colorQuestion ? data_->QuestionText : data_->FieldText;
      auto& backSlot = cmd.ColorPart == colorQuestion ? data_->QuestionBack : data_->FieldBack;
      // Only colours that were given replace a stored one, so naming just the text colour leaves
      // an earlier background in place.
      if (text) textSlot = text;
      if (back) backSlot = back;
    }
    return cmd;
  }
  if (part == "BACKGROUND") {
    cmd.ColorPart = colorBackground;
    std::string colour = parser_->NextTokenUpper(tokLine);
    long long n = 0;
    if (AllDigits(colour)) {
      // Backgrounds are limited to the first eight palette entries, the same range that the
      // combined number above can produce.
      if (!ParseInteger(colour, n) || n > 7) return Report(core::GetText(22860)), std::nullopt;
      cmd.NumberCodes = true;
      cmd.BackColor = static_cast<std::uint8_t>(n);
      if (beforeFile) data_->FormBack = FormColour{PaletteRgb(static_cast<int>(n))};
    } else {
      int c = ColourNumber(colour);
      if (c < 0) return Report(core::GetText(22858)), std::nullopt;
      cmd.BackColor = static_cast<std::uint8_t>(c);
      if (beforeFile) data_->FormBack = FormColour{ColourRgb(c)};
    }
    return cmd;
  }
  Report(core::GetText(22858));
  return std::nullopt;
}

// Parses two forms: MISSINGVALUE ALL with values for the whole file, and a list of fields or field
// ranges followed by one to three values. All values have to be integers.
std::optional<TCheckCmd> TCheckObj::ParseMissingValueCmd() {
  std::vector<std::string> items = SplitItems(parser_->RestOfLine());
  TCheckCmd cmd;
  cmd.Kind = cmdMissingValue;
  if (!items.empty() && core::UpperCase(items[0]) == "ALL") {
    std::array<std::string, 3> values;
    std::size_t count = 0;
    for (std::size_t i = 1; i < items.size() && count < 3; ++i, ++count) {
      if (!core::IsValidInteger(items[i])) return Report(core::GetText(22876)), std::nullopt;
      values[count] = Cut(items[i], 15);
    }
    if (count == 0) return Report(core::GetText(22878)), std::nullopt;
    // The whole array is assigned, so values not given become empty and nothing of an earlier
    // setting remains.
    df_->GlobalMissing = values;
    return cmd;
  }
  std::size_t firstValue = items.size();
  while (firstValue > 0 && core::IsValidInteger(items[firstValue - 1])) --firstValue;
  // The values are found from the end of the line: the trailing integers are values and all items
  // before them are fields. "V1 V2 9 99" has four items with firstValue 2, which leaves two
  // values.
  std::size_t valueCount = items.size() - firstValue;
  if (valueCount < 1 || valueCount > 3) return Report(core::GetText(22878)), std::nullopt;
  if (firstValue == 0) return Report(core::GetText(22880)), std::nullopt;
  std::vector<int> fields;
  for (std::size_t i = 0; i < firstValue; ++i) {
    const std::string& item = items[i];
    std::size_t dash = item.find('-');
    // A dash at the very start does not make a range; such an item is looked up whole as a field
    // name.
    if (dash != std::string::npos && dash > 0) {
      std::string from = item.substr(0, dash), to = item.substr(dash + 1);
      int a = FieldNumber(from), b = FieldNumber(to);
      if (a < 0) return Report(core::GetText(22708) + " " + from), std::nullopt;
      if (b < 0) return Report(core::GetText(22708) + " " + to), std::nullopt;
      // A range may be written in either direction. It covers every field between the two ends in
      // field order, both ends included.
      if (a > b) std::swap(a, b);
      for (int f = a; f <= b; ++f) fields.push_back(f);
    } else {
      int f = FieldNumber(item);
      if (f < 0) return Report(core::GetText(22708) + " " + item), std::nullopt;
      fields.push_back(f);
    }
  }
  // Fields are changed only after every name has been resolved, so an unknown name leaves all of
  // them untouched.
  for (int f : fields) {
    core::TeField& field = *df_->FieldList[static_cast<std::size_t>(f)];
    // Fields that are not numeric are passed over without a report, so a range may run across text
    // or date fields.
    if (field.Felttype != core::ftInteger && field.Felttype != core::ftFloat) continue;
    // All three slots are written, which clears values left over from an earlier setting when
    // fewer are given now.
    for (std::size_t v = 0; v < 3; ++v)
      field.FMissingValues[v] = v < valueCount ? Cut(items[firstValue + v], 15) : std::string();
    field.FMissingByCommand = true;
  }
  return cmd;
}

std::optional<TCheckCmd> TCheckObj::ParseCopyToClipboard() {
  TCheckCmd cmd;
  cmd.Kind = cmdCopyToClipboard;
  // Only one token is taken from the line as the text; whatever follows it is not read here.
  cmd.ClipText = Cut(parser_->NextToken(tokLine), 200);
  if (cmd.ClipText.empty()) return Report(core::GetText(23028)), std::nullopt;
  return cmd;
}

}  // namespace quendra::checks
