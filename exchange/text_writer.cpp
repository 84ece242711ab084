/*
 * Turns the selected fields of each record into a line of delimited text, enclosing a value where
 * the separator or a line break would otherwise split it. Begin sets up the output, the character
 * table and the per-field flags that WriteRecord relies on, so it has to run first; Finish then
 * commits the file. Lines are composed in Windows-1252 and, for the UTF-8 encodings, converted as
 * a whole just before they are written.
 */
#include "exchange/text_writer.h"

#include <cstring>

#include "core/rec/field.h"
#include "core/text/codepage.h"
#include "core/values/values.h"

namespace quendra::exchange {

// Looks through the value first, because whether a quote is doubled depends on characters that may
// come after it. With ; as separator and quoteAsText off, 5" stays as it is, while 5";6 becomes
// "5"";6".
bool AppendTextValue(std::string& line, const std::string& value, bool quoteAsText, char separator) {
  bool quote = quoteAsText, hasQuote = false;
  for (char c : value) {
    if (c == '"') hasQuote = true;
    else if (c == separator || c == '\r' || c == '\n') quote = true;
  }
  if (!quote) {
    line += value;
    return false;
  }
  line += '"';
  if (!hasQuote) {
    line += value;
  } else {
    for (char c : value) {
      if (c == '"') line += '"';
      line += c;
    }
  }
  line += '"';
  return true;
}

bool TextWriter::Begin(ExportContext& context) {
  out_ = std::make_unique<OutputFile>(context.options.outputFile);
  // Cleared first, so a separator from an earlier Begin no longer forces quotes.
  special_.fill(0);
  special_[static_cast<unsigned char>(context.options.separator)] = kQuoteValue;
  special_['\r'] = special_['\n'] = kQuoteValue;
  special_['"'] = kQuoteMark;
  quoteAsText_.clear();
  quotedAnyway_ = InexactValueCount();
  for (const core::TeField* f : context.fields)
    quoteAsText_.push_back(context.options.textQualifier && core::IsTextType(f->Felttype));
  // Written directly: WriteLine would convert these three bytes as if they were three Windows-1252
  // characters.
  if (context.options.textEncoding == TextEncoding::Utf8Bom) out_->Write("\xEF\xBB\xBF");
  if (!context.options.namesInFirstLine) return true;
  line_.clear();
  const char sep = context.options.separator;
  bool first = true;
  for (const core::TeField* f : context.fields) {
    if (!first) line_ += sep;
    first = false;
    // Names are text whatever their field holds, so the qualifier encloses the name of a numeric
    // field too.
    AppendTextValue(line_, FormatExportFieldName(f->FName, context.options.nameCase), context.options.textQualifier,
                    sep);
    ++context.counters.fieldsExported;
  }
  line_ += "\r\n";
  WriteLine(context, line_);
  return true;
}

void TextWriter::WriteLine(ExportContext& context, std::string& line) {
  if (context.options.textEncoding == TextEncoding::Windows1252) return out_->Write(line);
  utf8_.clear();
  core::AppendCp1252AsUtf8(utf8_, line);
  out_->Write(utf8_);
}

char* TextWriter::PutRecord(ExportContext& context, char* p) {
  const char sep = context.options.separator;
  for (std::size_t i = 0; i < context.fields.size(); ++i) {
    if (i > 0) *p++ = sep;
    const std::string& v = context.fields[i]->FFieldText;
    unsigned char marks = 0;
    // Collects in one pass whether the value needs enclosing and whether it has quotes to double;
    // without the latter it can be copied in one piece.
    for (char c : v) marks |= special_[static_cast<unsigned char>(c)];
    const bool mustQuote = (marks & kQuoteValue) != 0;
    const bool quote = quoteAsText_[i] || mustQuote;
    // Counted only with the qualifier off, where the user did not ask for quotes; Finish reports
    // these fields.
    if (mustQuote && !context.options.textQualifier) quotedAnyway_.Add(core::Trim(context.fields[i]->FName));
    if (quote) *p++ = '"';
    if (!quote || (marks & kQuoteMark) == 0) {
      std::memcpy(p, v.data(), v.size());
      p += v.size();
    } else {
      for (char c : v) {
        if (c == '"') *p++ = '"';
        *p++ = c;
      }
    }
    if (quote) *p++ = '"';
  }
  *p++ = '\r';
  *p++ = '\n';
  return p;
}

void TextWriter::WriteRecord(ExportContext& context) {
  // The line is built straight in the output buffer, with room for the worst
  // case (every character a doubled quote): no growth checks per character.
  std::size_t worst = 2;
  // Twice the length for doubled quotes, plus two enclosing quotes and a separator; the initial 2
  // is the CR LF. A value a"b reserves 9 bytes and takes 6 when enclosed.
  for (const core::TeField* f : context.fields) worst += 2 * f->FFieldText.size() + 3;
  if (context.options.textEncoding == TextEncoding::Windows1252) {
    char* const start = out_->Claim(worst);
    out_->Advance(static_cast<std::size_t>(PutRecord(context, start) - start));
  } else {
    // Sized to the worst case so PutRecord can write through a bare pointer, then cut to what it
    // used.
    line_.resize(worst);
    line_.resize(static_cast<std::size_t>(PutRecord(context, line_.data()) - line_.data()));
    WriteLine(context, line_);
  }
  ++context.counters.recordsExported;
}

void TextWriter::Finish(ExportContext& context) {
  out_->Commit();
  out_.reset();
  if (!quotedAnyway_.empty())
    context.counters.notes.push_back(
        quotedAnyway_.Note("Values holding the separator or a line break were put in double quotes all the same"));
}

}  // namespace quendra::exchange
