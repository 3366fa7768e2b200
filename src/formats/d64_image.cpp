#include "formats/d64_image.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "common/error.h"
#include "common/output_file.h"

namespace zarnit {
namespace {

constexpr int tracks = 35;
constexpr int sector_size = 256;
constexpr int directory_track = 18;
constexpr int bam_sector = 0;
constexpr int first_directory_sector = 1;
// A data sector keeps two bytes for the link to the next one.
constexpr int data_per_sector = sector_size - 2;
// The 1541 DOS places the sectors of a file ten apart, so that the drive has read and passed
// on one sector before the next comes under the head.
constexpr int interleave = 10;
constexpr std::size_t longest_name = 16;
constexpr std::uint8_t shifted_space = 0xA0;  // pads names in the BAM and the directory
constexpr std::uint8_t closed_prg = 0x82;
constexpr char disk_id[] = "ZN";
constexpr std::size_t directory_entry_size = 32;

/// The 1541's four speed zones: the outer tracks hold more sectors.
struct track_zone {
    int first_track;
    int last_track;
    int sectors;
};
constexpr track_zone zones[] = {{1, 17, 21}, {18, 24, 19}, {25, 30, 18}, {31, 35, 17}};

int sectors_on(int track) {
    for (const track_zone& zone : zones) {
        if (track >= zone.first_track && track <= zone.last_track) {
            return zone.sectors;
        }
    }
    throw error("a track outside the 1541 disk");
}

std::size_t sector_offset(int track, int sector) {
    std::size_t offset = 0;
    for (int before = 1; before < track; ++before) {
        offset += static_cast<std::size_t>(sectors_on(before));
    }
    return (offset + static_cast<std::size_t>(sector)) * sector_size;
}

/// The tracks in the order that the DOS fills them: from the directory outwards, first
/// towards track 1, then towards track 35.
std::vector<int> data_track_order() {
    std::vector<int> order;
    for (int track = directory_track - 1; track >= 1; --track) {
        order.push_back(track);
    }
    for (int track = directory_track + 1; track <= tracks; ++track) {
        order.push_back(track);
    }
    return order;
}

struct sector_address {
    int track;
    int sector;
};

/// The sectors of a disk as files take them.
class sector_allocator {
public:
    sector_allocator() {
        for (int track = 1; track <= tracks; ++track) {
            m_used[static_cast<std::size_t>(track)].assign(
                static_cast<std::size_t>(sectors_on(track)), false);
        }
    }

    /// The sectors of a file of `count` sectors, in chain order: on each track from the
    /// directory outwards, from its first free sector on, `interleave` apart.
    std::vector<sector_address> allocate(int count) {
        std::vector<sector_address> chain;
        for (int track : data_track_order()) {
            std::vector<bool>& used = m_used[static_cast<std::size_t>(track)];
            int on_track = sectors_on(track);
            int free = static_cast<int>(std::count(used.begin(), used.end(), false));
            int sector = 0;
            for (int taken = 0; taken < free && static_cast<int>(chain.size()) < count; ++taken) {
                while (used[static_cast<std::size_t>(sector)]) {
                    sector = (sector + 1) % on_track;
                }
                used[static_cast<std::size_t>(sector)] = true;
                chain.push_back({track, sector});
                sector = (sector + interleave) % on_track;
            }
        }
        return chain;
    }

    int free_sectors() const {
        int count = 0;
        for (int track : data_track_order()) {
            const std::vector<bool>& used = m_used[static_cast<std::size_t>(track)];
            count += static_cast<int>(std::count(used.begin(), used.end(), false));
        }
        return count;
    }

private:
    std::array<std::vector<bool>, tracks + 1> m_used;
};

/// Writes the BAM of a disk whose used sectors are the directory's two and `chain`.
void write_bam(std::vector<std::uint8_t>& image, const std::vector<sector_address>& chain,
               const std::string& name) {
    std::uint8_t* bam = image.data() + sector_offset(directory_track, bam_sector);
    bam[0] = directory_track;
    bam[1] = first_directory_sector;
    bam[2] = 'A';  // DOS version
    for (int track = 1; track <= tracks; ++track) {
        std::uint8_t* entry = bam + 4 * track;
        int on_track = sectors_on(track);
        std::uint32_t free_bits = (1u << on_track) - 1;
        if (track == directory_track) {
            free_bits &= ~((1u << bam_sector) | (1u << first_directory_sector));
        }
        for (const sector_address& used : chain) {
            if (used.track == track) {
                free_bits &= ~(1u << used.sector);
            }
        }
        int free_count = 0;
        for (std::uint32_t bits = free_bits; bits; bits >>= 1) {
            free_count += static_cast<int>(bits & 1);
        }
        entry[0] = static_cast<std::uint8_t>(free_count);
        entry[1] = static_cast<std::uint8_t>(free_bits & 0xFF);
        entry[2] = static_cast<std::uint8_t>(free_bits >> 8 & 0xFF);
        entry[3] = static_cast<std::uint8_t>(free_bits >> 16 & 0xFF);
    }
    std::fill(bam + 0x90, bam + 0xAB, shifted_space);
    std::copy(name.begin(), name.end(), bam + 0x90);
    bam[0xA2] = static_cast<std::uint8_t>(disk_id[0]);
    bam[0xA3] = static_cast<std::uint8_t>(disk_id[1]);
    bam[0xA5] = '2';  // DOS type "2A"
    bam[0xA6] = 'A';
}

/// One file of the disk: its name as the directory shows it and its sectors.
struct directory_entry {
    std::string name;
    std::vector<sector_address> chain;
};

void write_directory(std::vector<std::uint8_t>& image,
                     const std::vector<directory_entry>& entries) {
    std::uint8_t* directory = image.data() + sector_offset(directory_track, first_directory_sector);
    directory[0] = 0;     // no further directory sector
    directory[1] = 0xFF;  // the whole sector is in use
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const directory_entry& file = entries[i];
        std::uint8_t* entry = directory + i * directory_entry_size;
        entry[2] = closed_prg;
        entry[3] = static_cast<std::uint8_t>(file.chain.front().track);
        entry[4] = static_cast<std::uint8_t>(file.chain.front().sector);
        std::fill(entry + 5, entry + 5 + longest_name, shifted_space);
        std::copy(file.name.begin(), file.name.end(), entry + 5);
        entry[0x1E] = static_cast<std::uint8_t>(file.chain.size() & 0xFF);
        entry[0x1F] = static_cast<std::uint8_t>(file.chain.size() >> 8);
    }
}

void write_file_chain(std::vector<std::uint8_t>& image, const std::vector<sector_address>& chain,
                      const std::vector<std::uint8_t>& program) {
    for (std::size_t index = 0; index < chain.size(); ++index) {
        std::uint8_t* sector =
            image.data() + sector_offset(chain[index].track, chain[index].sector);
        std::size_t start = index * data_per_sector;
        std::size_t length = std::min<std::size_t>(data_per_sector, program.size() - start);
        std::copy_n(program.begin() + static_cast<std::ptrdiff_t>(start), length, sector + 2);
        if (index + 1 < chain.size()) {
            sector[0] = static_cast<std::uint8_t>(chain[index + 1].track);
            sector[1] = static_cast<std::uint8_t>(chain[index + 1].sector);
        } else {
            // The last sector links to track 0; its second byte is the offset of its last
            // data byte.
            sector[0] = 0;
            sector[1] = static_cast<std::uint8_t>(length + 1);
        }
    }
}

}  // namespace

std::string petscii_file_name(const std::string& name) {
    std::string petscii;
    for (char c : name) {
        if (petscii.size() == longest_name) {
            break;
        }
        unsigned char ascii = static_cast<unsigned char>(c);
        if (std::isalnum(ascii) && ascii < 0x80) {
            // In the 1541's directory listing $41-$5A are the upper-case letters.
            petscii += static_cast<char>(std::toupper(ascii));
        } else if (std::strchr(" -.+!&()#/", ascii) && ascii != '\0') {
            petscii += static_cast<char>(ascii);
        } else {
            petscii += '-';
        }
    }
    return petscii.empty() ? "PICTURE" : petscii;
}

std::vector<std::uint8_t> make_d64_image(const std::vector<std::uint8_t>& program,
                                         const std::string& name, const std::string& path) {
    return make_d64_image({{name, program}}, name, path);
}

std::vector<std::uint8_t> make_d64_image(const std::vector<d64_file>& files,
                                         const std::string& disk_name, const std::string& path) {
    check(!files.empty() && files.size() <= d64_file_limit, "a disk of 1 to 8 files");
    sector_allocator sectors;
    std::vector<directory_entry> entries;
    std::vector<sector_address> used;
    std::size_t bytes = 0;
    for (const d64_file& file : files) {
        check(file.program.size() >= 2, "a program without load address");
        bytes += file.program.size();
        int count = static_cast<int>((file.program.size() + data_per_sector - 1) / data_per_sector);
        if (count > sectors.free_sectors()) {
            throw error(path + ": " + (files.size() == 1 ? "a program" : "programs") + " of " +
                        std::to_string(bytes) + " bytes " + (files.size() == 1 ? "does" : "do") +
                        " not fit on a 1541 disk");
        }
        entries.push_back({petscii_file_name(file.name), sectors.allocate(count)});
        used.insert(used.end(), entries.back().chain.begin(), entries.back().chain.end());
    }
    std::vector<std::uint8_t> image(d64_image_size, 0);
    write_bam(image, used, petscii_file_name(disk_name));
    write_directory(image, entries);
    for (std::size_t i = 0; i < files.size(); ++i) {
        write_file_chain(image, entries[i].chain, files[i].program);
    }
    return image;
}

void write_d64_image(const std::string& path, const std::vector<std::uint8_t>& program,
                     const std::string& name) {
    std::vector<std::uint8_t> image = make_d64_image(program, name, path);
    output_file out(path);
    for (std::uint8_t byte : image) {
        out.put(byte);
    }
    out.close();
}

}  // namespace zarnit
