#include "cli/document_output.h"

#include <filesystem>
#include <memory>

#include "cli/command.h"
#include "core/error.h"
#include "core/files/durable_file.h"
#include "core/tools/work_file.h"
#include "reports/render/html_writer.h"
#include "reports/render/pdf_writer.h"

namespace quendra::cli {

std::optional<DocumentTarget> DocumentTargetOf(const ParsedArgs& p, std::string& usage) {
  const std::optional<std::string> html = p.value(kHtmlOption), pdf = p.value(kPdfOption);
  if (html && pdf) {
    usage = "give --html or --pdf, not both";
    return std::nullopt;
  }
  if (!html && !pdf) return std::nullopt;
  DocumentTarget t;
  t.format = html ? DocumentTarget::Format::Html : DocumentTarget::Format::Pdf;
  t.path = html ? *html : *pdf;
  if (t.path.empty()) {
    usage = std::string(html ? kHtmlOption : kPdfOption) + " needs a file name";
    return std::nullopt;
  }
  return t;
}

int WriteDocument(const std::string& command, const DocumentTarget& target,
                  const std::function<bool(reports::render::DocumentWriter&)>& produce) {
  std::error_code ec;
  if (std::filesystem::exists(target.path, ec) && !Globals().yes) {
    PrintMessage(target.path + " exists; give --yes to replace it.");
    return kExitFailure;
  }
  core::DurableReplace swap(target.path);
  if (swap.Busy()) {
    PrintMessage(target.path + " is in use by another program.");
    return kExitFailure;
  }
  try {
    core::WorkFileWriter file(swap.WorkPath());
    const reports::render::Emit emit = [&file](std::string_view bytes) { file.Write(bytes); };
    std::unique_ptr<reports::render::DocumentWriter> writer;
    if (target.format == DocumentTarget::Format::Html)
      writer = std::make_unique<reports::render::HtmlWriter>(emit);
    else
      writer = std::make_unique<reports::render::PdfWriter>(emit);
    if (!produce(*writer)) return kExitFailure;
    if (!writer->finish()) {
      PrintMessage(command + ": " + target.path + " could not be written: " + writer->error());
      return kExitFailure;
    }
    file.Finish();
  } catch (const core::CoreError& e) {
    PrintMessage(command + ": " + target.path + " could not be written: " + e.what());
    return kExitFailure;
  }
  if (!swap.Commit()) {
    PrintMessage(command + ": " + target.path + " could not be written: " + swap.Error());
    return kExitFailure;
  }
  return kExitDone;
}

}  // namespace quendra::cli
