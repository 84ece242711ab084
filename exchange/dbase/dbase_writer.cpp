#include "exchange/dbase/dbase_writer.h"

#include <algorithm>
#include <cstring>

#include "core/clock.h"
#include "core/rec/field.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "exchange/export_error.h"
#include "exchange/export_values.h"

namespace quendra::exchange {
namespace {

void PutLE(char* p, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Digits with an optional "-", no leading zero and few enough digits to be a
// long long: what writing the number anew (std::to_string) would give back.
bool IsPlainWholeNumber(const std::string& v) {
  const std::size_t b = !v.empty() && v[0] == '-' ? 1 : 0;
  if (v.size() == b || v.size() - b > 18 || (v[b] == '0' && (v.size() - b > 1 || b == 1))) return false;
  for (std::size_t i = b; i < v.size(); ++i)
    if (v[i] < '0' || v[i] > '9') return false;
  return true;
}

}  // namespace

bool DBaseWriter::Begin(ExportContext& context) {
  columns_.clear();
  std::size_t recordSize = 1;
  for (const core::TeField* f : context.fields) {
    if (f->Felttype == core::ftQuestion) continue;
    const int t = f->Felttype;
    Column c{f, 'C', f->FLength};
    if (core::IsNumericType(t)) c.type = 'N';
    else if (core::IsDateType(t)) c.type = 'D', c.width = 8;
    else if (t == core::ftBoolean) c.type = 'L';
    recordSize += static_cast<std::size_t>(c.width);
    columns_.push_back(c);
    ++context.counters.fieldsExported;
  }
  const std::size_t headerSize = 32 * columns_.size() + 33;
  if (headerSize > 0xFFFF || recordSize > 0xFFFF)
    throw ExportError(0, core::WithLineBreaks(core::Format("A dBase III record holds at most 65535 bytes; the %d selected fields "
                                             "need %d.~Export terminates.",
                                             {std::to_string(columns_.size()), std::to_string(recordSize)})));

  out_ = std::make_unique<OutputFile>(context.options.outputFile);

  const core::DateTime now = core::Now();
  announced_ = context.df.NumRecords;
  written_ = 0;
  char header[32] = {};
  header[0] = 3;
  header[1] = static_cast<char>(now.year % 100);
  header[2] = static_cast<char>(now.month);
  header[3] = static_cast<char>(now.day);
  PutLE(header + 4, static_cast<std::uint32_t>(announced_), 4);
  PutLE(header + 8, static_cast<std::uint32_t>(headerSize), 2);
  PutLE(header + 10, static_cast<std::uint32_t>(recordSize), 2);
  // The language driver byte: without it readers take texts as ASCII or as
  // their own code page; 3 is Windows-1252, the data file's own.
  header[29] = 3;
  out_->Write(std::string_view(header, 32));
  for (const Column& c : columns_) {
    char d[32] = {};
    const std::string name = FormatExportFieldName(c.field->FName, context.options.nameCase);
    std::memcpy(d, name.data(), std::min<std::size_t>(name.size(), 11));
    d[11] = c.type;
    d[16] = static_cast<char>(c.width);
    d[17] = static_cast<char>(c.type == 'N' ? c.field->FNumDecimals : 0);
    d[23] = 1;
    out_->Write(std::string_view(d, 32));
  }
  out_->Write("\r");
  recordSize_ = recordSize;
  return true;
}

// The record is built in the output buffer and taken only when complete.
void DBaseWriter::WriteRecord(ExportContext& context) {
  char* p = out_->Claim(recordSize_);
  *p++ = context.df.CurRecDeleted ? '*' : ' ';
  for (const Column& c : columns_) {
    const core::TeField& f = *c.field;
    const std::string& raw = f.FFieldText;
    const bool padded = !raw.empty() && (raw.front() == ' ' || raw.back() == ' ');
    const std::string trimmed = padded ? core::Trim(raw) : std::string();
    const std::string& v = padded ? trimmed : raw;
    const auto width = static_cast<std::size_t>(c.width);
    switch (c.type) {
      case 'N': {
        if (v.empty()) {
          std::memset(p, ' ', width);
          p += width;
          break;
        }
        // Most values go out as they stand; only those dBase would read
        // differently are rewritten (in a buffer kept from record to record).
        const std::string* out = &v;
        if (f.Felttype != core::ftFloat) {
          if (!IsPlainWholeNumber(v) && core::IsValidInteger(v)) {
            number_ = std::to_string(std::stoll(v));
            out = &number_;
          }
        } else if (v.find(',') != std::string::npos) {
          // dBase numbers take a decimal point only.
          number_ = v;
          std::replace(number_.begin(), number_.end(), ',', '.');
          out = &number_;
        }
        const std::string& number = *out;
        // A number is never cut: a cut number is a different number.
        if (number.size() > width)
          throw ExportError(0, core::WithLineBreaks(core::Format("The value %s in record # %d, field %s is wider than its %d "
                                                   "columns.~Export terminates.",
                                                   {v, std::to_string(context.df.CurRecord), core::Trim(f.FName),
                                                    std::to_string(width)})));
        std::memset(p, ' ', width - number.size());
        std::memcpy(p + (width - number.size()), number.data(), number.size());
        p += width;
        break;
      }
      case 'D': {
        if (v.empty()) {
          std::memset(p, ' ', 8);
          p += 8;
          break;
        }
        ExportDate date;
        if (!ReadExportDate(v, f.Felttype, date))
          throw ExportError(0, core::WithLineBreaks(core::Format("Illegal date found in record # %d, field %s~Export terminates.",
                                                   {std::to_string(context.df.CurRecord), core::Trim(f.FName)})));
        PutExportDateDigits(date, p);
        p += 8;
        break;
      }
      case 'L': {
        // Readers take T, F and ? (unknown) only, whichever spelling of yes or no was stored.
        bool yes = false;
        if (!v.empty() && !ReadExportBoolean(v, yes))
          throw ExportError(0, core::WithLineBreaks(core::Format("Value %s in record # %d, field %s is not a yes/no value "
                                                   "(Y, N, 1 or 0).~Export terminates.",
                                                   {v, std::to_string(context.df.CurRecord), core::Trim(f.FName)})));
        if (width == 0) break;
        *p = v.empty() ? '?' : yes ? 'T' : 'F';
        std::memset(p + 1, ' ', width - 1);
        p += width;
        break;
      }
      default: {
        const std::size_t n = std::min(v.size(), width);
        std::memcpy(p, v.data(), n);
        std::memset(p + n, ' ', width - n);
        p += width;
      }
    }
  }
  out_->Advance(recordSize_);
  ++written_;
  ++context.counters.recordsExported;
}

void DBaseWriter::Finish(ExportContext&) {
  if (written_ != announced_) {
    char count[4];
    PutLE(count, static_cast<std::uint32_t>(written_), 4);
    out_->WriteAt(4, std::string_view(count, 4));
  }
  out_->Commit();  // syncs the file and renames it into place
  out_.reset();
}

}  // namespace quendra::exchange
