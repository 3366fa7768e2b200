// Writes the starting corpora of the fuzzers into the folder given as the only argument:
// picture_intake/ gets tiny valid PNG, JPEG, GIF and BMP files of every kind the readers
// tell apart (written by the tests' fixture writers), command_line/ gets argument vectors,
// each argument followed by a NUL byte, editor_file/ one file of every editor layout,
// crunched_data/ crunched segments, sid_tune/ PSID tunes of versions 1 and 2.

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "crunch/cruncher.h"
#include "formats/editor_file.h"
#include "support/picture_fixtures.h"
#include "support/test_support.h"

namespace {

using namespace zarnit::testing_support;
using bytes = std::vector<std::uint8_t>;
using zarnit::rgb;

// The product is cut to its low byte, so long ramps wrap round: with step 7, sample 36 is 252 and
// sample 37 is 259 - 256 = 3. The same arguments give the same bytes, which keeps the seeds equal
// from run to run.
bytes ramp(std::size_t count, int step) {
    bytes samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::uint8_t>(i * step);
    }
    return samples;
}

// Every palette index in the seeds that use this table must stay in 0-3.
const std::vector<rgb> four_colours = {{0, 0, 0}, {255, 255, 255}, {136, 0, 0}, {170, 255, 238}};

void write_png_seeds(const std::string& folder) {
    // The sample count has to match the header fields: 4 x 4 pixels of three one-byte channels are
    // 48 bytes. The 16-bit pictures below need two bytes for each channel.
    write_test_png(folder + "/rgb.png", {4, 4, PNG_COLOR_TYPE_RGB, 8, ramp(48, 5), {}, {}, false});
    // Nine pixels a side is the least that gives the first pass of PNG interlacing, which takes
    // every eighth column and row, more than one pixel in both directions.
    write_test_png(folder + "/rgb16-interlaced.png",
                   {9, 9, PNG_COLOR_TYPE_RGB, 16, ramp(9 * 9 * 6, 3), {}, {}, true});
    // Four pixels of two bits fill one byte, so four bytes make four rows. The second is 27,
    // binary 00 01 10 11, and so holds the indices 0, 1, 2, 3.
    write_test_png(folder + "/palette2.png",
                   {4, 4, PNG_COLOR_TYPE_PALETTE, 2, ramp(4, 27), four_colours, {}, false});
    // One bit for each pixel: each byte is a row of eight, and the second row is the inverse of
    // the first.
    write_test_png(folder + "/grey1.png",
                   {8, 2, PNG_COLOR_TYPE_GRAY, 1, {0xA5, 0x5A}, {}, {}, false});
    write_test_png(folder + "/grey16.png",
                   {3, 3, PNG_COLOR_TYPE_GRAY, 16, ramp(18, 14), {}, {}, false});
    write_test_png(folder + "/palette-trns.png",
                   {2, 2, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2, 3}, four_colours, {0}, false});
    // The fourth byte of each pixel is its alpha: 48, 112, 176 and 240, so all four pixels are
    // partly transparent.
    write_test_png(folder + "/rgba.png",
                   {2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, ramp(16, 16), {}, {}, false});
}

// The sample count is width x height x components, with one, three or four components. The 9 x 7
// picture does not fill whole 8 x 8 blocks, so a reader has to drop the padding at its edges.
void write_jpeg_seeds(const std::string& folder) {
    write_test_jpeg(folder + "/rgb.jpg", 8, 8, 3, ramp(8 * 8 * 3, 7));
    write_test_jpeg(folder + "/grey.jpg", 9, 7, 1, ramp(9 * 7, 4));
    write_test_jpeg(folder + "/progressive.jpg", 16, 16, 3, ramp(16 * 16 * 3, 11), true);
    write_test_jpeg(folder + "/cmyk.jpg", 8, 8, 4, ramp(8 * 8 * 4, 9));
}

bytes four_colour_indices(std::size_t count) {
    bytes indices = ramp(count, 1);
    for (std::uint8_t& index : indices) {
        // Keeping the low two bits makes the ramp repeat 0, 1, 2, 3, which fits the palette of
        // four entries.
        index &= 3;
    }
    return indices;
}

void write_gif_seeds(const std::string& folder) {
    write_test_gif(folder + "/global.gif",
                   {4, 4, four_colours, four_colour_indices(16), false, false, -1});
    // Interlaced GIF rows come as 0, 8, then 4, then 2, 6, then the odd ones; nine rows are the
    // fewest that give the first pass a second row.
    write_test_gif(folder + "/interlaced-local.gif",
                   {8, 9, four_colours, four_colour_indices(72), true, true, 2});
}

void write_bmp_seeds(const std::string& folder) {
    // Rows are padded to four bytes.
    write_bytes(folder + "/rgb24.bmp", bmp_bytes({3, 2, 24, 0, 40, {}, {}, ramp(24, 9)}));
    // A negative height means that the top row is stored first. Each row has 2 x 3 = 6 bytes and
    // two of padding, so two rows take 16.
    write_bytes(folder + "/top-down.bmp", bmp_bytes({2, -2, 24, 0, 40, {}, {}, ramp(16, 13)}));
    write_bytes(folder + "/palette8.bmp",
                bmp_bytes({4, 2, 8, 0, 40, four_colours, {}, {0, 1, 2, 3, 3, 2, 1, 0}}));
    // Two pixels share a byte, the high half first: 0x01, 0x23, 0x30 are the indices 0, 1, 2, 3,
    // 3. The spare half byte and the last byte are padding.
    write_bytes(folder + "/palette4.bmp",
                bmp_bytes({5, 1, 4, 0, 40, four_colours, {}, {0x01, 0x23, 0x30, 0x00}}));
    // Nine one-bit pixels need a second byte, of which only the top bit counts; two more bytes pad
    // the row to four.
    write_bytes(folder + "/palette1.bmp",
                bmp_bytes({9, 1, 1, 0, 40, {{0, 0, 0}, {255, 255, 255}}, {}, {0xA5, 0x80, 0, 0}}));
    // Pixels are little-endian with five bits a channel: 0x7C1F is full red and blue, 0x03E0 full
    // green.
    write_bytes(folder + "/rgb16.bmp",
                bmp_bytes({2, 1, 16, 0, 40, {}, {}, {0x1F, 0x7C, 0xE0, 0x03}}));
    // Compression 3 takes the channels from the masks for red, green and blue. The bytes 1, 2, 3,
    // 0 read as 0x00030201, so red is 3, green 2 and blue 1.
    write_bytes(folder + "/bitfields32.bmp",
                bmp_bytes({1, 1, 32, 3, 40, {}, {0xFF0000, 0xFF00, 0xFF}, {1, 2, 3, 0}}));
    write_bytes(folder + "/v5-header.bmp", bmp_bytes({1, 1, 24, 0, 124, {}, {}, {9, 8, 7, 0}}));
}

/// One file of every editor layout, written from a picture of patterned bytes; the
/// variants that zarnit only reads are cut from the written files.
void write_editor_file_seeds(const std::string& folder) {
    using zarnit::display_mode;
    using zarnit::editor_format;
    // Builds a picture of 40 x 25 cells. The bitmap has eight bytes for each cell, 8000 in all,
    // and its step differs between the two frames of an interlaced picture, so that a mix-up of
    // the frames would show.
    auto picture_of = [](display_mode mode, bool interlace) {
        zarnit::c64_picture picture;
        picture.mode = mode;
        picture.interlace = interlace;
        picture.columns = 40;
        picture.rows = 25;
        picture.border = 3;
        for (int frame = 0; frame < (interlace ? 2 : 1); ++frame) {
            picture.frames[frame].bitmap = ramp(8000, 3 + frame);
            // FLI has a screen for each of the eight lines of a cell, 8 x 1024 bytes; the other
            // modes have one byte for each cell.
            picture.frames[frame].screen = ramp(mode == display_mode::fli ? 8192 : 1000, 5);
            picture.frames[frame].background = 6;
        }
        if (mode != display_mode::hires) {
            picture.color_ram = ramp(1000, 7);
        }
        return picture;
    };
    zarnit::c64_picture multicolor = picture_of(display_mode::multicolor, false);
    zarnit::c64_picture hires = picture_of(display_mode::hires, false);
    zarnit::c64_picture fli = picture_of(display_mode::fli, false);
    zarnit::c64_picture mci = picture_of(display_mode::multicolor, true);
    write_bytes(folder + "/koala.kla",
                zarnit::editor_file_bytes(multicolor, editor_format::koala, ""));
    write_bytes(folder + "/advanced.ocp",
                zarnit::editor_file_bytes(multicolor, editor_format::advanced_art_studio, ""));
    bytes art = zarnit::editor_file_bytes(hires, editor_format::art_studio, "");
    write_bytes(folder + "/art-studio.art", art);
    // 9002 bytes are room for a two-byte load address, 8000 bitmap bytes and 1000 screen bytes.
    // The cut happens in place, so the full file has to be written first.
    art.resize(9002);
    write_bytes(folder + "/art-studio-short.art", art);
    // One value for each of the 25 x 8 = 200 picture lines. picture_of does not set them, so this
    // must come before the file is built.
    fli.line_backgrounds = ramp(200, 1);
    bytes bml = zarnit::editor_file_bytes(fli, editor_format::fli_graph, "");
    write_bytes(folder + "/fli-graph.bml", bml);
    // The load address takes two bytes, so offset 0x102 of the file lies 0x100 past the address it
    // loads to. Starting at 0x100 leaves two bytes in front of that data, which the new load
    // address overwrites, low byte first.
    bytes at_3c00(bml.begin() + 0x100, bml.end());  // from $3C00 on, after a load address
    at_3c00[0] = 0x00;
    at_3c00[1] = 0x3C;
    write_bytes(folder + "/fli-3c00.fli", at_3c00);
    write_bytes(folder + "/true-paint.mci",
                zarnit::editor_file_bytes(mci, editor_format::true_paint, ""));
}

void write_argument_vector(const std::string& path, const std::vector<std::string>& arguments) {
    bytes vector;
    for (const std::string& argument : arguments) {
        vector.insert(vector.end(), argument.begin(), argument.end());
        // The last argument gets its NUL too. split_arguments in the command-line fuzzer adds no
        // empty argument for it, and an empty argument would survive as a lone NUL.
        vector.push_back(0);
    }
    write_bytes(path, vector);
}

void write_command_line_seeds(const std::string& folder) {
    // The first entry of each line is the invocation path. Among the values are all the number
    // forms the fuzzer's reference reading knows: 0x0b is 11, 0b101 is 5, 0o17 is 15, and
    // -2147483648 is the lowest it accepts. One line ends in an option without its value, and some
    // name no file, which can lead the fuzzer into the entry's printing paths.
    const std::vector<std::vector<std::string>> command_lines = {
        {"zarnit"},
        {"./bin/zarnit", "-mc", "-bg", "0x0b", "pic.png"},
        {"zarnit", "-fli", "-border", "-0", "-y", "0b101", "a.gif", "b.bmp"},
        {"/usr/bin/zarnit", "-e", "-e2", "-s", "-u", "-d", "-p", "-h", "x.jpg"},
        {"zarnit", "-mci", "-ass", "-y", "-2147483648", "--help"},
        {"zarnit", "-y", "0o17", "-bg"},
        {"c:\\tools|zarnit", "-help", "-nonsense"},
    };
    int number = 0;
    for (const auto& arguments : command_lines) {
        write_argument_vector(folder + "/arguments-" + std::to_string(++number), arguments);
    }
}

}  // namespace

// Requests for the studio's service: a method byte, a path byte, the query, '\n', the body.
void write_studio_request_seeds(const std::string& folder) {
    // Where a request starts with a zero byte, the explicit length of 2 is needed: built from a
    // plain literal, the string would end before that byte. The chunked request splits the body
    // GIF89a into two chunks, with a chunk extension and a trailer.
    const std::vector<std::string> requests = {
        std::string("\0\0", 2),
        std::string("\0\x03", 2) + "picture=@&mode=multicolor&dither=bayer4",
        std::string("\0\x03", 2) + "picture=@&mode=escos-multicolor&scale=fill&gamma=0.5",
        std::string("\0\x03", 2) + "picture=@&mode=mci&brightness=-0.2&contrast=2&client=a",
        std::string("\0\x04", 2) + "picture=@&mode=fli&border=0x0f",
        std::string("\0\x05", 2) + "picture=@&kind=preview&mode=asslace",
        std::string("\0\x05", 2) + "picture=@&kind=editor&mode=hires",
        std::string("\x01\x02", 2) + "name=x.gif\nGIF89a",
        std::string("\0\x09", 2) + "/api/preview",
        // Raw HTTP, as a client sends it to 127.0.0.1:8080.
        "\xFFGET /api/preview?picture=@&mode=hires HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n",
        "\xFFPOST /api/picture?name=x.gif HTTP/1.1\r\nHost: localhost:8080\r\n"
        "Origin: http://localhost:8080\r\nContent-Type: application/octet-stream\r\n"
        "Transfer-Encoding: chunked\r\n\r\n3\r\nGIF\r\n3;ext=1\r\n89a\r\n0\r\nX-T: 1\r\n\r\n",
        "\xFFPOST /api/picture?name=x.png HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n"
        "Content-Type: application/octet-stream\r\nContent-Encoding: gzip\r\n"
        "Content-Length: 4\r\n\r\n\x1f\x8b\x08\x00",
        "\xFFPOST /api/picture HTTP/1.1\r\nHost: evil.example:8080\r\n"
        "Origin: http://evil.example\r\nContent-Type: text/plain\r\nContent-Length: 3\r\n\r\nabc",
        "\xFFPOST /api/picture HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nTransfer-Encoding: gzip, "
        "chunked\r\nContent-Length: 99999999999\r\n\r\n",
    };
    int number = 0;
    for (const std::string& request : requests) {
        std::FILE* file =
            std::fopen((folder + "/request" + std::to_string(number++)).c_str(), "wb");
        if (file) {
            // The length comes from the string, since a request may hold zero bytes.
            std::fwrite(request.data(), 1, request.size(), file);
            std::fclose(file);
        }
    }
}

// Crunched data of a few segments: repeats, runs and bytes that do not repeat (a few values
// much more often than others, for the tables of literal bytes).
void write_crunched_data_seeds(const std::string& folder) {
    std::vector<std::uint8_t> mixed;
    for (int i = 0; i < 3000; ++i) {
        // Six bytes in seven stay below 40. The seventh is cut to its low byte: i = 7 gives 259 -
        // 256 = 3, and each further one adds 3. As 3 is odd and there are 429 of them, every byte
        // value occurs.
        mixed.push_back(static_cast<std::uint8_t>(i % 7 == 0 ? i * 37 : i % 40));
    }
    write_bytes(folder + "/mixed.bin", zarnit::crunch_segments({{0x2000, mixed}}));
    // The first segment repeats a group of three bytes, the second is a run of one value. Their
    // addresses lie far apart, so the data holds two separate segments.
    write_bytes(folder + "/segments.bin",
                zarnit::crunch_segments({{0x0801, {1, 2, 3, 1, 2, 3, 1, 2, 3}},
                                         {0x4000, std::vector<std::uint8_t>(1000, 6)}}));
}

// PSID tunes: version 2 with the load address in the header, version 1 with it in the data.
void write_sid_tune_seeds(const std::string& folder) {
    // Header words are big-endian: version 2, data at 0x7c, load and init address $1000, play
    // address $1003, two songs, start song 1. The resize fills the rest of the header with zeros
    // up to the data offset, so the two must agree.
    std::vector<std::uint8_t> v2{'P',  'S',  'I',  'D',  0,    2, 0, 0x7c, 0x10,
                                 0x00, 0x10, 0x00, 0x10, 0x03, 0, 2, 0,    1};
    v2.resize(0x7c, 0);
    // 6502 code: LDA #$00 and RTS take three bytes, which puts the play routine, INC $1100 and
    // RTS, at $1003 as the header says.
    v2.insert(v2.end(), {0xa9, 0x00, 0x60, 0xee, 0x00, 0x11, 0x60});
    write_bytes(folder + "/version2.sid", v2);
    std::vector<std::uint8_t> v1{'P', 'S', 'I', 'D',  0,    1, 0, 0x76, 0,
                                 0,   0,   0,   0x90, 0x03, 0, 1, 0,    1};
    v1.resize(0x76, 0);
    // The load field of this header is 0, so the data starts with the address, low byte first:
    // $9000. Four RTS follow, and the play address $9003 is the last of them.
    v1.insert(v1.end(), {0x00, 0x90, 0x60, 0x60, 0x60, 0x60});
    write_bytes(folder + "/version1.sid", v1);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    // Any exception ends the run with its message and status 2; the files written up to then stay.
    try {
        std::string pictures = std::string(argv[1]) + "/picture_intake";
        std::string command_lines = std::string(argv[1]) + "/command_line";
        std::string studio_requests = std::string(argv[1]) + "/studio_request";
        // Each folder has to exist before its writer runs, since the writers only open files in
        // it. Folders that are already there are accepted, so the corpora can be written again in
        // place.
        std::filesystem::create_directories(pictures);
        std::filesystem::create_directories(command_lines);
        std::string editor_files = std::string(argv[1]) + "/editor_file";
        std::filesystem::create_directories(editor_files);
        write_editor_file_seeds(editor_files);
        std::filesystem::create_directories(studio_requests);
        write_png_seeds(pictures);
        write_jpeg_seeds(pictures);
        write_gif_seeds(pictures);
        write_bmp_seeds(pictures);
        write_command_line_seeds(command_lines);
        write_studio_request_seeds(studio_requests);
        std::string crunched = std::string(argv[1]) + "/crunched_data";
        std::filesystem::create_directories(crunched);
        write_crunched_data_seeds(crunched);
        std::string tunes = std::string(argv[1]) + "/sid_tune";
        std::filesystem::create_directories(tunes);
        write_sid_tune_seeds(tunes);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 2;
    }
    return 0;
}
