#include "common/distinct_files.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "common/error.h"

namespace zarnit {
namespace {

std::filesystem::path normalised(const std::string& name) {
    std::error_code failure;
    std::filesystem::path path = std::filesystem::weakly_canonical(name, failure);
    return failure ? std::filesystem::absolute(name).lexically_normal() : path;
}

}  // namespace

bool same_file(const std::string& first, const std::string& second) {
    struct stat first_status;
    struct stat second_status;
    bool first_exists = ::stat(first.c_str(), &first_status) == 0;
    bool second_exists = ::stat(second.c_str(), &second_status) == 0;
    if (first_exists && second_exists) {
        return first_status.st_dev == second_status.st_dev &&
               first_status.st_ino == second_status.st_ino;
    }
    if (first_exists != second_exists) {
        return false;
    }
    return normalised(first) == normalised(second);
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
        for (std::size_t earlier = 0; earlier < k; ++earlier) {
            if (same_file(output, outputs[earlier])) {
                throw error(output + ": the same file as the output " + outputs[earlier] +
                            "; give each output its own name");
            }
        }
    }
}

}  // namespace zarnit
