/*
 * Makes a uniquely named folder when constructed and removes it with its contents when destroyed.
 */
#include "studio/scratch_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/error.h"

namespace zarnit {

scratch_folder::scratch_folder() {
    std::error_code ignored;
    std::filesystem::path base = std::filesystem::temp_directory_path(ignored);
    if (base.empty()) {
        base = "/tmp";
    }
    std::string pattern = (base / "zarnit-studio-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp makes the folder readable by its owner only.
    if (!::mkdtemp(name.data())) {
        throw error(system_message(pattern));
    }
    m_path = name.data();
}

scratch_folder::~scratch_folder() {
    // A failed removal is passed over, since a destructor must not throw.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace zarnit
