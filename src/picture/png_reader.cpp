#include "picture/png_reader.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

#include "picture/picture_limits.h"
#include "picture/reader_support.h"

namespace zarnit {
namespace {

// libpng reports a fatal error through a callback that must not return; it jumps back to
// the setjmp of the decoding step that is running, with the message kept here.
struct png_failure {
    char message[256] = {};
};

[[noreturn]] void on_png_error(png_structp png, png_const_charp message) {
    auto* failure = static_cast<png_failure*>(png_get_error_ptr(png));
    std::strncpy(failure->message, message ? message : "error", sizeof failure->message - 1);
    std::longjmp(png_jmpbuf(png), 1);
}

// Warnings (bad ancillary chunks, palette indices past the palette, which libpng shows as
// black) do not stop the reading and are not printed.
void on_png_warning(png_structp, png_const_charp) {}

// A short read is a truncated file; say so rather than libpng's "Read Error".
void read_from_file(png_structp png, png_bytep data, std::size_t length) {
    auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
    if (std::fread(data, 1, length, file) != length) {
        png_error(png, "unexpected end of file");
    }
}

// The two steps that call into libpng hold no C++ objects: a longjmp out of libpng
// would skip their destructors.
bool read_png_header(png_structp png, png_infop info, std::FILE* file) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_read_fn(png, file, read_from_file);
    // Our own size limits apply, with our message; libpng's default limits would be
    // checked first and say less.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // Only the critical chunks and tRNS (which refuses the picture) matter here. libpng
    // would allocate a text, profile or other ancillary chunk whole, at whatever length its
    // header claims (its size limit only warns), so a file of a few bytes could make it
    // take gigabytes; skipped chunks are read through a small buffer instead.
    static constexpr png_byte needed_chunks[] = {'t', 'R', 'N', 'S', '\0'};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, needed_chunks, 1);
    png_read_info(png, info);
    return true;
}

// Reads the pixels straight into the picture through one row buffer, so that the picture is
// never held twice. An interlaced picture takes one sweep per pass, each row combined with
// what the earlier passes left in it.
bool read_png_rows(png_structp png, png_infop info, rgb_image& picture, png_bytep row) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    int passes = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7 ? 7 : 1;
    std::size_t width = static_cast<std::size_t>(picture.width);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < picture.height; ++y) {
            rgb* pixels = picture.pixels.data() + width * static_cast<std::size_t>(y);
            for (std::size_t x = 0; x < width; ++x) {
                row[3 * x] = static_cast<png_byte>(pixels[x].r);
                row[3 * x + 1] = static_cast<png_byte>(pixels[x].g);
                row[3 * x + 2] = static_cast<png_byte>(pixels[x].b);
            }
            png_read_row(png, row, nullptr);
            for (std::size_t x = 0; x < width; ++x) {
                pixels[x] = {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
            }
        }
    }
    png_read_end(png, info);
    return true;
}

struct png_reader_state {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_failure failure;

    png_reader_state() {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
        info = png ? png_create_info_struct(png) : nullptr;
    }
    ~png_reader_state() { png_destroy_read_struct(&png, &info, nullptr); }
    png_reader_state(const png_reader_state&) = delete;
    png_reader_state& operator=(const png_reader_state&) = delete;
};

// Asks libpng for 8-bit RGB whatever the stored colour type and depth. Also a step that
// libpng may leave by longjmp.
bool request_8_bit_rgb(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    int color_type = png_get_color_type(png, info);
    if (color_type == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (color_type == PNG_COLOR_TYPE_GRAY) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    // Rounds 16-bit samples to the nearest 8-bit value.
    png_set_scale_16(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

// The size stands at a fixed place, in the IHDR chunk right after the signature; checking
// it before libpng starts gives every size error the same wording.
void check_declared_size(picture_file& file) {
    std::array<std::uint8_t, 24> head{};
    std::size_t got = std::fread(head.data(), 1, head.size(), file.stream());
    file.rewind();
    if (got == head.size() && std::memcmp(&head[12], "IHDR", 4) == 0) {
        auto big_endian = [&head](std::size_t at) {
            return std::int64_t{head[at]} << 24 | head[at + 1] << 16 | head[at + 2] << 8 |
                   head[at + 3];
        };
        check_picture_size(file.path(), big_endian(16), big_endian(20));
    }
}

}  // namespace

rgb_image read_png(picture_file& file) {
    const std::string& path = file.path();
    check_declared_size(file);
    png_reader_state state;
    if (!state.png || !state.info) {
        throw_unreadable(path, "PNG", "out of memory");
    }
    if (!read_png_header(state.png, state.info, file.stream())) {
        throw_unreadable(path, "PNG", state.failure.message);
    }
    check_picture_size(path, png_get_image_width(state.png, state.info),
                       png_get_image_height(state.png, state.info));
    if ((png_get_color_type(state.png, state.info) & PNG_COLOR_MASK_ALPHA) ||
        png_get_valid(state.png, state.info, PNG_INFO_tRNS)) {
        throw_not_supported(path);
    }
    if (!request_8_bit_rgb(state.png, state.info)) {
        throw_unreadable(path, "PNG", state.failure.message);
    }

    int width = static_cast<int>(png_get_image_width(state.png, state.info));
    int height = static_cast<int>(png_get_image_height(state.png, state.info));
    std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
    if (png_get_rowbytes(state.png, state.info) != row_bytes) {
        throw_unreadable(path, "PNG", "unexpected pixel layout");
    }
    rgb_image picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::vector<png_byte> row(row_bytes);
    if (!read_png_rows(state.png, state.info, picture, row.data())) {
        throw_unreadable(path, "PNG", state.failure.message);
    }
    return picture;
}

}  // namespace zarnit
