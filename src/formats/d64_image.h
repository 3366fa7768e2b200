#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarnit {

/// Bytes of a standard 35-track 1541 disk image.
inline constexpr std::size_t d64_image_size = 174848;

/// A name as the 1541 directory shows it: letters in upper case, digits, space and a few
/// signs kept, everything else (the DOS's pattern and separator signs too) a "-"; at most
/// 16 characters; "PICTURE" for an empty name.
std::string petscii_file_name(const std::string& name);

/// A formatted 1541 disk image whose directory holds `program` (a .prg: load address and
/// data) as its one file, of type PRG, named `petscii_file_name(name)`, as is the disk. A
/// program too large for the disk is refused with a message naming `path`.
std::vector<std::uint8_t> make_d64_image(const std::vector<std::uint8_t>& program,
                                         const std::string& name, const std::string& path);

/// Writes `make_d64_image` to `path`.
void write_d64_image(const std::string& path, const std::vector<std::uint8_t>& program,
                     const std::string& name);

}  // namespace zarnit
