#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/output_file.h"
#include "common/signal_cleanup.h"

namespace zarnit {

/// The output files of one run, put in place together or not at all; every program writes
/// its files through it. Each file is written under a hidden temporary name in the folder of
/// its final name (temporary_name_for); place() renames them all onto their final names and
/// keeps the files they replace aside under such names, commit() then drops those. Until
/// commit(), a failure, the destructor or a SIGINT, SIGTERM or SIGHUP (signal_cleanup) puts
/// everything back: the temporary files go, and every final name holds again what it held
/// before. A file that replaces another keeps its permissions; one that could not be written
/// in place is refused. Temporary files are flushed to the disk before they are placed.
///
/// A final name that is a symbolic link, even one that leads nowhere yet, is written
/// through: the link stays and the file it points to is replaced or created. A final name
/// that is a device, a FIFO or any other file that is not a regular file is written
/// directly, since it cannot be replaced; it cannot be taken back.
class output_set {
public:
    output_set() = default;
    ~output_set();
    output_set(const output_set&) = delete;
    output_set& operator=(const output_set&) = delete;

    /// Opens the file for `path` under its temporary name; errors name `path`. It is closed
    /// (and a failed flush reported) by place() at the latest.
    output_file& open(const std::string& path);
    /// Writes the whole file for `path` at once.
    void write(const std::string& path, std::span<const std::uint8_t> bytes);
    /// A file that another program writes under its final name `path` after place(): the
    /// file there now is kept aside, and a failure removes what the program wrote.
    void expect(const std::string& path);
    /// Puts every file in place; the files they replace are kept aside until commit().
    void place();
    /// place(), then drops the replaced files: the set can no longer be undone.
    void commit();
    /// Undoes everything not committed (the destructor does it too).
    void roll_back() noexcept;

private:
    struct entry {
        std::string path;       ///< as the caller named it, for messages
        std::string target;     ///< the file that gets replaced (links resolved)
        std::string temporary;  ///< where the new file waits; empty once placed
        std::string aside;      ///< where the replaced file waits; empty when none
        std::unique_ptr<output_file> file;
        std::unique_ptr<cleanup_row> cleanup;  ///< what a signal undoes
        bool direct = false;    ///< written in place: not a regular file
        bool external = false;  ///< written by another program after place()
        bool placed = false;
    };

    void place_one(entry& one);
    void keep_aside(entry& one);

    std::vector<entry> m_entries;
    bool m_committed = false;
};

/// A fresh hidden name in the folder of `target` for a file that stands in for it: a dot,
/// the file name (shortened when the whole would be longer than a file name may be), a dot
/// and six random letters and digits, such as ".out.png.Xk3f9a".
std::string temporary_name_for(const std::string& target);

}  // namespace zarnit
