#pragma once
// The small part of JSON the audit trail needs: writing one object per line
// and reading such a line back. Strings are UTF-8 in the file; the library
// hands them around as Windows-1252 like every other text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quendra::core::audit {

// A parsed JSON value. Numbers keep their text; objects keep their keys in
// file order (an entry's keys are few, a vector is faster than a map).
struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::string text;  // Number: its digits; String: the decoded UTF-8 text
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;

  // The member `key` of an object, or null when there is none.
  const JsonValue* find(std::string_view key) const;
};

// Parses one JSON text (a whole line). nullopt with `error` set when the text
// is not JSON or has anything after the value. Nesting deeper than 16 levels
// is refused (an entry is never deeper than 3).
std::optional<JsonValue> ParseJson(std::string_view text, std::string* error = nullptr);

// Appends `utf8` as a JSON string literal (quotes, escapes) to `out`.
void AppendJsonString(std::string& out, std::string_view utf8);

}  // namespace quendra::core::audit
