// Fuzzes the expression parser and evaluation: any text must either give a
// tree that reads without crashing or fail with an EExpression, and a
// compiled expression must read exactly like a fresh parse on records whose
// values change kind (blank, number, text) between evaluations.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/clock.h"
#include "core/rec/datafile.h"
#include "core/rec/field.h"
#include "expr/compiled_expression.h"
#include "expr/expression_error.h"
#include "expr/float_text.h"
#include "expr/missing.h"
#include "expr/parser.h"
#include "expr/resolver.h"

namespace quendra::fuzz {

// A small record with a field of each kind of value, one of them empty.
inline core::TDatafileInfo& ExprFuzzDatafile() {
  static std::unique_ptr<core::TDatafileInfo> df = [] {
    auto d = core::NewDataFileInfo();
    struct FieldDef {
      const char* name;
      int type, length, decimals;
      const char* text;
    };
    for (const FieldDef& s : {FieldDef{"AGE", core::ftInteger, 3, 0, "34"},
                          {"SEX", core::ftText, 1, 0, "M"},
                          {"W", core::ftFloat, 6, 2, "72.50"},
                          {"D", core::ftDateDMY, 10, 0, "25/12/2004"},
                          {"B", core::ftBoolean, 1, 0, "Y"},
                          {"E", core::ftInteger, 2, 0, ""},
                          {"Q", core::ftQuestion, 0, 0, ""},
                          {"ID", core::ftIdNum, 12, 0, "99999999999"}}) {
      auto f = std::make_unique<core::TeField>();
      f->FName = s.name;
      f->Felttype = static_cast<std::uint8_t>(s.type);
      f->FLength = static_cast<std::uint8_t>(s.length);
      f->FNumDecimals = static_cast<std::uint8_t>(s.decimals);
      f->FFieldText = s.text;
      d->FieldList.push_back(std::move(f));
    }
    return d;
  }();
  return *df;
}

inline expr::DataFileResolver& ExprFuzzResolver() {
  static expr::DataFileResolver resolver(&ExprFuzzDatafile());
  return resolver;
}

// The field values of the fuzz record: the first set as above, the second
// with other kinds (blanks where there were values, a number too large for
// an Integer, a text that is no number).
inline void SetExprFuzzValues(int set) {
  static const char* const kValues[2][8] = {
      {"34", "M", "72.50", "25/12/2004", "Y", "", "", "99999999999"},
      {"", "", "1e3", "", "n", "7", "", "1x"}};
  core::TDatafileInfo& df = ExprFuzzDatafile();
  for (std::size_t i = 0; i < df.FieldList.size(); ++i) df.FieldList[i]->FFieldText = kValues[set][i];
}

// Everything a caller can read from a tree and the missing-value counters.
inline std::string DescribeTree(const expr::TExpression& root) {
  std::string out = root.TypeName();
  auto read = [&](auto&& f) {
    try {
      out += "|" + f();
    } catch (const expr::EExpression& e) {
      out += "|!" + std::string(e.what());
    }
  };
  read([&] { return root.AsString(); });
  read([&] { return expr::FloatToText(root.AsFloat()); });
  read([&] { return std::to_string(root.AsInteger()); });
  read([&] { return std::string(root.AsBoolean() ? "T" : "F"); });
  const expr::MissingCounters& m = expr::Missing();
  out += "|" + std::to_string(m.RefCount) + "," + std::to_string(m.MissingRefCount) + "," +
         std::to_string(m.MissingSeen) + "," + std::to_string(expr::ResultIsMissing());
  return out;
}

template <typename Build>
std::string DescribeBuild(Build&& build) {
  try {
    return DescribeTree(build());
  } catch (const expr::EExpression& e) {
    return "ERR:" + std::string(e.what());
  }
}

inline int ExprFuzzOne(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  core::ScopedClock clock(core::DateTime{2004, 12, 25, 18, 0, 0});  // NOW reads the same twice
  expr::CompiledExpression compiled(text, ExprFuzzResolver());
  for (int set : {0, 1, 0, 1}) {
    SetExprFuzzValues(set);
    expr::IValue root;
    std::string parsed = DescribeBuild([&]() -> const expr::TExpression& {
      root = expr::CreateExpression(text, &ExprFuzzResolver());
      return *root;
    });
    root.reset();
    std::string fromCompiled =
        DescribeBuild([&]() -> const expr::TExpression& { return compiled.Evaluate(); });
    if (fromCompiled != parsed) std::abort();  // the compiled path must read as a fresh parse
  }
  SetExprFuzzValues(0);
  return 0;
}

}  // namespace quendra::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return quendra::fuzz::ExprFuzzOne(data, size);
}
