#pragma once

#include <filesystem>
#include <string>

namespace pravik::test {

// A small tmpfs of its own over a fresh folder, for faults that permissions cannot make when the
// tests run as root: a read-only folder, a full disk. Unmounted and removed with the object.
class ScratchMount {
public:
    explicit ScratchMount(std::size_t bytes);
    ~ScratchMount();
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool mounted() const { return m_mounted; }
    const std::string& failure() const { return m_failure; } // why it is not mounted
    const std::filesystem::path& path() const { return m_path; }

    bool MakeReadOnly();
    // Fills the free space with one file, so that the next write runs out of room.
    void Fill();

private:
    std::filesystem::path m_path;
    bool m_mounted = false;
    std::string m_failure;
};

} // namespace pravik::test
