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

/// A file of a disk: its name (see petscii_file_name) and its program (a .prg).
struct d64_file {
    std::string name;
    std::vector<std::uint8_t> program;
};

/// The most files a disk holds here: one directory sector's.
inline constexpr std::size_t d64_file_limit = 8;

/// A formatted 1541 disk image named `disk_name` whose directory holds the programs as files
/// of type PRG, in order (1 to d64_file_limit). Programs too large for the disk together are
/// refused with a message naming `path`. One file gives the image of the one-file overload.
std::vector<std::uint8_t> make_d64_image(const std::vector<d64_file>& files,
                                         const std::string& disk_name, const std::string& path);

/// Writes `make_d64_image` to `path`.
void write_d64_image(const std::string& path, const std::vector<std::uint8_t>& program,
                     const std::string& name);

}  // namespace zarnit
