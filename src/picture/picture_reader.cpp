/*
 * Turns a path or a block of bytes into RGB pixels. The entry points put their source in a local
 * picture_file, which closes on return or throw, and share one path that detects the format,
 * rewinds and calls the matching decoder. The least size reaches only the JPEG decoder.
 */
#include "picture/picture_reader.h"

#include <array>
#include <cstdint>

#include "common/error.h"
#include "picture/bmp_reader.h"
#include "picture/gif_reader.h"
#include "picture/jpeg_reader.h"
#include "picture/picture_file.h"
#include "picture/picture_format.h"
#include "picture/png_reader.h"

namespace zarnit {
namespace {

picture_format read_format(picture_file& file) {
    std::array<std::uint8_t, picture_signature_size> head{};
    // Fewer than 8 bytes is no error here: got bounds the span passed on, so the zero padding of
    // head is never compared.
    std::size_t got = std::fread(head.data(), 1, head.size(), file.stream());
    if (std::ferror(file.stream())) {
        throw error(system_message(file.path()));
    }
    if (got == 0) {
        throw error(file.path() + ": empty file");
    }
    // The decoders start at the first byte, so the signature just consumed must be readable again.
    file.rewind();
    return detect_picture_format({head.data(), got});
}

rgb_image read_open_picture(picture_file& file, decode_size at_least) {
    const std::string& path = file.path();
    switch (read_format(file)) {
        case picture_format::png:
            return read_png(file);
        case picture_format::jpeg:
            return read_jpeg(file, at_least.width, at_least.height);
        case picture_format::gif:
            return read_gif(file);
        case picture_format::bmp:
            return read_bmp(file);
        case picture_format::unknown:
            break;
    }
    throw error(path + ": not a PNG, JPEG, GIF or BMP picture");
}

}  // namespace

rgb_image read_picture(const std::string& path) {
    // 0 x 0 makes read_jpeg use denominator 1, the whole picture.
    return read_picture(path, decode_size{});
}

rgb_image read_picture(const std::string& path, decode_size at_least) {
    picture_file file(path);
    return read_open_picture(file, at_least);
}

rgb_image read_picture_bytes(const std::string& name, std::span<const std::uint8_t> bytes,
                             decode_size at_least) {
    picture_file file(name, bytes);
    return read_open_picture(file, at_least);
}

}  // namespace zarnit
