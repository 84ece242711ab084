#pragma once
// External function libraries: shared libraries offering functions for
// expressions through the entries described in expr/quendra_extlib.h.
// Loading one runs native code named by a check file, so the user confirms
// each library by its full path the first time it is loaded in a run.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/interaction.h"
#include "expr/expression.h"

namespace quendra::expr {

// How libraries are approved before loading. Ask (the default) asks the user
// through the Interaction; Allow loads without asking (a command-line program
// started with an explicit option); Refuse loads none.
enum class LibraryTrust { Ask, Allow, Refuse };
void SetLibraryTrust(LibraryTrust trust);
LibraryTrust GetLibraryTrust();
// Forgets the libraries approved so far in this run (tests).
void ForgetApprovedLibraries();

// An open shared library; closed when the last descriptor using it is gone.
class LibraryHandle;

// One function offered by a library.
struct ExternalFunction {
  std::shared_ptr<LibraryHandle> library;
  std::string entryName;        // the exported entry, at most 255 characters
  std::string functionName;     // the name used in expressions, at most 255 characters
  std::int16_t resultType = 0;  // 0 String, 1 Integer, 2 Float, 3 Boolean
  std::int16_t extra = 0;       // reported by the library, not used
};

// The functions of the one library a data file has loaded, in the order the
// library lists them.
class TQenExternalUDFList {
 public:
  // Asks for approval (see LibraryTrust), loads the library at `path` and
  // lists its functions. Throws EExpression of kind Library: refused by the
  // user or the settings, "Invalid DLL" (cannot be loaded, no GetUDFCount or
  // GetUDFInfo, a malformed description), "No UDFs" (count of 0).
  static std::unique_ptr<TQenExternalUDFList> Load(const std::string& path, core::Interaction& ui);

  const std::string& Path() const { return path_; }
  const std::vector<ExternalFunction>& Functions() const { return functions_; }
  // The function named `name`, ignoring letter case, or null.
  const ExternalFunction* Find(const std::string& name) const;

 private:
  std::string path_;
  std::vector<ExternalFunction> functions_;
};

// The node of a call of an external function. Throws EExpression (kind
// Library) "Error loading external function" when the entry is not exported.
// Every reading calls the entry anew; a failure reported by the entry throws
// an EExpression of kind Library.
IValue MakeExternalCall(const ExternalFunction& function, const std::string& name,
                        ParamsPtr params);

}  // namespace quendra::expr
