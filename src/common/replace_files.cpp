/*
 * Renames files onto their targets in turn and, when one rename fails, rewrites the earlier
 * targets from bytes in memory. Each `original` must therefore be non-null and stay valid
 * throughout the call.
 */
#include "common/replace_files.h"

#include <cerrno>
#include <cstdio>

#include "common/error.h"
#include "common/output_file.h"

namespace zarnit {
namespace {

void restore(const file_replacement& done) {
    output_file target(done.target);
    for (std::uint8_t byte : *done.original) {
        write_int(target, byte);
    }
    target.close();
}

}  // namespace

void replace_files(const std::vector<file_replacement>& replacements) {
    for (std::size_t k = 0; k < replacements.size(); ++k) {
        const file_replacement& next = replacements[k];
        if (std::rename(next.replacement.c_str(), next.target.c_str()) != 0) {
            // The file work in restore() may change errno.
            int rename_errno = errno;
            // A failure at k = 2 rewrites targets 0 and 1.
            for (std::size_t done = 0; done < k; ++done) {
                restore(replacements[done]);
            }
            errno = rename_errno;
            throw error(system_message(next.replacement + " -> " + next.target));
        }
    }
}

}  // namespace zarnit
