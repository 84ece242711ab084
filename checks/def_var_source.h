#pragma once
// Defined variables of a data file as the expression engine sees them.

#include "checks/check_file_data.h"
#include "core/rec/datafile.h"
#include "expr/resolver.h"

namespace quendra::checks {

class DefVarSource : public expr::VariableSource {
 public:
  explicit DefVarSource(const core::TDatafileInfo& df) : df_(df) {}
  bool FindVariable(const std::string& name, expr::VariableValue& out) const override {
    const TDefVar* v = GetDefVar(df_, name);
    if (!v) return false;
    out.type = v->Felttype;
    out.length = v->FLength;
    out.decimals = v->FNumDecimals;
    out.text = v->FFieldText;
    return true;
  }

 private:
  const core::TDatafileInfo& df_;
};

}  // namespace quendra::checks
