#pragma once
// quendra-cli import sav / dta118: the rows of the import command's format
// table for the native statistics-package files read through ReadStat.

#include "cli/options.h"
#include "cli/terminal_interaction.h"

namespace quendra::cli {

int ImportSav(const ParsedArgs& p, TerminalInteraction& ui, int nameCase);
int ImportDta118(const ParsedArgs& p, TerminalInteraction& ui, int nameCase);

}  // namespace quendra::cli
