#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace zarnit {

/// An output file written under a temporary name in its own folder and put in place by
/// commit() only when complete, so that a failed run leaves the earlier file as it was and no
/// half-written one. The temporary name is no longer than the final one. When the name is a
/// symbolic link, the file it leads to is replaced and the link stays. A name that leads to
/// something other than a regular file (a device, a pipe) is written directly, as there is
/// nothing there to keep. Until committed, the destructor removes the temporary file.
class staged_file {
public:
    /// Creates the temporary file; throws an error naming `path` when that is impossible
    /// (no such folder, no permission, a folder of that name).
    explicit staged_file(std::string path);
    ~staged_file();
    staged_file(const staged_file&) = delete;
    staged_file& operator=(const staged_file&) = delete;

    /// The name as given, for messages.
    const std::string& path() const { return m_path; }
    std::FILE* stream() const { return m_file.get(); }

    /// Writes bytes; throws an error naming the file with the system's reason on failure.
    void write(const void* data, std::size_t size);
    /// Flushes the content to the disk and closes the file; throws with the system's reason.
    void finish();
    /// Finishes the file when that is not done yet, then puts it in place.
    void commit();

private:
    struct closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::string m_path;
    std::string m_target;     ///< the file to replace: `m_path`, or where its link leads
    std::string m_temporary;  ///< empty when written directly
    std::unique_ptr<std::FILE, closer> m_file;
    bool m_committed = false;
};

}  // namespace zarnit
