#pragma once
// An expression read once and evaluated for many records (filters of eval,
// export and the other record walks).
//
// Usage, over records read into the fields:
//
//   expr::DataFileResolver resolver(&df);
//   expr::CompiledExpression filter(text, resolver);
//   while (core::ReadNextRecord(df, reader)) {
//     try {
//       const expr::TExpression& root = filter.Evaluate();  // as CreateExpression(text, &resolver)
//       if (root.CanReadAs(expr::ValueType::Boolean) && root.AsBoolean()) ...
//     } catch (const expr::EExpression& e) { ... }  // the same errors, record by record
//   }
//
// or, quicker, straight from the record bytes without filling every field:
//
//   while (const char* bytes = reader.Next()) {
//     df.CurRecord = reader.Current();  // for RECORDNUMBER
//     const expr::TExpression& root = filter.Evaluate(df, bytes);
//     ...
//   }
//
// Results, errors and the missing-value counters (ResultIsMissing) are those
// of CreateExpression on the same values. A tree's types follow its values (a
// blank field is a missing literal, a long integer a Float), so a tree is
// built for each combination of value kinds the records show (blank or not,
// in practice two to four trees a run) and kept; each later record only puts
// its values into the kept tree's field nodes, without allocating for values
// of up to 15 characters. Expressions whose tree depends on more than the
// field values (COUNTMISSING, SUM, RESULTVALUE, RESULTLETTER, defined
// variables, library functions) are built anew for each record, as before.
// One thread at a time, like the rest of the engine.

#include <memory>
#include <string>

#include "core/rec/datafile.h"
#include "expr/expression.h"
#include "expr/expression_error.h"
#include "expr/resolver.h"

namespace quendra::expr {

class CompiledExpression {
 public:
  // Keeps `text` and a reference to `resolver`, which must outlive this
  // object (and whose data file keeps its field list). Nothing is read yet:
  // the first Evaluate reports the errors of the text.
  CompiledExpression(std::string text, DataFileResolver& resolver);
  // Without a resolver: only the engine's own functions (as
  // CreateExpression(text, nullptr)).
  explicit CompiledExpression(std::string text);
  ~CompiledExpression();
  CompiledExpression(const CompiledExpression&) = delete;
  CompiledExpression& operator=(const CompiledExpression&) = delete;

  // The expression's tree for the current field values (FFieldText) of the
  // resolver's data file: what CreateExpression(text, &resolver) would give.
  // The tree stays valid until the next Evaluate or the end of this object.
  // Throws what CreateExpression throws for those values.
  const TExpression& Evaluate();

  // The same for the values of one record's bytes (RecLength bytes, as
  // core::RecReader::Next gives them), read as ReadNextRecord would read them.
  // `df` is the resolver's data file; its fields are filled from the bytes
  // only when the expression needs them (see above) or the file has
  // encrypted fields and a password.
  const TExpression& Evaluate(core::TDatafileInfo& df, const char* record);

  // Reads the tree the last Evaluate gave as a Boolean: null with `result`
  // set, or the failure AsBoolean throws, given as a value (valid until the
  // next call). A failure that no value of the record led to (comparing an
  // empty field with >=, say) is kept with the tree and given again at once
  // for later records of the same kinds: filters stay quick on files with
  // many empty values.
  const EExpression* ReadBoolean(bool& result);

  const std::string& Text() const;
  // How many times the text has been parsed so far (for tests and benchmarks).
  int Parses() const;

  struct Impl;  // defined with the code

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace quendra::expr
