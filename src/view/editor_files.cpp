/*
 * Recognises paint program files and loads them as pictures. Recognition goes by the extension
 * first and otherwise by the file's size together with its load address. Loading then rejects
 * command line options that contradict the mode and colours in the file, and lets an explicit
 * border colour replace the stored one.
 */
#include "view/editor_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "common/error.h"
#include "formats/editor_file.h"
#include "view/data_files.h"

namespace zarnit {
namespace {

/// The options that still apply to a file that carries its own mode and colours.
bool applies_to_editor_files(const std::string& option) {
    // This is a list of what is allowed: a new option is refused for these files until it is added
    // here.
    return option == "-border" || option == "-frame" || option == "-scale" ||
           option == "-withborder" || option == "-flidata" || option == "-d" || option == "-p";
}

}  // namespace

bool names_editor_file(const std::string& path) {
    editor_format format = editor_format::koala;
    // The name alone is enough here, so a missing or damaged file is reported by the loading, not
    // taken for another format. The format found is not used.
    if (editor_format_of_path(path, format)) {
        return true;
    }
    std::error_code failure;
    // Tested before opening, since opening a pipe could block.
    if (!std::filesystem::is_regular_file(path, failure)) {
        return false;
    }
    std::uintmax_t size = std::filesystem::file_size(path, failure);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    std::uint8_t start[2] = {};
    // A file shorter than two bytes has no load address and matches nothing.
    if (failure || !file || std::fread(start, 1, sizeof start, file.get()) != sizeof start) {
        return false;
    }
    // The low byte comes first: $00 $60 gives $6000.
    int load_address = start[0] | start[1] << 8;
    const std::vector<editor_layout>& layouts = editor_layouts();
    return std::any_of(layouts.begin(), layouts.end(), [&](const editor_layout& layout) {
        return static_cast<std::uintmax_t>(layout.file_size) == size &&
               layout.load_address == load_address;
    });
}

c64_picture load_editor_file(const view_settings& view) {
    c64_picture picture = read_editor_file(load_data_file(view.picture), view.picture);
    for (const std::string& option : view.options_given) {
        if (!applies_to_editor_files(option)) {
            throw error("zarnit-view: " + view.picture +
                        " carries its own mode and colours; leave out " + option);
        }
    }
    // The list of given options is searched because the colour value alone does not tell whether
    // the user chose it.
    if (std::find(view.options_given.begin(), view.options_given.end(), "-border") !=
        view.options_given.end()) {
        picture.border = view.conversion.border_color;
    }
    return picture;
}

}  // namespace zarnit
