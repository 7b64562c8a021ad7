// The sanitizers' settings, built into every program of a sanitized build (ETERSPIS_SANITIZE),
// so that they hold however the program is started: by ctest, by a test that starts the tool as
// another user, or under a bare environment. Any report ends the program with SIGABRT, which no
// test mistakes for one of the program's own exit codes. ASAN_OPTIONS and UBSAN_OPTIONS still
// add to or override these.

extern "C" {

const char* __asan_default_options() {
    return "halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:"
           "check_initialization_order=1:strict_init_order=1:strict_string_checks=1";
}

const char* __ubsan_default_options() {
    return "halt_on_error=1:abort_on_error=1:print_stacktrace=1";
}

// D-Bus, which SDL starts, keeps a buffer to the end of the program; nothing of ours is left out.
const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

}  // extern "C"
