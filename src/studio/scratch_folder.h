#pragma once

#include <string>

namespace zarnit {

/// A private, freshly made folder under the system's temporary folder, removed with
/// everything in it when the object goes. It carries a conversion's data files from zarnit's
/// writers to the renderer and the assembler.
class scratch_folder {
public:
    scratch_folder();
    ~scratch_folder();
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;

    /// The path of `name` inside the folder.
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

}  // namespace zarnit
