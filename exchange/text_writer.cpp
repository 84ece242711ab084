#include "exchange/text_writer.h"

#include <cstring>

#include "core/field.h"

namespace quendra::exchange {

void AppendTextValue(std::string& line, const std::string& value, bool quoteAsText, char separator) {
  // One pass over the value: these are short, and a call per character class costs more.
  bool quote = quoteAsText, hasQuote = false;
  for (char c : value) {
    if (c == '"') {
      hasQuote = quote = true;
      break;
    }
    if (c == separator || c == '\r' || c == '\n') quote = true;
  }
  if (!quote) {
    line += value;
    return;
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
}

bool TextWriter::Begin(ExportContext& context) {
  out_ = std::make_unique<OutputFile>(context.options.outputFile);
  special_.fill(0);
  special_[static_cast<unsigned char>(context.options.separator)] = kQuoteValue;
  special_['\r'] = special_['\n'] = kQuoteValue;
  special_['"'] = kQuoteMark;
  quoteAsText_.clear();
  for (const core::TeField* f : context.fields)
    quoteAsText_.push_back(context.options.textQualifier && core::IsTextType(f->Felttype));
  if (!context.options.namesInFirstLine) return true;
  line_.clear();
  const char sep = context.options.separator;
  bool first = true;
  for (const core::TeField* f : context.fields) {
    if (!first) line_ += sep;
    first = false;
    AppendTextValue(line_, FormatExportFieldName(f->FName, context.options.nameCase), context.options.textQualifier,
                    sep);
    ++context.counters.fieldsExported;
  }
  line_ += "\r\n";
  out_->Write(line_);
  return true;
}

void TextWriter::WriteRecord(ExportContext& context) {
  // The line is written straight into the output buffer, with room for the
  // worst case (every character a doubled quote): no growth checks per character.
  std::size_t worst = 2;
  for (const core::TeField* f : context.fields) worst += 2 * f->FFieldText.size() + 3;
  char* const start = out_->Claim(worst);
  char* p = start;
  const char sep = context.options.separator;
  for (std::size_t i = 0; i < context.fields.size(); ++i) {
    if (i > 0) *p++ = sep;
    const std::string& v = context.fields[i]->FFieldText;
    unsigned char marks = 0;
    for (char c : v) marks |= special_[static_cast<unsigned char>(c)];
    const bool hasQuote = (marks & kQuoteMark) != 0;
    const bool quote = quoteAsText_[i] || marks != 0;
    if (quote) *p++ = '"';
    if (!hasQuote) {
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
  out_->Advance(static_cast<std::size_t>(p - start));
  ++context.counters.recordsExported;
}

void TextWriter::Finish(ExportContext&) {
  out_->Commit();
  out_.reset();
}

}  // namespace quendra::exchange
