#include "exchange/dbase/dbase_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/clock.h"
#include "core/field.h"
#include "core/texts.h"
#include "core/values.h"
#include "exchange/export_error.h"

namespace quendra::exchange {
namespace {

std::string Tildes(std::string text) {
  for (char& c : text)
    if (c == '~') c = '\r';
  return text;
}

void PutLE(char* p, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

[[noreturn]] void WriteFailed(int error) {
  if (error == ENOSPC || error == EDQUOT) throw ExportError(0, "Disk full!");
  throw ExportError(0, "Error writing to disk  (I/O error " + std::to_string(error) + ")");
}

}  // namespace

DBaseWriter::~DBaseWriter() { CloseStream(); }

void DBaseWriter::CloseStream() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
}

void DBaseWriter::Put(const char* bytes, std::size_t n) {
  if (std::fwrite(bytes, 1, n, stream_) != n) WriteFailed(errno);
}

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
    throw ExportError(0, Tildes(core::Format("A dBase III record holds at most 65535 bytes; the %d selected fields "
                                             "need %d.~Export terminates.",
                                             {std::to_string(columns_.size()), std::to_string(recordSize)})));

  out_ = std::make_unique<OutputFile>(context.options.outputFile);
  stream_ = std::fopen(out_->tempPath().c_str(), "r+b");
  if (!stream_) WriteFailed(errno);
  std::setvbuf(stream_, nullptr, _IOFBF, 1 << 20);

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
  Put(header, 32);
  for (const Column& c : columns_) {
    char d[32] = {};
    const std::string name = FormatExportFieldName(c.field->FName, context.options.nameCase);
    std::memcpy(d, name.data(), std::min<std::size_t>(name.size(), 11));
    d[11] = c.type;
    d[16] = static_cast<char>(c.width);
    d[17] = static_cast<char>(c.type == 'N' ? c.field->FNumDecimals : 0);
    d[23] = 1;
    Put(d, 32);
  }
  Put("\r", 1);
  record_.reserve(recordSize);
  return true;
}

void DBaseWriter::WriteRecord(ExportContext& context) {
  record_.clear();
  record_ += context.df.CurRecDeleted ? '*' : ' ';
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
          record_.append(width, ' ');
          break;
        }
        std::string number = v;
        if (f.Felttype != core::ftFloat && core::IsValidInteger(v)) {
          number = std::to_string(std::stoll(v));
        } else if (f.Felttype == core::ftFloat) {
          // dBase numbers take a decimal point only.
          std::replace(number.begin(), number.end(), ',', '.');
        }
        // A number is never cut: a cut number is a different number.
        if (number.size() > width)
          throw ExportError(0, Tildes(core::Format("The value %s in record # %d, field %s is wider than its %d "
                                                   "columns.~Export terminates.",
                                                   {v, std::to_string(context.df.CurRecord), core::Trim(f.FName),
                                                    std::to_string(width)})));
        record_.append(width - number.size(), ' ');
        record_ += number;
        break;
      }
      case 'D': {
        if (v.empty()) {
          record_.append(8, ' ');
          break;
        }
        std::string check = v;
        if (!core::IsValidDate(check, f.Felttype))
          throw ExportError(0, Tildes(core::Format("Illegal date found in record # %d, field %s~Export terminates.",
                                                   {std::to_string(context.df.CurRecord), core::Trim(f.FName)})));
        const std::string date = core::DateForExport(v, f.Felttype, f.FLength);
        record_ += core::LeftJustify(date, 8).substr(0, 8);
        break;
      }
      default: {
        const std::size_t n = std::min(v.size(), width);
        record_.append(v, 0, n);
        record_.append(width - n, ' ');
      }
    }
  }
  Put(record_.data(), record_.size());
  ++written_;
  ++context.counters.recordsExported;
}

void DBaseWriter::Finish(ExportContext&) {
  if (written_ != announced_) {
    char count[4];
    PutLE(count, static_cast<std::uint32_t>(written_), 4);
    if (std::fseek(stream_, 4, SEEK_SET) != 0) WriteFailed(errno);
    Put(count, 4);
  }
  if (std::fflush(stream_) != 0) WriteFailed(errno);
  const int closed = std::fclose(stream_);
  stream_ = nullptr;
  if (closed != 0) WriteFailed(errno);
  out_->Commit();  // syncs the file and renames it into place
  out_.reset();
}

}  // namespace quendra::exchange
