#pragma once

#include <string>

#include "common/signal_cleanup.h"

namespace zarnit {

/// A folder of our own under the system's temporary folder, removed with everything in it
/// when the object goes, or by a signal that ends the program (once its files are gone).
/// `shown` is the user's file the folder serves, which a failure to make it names.
class private_folder {
public:
    explicit private_folder(const std::string& shown);
    ~private_folder();
    private_folder(const private_folder&) = delete;
    private_folder& operator=(const private_folder&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    cleanup_row m_cleanup;
};

}  // namespace zarnit
