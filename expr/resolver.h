#pragma once
// The names an expression can use beyond the engine's own functions: the
// date, text, missing-value and record functions, the fields and defined
// variables of the current data file (as literal snapshots of their current
// values), and the functions of the data file's external library.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/rec/datafile.h"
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

// What ValueSnapshot makes of a value, worked out without making a node (and
// without allocating for texts of up to 15 characters): the kind of literal
// and its value, or the failure it reports.
enum class SnapshotKind : std::uint8_t {
  Missing,     // TMissingLiteral
  String,      // TStringLiteral of `text`
  Integer,     // TIntegerLiteral of `integer`
  Float,       // TFloatLiteral of `number`
  Boolean,     // TBooleanLiteral of `boolean`
  Date,        // TDateLiteral of `number`
  NoValue,     // no node (a question or other type without a value)
  NotNumeric,  // fails: "`text` is not a numeric value"
  TooLarge,    // fails: integer overflow
};
struct Snapshot {
  SnapshotKind kind = SnapshotKind::Missing;
  int integer = 0;
  double number = 0;
  bool boolean = false;
  std::string_view text;  // a view into the classified text
};
Snapshot ClassifySnapshot(int type, int length, int decimals, std::string_view text);
// The node of a classified value, counted as ValueSnapshot counts it; throws
// its failure.
IValue SnapshotNode(const Snapshot& snapshot);

// NOW as a day number with the time of day in the fraction.
double NowAsDay();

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

  // What Resolve makes of `name` (upper case), for compiled expressions:
  // Function: a function whose node depends only on its parameters (DATE,
  //   YEAR, ISBLANK, RANGE, ...) or a constant (MISSING, _M);
  // RecordNumber, RecordCount (a TIntegerLiteral), Today, Now (a
  //   TDateLiteral): a literal whose value SpecialValue gives at any moment;
  // Field: the snapshot of field FieldNumber(name);
  // Volatile: anything else that Resolve may know (COUNTMISSING and SUM,
  //   which read values while the tree is built, RESULTVALUE and
  //   RESULTLETTER, variables, library functions) or an unknown name.
  enum class NameKind { Function, RecordNumber, RecordCount, Today, Now, Field, Volatile };
  NameKind KindOfName(const std::string& name) const;
  double SpecialValue(NameKind kind) const;
  // Position in the data file's field list of the field called `name`, or -1.
  int FieldNumber(const std::string& name) const;

 private:
  IValue ResolveSpecial(const std::string& name, ParamsPtr& params);

  const core::TDatafileInfo* datafile_;
  const VariableSource* variables_;
  const TQenExternalUDFList* library_;
  std::unordered_map<std::string, int> fieldNumbers_;  // upper-case name -> list position
};

}  // namespace quendra::expr
