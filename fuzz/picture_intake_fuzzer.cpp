// Feeds arbitrary bytes to the picture intake as a file: the reader that its content selects
// (PNG, JPEG, GIF or BMP), the width halving of -e and the quantisation to the 16 colours.
//
// Besides crashes, leaks and unbounded allocations it checks what must hold for any file:
// a refused file gives one line that starts with the file name, and a read picture has a
// size within the limits, all of its pixels, channels in 0-255 and colour indices in 0-15.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "color/palette.h"
#include "common/error.h"
#include "common/indexed_image.h"
#include "picture/picture_limits.h"
#include "picture/picture_reader.h"
#include "picture/width_halving.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "picture_intake_fuzzer: %s: %s\n", what, detail.c_str());
    std::abort();
}

// One file per fuzzing process, rewritten for every input, in a folder of its own that goes
// when the process ends. Memory-backed /dev/shm keeps the rewriting cheap where it exists.
class input_file {
public:
    input_file() {
        std::string base = std::filesystem::is_directory("/dev/shm")
                               ? "/dev/shm"
                               : std::filesystem::temp_directory_path().string();
        std::string pattern = base + "/zarnit-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            fail("cannot create a folder for the input", pattern);
        }
        m_folder = pattern;
        m_path = m_folder + "/input";
    }
    ~input_file() {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    input_file(const input_file&) = delete;
    input_file& operator=(const input_file&) = delete;

    const std::string& path() const { return m_path; }

    void write(const std::uint8_t* data, std::size_t size) const {
        std::FILE* file = std::fopen(m_path.c_str(), "wb");
        if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
            fail("cannot write the input", m_path);
        }
    }

private:
    std::string m_folder;
    std::string m_path;
};

void check_message(const zarnit::error& refusal, const std::string& path) {
    std::string message = refusal.what();
    if (message.compare(0, path.size() + 2, path + ": ") != 0 ||
        message.size() == path.size() + 2) {
        fail("message does not name the file", message);
    }
    if (message.find('\n') != std::string::npos) {
        fail("message of more than one line", message);
    }
}

void check_picture(const zarnit::rgb_image& picture) {
    if (picture.width < 1 || picture.height < 1 || picture.width > zarnit::max_picture_side ||
        picture.height > zarnit::max_picture_side ||
        std::int64_t{picture.width} * picture.height > zarnit::max_picture_pixels) {
        fail("picture size outside the limits",
             std::to_string(picture.width) + " x " + std::to_string(picture.height));
    }
    if (picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height) {
        fail("pixel count differs from the size", std::to_string(picture.pixels.size()));
    }
    for (const zarnit::rgb& pixel : picture.pixels) {
        for (int channel : {pixel.r, pixel.g, pixel.b}) {
            if (channel < 0 || channel > 255) {
                fail("channel outside 0-255", std::to_string(channel));
            }
        }
    }
}

void check_quantised(const zarnit::indexed_image& image, const zarnit::rgb_image& picture) {
    if (image.width() != picture.width || image.height() != picture.height) {
        fail("quantised picture of another size", std::to_string(image.width()));
    }
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.at(x, y) < 0 || image.at(x, y) > 15) {
                fail("colour index outside 0-15", std::to_string(image.at(x, y)));
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const input_file input;
    input.write(data, size);
    zarnit::rgb_image picture;
    try {
        picture = zarnit::read_picture(input.path());
    } catch (const zarnit::error& refusal) {
        check_message(refusal, input.path());
        return 0;
    }
    check_picture(picture);
    check_quantised(zarnit::convert_to_64_colors(picture), picture);
    zarnit::rgb_image halved = zarnit::halve_width(picture);
    if (halved.width != picture.width / 2 || halved.height != picture.height ||
        halved.pixels.size() != static_cast<std::size_t>(halved.width) * halved.height) {
        fail("halved picture of the wrong size", std::to_string(halved.width));
    }
    zarnit::convert_to_64_colors(halved);
    return 0;
}
