#pragma once

#include <cstddef>
#include <string>

#include "support/test_support.h"

namespace zarnit::testing_support {

/// A tmpfs mounted on a fresh folder, filled up to the last byte by a file "filler", so that
/// every write there fails with "No space left on device". Unmounted when the object goes.
/// Mounting needs root: check mounted() and skip the test otherwise.
class full_disk {
public:
    full_disk();
    ~full_disk();
    full_disk(const full_disk&) = delete;
    full_disk& operator=(const full_disk&) = delete;

    bool mounted() const { return m_mounted; }
    std::string file(const std::string& name) const { return m_folder.file(name); }
    /// Puts a file there before the disk is filled.
    void keep(const std::string& name, const std::vector<std::uint8_t>& bytes);
    /// Fills what is left of the disk.
    void fill();
    /// The names in the folder, sorted.
    std::vector<std::string> names() const;

private:
    scoped_temp_dir m_folder;
    bool m_mounted = false;
};

}  // namespace zarnit::testing_support
