#pragma once
// The Tools-menu commands that change a data file as a whole, and the
// consistency check of the Document menu. Each chooses its files and hands
// the work to the library function the command-line program also calls.

#include "app/common/doc_flow_context.h"

namespace quendra::app {

bool PackCommand(DocFlowContext& context);            // core::PackDataFile
bool CompressCommand(DocFlowContext& context);        // core::CompressDataFile
bool RenameFieldsCommand(DocFlowContext& context);    // core::RenameFields, with the grid dialog
bool CopyStructureCommand(DocFlowContext& context);   // core::CopyDataFileStructure
bool QesFromDataFileCommand(DocFlowContext& context); // core::MakeQesFromDataFile
bool EditLabelCommand(DocFlowContext& context);       // core::SetDataFileLabel
bool ClearChecksCommand(DocFlowContext& context);     // core::ClearAllChecks
bool RebuildIndexCommand(DocFlowContext& context);    // checks::RebuildIndex
bool RepairCommand(DocFlowContext& context);          // core::RepairDataFile, its report in an editor
bool RecodeCommand(DocFlowContext& context);          // checks::RecodeDataFile
bool ConsistencyCommand(DocFlowContext& context);     // checks::RunConsistencyCheck

}  // namespace quendra::app
