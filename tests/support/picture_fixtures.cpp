/*
 * Turns plain descriptions of pixels and palettes into PNG, JPEG, GIF and BMP test input. The
 * write_test functions pass the data to libpng, libjpeg or giflib and leave a file at the given
 * path; a file that cannot be created raises std::runtime_error. bmp_bytes and png_chunk lay out
 * the bytes by hand and return them without touching the disk. BMP fields are built little-endian
 * through put16 and put32, PNG chunk fields big-endian. No state is kept between calls.
 */
#include "support/picture_fixtures.h"

#include <gif_lib.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <stdexcept>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "support/test_support.h"

namespace zarnit::testing_support {
namespace {

// libpng requires that an error handler does not return, so this jumps back to the setjmp in
// write_png_file. The message is dropped.
[[noreturn]] void on_png_error(png_structp png, png_const_charp) {
    std::longjmp(png_jmpbuf(png), 1);
}

// Returns false on a libpng error and leaves `file` open for the caller to close. The vectors
// behind `rows` and `palette` live in the caller, so the jump skips no destructors.
bool write_png_file(std::FILE* file, const png_fixture& fixture, png_bytepp rows,
                    png_colorp palette) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, nullptr);
    png_infop info = png_create_info_struct(png);
    // Must come before the calls below, which may jump here. `png` and `info` do not change after
    // this point, so their values still hold after a jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, fixture.width, fixture.height, fixture.bit_depth, fixture.color_type,
                 fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!fixture.palette.empty()) {
        png_set_PLTE(png, info, palette, static_cast<int>(fixture.palette.size()));
    }
    if (!fixture.transparency.empty()) {
        // For palette images libpng writes the bytes as one alpha per palette entry; for grey and
        // RGB images it writes this colour, which is black.
        png_color_16 colour{};
        png_set_tRNS(png, info, fixture.transparency.data(),
                     static_cast<int>(fixture.transparency.size()), &colour);
    }
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

void write_test_png(const std::string& path, const png_fixture& fixture) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        throw std::runtime_error("cannot create " + path);
    }
    // Taking the row size from the data works for packed and 16-bit rows alike: 12 bytes at height
    // 4 give 3 per row. The height must not be 0, and the rows must be equally long and unpadded.
    std::size_t row_bytes = fixture.rows.size() / fixture.height;
    std::vector<png_bytep> rows;
    for (int y = 0; y < fixture.height; ++y) {
        rows.push_back(const_cast<png_bytep>(fixture.rows.data()) + row_bytes * y);
    }
    std::vector<png_color> palette;
    for (rgb c : fixture.palette) {
        palette.push_back(
            {static_cast<png_byte>(c.r), static_cast<png_byte>(c.g), static_cast<png_byte>(c.b)});
    }
    bool written = write_png_file(file, fixture, rows.data(), palette.data());
    // Closed before the result is checked, so the throw below leaks no handle.
    std::fclose(file);
    if (!written) {
        throw std::runtime_error("cannot write " + path);
    }
}

void write_test_jpeg(const std::string& path, int width, int height, int components,
                     const std::vector<std::uint8_t>& samples, bool progressive) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        throw std::runtime_error("cannot create " + path);
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The standard handler prints the message and exits the process, so a libjpeg error ends the
    // test program instead of throwing.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    // Must be set before jpeg_set_defaults, which derives the file's colour space from it. A count
    // other than 3 or 1 is taken as CMYK.
    info.in_color_space = components == 3 ? JCS_RGB : components == 1 ? JCS_GRAYSCALE : JCS_CMYK;
    jpeg_set_defaults(&info);
    // Even at quality 100 the samples do not come back exactly: rounding and, for RGB, the colour
    // conversion and chroma subsampling lose a little.
    jpeg_set_quality(&info, 100, TRUE);
    if (progressive) {
        // Has to follow jpeg_set_defaults, which would reset the scan script set here.
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < height; ++y) {
        // Rows are tightly packed: with width 5 and 3 components, row 2 starts at byte 30. The
        // cast to size_t comes first so that the product is not computed in int.
        JSAMPROW row =
            const_cast<JSAMPLE*>(samples.data()) + static_cast<std::size_t>(y) * width * components;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

void write_test_gif(const std::string& path, const gif_fixture& fixture) {
    std::vector<GifColorType> colours;
    for (rgb c : fixture.palette) {
        colours.push_back({static_cast<GifByteType>(c.r), static_cast<GifByteType>(c.g),
                           static_cast<GifByteType>(c.b)});
    }
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    // giflib returns no map unless the colour count is a power of two, so a palette of 3 ends in
    // the throw below.
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
    if (!gif || !map) {
        throw std::runtime_error("cannot create " + path);
    }
    // Chosen before the screen descriptor, because the version goes out with the header at that
    // point. Graphics control extensions belong to GIF89a.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, fixture.width, fixture.height, 8, 0,
                                fixture.local_palette ? nullptr : map) == GIF_OK;
    if (fixture.transparent_index >= 0) {
        // Bit 0 of the first byte switches transparency on, the next two bytes are a zero delay,
        // and the last is the index. The block applies to the image that follows, so it must
        // precede the image descriptor.
        GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(fixture.transparent_index)};
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, fixture.width, fixture.height, fixture.interlaced,
                                fixture.local_palette ? map : nullptr) == GIF_OK;
    std::vector<int> order;
    if (fixture.interlaced) {
        // giflib writes lines in the order they arrive, so the four interlace passes are spelled
        // out here. For height 10 the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
        for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
            for (int y = start; y < fixture.height; y += step) {
                order.push_back(y);
            }
        }
    } else {
        for (int y = 0; y < fixture.height; ++y) {
            order.push_back(y);
        }
    }
    for (int y : order) {
        // A copy, because giflib wants a writable line and masks its pixels in place.
        std::vector<GifPixelType> row(fixture.indices.begin() + y * fixture.width,
                                      fixture.indices.begin() + (y + 1) * fixture.width);
        ok = ok && EGifPutLine(gif, row.data(), fixture.width) == GIF_OK;
    }
    // The close stands before `&& ok` so that it runs even after an earlier failure. giflib keeps
    // its own copy of the map, so ours is freed separately.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    if (!ok) {
        throw std::runtime_error("cannot write " + path);
    }
}

namespace {

// Low byte first: 0x1234 becomes 34 12. Higher bits are dropped.
void put16(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    bytes.push_back(value & 0xFF);
    bytes.push_back(value >> 8 & 0xFF);
}

void put32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

}  // namespace

std::vector<std::uint8_t> bmp_bytes(const bmp_fixture& bmp) {
    // Masks add to the length only after a 40-byte header; a longer one contains them. Three masks
    // after 40 bytes end at 14 + 40 + 12 = 66, while a 108-byte header ends at 122.
    std::uint32_t header_end =
        14 + bmp.header_size +
        (bmp.header_size == 40 ? 4 * static_cast<std::uint32_t>(bmp.masks.size()) : 0);
    std::uint32_t offset = header_end + 4 * static_cast<std::uint32_t>(bmp.palette.size());
    std::vector<std::uint8_t> bytes = {'B', 'M'};
    put32(bytes, offset + static_cast<std::uint32_t>(bmp.rows.size()));
    put32(bytes, 0);
    put32(bytes, offset);
    put32(bytes, bmp.header_size);
    put32(bytes, static_cast<std::uint32_t>(bmp.width));
    // A negative height keeps its two's complement bits, so -2 is stored as FE FF FF FF, which
    // marks rows stored top-down.
    put32(bytes, static_cast<std::uint32_t>(bmp.height));
    put16(bytes, 1);
    put16(bytes, bmp.bits_per_pixel);
    put32(bytes, bmp.compression);
    put32(bytes, static_cast<std::uint32_t>(bmp.rows.size()));
    put32(bytes, 2835);
    put32(bytes, 2835);
    put32(bytes, static_cast<std::uint32_t>(bmp.palette.size()));
    put32(bytes, 0);
    for (std::uint32_t mask : bmp.masks) {
        put32(bytes, mask);
    }
    // The fields so far take 54 bytes plus the masks. This pads a longer header with zeros and
    // cuts a shorter one, keeping the palette and rows at the offsets written above.
    bytes.resize(header_end, 0);
    for (rgb c : bmp.palette) {
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(c.b), static_cast<std::uint8_t>(c.g),
                                   static_cast<std::uint8_t>(c.r), 0});
    }
    bytes.insert(bytes.end(), bmp.rows.begin(), bmp.rows.end());
    return bytes;
}

std::vector<std::uint8_t> png_chunk(const std::string& type,
                                    const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> chunk;
    auto put_big_endian = [&chunk](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            chunk.push_back(value >> shift & 0xFF);
        }
    };
    // The length counts the data only, so an empty chunk has length 0 and is 12 bytes in all.
    // `type` must have four characters.
    put_big_endian(static_cast<std::uint32_t>(data.size()));
    chunk.insert(chunk.end(), type.begin(), type.end());
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The CRC covers type and data but not the length, hence the skipped 4 bytes.
    uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
    put_big_endian(static_cast<std::uint32_t>(crc));
    return chunk;
}

}  // namespace zarnit::testing_support
