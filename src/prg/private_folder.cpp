#include "prg/private_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/error.h"

namespace zarnit {

private_folder::private_folder() {
    std::error_code failed;
    std::filesystem::path parent = std::filesystem::temp_directory_path(failed);
    if (failed) {
        parent = "/tmp";
    }
    std::string pattern = (parent / "zarnit-prg-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw error(system_message(pattern));
    }
    m_path = pattern;
}

private_folder::~private_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace zarnit
