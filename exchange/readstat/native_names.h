#pragma once
// Naming and text rules shared by the native statistics-package writers and
// readers (.sav, .dta 118, .xpt, .xlsx): which variable names each format
// takes, how our Windows-1252 texts become the format's bytes, and how long
// its texts may be.

#include <cstddef>
#include <string>
#include <vector>

#include "core/rec/field.h"

namespace quendra::exchange {

// The native formats of this folder.
enum class NativeFormat { Sav, Dta118, Xpt };

// How a format names variables. Documented renaming rule (applied in order):
//  1. the trimmed field name is cased (Xpt: upper; Dta118: by `nameCase`
//     0 upper, 1 lower, 2 as is; Sav: as is);
//  2. each character the format does not take in a name becomes "_";
//  3. a name that does not start as the format demands gets a prefix
//     (Sav: "V", Dta118 and Xpt: "_"); a reserved word gets "_" at its end;
//  4. the name is cut to the format's length (Sav 64, Dta118 32, Xpt 8);
//  5. a name met before (Sav and Xpt without regard to case) gets the lowest
//     number 1, 2, ... at its end that makes it unique, cut to fit.
std::vector<std::string> NativeVariableNames(const std::vector<const core::TeField*>& fields, NativeFormat format,
                                             int nameCase = 2);

// The value label set that marks a Boolean variable (0 "No", 1 "Yes"): the
// writers give it to Boolean fields and the import turns such a variable back
// into a Boolean field.
inline constexpr const char* kBooleanLabelSet = "qnd_boolean";

// The longest variable label, value label and data file label each format
// holds, in bytes of its encoding.
struct NativeLimits {
  std::size_t variableLabel;
  std::size_t valueLabel;
  std::size_t fileLabel;
  std::size_t stringWidth;  // the widest text value
  bool utf8;                // texts are stored as UTF-8 (else Windows-1252 as is)
};
const NativeLimits& LimitsOf(NativeFormat format);

// `text` (Windows-1252) in the format's encoding, cut to at most `maxBytes`
// bytes without splitting a character; `cut` is set when something was cut.
std::string NativeText(const std::string& text, bool utf8, std::size_t maxBytes, bool& cut);

// `text` (Windows-1252) in plain ASCII, for formats whose headers hold
// nothing else: a letter outside ASCII becomes its nearest ASCII letters
// ("\xFC" u, "\xDF" ss, "\xC6" AE), a sign its usual spelling ("\x80" EUR,
// "\xA9" (C)), a control character a blank, and what has no spelling "?".
// `changed` is set when anything was replaced.
std::string AsciiText(const std::string& text, bool& changed);

// UTF-8 `text` as Windows-1252. Returns false (and leaves `out` unspecified)
// when `text` is not valid UTF-8 or holds a character Windows-1252 cannot hold.
bool Utf8ToCp1252Exact(const std::string& text, std::string& out);

}  // namespace quendra::exchange
