/*
 * Throws an unnumbered error, with line breaks already put in.
 */
#include "exchange/export_error.h"

#include "core/text/texts.h"

namespace quendra::exchange {

void Fail(const std::string& message) { throw ExportError(0, core::WithLineBreaks(message)); }

}  // namespace quendra::exchange
