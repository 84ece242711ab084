// Sanitizer settings built into the test programs. CTest hands the GoogleTest
// programs only the first entry of an environment list, so what the suite
// relies on (leaks of system libraries ignored, undefined behaviour fatal) is
// set here rather than in LSAN_OPTIONS and UBSAN_OPTIONS.

extern "C" {

// Allocations that system libraries keep for the life of the process (the
// same list as lsan.supp, which the window tests get through CTest).
const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libdbus\nleak:libglib\nleak:libQt6Gui\nleak:libQt6Core\n"
         "leak:libX11\nleak:libxcb\n";
}

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

}  // extern "C"
