#pragma once
// Helpers for the expression tests: a small data file in memory and a way to
// show a parsed and read expression as "Type:value" or "ERR:message".

#include <memory>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/field.h"
#include "expr/expression_error.h"
#include "expr/float_text.h"
#include "expr/parser.h"
#include "expr/resolver.h"

namespace quendra::expr::testing {

struct FieldSpec {
  const char* name;
  int type;
  int length;
  int decimals;
  const char* text;
};

inline std::unique_ptr<core::TDatafileInfo> MakeDatafile(const std::vector<FieldSpec>& fields) {
  auto df = core::NewDataFileInfo();
  for (const auto& def : fields) {
    auto f = std::make_unique<core::TeField>();
    f->FName = def.name;
    f->Felttype = static_cast<std::uint8_t>(def.type);
    f->FLength = static_cast<std::uint8_t>(def.length);
    f->FNumDecimals = static_cast<std::uint8_t>(def.decimals);
    f->FFieldText = def.text;
    df->FieldList.push_back(std::move(f));
  }
  return df;
}

// Reads a node by its own type.
inline std::string Show(const TExpression& node) {
  switch (node.ExprType()) {
    case ValueType::String:
      return "String:" + node.AsString();
    case ValueType::Float:
      return "Float:" + FloatToText(node.AsFloat());
    case ValueType::Integer:
      return "Integer:" + IntToText(node.AsInteger());
    case ValueType::Boolean:
      return std::string("Boolean:") + (node.AsBoolean() ? "TRUE" : "FALSE");
    case ValueType::Missing:
      return "Missing:" + node.AsString();
    default:
      return std::string(TypeName(node.ExprType())) + ":?";
  }
}

// Parses and reads `text`; errors come back as "ERR:" and their message.
inline std::string Eval(const std::string& text, Resolver* resolver = nullptr) {
  try {
    IValue root = CreateExpression(text, resolver);
    return Show(*root);
  } catch (const EExpression& e) {
    return std::string("ERR:") + e.what();
  }
}

}  // namespace quendra::expr::testing
