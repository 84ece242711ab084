// External function libraries: approval, loading, listing and calling.
#include "expr/external_library.h"

#include <gtest/gtest.h>

#include <string>

#include "expr_test_support.h"
#include "support/scripted_interaction.h"

namespace quendra::expr {
namespace {

using quendra::testing::ScriptedInteraction;
using testing::Eval;

// Loads example function libraries through TQenExternalUDFList and checks when the user is asked,
// how failing files are reported, and what the listed functions give inside expressions. Approvals
// and the trust level outlast a single load, so the fixture resets both before and after each
// test. A loaded list is handed to a DataFileResolver, through which expressions find its
// functions. The tests run for both evaluation paths, but only ListsAndCallsFunctions goes through
// Eval and so depends on the path.
const std::string kLibrary = QUENDRA_EXAMPLE_UDF;
std::string Variant(int n) {
  return std::string(QUENDRA_EXAMPLE_UDF_DIR) + "/quendra_example_udf" + std::to_string(n) + ".so";
}

class ExternalLibrary : public testing::BothPaths {
 protected:
  void SetUp() override {
    ForgetApprovedLibraries();
    SetLibraryTrust(LibraryTrust::Ask);
  }
  void TearDown() override {
    ForgetApprovedLibraries();
    SetLibraryTrust(LibraryTrust::Ask);
  }

  // The message of the failure of loading `path`, or "" when it loads.
  std::string LoadError(const std::string& path, ScriptedInteraction& ui) {
    // A list that loads is dropped at once, since callers want only the message. The kind check
    // makes each expected failure also prove that it is a Library error; an exception of another
    // type is not caught here and fails the test.
    try {
      TQenExternalUDFList::Load(path, ui);
      return "";
    } catch (const EExpression& e) {
      EXPECT_EQ(e.kind(), ErrorKind::Library);
      return e.what();
    }
  }
};

TEST_P(ExternalLibrary, UserConfirmsByFullPathOncePerRun) {
  ScriptedInteraction ui;
  ui.answers.push_back(core::mbYes);
  auto list = TQenExternalUDFList::Load(kLibrary, ui);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find(list->Path()), std::string::npos);
  EXPECT_EQ(ui.messages[0].focus, core::mbNo);  // the safe answer has the focus
  EXPECT_EQ(list->Path().front(), '/');

  auto again = TQenExternalUDFList::Load(kLibrary, ui);
  EXPECT_EQ(ui.messages.size(), 1u);  // approved for the rest of the run
}

TEST_P(ExternalLibrary, RefusalIsALoadFailure) {
  ScriptedInteraction ui;  // answers with the default: No
  EXPECT_NE(LoadError(kLibrary, ui).find("was refused"), std::string::npos);
  EXPECT_EQ(ui.messages.size(), 1u);

  // Refuse decides without asking, so the fresh ScriptedInteraction must stay without messages,
  // whereas Ask put one question above.
  SetLibraryTrust(LibraryTrust::Refuse);
  ScriptedInteraction silent;
  EXPECT_NE(LoadError(kLibrary, silent).find("was refused"), std::string::npos);
  EXPECT_TRUE(silent.messages.empty());
}

TEST_P(ExternalLibrary, BrokenLibraries) {
  // With Allow no question comes first, so the messages below stem from the files themselves.
  SetLibraryTrust(LibraryTrust::Allow);
  ScriptedInteraction ui;
  EXPECT_EQ(LoadError(Variant(1), ui), "No UDFs");
  EXPECT_EQ(LoadError(Variant(2), ui), "Invalid DLL");
  EXPECT_EQ(LoadError(Variant(3), ui), "Invalid DLL");
  // Only the first 11 characters, the length of "Invalid DLL", are compared; whatever text follows
  // them is left open.
  EXPECT_EQ(LoadError(std::string(QUENDRA_FIXTURES) + "/expr/not_a_library.dll", ui).substr(0, 11),
            "Invalid DLL");
  EXPECT_EQ(LoadError("/nonexistent/lib.so", ui).substr(0, 11), "Invalid DLL");
  EXPECT_TRUE(ui.messages.empty());
}

TEST_P(ExternalLibrary, ListsAndCallsFunctions) {
  SetLibraryTrust(LibraryTrust::Allow);
  ScriptedInteraction ui;
  auto list = TQenExternalUDFList::Load(kLibrary, ui);
  ASSERT_EQ(list->Functions().size(), 6u);
  EXPECT_EQ(list->Functions()[0].functionName, "TWICE");
  EXPECT_EQ(list->Functions()[1].functionName, "Greet");
  EXPECT_EQ(list->Functions()[1].resultType, 0);
  EXPECT_EQ(list->Functions()[1].entryName, "udf_greet");

  auto df = testing::MakeDatafile({{"AGE", core::ftInteger, 3, 0, "21"}});
  DataFileResolver resolver(df.get(), nullptr, list.get());
  struct Row {
    const char* text;
    const char* expected;
  };
  // Names match in any letter case: the list holds "Greet", yet GREET and greet both find it. GONE
  // counts among the listed functions but fails when used, and ABS shows that built-in functions
  // still work with a library attached.
  for (const Row& r : {Row{"TWICE(AGE)", "Float:42"},
                       {"twice(1.25) + 1", "Float:3.5"},
                       {"GREET('Ann')", "String:Hello Ann"},
                       {"greet('x') + '!'", "String:Hello x!"},
                       {"NARGS", "Integer:0"},
                       {"NARGS(1, 'a', TRUE, ., 2.5)", "Integer:5"},
                       {"ISEVEN(4)", "Boolean:TRUE"},
                       {"ISEVEN(3) OR FALSE", "Boolean:FALSE"},
                       {"FAILS", "ERR:The external function FAILS reported failure 7"},
                       {"GONE", "ERR:Error loading external function"},
                       {"ABS(-1)", "Float:1"}}) {
    EXPECT_EQ(Eval(r.text, &resolver), r.expected) << r.text;
  }
  // Every reading calls the entry anew and converts its result.
  IValue node = CreateExpression("TWICE(2)", &resolver);
  // TWICE gives a Float, here read as text and as an integer from the same node.
  EXPECT_EQ(node->AsString(), "4");
  EXPECT_EQ(node->AsInteger(), 4);
  EXPECT_TRUE(CreateExpression("ISEVEN(2)", &resolver)->AsFloat() == 1);
}

TEST_P(ExternalLibrary, NodesKeepTheLibraryOpen) {
  SetLibraryTrust(LibraryTrust::Allow);
  ScriptedInteraction ui;
  auto list = TQenExternalUDFList::Load(kLibrary, ui);
  DataFileResolver resolver(nullptr, nullptr, list.get());
  IValue node = CreateExpression("GREET('Bo')", &resolver);
  // The node must be built before this line, because the resolver was given only a plain pointer
  // to the list. From here on only the node is used.
  list.reset();  // the data file closed its library
  EXPECT_EQ(node->AsString(), "Hello Bo");
}

INSTANTIATE_BOTH_PATHS(ExternalLibrary);

}  // namespace
}  // namespace quendra::expr
