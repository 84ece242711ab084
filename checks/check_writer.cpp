#include "checks/check_writer.h"

#include <algorithm>

#include "checks/check_file_data.h"
#include "checks/colors.h"
#include "checks/parser.h"
#include "checks/reader_util.h"
#include "core/values/values.h"

namespace quendra::checks {

using namespace detail;

namespace {

std::string Spaces(int n) { return std::string(static_cast<std::size_t>(std::max(n, 0)), ' '); }

// A token as the tokenizer reads it back: in double quotes when it is empty
// (a bare empty token would vanish) or holds a blank or control character
// (the reader splits at blanks and trims control characters around an
// unquoted token, but keeps both inside quotes). A check file cannot hold a
// double quote inside a token; one that came from elsewhere (an imported
// value label) is written as an apostrophe.
std::string Token(std::string s) {
  std::replace(s.begin(), s.end(), '"', '\'');
  const bool blank =
      std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
  if (s.empty() || blank) return "\"" + s + "\"";
  return s;
}

// A value label: END is quoted too, so that no one reading the file takes it
// for the end of the set.
std::string LabelToken(const std::string& s) {
  return core::UpperCase(s) == "END" ? "\"" + s + "\"" : Token(s);
}

// A text the reader takes as one token whatever it holds (HELP, TYPE, ...).
std::string QuotedText(const std::string& s) { return "\"" + s + "\""; }

bool EndsWith(const std::string& s, char c) { return !s.empty() && s.back() == c; }
bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

std::string WithoutMarker(std::string name) {
  if (EndsWith(name, kLibraryMarker)) name.pop_back();
  return name;
}

// A label set's name as LABEL and COMMENT LEGAL USE read it: a name with a
// blank or control character came from quotes and goes back into them.
std::string SetNameToken(const std::string& name) {
  return Token(WithoutMarker(name));
}

bool IsLabelsFromName(const std::string& lowerName) { return StartsWith(lowerName, "labels from "); }

// The whole name of the set a field or command uses: their copy of the name
// is cut to 40 characters, the set keeps all of it.
std::string WholeSetName(const std::string& lowerName, const core::ValueLabelSet* set) {
  if (set) {
    std::string whole = Lower(set->name);
    if (whole.size() > lowerName.size() && whole.compare(0, lowerName.size(), lowerName) == 0)
      return whole;
  }
  return lowerName;
}

// The data file named by "labels from <file>".
std::string LabelsFileToken(const std::string& lowerName, const core::ValueLabelSet* set) {
  return Token(WholeSetName(lowerName, set).substr(12));
}

const core::ValueLabelSet* FindSet(const core::TDatafileInfo& df, const std::string& lowerName) {
  for (const auto& set : df.ValueLabels)
    if (set && Lower(set->name) == lowerName) return set.get();
  return nullptr;
}

// Line breaks that HELP and WRITENOTE made of "\n" (a blank and a CR) are
// written as "\n" again.
std::string LineBreaksBack(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (!out.empty() && out.back() == ' ') out.pop_back();
      out += "\\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

bool IsIdentChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// "_M" standing alone (not part of a longer name) is the missing value: written
// as " ." the way users type it (at the start without the blank, which the
// reader would trim away). A LET of _M alone stays _M: it empties its target
// whatever the type, where "." would be an expression checked against it.
std::string MissingMarkerBack(const std::string& expr) {
  if (core::UpperCase(expr) == "_M") return expr;
  std::string out;
  for (std::size_t i = 0; i < expr.size(); ++i) {
    bool alone = expr.compare(i, 2, "_M") == 0 && (i == 0 || !IsIdentChar(expr[i - 1])) &&
                 (i + 2 >= expr.size() || !IsIdentChar(expr[i + 2]));
    if (alone) {
      out += out.empty() ? "." : " .";
      ++i;
    } else {
      out += expr[i];
    }
  }
  return out;
}

std::string SingleToDouble(std::string s) {
  for (char& c : s)
    if (c == '\'') c = '"';
  return s;
}

bool OddQuotes(const std::string& s) { return std::count(s.begin(), s.end(), '"') % 2 == 1; }

// Name of a colour of the 16-colour table by its RGB, as COLOR names it.
std::string ColourNameOfRgb(std::uint32_t rgb) {
  for (int i = 0; i < kColourNameCount; ++i)
    if (ColourRgb(i) == rgb) return ColourName(i);
  return {};
}

std::string DefineType(const TCheckCmd& c) {
  const int len = c.VarLength;
  switch (c.VarType) {
    case core::ftInteger: return std::string(static_cast<std::size_t>(std::max(len, 1)), '#');
    case core::ftText: return std::string(static_cast<std::size_t>(std::max(len, 1)), '_');
    case core::ftDateMDY: return "<MM/DD/YYYY>";
    case core::ftDateDMY: return "<DD/MM/YYYY>";
    case core::ftDateYMD: return "<YYYY/MM/DD>";
    case core::ftBoolean: return "<Y>";
    case core::ftUpperText: return "<A" + std::string(static_cast<std::size_t>(std::max(len - 1, 0)), 'a') + ">";
    case core::ftSoundex: return "<S" + std::string(static_cast<std::size_t>(std::max(len - 1, 0)), 's') + ">";
    case core::ftFloat: {
      // Fewer than five '#' without a point read as an Integer.
      if (c.VarDecimals == 0 && len >= 5) return std::string(static_cast<std::size_t>(len), '#');
      if (c.VarDecimals == 0) return std::string(static_cast<std::size_t>(std::max(len - 1, 0)), '#') + ".";
      int whole = std::max(len - c.VarDecimals - 1, 0);
      return std::string(static_cast<std::size_t>(whole), '#') + "." +
             std::string(c.VarDecimals, '#');
    }
    default: return std::string(static_cast<std::size_t>(std::max(len, 1)), '#');
  }
}

std::string FieldNameOf(const core::TDatafileInfo& df, long long number) {
  if (number < 0 || number >= static_cast<long long>(df.FieldList.size())) return {};
  return core::Trim(df.FieldList[static_cast<std::size_t>(number)]->FName);
}

// The inline set of a field or command as "COMMENT LEGAL [SHOW]", its entries, "END".
void WriteInlineSet(const core::ValueLabelSet& set, int indent, bool show, std::vector<std::string>& out) {
  std::size_t first = out.size();
  WriteLabelBlock(set, indent, out);
  out[first] = Spaces(indent) + "COMMENT LEGAL" + (show ? " SHOW" : "");
}

// The COMMENT LEGAL line, without its indent, of a set a field or command
// names (not an inline one): "labels from" a data file, or USE of a set;
// "" when the set is not found. `own` is the set the field or command holds.
std::string NamedLegalLine(const core::TDatafileInfo& df, const std::string& lowerName,
                           const core::ValueLabelSet* own, bool show) {
  const std::string tail = show ? " SHOW" : "";
  if (IsLabelsFromName(lowerName)) return "COMMENT LEGAL " + LabelsFileToken(lowerName, own) + tail;
  if (const core::ValueLabelSet* set = own ? own : FindSet(df, lowerName))
    return "COMMENT LEGAL USE " + SetNameToken(WholeSetName(lowerName, set)) + tail;
  return {};
}

void WriteCommand(const core::TDatafileInfo& df, const TCheckCmd& c, int n, std::vector<std::string>& out) {
  const std::string i = Spaces(n);
  switch (c.Kind) {
    case cmdIf: {
      std::string cond = core::Trim(c.CondText);
      // An unclosed quote would swallow THEN on the same line.
      if (OddQuotes(cond)) {
        out.push_back(i + "IF " + cond);
        out.push_back(i + "THEN");
      } else {
        out.push_back(i + "IF " + cond + " THEN");
      }
      if (c.ThenCmds) WriteCommands(df, *c.ThenCmds, n + 2, out);
      if (c.ElseCmds) {
        out.push_back(i + "ELSE");
        WriteCommands(df, *c.ElseCmds, n + 2, out);
      }
      out.push_back(i + "ENDIF");
      return;
    }
    case cmdHelp: {
      std::string line = i + "HELP " + QuotedText(LineBreaksBack(c.MsgText));
      std::string keys = core::UpperCase(core::Trim(c.MsgKeys));
      if (!keys.empty()) line += " KEYS=\"" + keys + "\"";
      if (c.MsgType == helpWarning) line += " TYPE=WARNING";
      else if (c.MsgType == helpError) line += " TYPE=ERROR";
      else if (c.MsgType == helpConfirmation) line += " TYPE=CONFIRMATION";
      out.push_back(line);
      return;
    }
    case cmdHide:
    case cmdUnhide:
    case cmdClear:
    case cmdGoto:
      if (c.FieldName == kComLegFieldName)
        out.push_back(i + CommandKeyword(c.Kind) + " COMMENT LEGAL");
      else
        out.push_back(i + CommandKeyword(c.Kind) + " " + c.FieldName);
      return;
    case cmdCommentLegal: {
      std::string name = Lower(core::Trim(c.LabelName));
      if (EndsWith(name, '$')) {
        const core::ValueLabelSet* set = c.LabelSet ? c.LabelSet.get() : FindSet(df, name);
        if (set) WriteInlineSet(*set, n, c.ShowList, out);
      } else if (std::string line = NamedLegalLine(df, name, c.LabelSet.get(), c.ShowList); !line.empty()) {
        out.push_back(i + line);
      }
      return;
    }
    case cmdExit:
    case cmdAutosave:
    case cmdConfirm:
    case cmdIgnoreMissing:
    case cmdQuit: out.push_back(i + CommandKeyword(c.Kind)); return;
    case cmdDefine: {
      std::string line = i + "DEFINE " + c.VarName + " " + DefineType(c);
      if (c.VarScope == scopeGlobal) line += " GLOBAL";
      else if (c.VarScope == scopeCumulative) line += " CUMULATIVE";
      out.push_back(line);
      return;
    }
    case cmdType: {
      if (c.TypeText == kTypeCommentAllFieldsMarker) {
        std::string line = i + "TYPE COMMENT ALLFIELDS";
        if (df.CheckData && df.CheckData->TypeCommentAllFieldsColour != kDefaultTypeColour)
          line += " " + ColourName(df.CheckData->TypeCommentAllFieldsColour);
        out.push_back(line);
        return;
      }
      std::string line = i + "TYPE " + QuotedText(c.TypeText);
      if (c.TypeColor != kDefaultTypeColour) line += " " + ColourName(c.TypeColor);
      out.push_back(line);
      return;
    }
    case cmdRelate:
      out.push_back(i + "RELATE " + core::Trim(c.RelField) + " " + Token(c.RelFile) + (c.OneToOne ? " 1" : ""));
      return;
    case cmdWriteNote:
      out.push_back(i + "WRITENOTE " + QuotedText(LineBreaksBack(c.NoteText)) + (c.ShowNotes ? " SHOW" : ""));
      return;
    case cmdBackup: out.push_back(i + "BACKUP " + Token(c.BackupDir)); return;
    case cmdBeep:
      out.push_back(i + "BEEP" + (c.BeepKind == 0 ? " Warning" : c.BeepKind == 1 ? " Confirmation" : ""));
      return;
    case cmdLoad: out.push_back(i + "LOAD " + Token(c.LibPath)); return;
    case cmdExecute: {
      std::string line = i + "EXECUTE " + Token(c.ExecTarget);
      if (!c.ExecParams.empty()) line += " " + Token(c.ExecParams);
      line += c.ExecWait ? " WAIT" : " NOWAIT";
      if (c.ExecHide) line += " HIDE";
      out.push_back(line);
      return;
    }
    case cmdColor: {
      std::string line = i + "COLOR ";
      line += c.ColorPart == colorQuestion ? "QUESTION " : c.ColorPart == colorData ? "DATA " : "BACKGROUND ";
      if (c.NumberCodes) {
        line += c.ColorPart == colorBackground ? std::to_string(c.BackColor)
                                               : std::to_string(c.BackColor * 16 + c.TextColor);
      } else if (c.ColorPart == colorBackground) {
        line += ColourName(c.BackColor);
      } else {
        line += ColourName(c.TextColor);
        if (c.BackColor != kColorNotGiven) {
          line += " " + ColourName(c.BackColor);
          // The record does not keep a highlight colour; the data file does.
          // Giving it again where a highlight could have stood keeps it.
          if (df.CheckData && df.CheckData->FieldHighlight) {
            std::string h = ColourNameOfRgb(df.CheckData->FieldHighlight->Rgb);
            if (!h.empty()) line += " " + h;
          }
        }
      }
      out.push_back(line);
      return;
    }
    case cmdCopyToClipboard: out.push_back(i + "COPYTOCLIPBOARD " + QuotedText(c.ClipText)); return;
    case cmdLet:
      out.push_back(i + (c.WithLet ? "LET " : "") + c.VarName + "=" +
                    MissingMarkerBack(SingleToDouble(core::Trim(c.LetExpr))));
      return;
    case cmdComment: out.push_back(i + c.CommentText); return;
    case cmdLeaveField:
      out.push_back(i + "cmdLeaveField -" + (c.LeftLastField ? "LastField" : ""));
      return;
    case cmdMissingValue:
      // Its effect lives in the fields' missing values and the global ones,
      // which the field blocks and BEFORE FILE write.
      return;
  }
}

void CollectCommandSets(const core::TDatafileInfo& df, const CommandList* list,
                        std::vector<const core::ValueLabelSet*>& sets) {
  if (!list) return;
  for (const auto& c : list->Items) {
    if (c.Kind == cmdCommentLegal) {
      std::string name = Lower(core::Trim(c.LabelName));
      if (!EndsWith(name, '$') && !IsLabelsFromName(name))
        if (const auto* set = FindSet(df, name)) sets.push_back(set);
    }
    CollectCommandSets(df, c.ThenCmds.get(), sets);
    CollectCommandSets(df, c.ElseCmds.get(), sets);
  }
}

// The label sets that go into the LABELBLOCK: those the fields use, in field
// order, then the data file's other named sets, so that a set defined but not
// (yet) used is not lost when the checks are saved. Inline sets, sets read
// from other data files and label library sets nobody uses stay out.
std::vector<const core::ValueLabelSet*> LabelBlockSets(const core::TDatafileInfo& df) {
  std::vector<const core::ValueLabelSet*> sets;
  for (const auto& f : df.FieldList) {
    std::string name = Lower(core::Trim(f->FValueLabel));
    if (!name.empty() && !EndsWith(name, '$') && !IsLabelsFromName(name))
      if (const auto* set = FindSet(df, name)) sets.push_back(set);
    CollectCommandSets(df, f->FBeforeCmds.get(), sets);
    CollectCommandSets(df, f->FAfterCmds.get(), sets);
  }
  for (const auto& set : df.ValueLabels) {
    if (!set) continue;
    std::string name = Lower(set->name);
    if (name.empty() || EndsWith(name, '$') || EndsWith(name, kLibraryMarker) || IsLabelsFromName(name)) continue;
    sets.push_back(set.get());
  }
  std::vector<const core::ValueLabelSet*> unique;
  for (const auto* set : sets) {
    bool seen = false;
    for (const auto* u : unique) seen = seen || Lower(WithoutMarker(u->name)) == Lower(WithoutMarker(set->name));
    if (!seen) unique.push_back(set);
  }
  return unique;
}

void WriteBlock(const core::TDatafileInfo& df, const std::string& head, const CommandList* list,
                std::vector<std::string>& out) {
  if (!list) return;
  out.push_back(head);
  WriteCommands(df, *list, 2, out);
  out.push_back("END");
  out.push_back("");
}

}  // namespace

bool FieldHasChecks(const core::TeField& f) {
  return f.HasChecks() || f.FTypeCommentField != -1 || f.FRangeDefined || f.FJumpResetChar != 0;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

void WriteLabelBlock(const core::ValueLabelSet& set, int indent, std::vector<std::string>& out) {
  const std::string i = Spaces(indent);
  out.push_back(i + "LABEL " + SetNameToken(set.name));
  for (const auto& item : set.items) {
    if (!item.value.empty() && item.value[0] == '*')
      out.push_back(i + "  " + item.value + item.label);
    else
      out.push_back(i + "  " + Token(item.value) + "  " + LabelToken(item.label));
  }
  out.push_back(i + "END");
}

void WriteCommands(const core::TDatafileInfo& df, const CommandList& list, int indent,
                   std::vector<std::string>& out) {
  for (const auto& c : list.Items) WriteCommand(df, c, indent, out);
}

void WriteFieldBlock(const core::TDatafileInfo& df, const core::TeField& f, int n, std::vector<std::string>& out) {
  const std::string i = Spaces(n);
  const std::string min = core::Trim(f.FMin), max = core::Trim(f.FMax);
  out.push_back(i + core::Trim(f.FName));

  if (!f.FKeptCheckLines.empty())
    for (const auto& line : SplitLines(f.FKeptCheckLines)) out.push_back(line);

  if (f.FIndex != 0) {
    bool unique = f.FIndex <= core::kMaxKeys && df.IndexIsUnique[f.FIndex];
    out.push_back(i + "  KEY " + (unique ? "UNIQUE " : "") + std::to_string(f.FIndex));
  }
  if (f.FAutoSearch) {
    std::string line = i + "  Autosearch ";
    if (f.FAutoList) line += "LIST ";
    for (const auto& number : SplitCommaItems(f.FAutoFields)) {
      long long k = -1;
      if (ParseInteger(number, k)) {
        std::string name = FieldNameOf(df, k);
        if (!name.empty()) line += name + " ";
      }
    }
    out.push_back(core::Trim(line).empty() ? line : line.substr(0, line.find_last_not_of(' ') + 1));
  }
  if (f.FNoEnter) out.push_back(i + "  NOENTER");
  if (f.FTopOfScreen)
    out.push_back(i + "  TOPOFSCREEN" + (f.FTopOfScreenLines ? " " + std::to_string(f.FTopOfScreenLines) : ""));

  std::vector<std::string> legal = SplitCommaItems(f.FLegal);
  if (f.FRangeDefined) {
    out.push_back(i + "  RANGE " + (min.empty() ? "-INFINITY" : min) + " " + (max.empty() ? "INFINITY" : max));
    if (!legal.empty()) legal.erase(legal.begin());  // the range item
  }
  if (!legal.empty()) {
    out.push_back(i + "  LEGAL");
    for (const auto& value : legal) out.push_back(i + "    " + Token(value));
    out.push_back(i + "  END");
  }

  const std::string label = Lower(core::Trim(f.FValueLabel));
  if (!label.empty()) {
    if (EndsWith(label, '$')) {
      const core::ValueLabelSet* set = FindSet(df, label);
      if (!set && f.FValueLabelRec) set = f.FValueLabelRec.get();
      if (set) WriteInlineSet(*set, n + 2, f.FShowLegalPickList, out);
    } else if (std::string line = NamedLegalLine(df, label, f.FValueLabelRec.get(), f.FShowLegalPickList);
               !line.empty()) {
      out.push_back(i + "  " + line);
    }
  }

  const std::vector<std::string> jumps = SplitCommaItems(f.FJumps);
  const bool autoJump = !jumps.empty() && core::UpperCase(jumps[0]).rfind("AUTOJUMP ", 0) == 0;
  auto resetLine = [&] {
    std::string line = i + "  JUMPS RESET";
    if (f.FJumpResetChar != ' ') line += " \"" + std::string(1, f.FJumpResetChar) + "\"";
    return line;
  };
  if (autoJump) {
    if (f.FJumpResetChar) {  // a reset given before an AUTOJUMP stays with the field
      out.push_back(resetLine());
      out.push_back(i + "  END");
    }
    out.push_back(i + "  AUTOJUMP " + core::Trim(jumps[0].substr(9)));
  } else if (!jumps.empty() || f.FJumpResetChar) {
    out.push_back(f.FJumpResetChar ? resetLine() : i + "  JUMPS");
    for (const auto& item : jumps) {
      std::size_t arrow = item.rfind('>');
      if (arrow == std::string::npos) continue;
      out.push_back(i + "    " + Token(item.substr(0, arrow)) + " " + item.substr(arrow + 1));
    }
    out.push_back(i + "  END");
  }

  if (f.FMustEnter) out.push_back(i + "  MUSTENTER");
  if (f.FRepeat) out.push_back(i + "  REPEAT");
  if (f.FConfirm) out.push_back(i + "  CONFIRMFIELD");

  std::size_t lastMissing = 0;
  for (std::size_t k = 0; k < f.FMissingValues.size(); ++k)
    if (!f.FMissingValues[k].empty()) lastMissing = k + 1;
  if (lastMissing > 0) {
    std::string line = i + "  MISSINGVALUE";
    for (std::size_t k = 0; k < lastMissing; ++k) line += " " + Token(f.FMissingValues[k]);
    out.push_back(line);
  }

  const CheckFileData* data = df.CheckData.get();
  if (f.FIsTypeStatusBar) {
    std::string line = i + "  TYPE STATUSBAR";
    const int colour = data ? data->StatusBarColour : kDefaultTypeColour;
    const std::string text = data ? data->StatusBarText : std::string();
    if (!text.empty() || colour != kDefaultTypeColour) line += " " + QuotedText(text);
    if (colour != kDefaultTypeColour) line += " " + ColourName(colour);
    out.push_back(line);
  }
  if (f.FTypeCommentField == -2) {
    std::string line = i + "  TYPE COMMENT ALLFIELDS";
    if (data && data->TypeCommentAllFieldsColour != kDefaultTypeColour)
      line += " " + ColourName(data->TypeCommentAllFieldsColour);
    out.push_back(line);
  } else if (f.FTypeCommentField >= 0) {
    std::string name = FieldNameOf(df, f.FTypeCommentField);
    if (!name.empty()) out.push_back(i + "  TYPE COMMENT " + name);
  }
  if (f.FTypeComments) {
    std::string line = i + "  TYPE COMMENT";
    // An unknown colour name was taken as "no colour" (-1); a word that is no
    // colour and no field name keeps it so.
    if (f.FTypeColour != kDefaultTypeColour) {
      std::string name = ColourName(f.FTypeColour);
      line += " " + (name.empty() ? std::string("-") : name);
    }
    out.push_back(line);
  }

  if (f.FBeforeCmds) {
    out.push_back(i + "  BEFORE ENTRY");
    WriteCommands(df, *f.FBeforeCmds, n + 4, out);
    out.push_back(i + "  END");
  }
  if (f.FAfterCmds) {
    out.push_back(i + "  AFTER ENTRY");
    WriteCommands(df, *f.FAfterCmds, n + 4, out);
    out.push_back(i + "  END");
  }
  out.push_back(i + "END");
  out.push_back("");
}

std::vector<std::string> WriteCheckText(const core::TDatafileInfo& df) {
  std::vector<std::string> out;
  const CheckFileData* data = df.CheckData.get();

  if (data && data->TopComments && !data->TopComments->empty()) {
    for (const auto& line : *data->TopComments) out.push_back(line);
    out.push_back("");
  }

  if (data && data->AuditReason) {
    out.push_back("AUDITREASON");
    out.push_back("");
  }

  auto sets = LabelBlockSets(df);
  if (!sets.empty()) {
    out.push_back("LABELBLOCK");
    for (const auto* set : sets) WriteLabelBlock(*set, 2, out);
    out.push_back("END");
    out.push_back("");
  }

  if (data && data->ConsistencyList) {
    out.push_back("CONSISTENCYBLOCK");
    for (const auto& line : *data->ConsistencyList) out.push_back(line);
    out.push_back("END");
    out.push_back("");
  }

  if (data) WriteBlock(df, "RECODEBLOCK", data->RecodeCmds.get(), out);

  const bool globalMissing = !df.GlobalMissing[0].empty();
  if ((data && data->BeforeFileCmds) || globalMissing) {
    out.push_back("BEFORE FILE");
    if (globalMissing) {
      std::string line = "  MISSINGVALUE ALL";
      for (const auto& m : df.GlobalMissing)
        if (!m.empty()) line += " " + m;
      out.push_back(line);
    }
    if (data && data->BeforeFileCmds) WriteCommands(df, *data->BeforeFileCmds, 2, out);
    out.push_back("END");
    out.push_back("");
  }
  if (data) {
    WriteBlock(df, "AFTER FILE", data->AfterFileCmds.get(), out);
    WriteBlock(df, "BEFORE RECORD", data->BeforeRecordCmds.get(), out);
    WriteBlock(df, "AFTER RECORD", data->AfterRecordCmds.get(), out);
  }

  for (const auto& f : df.FieldList) {
    if (f->Felttype == core::ftQuestion || !FieldHasChecks(*f)) continue;
    WriteFieldBlock(df, *f, 0, out);
  }
  return out;
}

std::string CheckFileText(const core::TDatafileInfo& df) { return JoinLines(WriteCheckText(df)); }

}  // namespace quendra::checks
