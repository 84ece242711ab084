/*
 * Splits a command's arguments into options and positional words, and moves text between the
 * terminal's UTF-8 and the Windows-1252 used inside the program. The result of ParseArgs is
 * complete only while its error is empty; has and value then answer from it. ArgumentText and
 * LabelArgument print their own usage error, so a nullopt from them needs no further message.
 */
#include "cli/options.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "cli/command.h"
#include "core/rec/field.h"
#include "core/text/codepage.h"

namespace quendra::cli {

GlobalOptions& Globals() {
  static GlobalOptions options;
  return options;
}

bool ParsedArgs::has(const std::string& name) const {
  return std::any_of(options.begin(), options.end(), [&](const auto& o) { return o.first == name; });
}

std::optional<std::string> ParsedArgs::value(const std::string& name) const {
  // Searched from the back, so the last one given wins: --from 5 --from 9 yields 9.
  for (auto it = options.rbegin(); it != options.rend(); ++it)
    if (it->first == name) return it->second;
  return std::nullopt;
}

ParsedArgs ParseArgs(const std::vector<std::string>& args, const std::vector<std::string>& flags,
                     const std::vector<std::string>& withValue) {
  ParsedArgs out;
  auto contains = [](const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  };
  bool onlyPositional = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone - is too short to be an option and stays positional, as does every word after --.
    if (onlyPositional || a.size() < 2 || a[0] != '-') {
      out.positional.push_back(a);
      continue;
    }
    if (a == "--") {
      onlyPositional = true;
      continue;
    }
    std::string name = a, value;
    bool hasValue = false;
    // Only the first = splits, so --filter=AGE=18 becomes the name --filter and the value AGE=18.
    if (auto eq = a.find('='); eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      hasValue = true;
    }
    if (contains(flags, name) && !hasValue) {
      out.options.emplace_back(name, "");
    } else if (contains(withValue, name)) {
      if (!hasValue) {
        if (i + 1 >= args.size()) {
          out.error = "option " + name + " needs a value";
          return out;
        }
        // The next word is taken whatever it looks like, so a value may itself begin with a dash;
        // ++i keeps it from being read again.
        value = args[++i];
      }
      out.options.emplace_back(name, value);
    } else {
      out.error = "unknown option " + a;
      return out;
    }
  }
  return out;
}

std::optional<std::string> ArgumentText(const std::string& command, const std::string& what,
                                        const std::string& text) {
  if (!core::IsValidUtf8(text)) return text;
  std::string converted = core::Utf8ToCp1252(text);
  // Converting back shows a loss: a character without a Windows-1252 form does not return as the
  // same UTF-8.
  if (core::Cp1252ToUtf8(converted) != text) {
    UsageError(command, what + " holds a character that Windows-1252 cannot hold: " + text);
    return std::nullopt;
  }
  return converted;
}

std::optional<std::string> LabelArgument(const std::string& command, const std::string& text) {
  auto label = ArgumentText(command, "the label", text);
  // Measured after the conversion, where a character is one byte; é would count as two in UTF-8.
  if (label && label->size() > static_cast<std::size_t>(core::kMaxFileLabelLength)) {
    UsageError(command, "a label has at most " + std::to_string(core::kMaxFileLabelLength) + " characters");
    return std::nullopt;
  }
  return label;
}

namespace {
std::string ForTerminal(const std::string& text) {
  std::string t = core::Cp1252ToUtf8(text);
  std::string out;
  out.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    // CR and CR LF each give one line break, so a CR LF pair does not leave an empty line.
    if (t[i] == '\r') {
      out += '\n';
      if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
    } else {
      out += t[i];
    }
  }
  return out;
}
}  // namespace

void PrintMessage(const std::string& text) {
  std::string t = ForTerminal(text);
  std::cerr << t;
  if (t.empty() || t.back() != '\n') std::cerr << '\n';
}

void PrintOut(const std::string& text) { std::cout << core::Cp1252ToUtf8(text); }

int UsageError(const std::string& command, const std::string& message) {
  std::cerr << "quendra-cli " << command << ": " << message << "\n"
            << "Try 'quendra-cli " << command << " --help'.\n";
  return kExitFailure;
}

}  // namespace quendra::cli
