#include "fuzz/Invariant.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace pravik::fuzz {

namespace {

[[noreturn]] void Fail(const char* what, const char* detail)
{
    std::fprintf(stderr, "==pravik-fuzz== ERROR: %s%s\n", what, detail);
    std::fflush(stderr);
    std::abort();
}

void SayUncaught()
{
    try {
        if (auto escaped = std::current_exception())
            std::rethrow_exception(escaped);
    } catch (const std::exception& e) {
        Fail("uncaught exception: ", e.what());
    } catch (...) {
        Fail("uncaught exception", "");
    }
    Fail("terminated", "");
}

const std::terminate_handler kPreviousHandler = std::set_terminate(SayUncaught);

} // namespace

void Require(bool holds, const char* invariant)
{
    if (!holds)
        Fail("invariant failed: ", invariant);
}

} // namespace pravik::fuzz

// Every fuzzer calls Require, so this object, and with it these defaults, is in each of them.
// LeakSanitizer of clang 14 takes a dynamic TLS block that starts 16 bytes into a page for one with
// a glibc 2.19 header and scans the wild range it reads there; its tracer dies during libFuzzer's
// leak check between two inputs, which ends in "deadly signal" with an empty input and no report.
// Left unintercepted, those blocks are scanned as the heap they are. ASAN_OPTIONS still override.
extern "C" const char* __asan_default_options() // NOLINT(bugprone-reserved-identifier): ASan's name
{
    return "intercept_tls_get_addr=0";
}
