/*
 * Mounts a 256 KB tmpfs over a temporary folder and uses it up, so that tests can watch writes
 * fail; files that must exist beforehand go in through keep() before fill() is called.
 */
#include "support/small_disk.h"

#include <sys/mount.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace zarnit::testing_support {

full_disk::full_disk() {
    m_mounted = ::mount("tmpfs", m_folder.path().c_str(), "tmpfs", 0, "size=256k") == 0;
}

full_disk::~full_disk() {
    // Runs before m_folder is destroyed. MNT_DETACH detaches the mount even while files on it are
    // open.
    if (m_mounted) {
        ::umount2(m_folder.path().c_str(), MNT_DETACH);
    }
}

void full_disk::keep(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    write_bytes(file(name), bytes);
}

void full_disk::fill() {
    std::ofstream filler(file("filler"), std::ios::binary);
    std::vector<char> block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
    // The failed write left the stream in an error state, in which put() would do nothing.
    filler.clear();
    // The last bytes of the last page, in smaller steps.
    while (filler.put('x') && filler.flush()) {
    }
}

std::vector<std::string> full_disk::names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.path())) {
        found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace zarnit::testing_support
