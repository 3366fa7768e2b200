/*
 * Feeds broken, oversized and mislabelled pictures to the whole program and checks its exit status
 * and output. The helpers at the top build the files: one cuts a written picture in half, others
 * give a tiny file a header that declares another size, so a huge picture costs only a few bytes.
 * bad_inputs() pairs each function that makes a file with the message expected for it; the
 * parameterised test makes the file in a temporary directory, runs the program there and compares.
 * The last test is the counterpart, a picture under the wrong suffix that must still convert.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "support/picture_fixtures.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using namespace testing_support;
using bytes = std::vector<std::uint8_t>;

// Returns three bytes per pixel, so 256 pixels give 768 bytes. The generator starts from a fixed
// state, which makes the files the same on every run. Noise hardly compresses, so a picture made
// of it stays long enough for a cut to fall inside its pixel data.
bytes noisy_rgb(int pixel_count) {
    bytes samples;
    std::uint32_t state = 12345;
    for (int i = 0; i < pixel_count * 3; ++i) {
        state = state * 1103515245 + 12345;
        samples.push_back(static_cast<std::uint8_t>(state >> 16));
    }
    return samples;
}

// Lets `write` make a complete file at `path`, then replaces it with its first half, rounded down.
// The start of the file survives, so the format is still recognised and the reader fails later,
// inside that format's decoder.
void write_cut(const std::string& path, const std::function<void(const std::string&)>& write) {
    write(path);
    bytes whole = file_bytes(path);
    write_bytes(path, bytes(whole.begin(), whole.begin() + whole.size() / 2));
}

// Appends the highest byte first, as PNG stores its numbers: 100000 is 0x000186A0 and goes in as
// 00, 01, 86, A0.
void put_big_endian(bytes& data, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        data.push_back(value >> shift & 0xFF);
    }
}

// A PNG whose IHDR declares the size; the pixel data is that of one pixel.
bytes png_declaring(std::uint32_t width, std::uint32_t height) {
    bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    bytes header;
    put_big_endian(header, width);
    put_big_endian(header, height);
    // Bit depth 8 and the colour type, then zeros for the compression, filter and interlace
    // methods. With the two sizes this makes the 13 bytes that an IHDR chunk must have.
    header.insert(header.end(), {8, PNG_COLOR_TYPE_RGB, 0, 0, 0});
    for (const bytes& chunk :
         {png_chunk("IHDR", header),
          png_chunk("IDAT", {0x78, 0x01, 0x63, 0x60, 0x00, 0x00, 0x00, 0x04, 0x00, 0x01}),
          png_chunk("IEND", {})}) {
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    return file;
}

void write_gif_declaring(const std::string& path, int width, int height) {
    write_test_gif(path, {1, 1, {{0, 0, 0}, {255, 255, 255}}, {0}, false, false, -1});
    bytes gif = file_bytes(path);
    // Logical screen size at 6, then after the two-entry table the image descriptor at 19.
    for (std::size_t at : {std::size_t{6}, std::size_t{24}}) {
        // GIF stores sizes low byte first, width before height: 4097 is 0x1001 and becomes 01, 10.
        // The descriptor's separator and its left and top offsets fill bytes 19 to 23, which puts
        // its width at 24. Screen and frame get the same size, so they agree on what is declared.
        gif[at] = width & 0xFF;
        gif[at + 1] = width >> 8 & 0xFF;
        gif[at + 2] = height & 0xFF;
        gif[at + 3] = height >> 8 & 0xFF;
    }
    write_bytes(path, gif);
}

void write_jpeg_declaring(const std::string& path, int width, int height) {
    write_test_jpeg(path, 8, 8, 1, bytes(64, 0));
    bytes jpeg = file_bytes(path);
    // The bound keeps at + 8, the last byte written below, inside the file.
    for (std::size_t at = 0; at + 9 < jpeg.size(); ++at) {
        // FF C0 opens the frame header of a baseline JPEG. Two bytes of segment length and one of
        // sample precision follow, so the height starts at offset 5 and the width at 7, both high
        // byte first: 60000 is 0xEA60 and goes in as EA, 60. A progressive file has another marker
        // here and would stay unchanged.
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xC0) {
            jpeg[at + 5] = height >> 8 & 0xFF;
            jpeg[at + 6] = height & 0xFF;
            jpeg[at + 7] = width >> 8 & 0xFF;
            jpeg[at + 8] = width & 0xFF;
            break;
        }
    }
    write_bytes(path, jpeg);
}

// A progressive JPEG whose first scan comes 1001 times over: each repeat makes the decoder
// pass over the whole picture again.
void write_jpeg_with_endless_scans(const std::string& path) {
    write_test_jpeg(path, 8, 8, 1, bytes(64, 0), true);
    bytes jpeg = file_bytes(path);
    std::size_t scan = 0;
    // FF DA starts a scan. The loop has no bound of its own and relies on the fixture having
    // written one.
    while (!(jpeg[scan] == 0xFF && jpeg[scan + 1] == 0xDA)) {
        ++scan;
    }
    std::size_t end = scan + 2;
    // The scan ends at the next real marker. Within the compressed data FF 00 stands for a plain
    // FF byte, and FF D0 to FF D7 are restart markers, which belong to the scan; the mask 0xF8
    // covers those eight at once.
    while (!(jpeg[end] == 0xFF && jpeg[end + 1] != 0 && (jpeg[end + 1] & 0xF8) != 0xD0)) {
        ++end;
    }
    bytes first_scan(jpeg.begin() + scan, jpeg.begin() + end);
    // The original and 1000 copies make 1001 scans, one more than the reader's message allows. The
    // copies are identical, so inserting each at the same offset gives the same file as appending
    // them in turn.
    for (int i = 0; i < 1000; ++i) {
        jpeg.insert(jpeg.begin() + end, first_scan.begin(), first_scan.end());
    }
    write_bytes(path, jpeg);
}

// Always holds one padded 24-bit pixel, whatever size is declared. A negative height means rows
// stored from the top down; messages show it without the sign, so -100000 is reported as 100000.
bytes bmp_declaring(std::int32_t width, std::int32_t height) {
    return bmp_bytes({width, height, 24, 0, 40, {}, {}, {1, 2, 3, 0}});
}

// One case of the parameterised test. `file` is the bare name handed to the program, while `make`
// receives the full path in the temporary directory. `message` is the whole of the expected error
// output except its final newline.
struct bad_input {
    const char* name;
    std::string file;
    std::function<void(const std::string&)> make;
    std::string message;
};

// GoogleTest finds this overload by the argument's type and prints the short name in place of the
// raw bytes of the struct.
void PrintTo(const bad_input& input, std::ostream* out) {
    *out << input.name;
}

// The common end of the size messages; each case puts its own "(width x height" before it. The
// pixel limit equals 16384 x 4096, which is why 4097 rows of 16384 are already too many.
const std::string too_large = " pixels; at most 16384 a side and 67108864 in all)";

std::vector<bad_input> bad_inputs() {
    return {
        {"Missing", "missing.png", [](const std::string&) {},
         "missing.png: No such file or directory"},
        {"Directory", "folder.png",
         [](const std::string& p) { std::filesystem::create_directory(p); },
         "folder.png: Is a directory"},
        // A pipe would block the reader until someone writes to it.
        {"Fifo", "pipe.png", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); },
         "pipe.png: not a regular file"},
        {"Empty", "empty.png", [](const std::string& p) { write_bytes(p, {}); },
         "empty.png: empty file"},
        {"Text", "notes.png",
         [](const std::string& p) {
             write_bytes(p, {'h', 'e', 'l', 'l', 'o', '\n'});
         },
         "notes.png: not a PNG, JPEG, GIF or BMP picture"},
        {"OneByte", "tiny.gif", [](const std::string& p) { write_bytes(p, {'G'}); },
         "tiny.gif: not a PNG, JPEG, GIF or BMP picture"},
        {"TruncatedPng", "cut.png",
         [](const std::string& p) {
             write_cut(p, [](const std::string& q) {
                 write_test_png(q, {16, 16, PNG_COLOR_TYPE_RGB, 8, noisy_rgb(256), {}, {}, false});
             });
         },
         "cut.png: cannot read PNG picture: unexpected end of file"},
        {"TruncatedJpeg", "cut.jpg",
         [](const std::string& p) {
             write_cut(p,
                       [](const std::string& q) { write_test_jpeg(q, 16, 16, 3, noisy_rgb(256)); });
         },
         "cut.jpg: cannot read JPEG picture: Premature end of JPEG file"},
        {"TruncatedGif", "cut.gif",
         [](const std::string& p) {
             write_cut(p, [](const std::string& q) {
                 bytes noise = noisy_rgb(64);
                 write_test_gif(q, {16, 16, std::vector<rgb>(256, {1, 2, 3}),
                                    bytes(noise.begin(), noise.begin() + 256), false, false, -1});
             });
         },
         "cut.gif: cannot read GIF picture: unexpected end of file"},
        {"TruncatedBmp", "cut.bmp",
         [](const std::string& p) {
             write_cut(p, [](const std::string& q) {
                 // A row of 16 pixels takes 48 bytes, already a multiple of four, so the 768 noise
                 // bytes fill the picture without padding. Behind 54 bytes of headers that makes
                 // 822, of which the cut keeps 411.
                 write_bytes(q, bmp_bytes({16, 16, 24, 0, 40, {}, {}, noisy_rgb(256)}));
             });
         },
         "cut.bmp: cannot read BMP picture: unexpected end of file"},
        {"EndlessJpegScans", "scans.jpg", write_jpeg_with_endless_scans,
         "scans.jpg: cannot read JPEG picture: more than 1000 scans"},
        {"GifWithoutPicture", "none.gif",
         [](const std::string& p) {
             // The trailer 0x3B comes straight after the screen descriptor, so the file ends
             // properly but holds no frame.
             write_bytes(p, {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B});
         },
         "none.gif: cannot read GIF picture: no picture in the file"},
        {"RleBmp", "rle.bmp",
         [](const std::string& p) {
             // Compression 1 is run-length coding of 8-bit indices; the message repeats the number
             // from the header.
             write_bytes(p, bmp_bytes({1, 1, 8, 1, 40, {{0, 0, 0}}, {}, {0, 0}}));
         },
         "rle.bmp: cannot read BMP picture: unsupported compression 1"},
        {"ZeroWidthPng", "zero.png",
         [](const std::string& p) { write_bytes(p, png_declaring(0, 4)); },
         "zero.png: picture has no pixels (0 x 4)"},
        {"ZeroHeightGif", "zero.gif", [](const std::string& p) { write_gif_declaring(p, 4, 0); },
         "zero.gif: picture has no pixels (4 x 0)"},
        {"ZeroWidthBmp", "zero.bmp",
         [](const std::string& p) { write_bytes(p, bmp_declaring(0, 1)); },
         "zero.bmp: picture has no pixels (0 x 1)"},
        {"ZeroHeightJpeg", "zero.jpg", [](const std::string& p) { write_jpeg_declaring(p, 8, 0); },
         "zero.jpg: cannot read JPEG picture: Empty JPEG image (DNL not supported)"},
        {"HugePng", "huge.png",
         [](const std::string& p) { write_bytes(p, png_declaring(100000, 100000)); },
         "huge.png: picture too large (100000 x 100000" + too_large},
        {"HugeBmp", "huge.bmp",
         [](const std::string& p) { write_bytes(p, bmp_declaring(100000, -100000)); },
         "huge.bmp: picture too large (100000 x 100000" + too_large},
        {"HugeGif", "huge.gif", [](const std::string& p) { write_gif_declaring(p, 65535, 65535); },
         "huge.gif: picture too large (65535 x 65535" + too_large},
        // JPEG cannot declare more than 65535 a side; libjpeg itself stops at 65500.
        {"HugeJpeg", "huge.jpg",
         [](const std::string& p) { write_jpeg_declaring(p, 60000, 60000); },
         "huge.jpg: picture too large (60000 x 60000" + too_large},
        {"TooWideBmp", "wide.bmp",
         [](const std::string& p) { write_bytes(p, bmp_declaring(16385, 1)); },
         "wide.bmp: picture too large (16385 x 1" + too_large},
        // Both sides within their limit, one row more than the pixel count allows; the
        // file holds the data of one pixel, so the size is refused before any decoding.
        {"TooManyPixelsPng", "many.png",
         [](const std::string& p) { write_bytes(p, png_declaring(16384, 4097)); },
         "many.png: picture too large (16384 x 4097" + too_large},
        {"TooManyPixelsJpeg", "many.jpg",
         [](const std::string& p) { write_jpeg_declaring(p, 4097, 16384); },
         "many.jpg: picture too large (4097 x 16384" + too_large},
        {"TooManyPixelsGif", "many.gif",
         [](const std::string& p) { write_gif_declaring(p, 16384, 4097); },
         "many.gif: picture too large (16384 x 4097" + too_large},
        {"TooManyPixelsBmp", "many.bmp",
         [](const std::string& p) { write_bytes(p, bmp_declaring(4097, -16384)); },
         "many.bmp: picture too large (4097 x 16384" + too_large},
    };
}

class BadPicture : public testing::TestWithParam<bad_input> {};

// Every bad input ends the run with one line naming the file and exit status 2.
TEST_P(BadPicture, EndsTheRunWithOneLineNamingTheFile) {
    scoped_temp_dir dir;
    GetParam().make(dir.file(GetParam().file));
    // The program gets a relative name and runs inside the temporary directory, so the message
    // holds no path that changes from run to run.
    run_result run = run_zarnit({GetParam().file}, dir.path().string());
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.err, GetParam().message + "\n");
    EXPECT_EQ(run.out, "");
}

// The case name becomes the end of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Intake, BadPicture, testing::ValuesIn(bad_inputs()),
                         [](const auto& info) { return std::string(info.param.name); });

// A PNG under a .jpg name must convert without any complaint, since the content alone settles the
// format.
TEST(GoodPicture, MislabelledPictureConvertsThroughTheProgram) {
    scoped_temp_dir dir;
    write_test_png(
        dir.file("photo.jpg"),
        {8, 8, PNG_COLOR_TYPE_RGB, 8, std::vector<std::uint8_t>(8 * 8 * 3, 1), {}, {}, false});
    run_result run = run_zarnit({"photo.jpg"}, dir.path().string());
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace zarnit
