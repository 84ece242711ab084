#pragma once
// "Find relate field" (Shift+F4 in a data form with RELATE links): a list of
// the fields that hold a RELATE, each with its key field and related file;
// OK focuses the chosen field, or scrolls to it when it cannot take the focus.

#include <vector>

#include "entry/relate_hierarchy.h"

class QWidget;

namespace quendra::app {

class DataFormWindow;
struct Settings;

// The chosen link's position in `links`, or -1 on Cancel. `choose` stands in
// for the user in tests (given the lines, returns a row or -1).
using RelateFieldChooser = std::function<int(const std::vector<std::string>& lines)>;

// Runs the command on `form`. With no chooser the list window is shown.
void FindRelateField(DataFormWindow& form, const std::vector<entry::RelateLinkInfo>& links,
                     Settings* settings, const RelateFieldChooser& choose = {});

}  // namespace quendra::app
