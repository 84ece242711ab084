// Laying out the data form of an opened data file from its stored positions.
#include "entry/form_layout.h"

#include <gtest/gtest.h>

#include "core/rec/rec_file.h"
#include "support/scripted_interaction.h"

namespace quendra::entry {
namespace {

TEST(FormLayout, FieldsGetTheirPixelsFromTheQuestionnaireLines) {
  quendra::testing::ScriptedInteraction ui;
  auto df = core::NewDataFileInfo();
  df->RecFileName = std::string(QUENDRA_FIXTURES) + "/entry/visits.rec";
  df->IsReadOnly = true;
  ASSERT_TRUE(core::OpenDataFile(ui, *df));
  core::FixedPitchMeasure measure(8, 16);
  ASSERT_TRUE(BuildFormLayout(*df, core::QesSettings{}, measure));

  const core::TeField& title = *df->FieldList[0];
  EXPECT_EQ(title.FQuestion, "Visit form");
  EXPECT_EQ(title.FQuestTop, 32);  // first line at 30, questions 2 lower
  EXPECT_EQ(title.FQuestLeft, 20);

  const core::TeField& id = *df->FieldList[1];
  EXPECT_EQ(id.FName, "ID");
  EXPECT_EQ(id.FFieldTop, 62);                 // pitch 16 div 2 + 3 * 16 div 2
  EXPECT_EQ(id.FFieldLeft, 20 + 3 * 8);        // after "ID "
  EXPECT_EQ(id.FFieldWidth, 8 * (4 + 2) + 6);  // integer: "9" x (length + 2) + 6
  const core::TeField& sex = *df->FieldList[4];
  EXPECT_EQ(sex.FFieldWidth, 2 * 8 + 6);  // boolean: "W " + 6
}

}  // namespace
}  // namespace quendra::entry
