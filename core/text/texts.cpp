/*
 * Turns text numbers into the strings shown to the user, taken from a sorted built-in table or
 * from a map filled by a language file. One process-wide state holds the map and a flag for the
 * source in use; LoadLanguage sets both through LoadLanguageFile or UseBuiltinTexts, and GetText
 * reads them at each call. The two sources are not mixed: a number absent from a loaded file gives
 * the starred marker, not the built-in English. Nothing locks the state, so a load must not run
 * while another thread looks up a text.
 */
#include "core/text/texts.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "core/text/texts_builtin.h"

namespace quendra::core {

namespace {

constexpr std::size_t kMaxTextLength = 255;

struct LanguageState {
  bool builtin = true;
  std::unordered_map<int, std::string> loaded;
};

LanguageState& State() {
  static LanguageState state;
  return state;
}

const char* BuiltinLookup(int number) {
  const BuiltinText* begin = kBuiltinTexts;
  const BuiltinText* end = kBuiltinTexts + kBuiltinTextCount;
  // The binary search needs the table sorted by number. It stops at the first entry not below
  // `number`, which may be a larger one, hence the equality test: with 101 and 105 as neighbours,
  // 103 lands on 105 and gives null.
  auto it = std::lower_bound(begin, end, number,
                             [](const BuiltinText& t, int n) { return t.number < n; });
  return (it != end && it->number == number) ? it->text : nullptr;
}

std::string Missing(int number) { return "**" + std::to_string(number) + "**"; }

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The cast keeps bytes above 127 from reaching tolower as negative values, which is
           // undefined.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Reads a version number with "." or "," as the decimal mark; 0 when it is not one.
double ParseVersion(const std::string& text) {
  std::string t = Trim(text);
  if (t.empty()) return 0;
  double whole = 0, fraction = 0, scale = 1;
  bool seenMark = false, seenDigit = false;
  // "2,9" gives 2 + 9 * 0.1 = 2.9. A letter, a sign or a second mark, as in "3.0.1", gives 0,
  // which counts as older than any real version.
  for (char c : t) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      seenDigit = true;
      if (seenMark) {
        scale /= 10;
        fraction += (c - '0') * scale;
      } else {
        whole = whole * 10 + (c - '0');
      }
    } else if ((c == '.' || c == ',') && !seenMark) {
      seenMark = true;
    } else {
      return 0;
    }
  }
  return seenDigit ? whole + fraction : 0;
}

// The text of `number` in the loaded file, if it holds one.
const std::string* FileText(int number) {
  // The pointer handed back points into the map, so it holds only until the next load or
  // UseBuiltinTexts.
  auto& loaded = State().loaded;
  auto it = loaded.find(number);
  return it == loaded.end() ? nullptr : &it->second;
}

}  // namespace

std::string GetText(int number) {
  std::string text;
  const LanguageState& state = State();
  if (state.builtin) {
    if (const char* t = BuiltinLookup(number)) text = t;
    // The cut applies to table texts; a text from a language file keeps its full length.
    if (text.size() > kMaxTextLength) text.resize(kMaxTextLength);
  } else if (const std::string* t = FileText(number)) {
    text = *t;
  }
  if (text.empty()) return Missing(number);
  return WithLineBreaks(std::move(text));
}

std::string WithLineBreaks(std::string text) {
  std::replace(text.begin(), text.end(), '~', '\r');
  return text;
}

void UseBuiltinTexts() {
  State().builtin = true;
  State().loaded.clear();
}

bool UsingBuiltinTexts() { return State().builtin; }

bool LoadLanguageFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::unordered_map<int, std::string> loaded;
  std::string line;
  while (std::getline(in, line)) {
    // The file is opened in binary mode, so the CR of a CR LF line end is still there and would
    // become part of the text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string num = Trim(line.substr(0, eq));
    // At most nine digits: 999999999 fits a 32-bit int, so stoi below cannot overflow.
    if (num.empty() || num.size() > 9 ||
        !std::all_of(num.begin(), num.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      continue;
    loaded.emplace(std::stoi(num), line.substr(eq + 1));  // the first line of a number wins
  }
  if (in.bad()) return false;
  // The lines were gathered in a local map, so a failed read returns before this point and leaves
  // the texts in use unchanged.
  State().loaded = std::move(loaded);
  State().builtin = false;
  return true;
}

std::string FindFileIgnoringCase(const std::string& folder, const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path exact = fs::path(folder) / name;
  if (fs::is_regular_file(exact, ec)) return exact.string();
  for (const auto& entry : fs::directory_iterator(folder.empty() ? "." : folder, ec)) {
    if (EqualsIgnoringCase(entry.path().filename().string(), name) &&
        entry.is_regular_file(ec))
      return entry.path().string();
  }
  return {};
}

LanguageResult LoadLanguage(Interaction& ui, const std::string& programDir,
                            LanguageSettings& settings) {
  namespace fs = std::filesystem;
  LanguageResult result;
  result.helpFile = (fs::path(programDir) / "Quendra.html").string();

  if (settings.language.empty() || EqualsIgnoringCase(settings.language, "English")) {
    UseBuiltinTexts();
    return result;
  }

  std::string fileName = settings.language + ".lang.txt";
  std::string path = FindFileIgnoringCase(programDir, fileName);
  if (path.empty() || !LoadLanguageFile(path)) {
    // This message is fixed English: there is no language to translate it with.
    ErrorMsg(ui, "Could not open languagefile " + (fs::path(programDir) / fileName).string());
    UseBuiltinTexts();
    settings.language = "English";
    return result;
  }

  const std::string* version = FileText(101);
  // A file without text 101 reads as version 0 and so gets the warning too.
  if (ParseVersion(version ? *version : std::string()) < 3.0 && !settings.noLangError) {
    bool own = FileText(50300) != nullptr;
    // Text 50300 decides for the whole message whether it comes from the file or is fixed English.
    auto pick = [&](int n, const char* english) {
      return own ? GetText(n) : std::string(english);
    };
    MessageRequest r;
    r.kind = MsgKind::Warning;
    r.buttons = mbYes | mbNo;
    r.text = pick(50300, "Incorrect version of language file.") + "\r" +
             pick(50302, "An updated language file may be available from the Quendra project pages.") +
             "\r\r" + pick(50304, "Do you want to use english instead?");
    bool checked = false;
    // The counter is raised after each warning, so the box to switch it off first appears on the
    // third one.
    if (settings.langCounter >= 2) {
      r.checkBoxText = pick(50306, "Do not show this warning again");
      r.checkBox = &checked;
    }
    Button answer = ui.showMessage(r);
    // The tick counts with either answer, also when the user goes on with the old file.
    if (checked) settings.noLangError = true;
    settings.langCounter += 1;
    if (answer == mbYes) {
      UseBuiltinTexts();
      settings.language = "English";
      return result;
    }
  }

  if (const std::string* suffix = FileText(105); suffix && !suffix->empty()) {
    std::string help = FindFileIgnoringCase(programDir, "Quendra_" + *suffix + ".html");
    if (!help.empty()) result.helpFile = help;
  }
  return result;
}

}  // namespace quendra::core
