// Peak memory of whole zarnit runs at the size limits (16384 x 4096 pixels), measured with
// /usr/bin/time -v, and printed. Usage: memory_bench [case name...]
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "color/palette.h"

namespace {

constexpr int width = 16384;
constexpr int height = 4096;

/// Writes a PNG row by row, so that the bench itself stays small; `color_at` gives the
/// palette index of each pixel.
bool write_big_png(const std::string& path, const std::function<int(int, int)>& color_at) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            zarnit::rgb color = zarnit::get_c64_rgb(color_at(x, y));
            row[3 * x] = static_cast<png_byte>(color.r);
            row[3 * x + 1] = static_cast<png_byte>(color.g);
            row[3 * x + 2] = static_cast<png_byte>(color.b);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

struct memory_case {
    const char* name;
    const char* options;
    std::function<int(int, int)> color_at;
};

/// The "Maximum resident set size" line of /usr/bin/time -v, in kilobytes; -1 when missing.
long peak_kilobytes(const std::string& report) {
    std::FILE* in = std::fopen(report.c_str(), "r");
    if (!in) {
        return -1;
    }
    char line[512];
    long peak = -1;
    while (std::fgets(line, sizeof line, in)) {
        std::sscanf(line, " Maximum resident set size (kbytes): %ld", &peak);
    }
    std::fclose(in);
    return peak;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<memory_case> cases = {
        // Two colours per cell, a pattern of 16 distinct 8 x 1 cells: -u -y 1 keeps 8.4
        // million cells of which 16 are unique.
        {"unique-y1", "-u -y 1",
         [](int x, int y) { return ((x / 8 + y) % 16 == 0) ? 1 : (x ^ y) & 1; }},
        {"hires", "-h",
         [](int x, int y) { return ((x / 8 + y / 8) % 2 == 0) ? (x ^ y) & 1 : 6 + ((x + y) & 1); }},
        {"multicolor", "-mc", [](int x, int y) { return (x / 2 + y) % 4; }},
    };
    std::string dir = (std::filesystem::temp_directory_path() / "zarnit-memory-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    std::printf("%-12s %-10s %12s  %s\n", "case", "options", "peak MB", "exit");
    for (const memory_case& c : cases) {
        bool wanted = argc < 2;
        for (int i = 1; i < argc; ++i) {
            wanted = wanted || c.name == std::string(argv[i]);
        }
        if (!wanted) {
            continue;
        }
        std::string picture = dir + "/" + c.name + ".png";
        if (!write_big_png(picture, c.color_at)) {
            std::fprintf(stderr, "cannot write %s\n", picture.c_str());
            return 1;
        }
        std::string report = dir + "/time.txt";
        std::string command = "/usr/bin/time -v -o '" + report + "' '" ZARNIT_BINARY "' " +
                              c.options + " '" + picture + "' > /dev/null 2> '" + dir + "/err.txt'";
        int status = std::system(command.c_str());
        std::printf("%-12s %-10s %12.1f  %d\n", c.name, c.options, peak_kilobytes(report) / 1024.0,
                    WEXITSTATUS(status));
        std::fflush(stdout);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
