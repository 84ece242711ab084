/*
 * Compiles a filter text once, then evaluates it against whatever values the data file's fields
 * hold at each call. Names are resolved through the data file and its defined variables, so a
 * record must be read into the fields before Accepts is asked about it. Expression errors and
 * non-Boolean results both surface as ExportError 23318.
 */
#include "exchange/record_filter.h"

#include "checks/check_cmd.h"
#include "checks/check_file_data.h"
#include "core/interaction.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "exchange/export_error.h"
#include "expr/compiled_expression.h"
#include "expr/compiled_expression.h"
#include "expr/expression_error.h"
#include "expr/resolver.h"

namespace quendra::exchange {

namespace {

// Defined variables of the check file, as the expression engine asks for them.
class DefinedVariables : public expr::VariableSource {
 public:
  explicit DefinedVariables(const core::TDatafileInfo& df) : df_(df) {}
  bool FindVariable(const std::string& name, expr::VariableValue& out) const override {
    const checks::TDefVar* v = checks::GetDefVar(df_, name);
    if (v == nullptr) return false;
    out.type = v->Felttype;
    out.length = v->FLength;
    out.decimals = v->FNumDecimals;
    out.text = v->FFieldText;
    return true;
  }

 private:
  const core::TDatafileInfo& df_;
};

}  // namespace

struct RecordFilter::Impl {
  // The resolver keeps to the address of `variables`, and `compiled` is built from the resolver,
  // so the members must stay declared in this order.
  Impl(const core::TDatafileInfo& df, const std::string& text)
      : variables(df), resolver(&df, &variables), compiled(text, resolver) {}
  DefinedVariables variables;
  expr::DataFileResolver resolver;
  expr::CompiledExpression compiled;  // read once, evaluated for each record
};

// `text_` is declared before `impl_`, so the expression is compiled from the trimmed text.
RecordFilter::RecordFilter(const core::TDatafileInfo& df, std::string text)
    : df_(df), text_(core::Trim(text)), impl_(new Impl(df, text_)) {}

RecordFilter::~RecordFilter() { delete impl_; }

bool RecordFilter::Accepts() {
  auto notBoolean = [this](const char* reason) {
    std::string message = text_ + "\r" + core::GetText(23318);
    if (reason) message += std::string("\r") + reason;
    return ExportError(23318, message);
  };
  try {
    const expr::TExpression& root = impl_->compiled.Evaluate();
    if (!root.CanReadAs(expr::ValueType::Boolean)) throw notBoolean(nullptr);
    bool result = false;
    // ReadBoolean reports a failure through its returned pointer, hence this check beside the
    // catch below.
    if (const expr::EExpression* failure = impl_->compiled.ReadBoolean(result)) throw notBoolean(failure->what());
    return result;
  } catch (const expr::EExpression& e) {
    throw notBoolean(e.what());
  }
}

bool FilterNeedsBrackets(const std::string& text) {
  const std::string upper = core::UpperCase(text);
  bool andOr = upper.find("AND") != std::string::npos || upper.find("OR") != std::string::npos;
  // One pair anywhere is enough: "A=1 AND B=2" gives true, "(A=1) AND B=2" gives false.
  bool brackets = text.find('(') != std::string::npos && text.find(')') != std::string::npos;
  return andOr && !brackets;
}

}  // namespace quendra::exchange
