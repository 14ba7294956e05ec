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
