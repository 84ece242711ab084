/*
 * Loads shared libraries of external functions and turns calls to them into expression nodes. Load
 * settles consent, opens the library and reads its function table; Find picks an entry and
 * MakeExternalCall builds the node, which calls the library again at each reading. Table entries
 * and nodes share ownership of the library handle, so the library stays open until the last of
 * them is gone. The trust setting and the approved paths are global to the process. Loading and
 * calling failures carry ErrorKind::Library, while a string result that cannot be converted raises
 * a numbered Syntax text.
 */
#include "expr/external_library.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "core/interaction.h"
#include "expr/builtin_functions.h"
#include "expr/expression_error.h"
#include "expr/float_text.h"
#include "expr/literals.h"
#include "expr/quendra_extlib.h"

namespace quendra::expr {

// Sole owner of a dlopen handle, closed on destruction. Copying is barred because two owners would
// call dlclose twice; sharing goes through a shared_ptr to this object.
class LibraryHandle {
 public:
  explicit LibraryHandle(void* handle) : handle_(handle) {}
  ~LibraryHandle() { dlclose(handle_); }
  LibraryHandle(const LibraryHandle&) = delete;
  LibraryHandle& operator=(const LibraryHandle&) = delete;
  void* Symbol(const std::string& name) const { return dlsym(handle_, name.c_str()); }

 private:
  void* handle_;
};

namespace {

LibraryTrust gTrust = LibraryTrust::Ask;
std::set<std::string> gApproved;

[[noreturn]] void LibraryError(const std::string& message) {
  throw EExpression(0, message, ErrorKind::Library);
}

// Gives different spellings of one path the same key in gApproved. A file that does not exist
// still gets a path, so its absence shows up at dlopen.
std::string FullPath(const std::string& path) {
  std::error_code ec;
  auto full = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
  return ec ? path : full.string();
}

// Returns only when loading may go on; a refusal throws. A path already approved returns before
// the trust setting is looked at, so the user is asked once per path.
void Approve(const std::string& fullPath, core::Interaction& ui) {
  if (gApproved.count(fullPath)) return;
  const std::string refused =
      core::Format("Loading the external function library %s was refused.", {fullPath});
  switch (gTrust) {
    case LibraryTrust::Refuse:
      LibraryError(refused);
    case LibraryTrust::Allow:
      break;
    case LibraryTrust::Ask: {
      std::string question = core::Format(
          "The check file loads the external function library\r%s\r\r"
          "A library runs its own program code with your rights. Load it only when "
          "you trust where it comes from.\r\rLoad this library?",
          {fullPath});
      // Any answer other than Yes refuses. The throw skips the insert below, so a refused path is
      // asked about again next time.
      if (core::WarningYesNo(ui, question) != core::mbYes) LibraryError(refused);
      break;
    }
  }
  gApproved.insert(fullPath);
}

// The bound keeps the read inside the buffer even when the library left out the terminating zero.
std::string FixedText(const char* buffer) {
  return std::string(buffer, strnlen(buffer, QUENDRA_UDF_NAME_SIZE - 1));
}

// Holds the arguments of one call: the values and the texts they point into.
struct CallArguments {
  std::vector<std::string> texts;
  std::vector<QuendraValue> items;
  QuendraValue args{};
};

// The declared result type decides ExprType, and so what CanReadAs allows, but the readers convert
// by the kind the library really returned. Parameters are not checked when the tree is built:
// TWICE(1, 2) parses, then fails on reading because the example library returns status 1.
class TUDFExpression : public TFunction {
 public:
  TUDFExpression(const ExternalFunction& function, std::string name, ParamsPtr params)
      : TFunction(std::move(name), std::move(params)), function_(function) {
    // Looked up here and not in Load, so a library with one missing entry, like GONE in the
    // example, loads and fails only when that function is used.
    entry_ = reinterpret_cast<QuendraUDFEntryFn>(function_.library->Symbol(function_.entryName));
    if (!entry_) LibraryError("Error loading external function");
  }

  ValueType ExprType() const override {
    switch (function_.resultType) {
      case QUENDRA_UDF_STRING:
        return ValueType::String;
      case QUENDRA_UDF_INTEGER:
        return ValueType::Integer;
      case QUENDRA_UDF_FLOAT:
        return ValueType::Float;
      default:
        return ValueType::Boolean;
    }
  }

  std::string AsString() const override {
    Call();
    switch (last_.kind) {
      case QUENDRA_STRING:
        return lastText_;
      case QUENDRA_INTEGER:
        return IntToText(last_.integer);
      case QUENDRA_FLOAT:
        return FloatToText(last_.number);
      case QUENDRA_BOOLEAN:
        return last_.integer ? "TRUE" : "FALSE";
      default:
        return std::string();
    }
  }

  double AsFloat() const override {
    Call();
    switch (last_.kind) {
      case QUENDRA_STRING: {
        double value = 0;
        // Text results are parsed on demand, so "Hello x" read as a number throws 23022.
        if (!ParseFloatText(lastText_, value)) ThrowText(23022, {lastText_});
        return value;
      }
      case QUENDRA_INTEGER:
        return last_.integer;
      case QUENDRA_FLOAT:
        return last_.number;
      case QUENDRA_BOOLEAN:
        return last_.integer ? 1 : 0;
      default:
        return 0;
    }
  }

  int AsInteger() const override {
    Call();
    switch (last_.kind) {
      case QUENDRA_STRING: {
        int value = 0;
        if (!ParseIntegerText(lastText_, value)) ThrowText(23024, {lastText_});
        return value;
      }
      case QUENDRA_INTEGER:
        return last_.integer;
      case QUENDRA_FLOAT:
        return RoundToInt(last_.number);
      case QUENDRA_BOOLEAN:
        return last_.integer ? 1 : 0;
      default:
        return 0;
    }
  }

  bool AsBoolean() const override {
    Call();
    switch (last_.kind) {
      case QUENDRA_STRING: {
        std::string upper = UpperCase1252(lastText_);
        if (upper == "TRUE") return true;
        if (upper == "FALSE") return false;
        ThrowText(23026, {lastText_});
      }
      case QUENDRA_INTEGER:
      case QUENDRA_BOOLEAN:
        return last_.integer != 0;
      case QUENDRA_FLOAT:
        return last_.number != 0;
      default:
        return false;
    }
  }

 private:
  // Evaluates the parameters, calls the entry and keeps the outcome in last_ and lastText_, which
  // are mutable because the readers are const. Reading a node twice runs the library function
  // twice.
  void Call() const {
    CallArguments call;
    if (!HasParams()) {
      // A call without parentheses passes the plain integer 1 instead of an array, which lets a
      // library tell it apart from an empty parameter list.
      call.args.kind = QUENDRA_INTEGER;
      call.args.integer = 1;
    } else {
      int n = ParamCount();
      // Sized in full before any pointer is taken: growing the vector later could move the strings
      // and leave item.text dangling.
      call.texts.resize(static_cast<std::size_t>(n));
      // One item more than there are parameters; the last is never filled and closes the array as
      // an empty value.
      call.items.resize(static_cast<std::size_t>(n) + 1);
      for (int k = 0; k < n; ++k) {
        QuendraValue& item = call.items[static_cast<std::size_t>(k)];
        const TExpression& p = Param(k);
        switch (p.ExprType()) {
          case ValueType::String:
            call.texts[static_cast<std::size_t>(k)] = p.AsString();
            item.kind = QUENDRA_STRING;
            item.text = call.texts[static_cast<std::size_t>(k)].data();
            item.length = static_cast<std::int32_t>(call.texts[static_cast<std::size_t>(k)].size());
            break;
          case ValueType::Float:
            item.kind = QUENDRA_FLOAT;
            item.number = p.AsFloat();
            break;
          case ValueType::Integer:
            item.kind = QUENDRA_INTEGER;
            item.integer = p.AsInteger();
            break;
          case ValueType::Boolean:
            item.kind = QUENDRA_BOOLEAN;
            item.integer = p.AsBoolean() ? 1 : 0;
            break;
          // Missing, Enumerated and Object parameters end up here. The example's TWICE reads such
          // an item as 0 and returns 0.
          default:
            break;  // stays empty
        }
      }
      call.args.kind = QUENDRA_ARRAY;
      // The count includes the closing item: two parameters give 3, and the library subtracts 1.
      call.args.integer = n + 1;
      call.args.items = call.items.data();
    }
    QuendraValue result{};
    std::int32_t status = entry_(&call.args, &result);
    // Any status but 0 is a failure, and last_ keeps its earlier value. FAILS in the example
    // returns 7, which appears in the message.
    if (status != 0)
      LibraryError(core::Format("The external function %s reported failure %d",
                                {function_.functionName, IntToText(status)}));
    last_ = result;
    lastText_.clear();
    // The text is copied at once because it may lie in a buffer the library reuses, as GREET does
    // with its static one. The length rules, not a terminator: GREET("Bob") gives 9 characters. A
    // null text or a length of 0 or less reads as empty.
    if (result.kind == QUENDRA_STRING && result.text && result.length > 0)
      lastText_.assign(result.text, static_cast<std::size_t>(result.length));
    last_.text = nullptr;
  }

  ExternalFunction function_;
  QuendraUDFEntryFn entry_ = nullptr;
  mutable QuendraValue last_{};
  mutable std::string lastText_;
};

}  // namespace

void SetLibraryTrust(LibraryTrust trust) {
  gTrust = trust;
}
LibraryTrust GetLibraryTrust() {
  return gTrust;
}
// Affects later calls of Load only; libraries already open stay usable.
void ForgetApprovedLibraries() {
  gApproved.clear();
}

std::unique_ptr<TQenExternalUDFList> TQenExternalUDFList::Load(const std::string& path,
                                                               core::Interaction& ui) {
  std::string fullPath = FullPath(path);
  Approve(fullPath, ui);

  // RTLD_NOW makes unresolved functions fail here and not in the middle of an evaluation;
  // RTLD_LOCAL keeps the library's symbols from serving libraries loaded later.
  void* raw = dlopen(fullPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!raw) {
    const char* why = dlerror();
    LibraryError(std::string("Invalid DLL") + "\r" + (why ? why : fullPath));
  }
  // Owned from here on, so each throw below also closes the library.
  auto library = std::make_shared<LibraryHandle>(raw);

  auto getCount = reinterpret_cast<QuendraGetUDFCountFn>(library->Symbol("GetUDFCount"));
  if (!getCount) LibraryError("Invalid DLL");
  std::int16_t count = getCount();
  if (count <= 0) LibraryError("No UDFs");
  auto getInfo = reinterpret_cast<QuendraGetUDFInfoFn>(library->Symbol("GetUDFInfo"));
  if (!getInfo) LibraryError("Invalid DLL");

  auto list = std::make_unique<TQenExternalUDFList>();
  list->path_ = fullPath;
  // Function indexes start at 1: a count of 6 asks for 1 to 6.
  for (std::int16_t i = 1; i <= count; ++i) {
    // Cleared for each entry, so a GetUDFInfo that returns without writing leaves empty names, and
    // the check below rejects them.
    char functionName[QUENDRA_UDF_NAME_SIZE] = {};
    char entryName[QUENDRA_UDF_NAME_SIZE] = {};
    std::int16_t resultType = -1, extra = 0;
    getInfo(i, functionName, &resultType, entryName, &extra);
    ExternalFunction f;
    f.library = library;
    f.functionName = FixedText(functionName);
    f.entryName = FixedText(entryName);
    f.resultType = resultType;
    f.extra = extra;
    // One bad entry rejects the whole library, including the functions already read.
    if (f.functionName.empty() || f.entryName.empty() || resultType < QUENDRA_UDF_STRING ||
        resultType > QUENDRA_UDF_BOOLEAN)
      LibraryError("Invalid DLL");
    list->functions_.push_back(std::move(f));
  }
  return list;
}

// Ignores case, so GREET finds "Greet"; of two equal names the first wins. The pointer leads into
// this list and must not outlive it.
const ExternalFunction* TQenExternalUDFList::Find(const std::string& name) const {
  std::string wanted = UpperCase1252(name);
  for (const auto& f : functions_)
    if (UpperCase1252(f.functionName) == wanted) return &f;
  return nullptr;
}

// The node copies `function`, so it may outlive the list. Throws a Library error when the entry
// point is missing.
IValue MakeExternalCall(const ExternalFunction& function, const std::string& name,
                        ParamsPtr params) {
  return std::make_unique<TUDFExpression>(function, name, std::move(params));
}

}  // namespace quendra::expr
