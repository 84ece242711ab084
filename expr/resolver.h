#pragma once
// The names an expression can use beyond the engine's own functions: the
// date, text, missing-value and record functions, the fields and defined
// variables of the current data file (as literal snapshots of their current
// values), and the functions of the data file's external library.

#include <string>
#include <unordered_map>

#include "core/datafile.h"
#include "expr/external_library.h"
#include "expr/parser.h"

namespace quendra::expr {

// A defined variable as expressions see it.
struct VariableValue {
  int type = 0;  // field type code (core::FieldType)
  int length = 0;
  int decimals = 0;
  std::string text;  // current value
};

// Where the resolver finds defined variables; the check library implements it.
class VariableSource {
 public:
  virtual ~VariableSource() = default;
  // Fills `out` and returns true when a variable named `name` (upper case) exists.
  virtual bool FindVariable(const std::string& name, VariableValue& out) const = 0;
};

// The result of the last HELP box with keys: the keys text and the 1-based
// position of the pressed key (0: none). Process-wide.
void SetKeyPressResult(const std::string& keys, int result);
const std::string& KeyPressKeys();
int KeyPressResult();

// The node for a field or variable value: a missing literal when the text is
// blank, otherwise a literal of the type's kind; null for types that have no
// value (questions and the like). Counts RefCount and MissingRefCount.
// Throws EExpression when a number field holds text that is not a number.
IValue ValueSnapshot(int type, int length, int decimals, const std::string& text);

// The name resolver over one data file. The data file, the variables and the
// library list may each be null. The field list of the data file must not
// change while the resolver is used.
class DataFileResolver : public Resolver {
 public:
  explicit DataFileResolver(const core::TDatafileInfo* datafile,
                            const VariableSource* variables = nullptr,
                            const TQenExternalUDFList* library = nullptr);

  IValue Resolve(const std::string& name, ParamsPtr& params) override;

  const core::TDatafileInfo* Datafile() const { return datafile_; }

 private:
  IValue ResolveSpecial(const std::string& name, ParamsPtr& params);
  int FieldNumber(const std::string& name) const;

  const core::TDatafileInfo* datafile_;
  const VariableSource* variables_;
  const TQenExternalUDFList* library_;
  std::unordered_map<std::string, int> fieldNumbers_;  // upper-case name -> list position
};

}  // namespace quendra::expr
