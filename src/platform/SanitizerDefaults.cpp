// Built into every program of an instrumented build (VARNHOLD_SANITIZE), so a test
// run by hand reports as CI does. The runtime asks for these at start-up.

extern "C" {
// Reports stop the program; leaks are looked for at exit.
const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=0:handle_abort=1:strict_string_checks=1"; }
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
// Allocations the system libraries make once and keep to the end (SDL's session
// bus connection); none is the game's.
const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
// A tool's output is read by tests and scripts: a used suppression says nothing.
const char* __lsan_default_options() { return "print_suppressions=0"; }
}
