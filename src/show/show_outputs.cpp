/*
 * Produces the output file's bytes, either a single program or a disk image of several. For a
 * disk, the slides are first divided into consecutive groups; each group is then assembled as its
 * own show with the same settings, given a directory name not yet used, and added to the image.
 */
#include "show/show_outputs.h"

#include <algorithm>

#include "common/error.h"
#include "common/printable.h"
#include "formats/d64_image.h"

namespace zarnit {
namespace {

// A file's name without its folders and extension.
std::string name_of(const std::string& path) {
    // Without a slash, find_last_of gives npos, and adding 1 wraps to 0, so the whole path is
    // kept.
    std::string name = path.substr(path.find_last_of('/') + 1);
    // Only the last extension goes: "a.b.png" becomes "a.b". A dot in first place is kept, as the
    // name would otherwise be empty.
    if (std::size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
}

// The directory name of a show, made different from those before it by a number at its end.
std::string distinct_name(const std::string& wanted, const std::vector<d64_file>& files) {
    auto taken = [&](const std::string& name) {
        return std::any_of(files.begin(), files.end(), [&](const d64_file& file) {
            return petscii_file_name(file.name) == name;
        });
    };
    std::string name = petscii_file_name(wanted);
    for (int number = 2; taken(name); ++number) {
        std::string suffix = "-" + std::to_string(number);
        // A directory name has at most 16 characters, so the name is shortened to make room for
        // the suffix: with "-2", 14 characters of it remain. Cutting after adding the suffix could
        // lose the number and the loop would not end.
        name = petscii_file_name(wanted).substr(0, 16 - suffix.size()) + suffix;
    }
    return name;
}

}  // namespace

std::vector<std::uint8_t> show_output_bytes(const show_options& options,
                                            const std::vector<show_slide>& slides,
                                            const show_settings& settings,
                                            const std::string& tool_dir) {
    if (!options.disk) {
        return make_show_program(slides, settings, tool_dir, options.output_path);
    }
    std::vector<std::size_t> counts = split_into_shows(slides, settings.music, options.output_path);
    // Checked before the loop, so that no show is assembled for a disk that cannot hold them.
    if (counts.size() > d64_file_limit) {
        throw error(printable(options.output_path) + ": the pictures need " +
                    std::to_string(counts.size()) + " shows; a disk holds " +
                    std::to_string(d64_file_limit));
    }
    std::vector<d64_file> files;
    std::size_t first = 0;
    // With counts of 3 and 2, the first show takes slides 0 to 2 and the second slides 3 and 4,
    // named after picture 3.
    for (std::size_t count : counts) {
        std::vector<show_slide> group(slides.begin() + static_cast<std::ptrdiff_t>(first),
                                      slides.begin() + static_cast<std::ptrdiff_t>(first + count));
        std::string name = distinct_name(name_of(options.pictures[first].path), files);
        files.push_back({name, make_show_program(group, settings, tool_dir, options.output_path)});
        first += count;
    }
    return make_d64_image(files, name_of(options.output_path), options.output_path);
}

}  // namespace zarnit
