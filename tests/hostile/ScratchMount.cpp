/*
 * Mounts a size-limited tmpfs over a freshly named temporary folder, so that tests can meet write
 * failures without touching the real disk. A failed mount leaves a reason instead of throwing, and
 * the folder is removed either way.
 */
#include "tests/hostile/ScratchMount.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

namespace pravik::test {

ScratchMount::ScratchMount(std::size_t bytes)
{
    std::random_device random;
    m_path = std::filesystem::temp_directory_path() / ("pravik-mount-" + std::to_string(random()));
    std::filesystem::create_directories(m_path);
    std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    m_mounted = ::mount("tmpfs", m_path.c_str(), "tmpfs", 0, options.c_str()) == 0;
    if (!m_mounted)
        m_failure = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
}

ScratchMount::~ScratchMount()
{
    // MNT_DETACH takes the mount out of the tree even while a file in it is still open; after that
    // the bare folder can be removed.
    if (m_mounted)
        ::umount2(m_path.c_str(), MNT_DETACH);
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

bool ScratchMount::MakeReadOnly()
{
    return ::mount(nullptr, m_path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void ScratchMount::Fill()
{
    int fd = ::open((m_path / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<char> block(4096, 'f');
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) { }
    // Ever smaller writes, 2048 bytes down to 1, use up a remainder too short for a whole block.
    for (std::size_t size = block.size() / 2; fd >= 0 && size > 0; size /= 2)
        while (::write(fd, block.data(), size) > 0) { }
    if (fd >= 0)
        ::close(fd);
}

} // namespace pravik::test
