#include "entry/form_layout.h"

#include "core/qes/qes_writer.h"

namespace quendra::entry {

bool BuildFormLayout(core::TDatafileInfo& df, const core::QesSettings& settings,
                     const core::TextMeasure& measure) {
  std::optional<std::string> text = core::FieldsToQuestionnaire(df, true);
  if (!text) return false;
  auto layout = core::NewDataFileInfo();
  if (!layout) return false;
  layout->AutoFieldNames = df.AutoFieldNames;
  layout->UpdFieldNameInQuest = df.UpdFieldNameInQuest;
  core::QesSettings rebuild = settings;
  rebuild.datesTo10 = false;  // keep the stored widths of old 5- and 8-character dates
  rebuild.fileBytes = false;  // regenerated from the data file: Windows-1252 already
  if (!core::ParseQuestionnaire(*layout, *text, rebuild, measure)) return false;
  // The rebuilt list must match field for field, or the geometry would land
  // on the wrong fields.
  if (layout->FieldList.size() != df.FieldList.size()) return false;
  for (std::size_t i = 0; i < df.FieldList.size(); ++i) {
    const core::TeField& from = *layout->FieldList[i];
    const core::TeField& to = *df.FieldList[i];
    if (from.FLength != to.FLength) return false;
  }
  for (std::size_t i = 0; i < df.FieldList.size(); ++i) {
    const core::TeField& from = *layout->FieldList[i];
    core::TeField& to = *df.FieldList[i];
    to.FQuestion = from.FQuestion;
    to.FQuestTop = from.FQuestTop;
    to.FQuestLeft = from.FQuestLeft;
    to.FFieldTop = from.FFieldTop;
    to.FFieldLeft = from.FFieldLeft;
    to.FFieldWidth = from.FFieldWidth;
  }
  return true;
}

}  // namespace quendra::entry
