// File formats: the paint programs' files by layout table, and 1541 disk images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/c64_picture.h"
#include "formats/editor_layout.h"

namespace zarnit {

/// The picture's mode in words: "hires", "multicolor", "FLI", "MCI", "Asslace", ...
std::string picture_mode_name(const c64_picture& picture);

/// Refuses a picture that files of `format` cannot hold, with a message that names the file
/// `path`, the format and the picture's mode or size.
void check_editor_format(const c64_picture& picture, editor_format format, const std::string& path);

/// The whole file of `format` for `picture`, load address first; the picture must pass
/// `check_editor_format`.
std::vector<std::uint8_t> editor_file_bytes(const c64_picture& picture, editor_format format,
                                            const std::string& path);

/// Writes the editor file of `picture` to `path` after checking that the format holds it.
void write_editor_file(const std::string& path, const c64_picture& picture, editor_format format);

/// The picture that an editor file (any layout of `editor_layouts`) holds. A file of no known
/// load address and size is refused with a message naming `path`.
c64_picture read_editor_file(const std::vector<std::uint8_t>& bytes, const std::string& path);

}  // namespace zarnit
