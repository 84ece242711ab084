/*
 * Reads JSON text into a tree of JsonValue and writes strings out in JSON form. ParseJson runs a
 * recursive-descent Parser: value looks at one character and hands over to the method for that
 * kind, and array and object call value again for what they hold. These methods share the position
 * pos_, which only moves forward, and on failure return false with error_ set, from which fail
 * builds the message.
 */
#include "core/audit/audit_json.h"

#include <cstdint>
#include <cstdio>

namespace quendra::core::audit {

namespace {

// Bounds the recursion and with it the stack. The outermost value has depth 0 and depth 16 still
// passes, so 17 nested arrays are read and a value inside the innermost is refused.
constexpr int kMaxDepth = 16;

class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  std::optional<JsonValue> parseDocument(std::string* error) {
    JsonValue v;
    if (!value(v, 0)) return fail(error);
    skipSpace();
    // One value must fill the text: in "1 2" the number 1 is read and the 2 left over is an error.
    if (pos_ != s_.size()) {
      error_ = "text after the value";
      return fail(error);
    }
    return v;
  }

 private:
  std::optional<JsonValue> fail(std::string* error) {
    // Counts bytes from 1, at the place where reading stopped, which may be just after the
    // character at fault.
    if (error) *error = error_ + " at character " + std::to_string(pos_ + 1);
    return std::nullopt;
  }

  void skipSpace() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n'))
      ++pos_;
  }

  bool literal(std::string_view word) {
    // substr stops at the end of the text, so a cut-off "tru" compares unequal and nothing is read
    // past the end.
    if (s_.substr(pos_, word.size()) != word) {
      error_ = "unknown word";
      return false;
    }
    pos_ += word.size();
    return true;
  }

  // Callers pass a freshly made JsonValue: false sets only the kind and null sets nothing, so both
  // rely on its defaults.
  bool value(JsonValue& v, int depth) {
    if (depth > kMaxDepth) {
      error_ = "nested too deeply";
      return false;
    }
    skipSpace();
    if (pos_ >= s_.size()) {
      error_ = "unexpected end";
      return false;
    }
    char c = s_[pos_];
    if (c == '{') return object(v, depth);
    if (c == '[') return array(v, depth);
    if (c == '"') {
      v.kind = JsonValue::Kind::String;
      return string(v.text);
    }
    if (c == 't') {
      v.kind = JsonValue::Kind::Bool;
      v.boolean = true;
      return literal("true");
    }
    if (c == 'f') {
      v.kind = JsonValue::Kind::Bool;
      return literal("false");
    }
    if (c == 'n') return literal("null");
    if (c == '-' || (c >= '0' && c <= '9')) return number(v);
    error_ = "unexpected character";
    return false;
  }

  // Keeps the number as it is written, so 0.10 stays 0.10 and a long one loses no digits. A lone
  // minus has no digit and is refused.
  bool number(JsonValue& v) {
    std::size_t start = pos_;
    if (s_[pos_] == '-') ++pos_;
    bool digits = false;
    while (pos_ < s_.size() &&
           ((s_[pos_] >= '0' && s_[pos_] <= '9') || s_[pos_] == '.' || s_[pos_] == 'e' ||
            s_[pos_] == 'E' || s_[pos_] == '+' || s_[pos_] == '-')) {
      digits = digits || (s_[pos_] >= '0' && s_[pos_] <= '9');
      ++pos_;
    }
    if (!digits) {
      error_ = "bad number";
      return false;
    }
    v.kind = JsonValue::Kind::Number;
    v.text = std::string(s_.substr(start, pos_ - start));
    return true;
  }

  // Spreads the bits over one to four bytes, six to each trailing byte: U+00E9 gives 0xC0 | 3 and
  // 0x80 | 0x29, the bytes C3 A9.
  static void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  bool hex4(std::uint32_t& cp) {
    if (pos_ + 4 > s_.size()) return false;
    cp = 0;
    for (int i = 0; i < 4; ++i) {
      char h = s_[pos_++];
      cp <<= 4;
      if (h >= '0' && h <= '9')
        cp |= static_cast<std::uint32_t>(h - '0');
      else if (h >= 'a' && h <= 'f')
        cp |= static_cast<std::uint32_t>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F')
        cp |= static_cast<std::uint32_t>(h - 'A' + 10);
      else
        return false;
    }
    return true;
  }

  bool string(std::string& out) {
    ++pos_;  // opening quote
    while (pos_ < s_.size()) {
      char c = s_[pos_++];
      if (c == '"') return true;
      // JSON wants control characters escaped, so a raw line break inside the quotes ends as an
      // unterminated string. The cast keeps UTF-8 bytes, negative where char is signed, out of
      // this test.
      if (static_cast<unsigned char>(c) < 0x20) break;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= s_.size()) break;
      char e = s_[pos_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          std::uint32_t cp = 0;
          if (!hex4(cp)) {
            error_ = "bad \\u escape";
            return false;
          }
          // A character above U+FFFF comes as two escapes, and all 6 characters of the second must
          // be there before it is looked at. D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
          // 0x1F600.
          if (cp >= 0xD800 && cp < 0xDC00 && pos_ + 6 <= s_.size() && s_[pos_] == '\\' &&
              s_[pos_ + 1] == 'u') {
            pos_ += 2;
            std::uint32_t low = 0;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) {
              error_ = "bad surrogate pair";
              return false;
            }
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          appendUtf8(out, cp);
          break;
        }
        default:
          error_ = "bad escape";
          return false;
      }
    }
    error_ = "unterminated string";
    return false;
  }

  bool array(JsonValue& v, int depth) {
    v.kind = JsonValue::Kind::Array;
    ++pos_;
    skipSpace();
    // The empty array is settled here because the loop wants a value each time round, which also
    // makes [1,] an error.
    if (pos_ < s_.size() && s_[pos_] == ']') {
      ++pos_;
      return true;
    }
    for (;;) {
      JsonValue item;
      if (!value(item, depth + 1)) return false;
      v.items.push_back(std::move(item));
      skipSpace();
      if (pos_ < s_.size() && s_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (pos_ < s_.size() && s_[pos_] == ']') {
        ++pos_;
        return true;
      }
      error_ = "expected , or ]";
      return false;
    }
  }

  bool object(JsonValue& v, int depth) {
    v.kind = JsonValue::Kind::Object;
    ++pos_;
    skipSpace();
    if (pos_ < s_.size() && s_[pos_] == '}') {
      ++pos_;
      return true;
    }
    for (;;) {
      skipSpace();
      // Reached again after a comma, so a trailing one, as in {"a":1,}, is refused here.
      if (pos_ >= s_.size() || s_[pos_] != '"') {
        error_ = "expected a key";
        return false;
      }
      std::string key;
      if (!string(key)) return false;
      skipSpace();
      if (pos_ >= s_.size() || s_[pos_] != ':') {
        error_ = "expected :";
        return false;
      }
      ++pos_;
      JsonValue member;
      if (!value(member, depth + 1)) return false;
      // Members stay in the order of the text, and a repeated key is stored again, not replaced.
      v.members.emplace_back(std::move(key), std::move(member));
      skipSpace();
      if (pos_ < s_.size() && s_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (pos_ < s_.size() && s_[pos_] == '}') {
        ++pos_;
        return true;
      }
      error_ = "expected , or }";
      return false;
    }
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  std::string error_;
};

}  // namespace

const JsonValue* JsonValue::find(std::string_view key) const {
  // The first of a repeated key is found. The pointer goes into members and holds only while that
  // vector is unchanged.
  for (const auto& [k, v] : members)
    if (k == key) return &v;
  return nullptr;
}

std::optional<JsonValue> ParseJson(std::string_view text, std::string* error) {
  return Parser(text).parseDocument(error);
}

// Appends to what out already holds, quotes included. Bytes from 0x80 up pass unchanged, so the
// input must already be UTF-8.
void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  for (char c : utf8) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x",
                        static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

}  // namespace quendra::core::audit
