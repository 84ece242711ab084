/*
 * Turns desktop entry text into a program call or an address, and writes the entry that starts the
 * launcher at log-on. Reading goes in a fixed order: cut lines, undo string escapes, split Exec
 * into arguments, then expand field codes in each argument. Splitting comes before expansion so
 * that a name with blanks, put in for %c, stays one argument. QuoteExecArg adds the same layers in
 * reverse, so a change to the reader's steps needs a matching change there.
 */
#include "launcher/desktop_entry.h"

#include <cstdlib>

#include "launcher/command_split.h"

namespace kaskader {
namespace {

// Unescapes a value: \s \n \t \r \\ (a backslash before anything else stays).
std::string UnescapeValue(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    // Both characters of a pair are consumed together, so two backslashes followed by "s" give a
    // backslash and an "s", not a backslash and a blank.
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char n = value[i + 1];
      const char* repl = n == 's'    ? " "
                         : n == 'n'  ? "\n"
                         : n == 't'  ? "\t"
                         : n == 'r'  ? "\r"
                         : n == '\\' ? "\\"
                                     : nullptr;
      if (repl) {
        out += repl;
        ++i;
        continue;
      }
    }
    out += value[i];
  }
  return out;
}

// `drop` tells an argument that goes away from one that merely expands to nothing. With the name
// Tool, "--t=%c%f" becomes "--t=Tool", while a lone "%f" sets `drop`.
std::string ExpandFieldCodes(const std::string& arg, const std::string& name,
                             const std::string& file_path, bool& drop) {
  drop = false;
  // A lone list or file code stands for files we do not pass: the argument goes.
  static const char* kLone[] = {"%f", "%F", "%u", "%U", "%d", "%D", "%n", "%N", "%v", "%m", "%i"};
  for (const char* code : kLone) {
    if (arg == code) {
      drop = true;
      return {};
    }
  }
  std::string out;
  for (size_t i = 0; i < arg.size(); ++i) {
    // A '%' at the very end has no code after it and is kept as it stands.
    if (arg[i] == '%' && i + 1 < arg.size()) {
      const char c = arg[++i];
      if (c == '%')
        out += '%';
      else if (c == 'c')
        out += name;
      else if (c == 'k')
        out += file_path;
      continue;  // other codes vanish
    }
    out += arg[i];
  }
  return out;
}

// Example: /opt/a$b is first quoted as "/opt/a\$b", then its backslash is doubled. UnescapeValue
// takes one backslash away and SplitExec the other.
std::string QuoteExecArg(const std::string& arg) {
  std::string quoted = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  // The value itself is unescaped once more when read: double every backslash.
  std::string escaped;
  for (char c : quoted) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace

// Quotes may open in the middle of a word: a"b c"d gives the one argument "ab cd". An empty pair
// of quotes gives an empty argument, and an unclosed quote runs to the end.
std::vector<std::string> SplitExec(std::string_view exec) {
  std::vector<std::string> args;
  size_t i = 0;
  while (true) {
    while (i < exec.size() && (exec[i] == ' ' || exec[i] == '\t')) ++i;
    if (i >= exec.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < exec.size() && (quoted || (exec[i] != ' ' && exec[i] != '\t'))) {
      const char c = exec[i];
      if (quoted && c == '\\' && i + 1 < exec.size()) {
        arg += exec[i + 1];
        i += 2;
      } else if (c == '"') {
        quoted = !quoted;
        ++i;
      } else {
        arg += c;
        ++i;
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

std::optional<DesktopShortcut> ParseDesktopEntry(std::string_view text,
                                                 const std::string& file_path) {
  DesktopShortcut entry;
  std::string exec;
  std::string name;
  bool in_group = false;
  bool seen_group = false;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line = Trim(text.substr(pos, end - pos));
    // Moved on before any `continue`, or a skipped line would be read forever.
    pos = end + 1;
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      in_group = line == "[Desktop Entry]";
      seen_group = seen_group || in_group;
      continue;
    }
    if (!in_group) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = Trim(std::string_view(line).substr(0, eq));
    // Trimmed before unescaping, so a blank written as \s at either end survives.
    const std::string value = UnescapeValue(Trim(std::string_view(line).substr(eq + 1)));
    if (key == "Type")
      entry.type = value;
    else if (key == "Exec")
      exec = value;
    else if (key == "Path")
      entry.working_dir = value;
    else if (key == "URL")
      entry.url = value;
    else if (key == "Name")
      name = value;
  }
  if (!seen_group || (exec.empty() && entry.url.empty())) return std::nullopt;
  // Expanded only after all lines are read, because Name may stand below Exec.
  for (const auto& arg : SplitExec(exec)) {
    bool drop = false;
    std::string expanded = ExpandFieldCodes(arg, name, file_path, drop);
    if (!drop) entry.argv.push_back(std::move(expanded));
  }
  // An Exec of nothing but "%U" passes the earlier check yet leaves no program to start.
  if (entry.argv.empty() && entry.url.empty()) return std::nullopt;
  return entry;
}

std::string AutostartEntryText(const std::string& program) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Kaskader\n"
         "Comment=Batch launcher\n"
         "Exec=" +
         QuoteExecArg(program) +
         "\n"
         "Terminal=false\n";
}

std::string AutostartEntryPath() {
  std::string base;
  // A relative XDG_CONFIG_HOME is passed over in favour of HOME. With neither usable the path is
  // empty, which callers must check.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.config";
  } else {
    return {};
  }
  return base + "/autostart/kaskader.desktop";
}

}  // namespace kaskader
