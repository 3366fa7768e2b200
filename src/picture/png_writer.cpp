#include "picture/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include "common/error.h"
#include "common/output_set.h"

namespace zarnit {
namespace {

[[noreturn]] void on_png_error(png_structp png, png_const_charp) {
    std::longjmp(png_jmpbuf(png), 1);
}

void on_png_warning(png_structp, png_const_charp) {}

/// Where libpng's output goes, and the system's reason when a write failed.
struct png_sink {
    std::FILE* file = nullptr;
    int write_errno = 0;
};

void write_to_sink(png_structp png, png_bytep data, std::size_t length) {
    auto* sink = static_cast<png_sink*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, sink->file) != length) {
        sink->write_errno = errno;
        png_error(png, "write failed");
    }
}

// Flushing is left to the staged file, which reports its failure.
void flush_nothing(png_structp) {}

// Kept free of C++ objects: libpng reports errors by longjmp. With a palette, each row holds
// a byte per pixel that indexes it; else three bytes of red, green and blue.
bool write_png_rows(png_sink* sink, int width, int height, png_bytep* rows,
                    const png_color* palette, int palette_size) {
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
    png_set_write_fn(png, sink, write_to_sink, flush_nothing);
    // zlib's level 3 compresses these pictures of few colours within a tenth of its default
    // and takes half the time.
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, width, height, 8, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette) {
        png_set_PLTE(png, info, palette, palette_size);
    }
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The picture's colours as a PNG palette and each pixel's index into it; nothing when it
// holds more colours than a palette can.
bool index_colors(const rgb_image& picture, std::vector<png_color>& palette,
                  std::vector<png_byte>& indices) {
    std::unordered_map<std::uint32_t, png_byte> index_of;
    indices.resize(picture.pixels.size());
    std::uint32_t last = 0xFFFFFFFF;
    png_byte last_index = 0;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const rgb& p = picture.pixels[i];
        std::uint32_t packed = static_cast<std::uint32_t>(p.r) << 16 |
                               static_cast<std::uint32_t>(p.g) << 8 | p.b;
        if (packed != last) {
            auto [at, added] = index_of.try_emplace(packed, static_cast<png_byte>(palette.size()));
            if (added) {
                if (palette.size() == 256) {
                    return false;
                }
                palette.push_back(png_color{p.r, p.g, p.b});
            }
            last = packed;
            last_index = at->second;
        }
        indices[i] = last_index;
    }
    return true;
}

// Writes the picture's PNG to the sink; false when libpng or a write fails. A picture of at
// most 256 colours is written with a palette: a third of the data to compress.
bool write_png_picture(png_sink* sink, const rgb_image& picture) {
    std::vector<png_color> palette;
    std::vector<png_byte> rows;
    int channels = 1;
    if (!index_colors(picture, palette, rows)) {
        palette.clear();
        channels = 3;
        rows.resize(picture.pixels.size() * 3);
        for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
            rows[3 * i] = static_cast<png_byte>(picture.pixels[i].r);
            rows[3 * i + 1] = static_cast<png_byte>(picture.pixels[i].g);
            rows[3 * i + 2] = static_cast<png_byte>(picture.pixels[i].b);
        }
    }
    std::vector<png_bytep> row_pointers(picture.height);
    for (int y = 0; y < picture.height; ++y) {
        row_pointers[y] = rows.data() + static_cast<std::size_t>(y) * picture.width * channels;
    }
    return write_png_rows(sink, picture.width, picture.height, row_pointers.data(),
                          palette.empty() ? nullptr : palette.data(),
                          static_cast<int>(palette.size()));
}

}  // namespace

void write_png(output_file& file, const rgb_image& picture) {
    png_sink sink{file.stream()};
    if (!write_png_picture(&sink, picture)) {
        if (sink.write_errno != 0) {
            errno = sink.write_errno;
            throw error(system_message(file.path()));
        }
        throw error(file.path() + ": cannot write PNG");
    }
}

void write_png(const std::string& path, const rgb_image& picture) {
    output_set outputs;
    write_png(outputs.open(path), picture);
    outputs.commit();
}

std::vector<std::uint8_t> encode_png(const rgb_image& picture) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* stream = ::open_memstream(&buffer, &size);
    if (!stream) {
        throw error(system_message("PNG in memory"));
    }
    png_sink sink{stream};
    bool written = write_png_picture(&sink, picture);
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
