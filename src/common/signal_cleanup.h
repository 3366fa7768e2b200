#pragma once

#include <sys/types.h>

#include <string>

namespace zarnit {

/// Makes SIGINT, SIGTERM and SIGHUP end the program cleanly: the handler ends the child
/// processes that are registered (register_child), undoes every registered output (removes
/// its temporary file, puts back the file it replaced) and removes every registered folder,
/// then ends the program by the same signal with its default action, so that the parent sees
/// it. The handler touches nothing but the fixed table of names below: no allocation, no
/// lock, only kill, unlink, rename and rmdir.
void clean_up_on_signals();

/// What the handler does, for a program that takes the signals itself (zarnit-studio):
/// safe to call from a signal handler, and more than once.
void clean_up_registered() noexcept;
/// Only the first part of it: kills the registered children.
void end_registered_children() noexcept;

/// One row of the table the handler reads: what to undo for one output file or folder. The
/// owner updates it as its file moves; a default row undoes nothing. Names longer than the
/// table holds are refused with the system's "File name too long".
class cleanup_row {
public:
    cleanup_row();
    ~cleanup_row();
    cleanup_row(const cleanup_row&) = delete;
    cleanup_row& operator=(const cleanup_row&) = delete;

    /// A file that only this run made: removed.
    void remove_file(const std::string& temporary);
    /// A new file about to land at `target` (from `temporary`, or written by another program
    /// when `temporary` is empty), with the file it replaces kept at `aside` (empty when
    /// there is none): the temporary is removed and the old file put back, or `target`
    /// removed when there was none.
    void undo_placement(const std::string& temporary, const std::string& target,
                        const std::string& aside);
    /// An empty folder of our own, removed after the files.
    void remove_folder(const std::string& folder);
    /// Nothing left to undo.
    void clear() noexcept;

private:
    struct slot* m_slot;
};

/// A child process, killed by the handler.
void register_child(pid_t child);
void unregister_child(pid_t child);

}  // namespace zarnit
