#include "picture/bmp_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "common/error.h"
#include "picture/picture_limits.h"
#include "picture/reader_support.h"

// The one place where stb_image's implementation is compiled, reduced to its BMP decoder.
// Static, so that it can never clash with another copy linked into the program.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>

namespace zarnit {
namespace {

constexpr std::int64_t file_header_size = 14;

// What the headers say, checked before stb_image sees the file: stb_image reads past the
// end of the data as zero bytes and leaves palette entries it was not given unset, so the
// reader has to make sure neither can happen.
struct bmp_layout {
    std::int64_t width = 0;
    std::int64_t height = 0;
    int bits_per_pixel = 0;
    std::uint32_t compression = 0;
    std::int64_t header_size = 0;
    std::int64_t data_offset = 0;
    std::int64_t row_bytes = 0;
    std::int64_t palette_entries = 0;  ///< as stb_image counts them
    std::uint32_t alpha_mask = 0;
    bool bottom_up = true;
    std::int64_t data_end() const { return data_offset + row_bytes * height; }
};

constexpr std::uint32_t bi_rgb = 0;
constexpr std::uint32_t bi_bitfields = 3;

std::uint32_t u16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | static_cast<std::uint32_t>(bytes[at + 1]) << 8;
}

std::uint32_t u32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return u16(bytes, at) | u16(bytes, at + 2) << 16;
}

std::vector<std::uint8_t> read_at_most(picture_file& file, std::int64_t count) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(count, file.size())));
    file.rewind();
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.stream()));
    return bytes;
}

[[noreturn]] void fail(const std::string& path, const std::string& reason) {
    throw_unreadable(path, "BMP", reason);
}

bmp_layout read_layout(const std::string& path, const std::vector<std::uint8_t>& head) {
    if (head.size() < file_header_size + 4) {
        fail(path, "unexpected end of file");
    }
    bmp_layout bmp;
    bmp.data_offset = u32(head, 10);
    bmp.header_size = u32(head, 14);
    if (bmp.header_size != 12 && bmp.header_size != 40 && bmp.header_size != 56 &&
        bmp.header_size != 108 && bmp.header_size != 124) {
        fail(path, "unsupported header size " + std::to_string(bmp.header_size));
    }
    bool os2 = bmp.header_size == 12;
    if (static_cast<std::int64_t>(head.size()) < file_header_size + bmp.header_size) {
        fail(path, "unexpected end of file");
    }
    std::int32_t height = 0;
    if (os2) {
        // The old OS/2 header has unsigned 16-bit sizes and always stores rows bottom up.
        bmp.width = u16(head, 18);
        height = static_cast<std::int32_t>(u16(head, 20));
        bmp.bits_per_pixel = static_cast<int>(u16(head, 24));
    } else {
        bmp.width = static_cast<std::int32_t>(u32(head, 18));
        height = static_cast<std::int32_t>(u32(head, 22));
        bmp.bits_per_pixel = static_cast<int>(u16(head, 28));
        bmp.compression = u32(head, 30);
    }
    // A negative height marks rows stored from the top.
    bmp.bottom_up = height > 0;
    bmp.height = height < 0 ? -static_cast<std::int64_t>(height) : height;
    check_picture_size(path, bmp.width, bmp.height);
    if (bmp.header_size >= 56 && bmp.compression == bi_bitfields) {
        bmp.alpha_mask = u32(head, 66);
    }
    return bmp;
}

void check_layout(const std::string& path, bmp_layout& bmp, std::int64_t file_size) {
    int bits = bmp.bits_per_pixel;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        fail(path, "unsupported pixel depth " + std::to_string(bits));
    }
    if (bmp.compression != bi_rgb &&
        !(bmp.compression == bi_bitfields && (bits == 16 || bits == 32))) {
        fail(path, "unsupported compression " + std::to_string(bmp.compression));
    }
    if (bmp.header_size == 56 && bmp.compression == bi_bitfields) {
        // stb_image looks for the masks of this header in the wrong place.
        fail(path, "unsupported header size 56 with bit fields");
    }
    // Rows are padded to a multiple of four bytes.
    bmp.row_bytes = (bmp.width * bits + 31) / 32 * 4;
    std::int64_t headers_end = file_header_size + bmp.header_size;
    if (bmp.header_size == 40 && bmp.compression == bi_bitfields) {
        headers_end += 12;
    }
    if (bits <= 8) {
        if (bmp.header_size == 12) {
            // stb_image miscounts the three-byte palette entries of these files.
            fail(path, "unsupported OS/2 palette format");
        }
        bmp.palette_entries = (bmp.data_offset - headers_end) / 4;
        if (bmp.palette_entries < 1 || bmp.palette_entries > 256) {
            fail(path, "bad palette");
        }
    }
    if (bmp.data_offset < headers_end) {
        fail(path, "bad pixel data offset");
    }
    if (bmp.data_end() > file_size) {
        fail(path, "unexpected end of file");
    }
    if (bmp.data_end() > std::numeric_limits<int>::max()) {
        fail(path, "pixel data too far into the file");
    }
}

int index_at(const std::uint8_t* row, int x, int bits) {
    int per_byte = 8 / bits;
    int shift = 8 - bits * (x % per_byte + 1);
    return row[x / per_byte] >> shift & ((1 << bits) - 1);
}

// stb_image looks up indices past the palette in entries it never set; such pixels are
// made black, as the PNG and GIF readers show them.
void blacken_indices_past_palette(rgb_image& picture, const bmp_layout& bmp,
                                  const std::vector<std::uint8_t>& bytes) {
    for (int y = 0; y < picture.height; ++y) {
        int stored_row = bmp.bottom_up ? picture.height - 1 - y : y;
        const std::uint8_t* row =
            bytes.data() + bmp.data_offset + bmp.row_bytes * static_cast<std::int64_t>(stored_row);
        for (int x = 0; x < picture.width; ++x) {
            if (index_at(row, x, bmp.bits_per_pixel) >= bmp.palette_entries) {
                picture.set(x, y, {0, 0, 0});
            }
        }
    }
}

}  // namespace

rgb_image read_bmp(picture_file& file) {
    const std::string& path = file.path();
    bmp_layout bmp = read_layout(path, read_at_most(file, file_header_size + 124 + 12));
    check_layout(path, bmp, file.size());
    if (bmp.alpha_mask != 0) {
        throw_not_supported(path);
    }
    std::vector<std::uint8_t> bytes = read_at_most(file, bmp.data_end());
    if (static_cast<std::int64_t>(bytes.size()) < bmp.data_end()) {
        fail(path, "unexpected end of file");
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                              &channels, 3),
        &stbi_image_free);
    if (!pixels) {
        fail(path, stbi_failure_reason());
    }
    check(width == bmp.width && height == bmp.height, path + ": BMP size changed while decoding");
    rgb_image picture = rgb_image_from_bytes(
        width, height, {pixels.get(), static_cast<std::size_t>(width) * height * 3});
    if (bmp.bits_per_pixel <= 8) {
        blacken_indices_past_palette(picture, bmp, bytes);
    }
    return picture;
}

}  // namespace zarnit
