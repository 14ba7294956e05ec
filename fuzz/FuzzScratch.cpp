/*
 * Gives each fuzzer process a temporary folder of its own and writes inputs into it. The process
 * id in the name keeps fuzzers running side by side apart; the folder is made on first use and
 * removed at normal exit.
 */
#include "fuzz/FuzzScratch.h"

#include "fuzz/Invariant.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace pravik::fuzz {

const std::filesystem::path& ScratchDir()
{
    static const std::filesystem::path dir = [] {
        auto made = std::filesystem::temp_directory_path() / ("pravik-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made);
        return made;
    }();
    // Registered after `dir` is made, so it runs before `dir` is destroyed.
    static const bool removedAtExit = std::atexit([] {
                                          std::error_code ignored;
                                          // The overload with an error code is used because an
                                          // exception leaving an exit handler would terminate the
                                          // program.
                                          std::filesystem::remove_all(dir, ignored);
                                      })
                                      == 0;
    (void)removedAtExit;
    return dir;
}

void WriteInput(const std::filesystem::path& path, std::span<const unsigned char> bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing first brings out a failed write that buffering would hide until the stream is
    // destroyed.
    Require(static_cast<bool>(out.flush()), "the scratch file is written whole");
}

} // namespace pravik::fuzz
