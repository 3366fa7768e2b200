#include "picture/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/error.h"

namespace zarnit {
namespace {

[[noreturn]] void on_png_error(png_structp png, png_const_charp) {
    std::longjmp(png_jmpbuf(png), 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// Kept free of C++ objects: libpng reports errors by longjmp.
bool write_png_rows(std::FILE* file, int width, int height, png_bytep* rows) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Writes the picture's PNG to an open stream; false when libpng fails.
bool write_png_stream(std::FILE* file, const rgb_image& picture) {
    std::vector<png_byte> rows(static_cast<std::size_t>(picture.width) * 3 * picture.height);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        rows[3 * i] = static_cast<png_byte>(picture.pixels[i].r);
        rows[3 * i + 1] = static_cast<png_byte>(picture.pixels[i].g);
        rows[3 * i + 2] = static_cast<png_byte>(picture.pixels[i].b);
    }
    std::vector<png_bytep> row_pointers(picture.height);
    for (int y = 0; y < picture.height; ++y) {
        row_pointers[y] = rows.data() + static_cast<std::size_t>(y) * picture.width * 3;
    }

    return write_png_rows(file, picture.width, picture.height, row_pointers.data());
}

}  // namespace

void write_png(const std::string& path, const rgb_image& picture) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                         &std::fclose);
    if (!file) {
        throw error(system_message(path));
    }
    if (!write_png_stream(file.get(), picture)) {
        throw error(path + ": cannot write PNG");
    }

    std::FILE* raw = file.release();
    bool flushed = std::fflush(raw) == 0;
    if (std::fclose(raw) != 0 || !flushed) {
        throw error(system_message(path));
    }
}

std::vector<std::uint8_t> encode_png(const rgb_image& picture) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* stream = ::open_memstream(&buffer, &size);
    if (!stream) {
        throw error(system_message("PNG in memory"));
    }
    bool written = write_png_stream(stream, picture);
    // The buffer and its size are valid only after the stream is closed.
    bool closed = std::fclose(stream) == 0;
    std::vector<std::uint8_t> bytes(buffer, buffer + (buffer ? size : 0));
    std::free(buffer);
    if (!written || !closed) {
        throw error("cannot make a PNG in memory");
    }
    return bytes;
}

}  // namespace zarnit
