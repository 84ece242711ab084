/*
 * Copies the chosen fields and records of an open data file into a new data file, with a check
 * file for their value labels. Begin builds the target's field list and opens a writer on a
 * temporary path, WriteRecord carries the field texts over by index, and Finish closes the data,
 * writes the check file and renames both into place. The calls must come in that order, since each
 * relies on members the earlier one set up.
 */
#include "exchange/datafile_writer.h"

#include <set>

#include "core/rec/data_file_limit.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "exchange/export_error.h"
#include "exchange/label_check_text.h"

namespace quendra::exchange {

std::string CheckFileNameFor(const std::string& recFileName) {
  // A dot counts only after the last slash: "/a.b/data" becomes "/a.b/data.chk" and not "/a.chk".
  std::size_t slash = recFileName.find_last_of('/');
  std::size_t dot = recFileName.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return recFileName + ".chk";
  return recFileName.substr(0, dot) + ".chk";
}

DataFileWriter::DataFileWriter() = default;
DataFileWriter::~DataFileWriter() = default;

bool DataFileWriter::Begin(ExportContext& context) {
  const core::TDatafileInfo& source = context.df;
  // Runs before the output file is opened, so a refusal here has created nothing.
  for (const core::TeField* f : context.fields)
    if (f->Felttype == core::ftCrypt && source.Key.empty())
      throw ExportError(0, "Encrypted fields can only be copied after the data file's password is given.");

  out_ = std::make_unique<OutputFile>(context.options.outputFile);
  target_ = core::NewDataFileInfo();
  if (!target_)
    throw ExportError(20102, core::TooManyDataFilesMessage());
  target_->RecFileName = out_->tempPath();
  std::string label = source.FileLabel;
  if (label.size() > core::kMaxFileLabelLength) label.resize(core::kMaxFileLabelLength);
  target_->FileLabel = label;
  target_->AutoFieldNames = source.AutoFieldNames;

  for (const core::TeField* f : context.fields) {
    auto copy = std::make_unique<core::TeField>(*f);
    copy->FOriginalQuest = f->FQuestion.substr(0, core::kMaxQuestionLength);
    std::string labelName = f->FValueLabel.substr(0, 40);
    auto labels = f->FValueLabelRec;
    copy->ResetCheckProperties();
    copy->FEntryField = nullptr;
    copy->FFieldText.clear();
    // Put back after the reset, so the value labels survive whatever it clears.
    copy->FValueLabel = labelName;
    copy->FValueLabelRec = labels;
    // The raw pointer stays valid after the move below, because only ownership changes hands and
    // the field itself stays where it is.
    targetFields_.push_back(copy.get());
    target_->FieldList.push_back(std::move(copy));
  }
  // The sets the copied fields use, once each.
  std::set<const core::ValueLabelSet*> seen;
  for (core::TeField* f : targetFields_)
    if (f->FValueLabelRec && seen.insert(f->FValueLabelRec.get()).second)
      target_->ValueLabels.push_back(f->FValueLabelRec);

  switch (core::CreateDataFile(context.ui, *target_)) {
    case core::CreateResult::Created: break;
    case core::CreateResult::Cancelled: return false;
    case core::CreateResult::Failed:
      throw ExportError(22348, core::Format(core::GetText(22348), {context.options.outputFile}) + "\r" +
                                   core::GetText(25642));
  }
  writer_ = core::RecWriter::Append(*target_);
  if (!writer_)
    throw ExportError(22348, core::Format(core::GetText(22348), {context.options.outputFile}) + "\r" +
                                 core::GetText(25642));
  return true;
}

void DataFileWriter::WriteRecord(ExportContext& context) {
  // Relies on context.fields having the same order and length as in Begin.
  for (std::size_t i = 0; i < targetFields_.size(); ++i) targetFields_[i]->FFieldText = context.fields[i]->FFieldText;
  target_->CurRecDeleted = context.df.CurRecDeleted;
  core::WriteNextRecord(*target_, *writer_);
  ++context.counters.recordsExported;
}

void DataFileWriter::Finish(ExportContext& context) {
  try {
    writer_->Close();
  } catch (const core::CoreError& e) {
    throw ExportError(e.textNumber(), e.what());
  }
  writer_.reset();
  // Both files are complete on disk before either is renamed into place.
  const std::string checkText = ValueLabelCheckText(*target_);
  OutputFile check(CheckFileNameFor(context.options.outputFile));
  check.Write(checkText);
  out_->Commit();
  check.Commit();
  // Frees the fields that targetFields_ points to, so no record may be written after this.
  target_.reset();
}

}  // namespace quendra::exchange
