#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/c64_picture.h"
#include "view/view_settings.h"

namespace zarnit {

/// True when `path` is a regular file that starts as our display programs do: loaded at $0801
/// with the BASIC line "SYS 2061".
bool names_program_file(const std::string& path);

/// The picture that a display program of ours shows, crunched or plain: its mode from the
/// display routine's code, its colours from the routine's loads, its data from the blocks the
/// routine shows. A crunched program is decrunched on the model of the decruncher first. A
/// program of no known routine, and options that describe a conversion (the program carries
/// its own mode and colours), end with a one-line message.
c64_picture load_program_file(const view_settings& view);

/// The picture in the plain display program `program`; `name` is for messages.
c64_picture picture_of_program(const std::vector<std::uint8_t>& program, const std::string& name);

}  // namespace zarnit
