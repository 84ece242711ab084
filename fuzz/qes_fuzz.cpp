// Fuzzes the questionnaire parser, and the writer on what it accepts: parsing
// the written questionnaire file again must succeed with the same number of
// fields.
// tests/core/qes/qes_fuzz_corpus_test.cpp runs the seed corpus through the same code.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/qes/qes_parser.h"
#include "core/qes/qes_writer.h"

namespace {

int QesFuzzOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quendra::core;
  std::string text(reinterpret_cast<const char*>(data), size);
  bool autoNames = size == 0 || (data[0] & 1) == 0;
  QesSettings settings;
  settings.nameCase = size > 1 ? data[1] % 3 : 0;
  settings.datesTo10 = size > 2 && (data[2] & 1) != 0;
  FixedPitchMeasure measure;

  auto df = NewDataFileInfo();
  if (!df) return 0;
  df->AutoFieldNames = autoNames;
  df->UpdFieldNameInQuest = true;
  std::string work = text;
  if (!ParseQuestionnaire(*df, work, settings, measure)) return 0;
  auto written = FieldsToQuestionnaire(*df, true);
  if (!written) return 0;
  auto again = NewDataFileInfo();
  again->AutoFieldNames = autoNames;
  again->UpdFieldNameInQuest = true;
  // Parsed as the file the writer's text is saved to.
  std::string copy = QuestionnaireFileBytes(*written);
  if (!ParseQuestionnaire(*again, copy, settings, measure) || again->NumFields != df->NumFields)
    std::abort();
  return 0;
}

}  // namespace

#ifndef QUENDRA_FUZZ_NO_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return QesFuzzOneInput(data, size);
}
#endif
