#pragma once
// The pixel geometry of a data form for an opened data file. The data file
// stores only the questionnaire positions, so the form is laid out again from
// the questionnaire text that the fields give back, in the form's font.

#include "core/qes/qes_parser.h"
#include "core/qes/text_measure.h"
#include "core/rec/datafile.h"

namespace quendra::entry {

// Sets FQuestion, FQuestTop, FQuestLeft, FFieldTop, FFieldLeft and FFieldWidth
// of every field of df; names, types and check settings stay as they are.
// False when the fields cannot be laid out (callers show text 20104).
bool BuildFormLayout(core::TDatafileInfo& df, const core::QesSettings& settings,
                     const core::TextMeasure& measure);

}  // namespace quendra::entry
