// Fuzzes the expression parser and evaluation: any text must either give a
// tree that reads without crashing or fail with an EExpression.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/datafile.h"
#include "core/field.h"
#include "expr/expression_error.h"
#include "expr/missing.h"
#include "expr/parser.h"
#include "expr/resolver.h"

namespace quendra::fuzz {

// A small record with a field of each kind of value, one of them empty.
inline expr::DataFileResolver& ExprFuzzResolver() {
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
  static expr::DataFileResolver resolver(df.get());
  return resolver;
}

inline int ExprFuzzOne(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    expr::IValue root = expr::CreateExpression(text, &ExprFuzzResolver());
    auto read = [&](auto&& f) {
      try {
        f();
      } catch (const expr::EExpression&) {
      }
    };
    read([&] { (void)root->AsString(); });
    read([&] { (void)root->AsFloat(); });
    read([&] { (void)root->AsInteger(); });
    read([&] { (void)root->AsBoolean(); });
    (void)expr::ResultIsMissing();
  } catch (const expr::EExpression&) {
  }
  return 0;
}

}  // namespace quendra::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return quendra::fuzz::ExprFuzzOne(data, size);
}
