/*
 * Finds out whether two names lead to one file, so that a clash between outputs and inputs is
 * refused. Resolved names are compared first, which also works for files that do not exist yet;
 * device and inode then catch hard links. Resolving follows the last link by hand and leaves the
 * links of the folder to std::filesystem.
 */
#include "common/distinct_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "common/error.h"

namespace zarnit {
namespace {

// Ends the walk when links point in a circle; the name reached by then is returned.
constexpr int max_link_depth = 40;

// The slash stays on, so that a link's text can be appended directly; a bare name gives an empty
// folder.
std::string folder_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::string link_target(const std::string& path) {
    std::string current = path;
    for (int depth = 0; depth < max_link_depth; ++depth) {
        struct stat status;
        if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return current;
        }
        // One byte more than lstat reported: if readlink fills even that, the link has changed
        // since and its text may be cut off, so the walk stops at the link.
        std::string link(static_cast<std::size_t>(status.st_size) + 1, '\0');
        ssize_t length = readlink(current.c_str(), link.data(), link.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= link.size()) {
            return current;
        }
        link.resize(static_cast<std::size_t>(length));
        // A relative link counts from the folder that holds it: out/a linking to ../b becomes
        // out/../b.
        current = link.starts_with('/') ? link : folder_of(current) + link;
    }
    return current;
}

std::string resolved_name(const std::string& path) {
    std::filesystem::path target = std::filesystem::absolute(link_target(path)).lexically_normal();
    std::filesystem::path name = target.filename();
    std::error_code failure;
    // A target that ends in a slash has no file name to set aside, so it is resolved as a whole
    // below.
    if (!name.empty() && name != "." && name != "..") {
        std::filesystem::path folder =
            std::filesystem::weakly_canonical(target.parent_path(), failure);
        if (!failure) {
            return (folder / name).lexically_normal().string();
        }
    }
    std::filesystem::path whole = std::filesystem::weakly_canonical(target, failure);
    return failure ? target.string() : whole.lexically_normal().string();
}

bool same_file(const std::string& first, const std::string& second) {
    if (resolved_name(first) == resolved_name(second)) {
        return true;
    }
    struct stat first_status;
    struct stat second_status;
    // An output that does not exist yet fails stat, so the answer is then false.
    return ::stat(first.c_str(), &first_status) == 0 &&
           ::stat(second.c_str(), &second_status) == 0 &&
           first_status.st_dev == second_status.st_dev &&
           first_status.st_ino == second_status.st_ino;
}

void check_outputs_distinct(const std::vector<std::string>& inputs,
                            const std::vector<std::string>& outputs) {
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        const std::string& output = outputs[k];
        for (const std::string& input : inputs) {
            if (same_file(output, input)) {
                throw error(output + ": the output would replace the input " + input +
                            "; give the output another name");
            }
        }
        // Looking only at earlier outputs covers each pair once and never compares an output with
        // itself.
        for (std::size_t earlier = 0; earlier < k; ++earlier) {
            if (same_file(output, outputs[earlier])) {
                throw error(output + ": the same file as the output " + outputs[earlier] +
                            "; give each output its own name");
            }
        }
    }
}

}  // namespace zarnit
