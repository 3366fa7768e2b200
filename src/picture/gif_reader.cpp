#include "picture/gif_reader.h"

#include <gif_lib.h>

#include <cstdint>
#include <vector>

#include "picture/picture_limits.h"
#include "picture/reader_support.h"

namespace zarnit {
namespace {

struct gif_source {
    std::FILE* file = nullptr;
    bool hit_end = false;
};

// giflib reads through this; a short read is remembered so that the error can say
// "unexpected end of file" rather than giflib's generic read failure.
int read_from_file(GifFileType* gif, GifByteType* buffer, int length) {
    auto* source = static_cast<gif_source*>(gif->UserData);
    std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(length), source->file);
    if (got < static_cast<std::size_t>(length)) {
        source->hit_end = true;
    }
    return static_cast<int>(got);
}

// giflib never exits or prints; it returns GIF_ERROR and keeps an error code.
class gif_decoder {
public:
    gif_decoder(const std::string& path, std::FILE* file) : m_path(path) {
        m_source.file = file;
        int code = 0;
        m_gif = DGifOpen(&m_source, read_from_file, &code);
        if (!m_gif) {
            fail(code);
        }
    }
    ~gif_decoder() {
        // The stream belongs to the caller: DGifOpen with a read function never closes it.
        int ignored = 0;
        DGifCloseFile(m_gif, &ignored);
    }
    gif_decoder(const gif_decoder&) = delete;
    gif_decoder& operator=(const gif_decoder&) = delete;

    GifFileType* operator->() const { return m_gif; }

    void check(int result) const {
        if (result == GIF_ERROR) {
            fail(m_gif->Error);
        }
    }

    [[noreturn]] void fail(int code) const {
        throw_unreadable(m_path, "GIF",
                         m_source.hit_end ? "unexpected end of file" : GifErrorString(code));
    }

private:
    std::string m_path;
    gif_source m_source;
    GifFileType* m_gif = nullptr;
};

void skip_extension(const gif_decoder& gif) {
    int code = 0;
    GifByteType* block = nullptr;
    gif.check(DGifGetExtension(gif.operator->(), &code, &block));
    while (block) {
        gif.check(DGifGetExtensionNext(gif.operator->(), &block));
    }
}

// The rows of an interlaced frame arrive in four passes: every 8th row from 0, every 8th
// from 4, every 4th from 2, every 2nd from 1.
std::vector<int> row_order(int height, bool interlaced) {
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) {
            order.push_back(y);
        }
        return order;
    }
    static constexpr int starts[] = {0, 4, 2, 1};
    static constexpr int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = starts[pass]; y < height; y += steps[pass]) {
            order.push_back(y);
        }
    }
    return order;
}

std::vector<GifPixelType> read_indices(const gif_decoder& gif, int width, int height) {
    std::vector<GifPixelType> indices(static_cast<std::size_t>(width) * height);
    for (int y : row_order(height, gif->Image.Interlace)) {
        gif.check(DGifGetLine(gif.operator->(),
                              indices.data() + static_cast<std::size_t>(y) * width, width));
    }
    return indices;
}

// An index past the end of the colour table is shown black; the table never holds it.
rgb_image expand_through_palette(const std::vector<GifPixelType>& indices, int width, int height,
                                 const ColorMapObject& map) {
    rgb_image picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] < map.ColorCount) {
            const GifColorType& color = map.Colors[indices[i]];
            picture.pixels[i] = {color.Red, color.Green, color.Blue};
        }
    }
    return picture;
}

}  // namespace

// Only the first frame is read, at its own size; the logical screen around it and any
// transparency are not used: a transparent pixel shows its colour table entry.
rgb_image read_gif(picture_file& file) {
    const std::string& path = file.path();
    gif_decoder gif(path, file.stream());
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        gif.check(DGifGetRecordType(gif.operator->(), &record));
        if (record == TERMINATE_RECORD_TYPE) {
            throw_unreadable(path, "GIF", "no picture in the file");
        }
        if (record == EXTENSION_RECORD_TYPE) {
            skip_extension(gif);
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) {
            throw_unreadable(path, "GIF", "unknown record");
        }
        gif.check(DGifGetImageDesc(gif.operator->()));
        int width = gif->Image.Width;
        int height = gif->Image.Height;
        check_picture_size(path, width, height);
        const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
        if (!map) {
            throw_unreadable(path, "GIF", "no colour table");
        }
        return expand_through_palette(read_indices(gif, width, height), width, height, *map);
    }
}

}  // namespace zarnit
