#include "exchange/text_writer.h"

#include "core/field.h"

namespace quendra::exchange {

void AppendTextValue(std::string& line, const std::string& value, bool quoteAsText, char separator) {
  bool quote = quoteAsText;
  bool hasQuote = false;
  for (char c : value) {
    if (c == '"') hasQuote = true;
    if (c == separator || c == '"' || c == '\r' || c == '\n') quote = true;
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
  line_.clear();
  const char sep = context.options.separator;
  const bool qualifier = context.options.textQualifier;
  bool first = true;
  for (const core::TeField* f : context.fields) {
    if (!first) line_ += sep;
    first = false;
    AppendTextValue(line_, f->FFieldText, qualifier && core::IsTextType(f->Felttype), sep);
  }
  line_ += "\r\n";
  out_->Write(line_);
  ++context.counters.recordsExported;
}

void TextWriter::Finish(ExportContext&) {
  out_->Commit();
  out_.reset();
}

}  // namespace quendra::exchange
