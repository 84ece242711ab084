#pragma once
// The names expressions can use while data are keyed: the engine's record
// and date functions, the fields of the form's data file and its defined
// variables (local first, then global), then the functions of the library
// the check file LOADed. One resolver per data form; the data file's field
// list must not change while it lives.

#include <memory>

#include "checks/def_var_source.h"
#include "core/rec/datafile.h"
#include "expr/resolver.h"

namespace quendra::entry {

class HandleVars {
 public:
  // `library` (may be null) must outlive the resolver.
  explicit HandleVars(const core::TDatafileInfo& df, const expr::TQenExternalUDFList* library = nullptr)
      : variables_(df), resolver_(&df, &variables_, library) {}
  HandleVars(const HandleVars&) = delete;
  HandleVars& operator=(const HandleVars&) = delete;

  expr::DataFileResolver& resolver() { return resolver_; }

 private:
  checks::DefVarSource variables_;
  expr::DataFileResolver resolver_;
};

}  // namespace quendra::entry
