/*
 * Makes a uniquely named temporary folder and registers it for removal on a signal, until the
 * destructor removes it.
 */
#include "prg/private_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/error.h"
#include "common/printable.h"

namespace zarnit {

private_folder::private_folder(const std::string& shown) {
    std::error_code failed;
    std::filesystem::path parent = std::filesystem::temp_directory_path(failed);
    if (failed) {
        parent = "/tmp";
    }
    std::string pattern = (parent / "zarnit-prg-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real path.
    if (!mkdtemp(pattern.data())) {
        std::string reason = std::strerror(errno);
        throw error(printable(shown) + ": no temporary folder for the assembler: " + reason);
    }
    m_path = pattern;
    m_cleanup.remove_folder(m_path);
}

private_folder::~private_folder() {
    std::error_code ignored;
    // Removed before the cleanup entry is cleared, so a signal in between still finds it.
    std::filesystem::remove_all(m_path, ignored);
    m_cleanup.clear();
}

}  // namespace zarnit
