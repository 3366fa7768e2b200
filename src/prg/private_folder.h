#pragma once

#include <string>

namespace zarnit {

/// A folder of our own under the system's temporary folder, removed with everything in it
/// when the object goes.
class private_folder {
public:
    private_folder();
    ~private_folder();
    private_folder(const private_folder&) = delete;
    private_folder& operator=(const private_folder&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace zarnit
