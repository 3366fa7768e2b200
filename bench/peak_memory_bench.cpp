// Peak memory (maximum resident set size) of zarnit, zarnit-fit and zarnit-view at their
// size limits: the largest picture the readers take (16384 x 4096) and the largest data
// files zarnit-view takes; zarnit-fit's also per output pixel (of the size zarnit sees) at
// --size 320x200, 1024x1024 and the largest each mode takes, from a 4096 x 4096 photo.
// `sizes` prints every program's peak per output pixel at 320 x 200, 1024 x 1024 and its
// limit: zarnit's per picture pixel, zarnit-view's per pixel it draws, and zarnit-studio's
// for one preview (320 x 200, whatever the upload's size) of an upload of each size. Each
// program runs as a child; its peak comes from wait4().
//
//   peak_memory_bench [zarnit] [fit] [fit-sizes] [view] [sizes]   (none: all of them)
//
// Pictures are written row by row, so the bench itself stays small and does not count
// in a child's figure. Every case is a conversion that succeeds: a run that stops early
// would not show the peak of the whole conversion.
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "color/palette.h"
#include "view/fli_renderer.h"

namespace {

constexpr int limit_width = 16384;
constexpr int limit_height = 4096;
// The largest ESCOS picture within the limits: whole blocks of 24 x 21 pixels, also after
// -e halves the width.
constexpr int escos_width = 16368;
constexpr int escos_height = 4095;
constexpr int run_time_limit_seconds = 600;

struct run_figures {
    int status = -1;  ///< exit code, or 128 + signal
    double seconds = 0;
    long peak_kib = 0;
};

// Waits for child `pid` (ending it after the run time limit) and gives its figures.
run_figures wait_for(pid_t pid, std::chrono::steady_clock::time_point start) {
    run_figures figures;
    int status = 0;
    rusage usage{};
    for (;;) {
        pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (std::chrono::steady_clock::now() - start >
            std::chrono::seconds(run_time_limit_seconds)) {
            kill(pid, SIGKILL);
        }
    }
    figures.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    figures.peak_kib = usage.ru_maxrss;
    return figures;
}

run_figures run(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& folder) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0 || !std::freopen("/dev/null", "w", stdout)) {
            _exit(126);
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return wait_for(pid, start);
}

void print(const std::string& program, const std::string& options, const run_figures& f) {
    std::printf("%-12s %-40s exit %3d %8.1f s %8.0f MB\n", program.c_str(), options.c_str(),
                f.status, f.seconds, f.peak_kib / 1024.0);
    std::fflush(stdout);
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            words.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return words;
}

/// Writes a PNG of `width` x `height` row by row; `pixel(x, y)` gives 0xRRGGBB.
template <typename pixel_function>
void write_png_rows(const std::string& path, int width, int height, pixel_function pixel) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (!file || !png || !info || setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t c = pixel(x, y);
            row[3 * x] = static_cast<png_byte>(c >> 16);
            row[3 * x + 1] = static_cast<png_byte>(c >> 8);
            row[3 * x + 2] = static_cast<png_byte>(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

/// Two palette colours per 8 x 8 cell, pixels in equal pairs: a picture that every mode
/// converts cell by cell, with cells that differ from their neighbours.
std::uint32_t cell_picture_pixel(int x, int y) {
    int column = x / 8;
    int row = y / 8;
    int first = (column + row) % 16;
    int second = (column * 7 + row * 3 + 1) % 16;
    bool on = ((x / 2 + y + column) % 3) == 0;
    return zarnit::palette[static_cast<std::size_t>(on ? first : second)];
}

/// Two colours per cell in a pattern of 16 distinct cells of 8 x 1: -u -y 1 keeps 8.4
/// million cells of which 16 are unique.
std::uint32_t unique_cells_pixel(int x, int y) {
    int color = ((x / 8 + y) % 16 == 0) ? 1 : (x ^ y) & 1;
    return zarnit::palette[static_cast<std::size_t>(color)];
}

/// Black and one colour per ESCOS block (48 pixels wide, so also after halving), pixels in
/// equal pairs: a picture that -e and -e2 -mc convert.
std::uint32_t escos_pixel(int x, int y) {
    int block = x / 48 + y / 21;
    bool on = ((x / 2 + y) % 3) == 0;
    return zarnit::palette[static_cast<std::size_t>(on ? 1 + block % 15 : 0)];
}

/// Smooth colours, as a photo has them, for zarnit-fit.
std::uint32_t photo_pixel(int x, int y) {
    int r = (x * 255) / limit_width;
    int g = (y * 255) / limit_height;
    int b = ((x + y) / 64) % 256;
    return static_cast<std::uint32_t>(r << 16 | g << 8 | b);
}

void write_file(const std::string& path, std::size_t size, std::uint8_t seed) {
    std::vector<char> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 37 + seed) & 0x0f);
    }
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
}

void bench_zarnit(const std::string& folder) {
    write_png_rows(folder + "/limit.png", limit_width, limit_height, cell_picture_pixel);
    write_png_rows(folder + "/unique.png", limit_width, limit_height, unique_cells_pixel);
    write_png_rows(folder + "/escos.png", escos_width, escos_height, escos_pixel);
    struct zarnit_case {
        std::vector<std::string> options;
        std::string picture;
        std::string size;
    };
    const std::string limit_size = "16384x4096";
    const std::string escos_size = "16368x4095";
    for (const zarnit_case& c : {zarnit_case{{"-h"}, "limit.png", limit_size},
                                 zarnit_case{{"-mc"}, "limit.png", limit_size},
                                 zarnit_case{{"-fli"}, "limit.png", limit_size},
                                 zarnit_case{{"-mci"}, "limit.png", limit_size},
                                 zarnit_case{{"-ass"}, "limit.png", limit_size},
                                 zarnit_case{{"-u", "-y", "1"}, "limit.png", limit_size},
                                 zarnit_case{{"-u", "-y", "1"}, "unique.png", limit_size},
                                 zarnit_case{{"-h", "-u"}, "limit.png", limit_size},
                                 zarnit_case{{"-e"}, "escos.png", escos_size},
                                 zarnit_case{{"-e2", "-mc"}, "escos.png", escos_size}}) {
        std::vector<std::string> arguments = c.options;
        arguments.push_back(c.picture);
        print("zarnit", joined(c.options) + " " + c.picture + " " + c.size,
              run(ZARNIT_BINARY, arguments, folder));
    }
}

void print_per_output_pixel(const run_figures& f, long long output_pixels) {
    std::printf("%-12s %-40s %27.0f bytes per output pixel\n", "", "",
                f.peak_kib * 1024.0 / static_cast<double>(output_pixels));
    std::fflush(stdout);
}

void bench_fit(const std::string& folder) {
    write_png_rows(folder + "/photo.png", limit_width, limit_height, photo_pixel);
    for (const char* mode : {"-h", "-mc", "-fli", "-mci", "-ass", "-e", "-e2"}) {
        print("zarnit-fit", std::string(mode) + " photo.png 16384x4096",
              run(ZARNIT_FIT_BINARY, {mode, "photo.png", "fit.png"}, folder));
    }
}

void bench_fit_sizes(const std::string& folder) {
    // A photo of the largest output's size, so that the input weighs the same at every size.
    constexpr int photo_side = 4096;
    write_png_rows(folder + "/square.png", photo_side, photo_side, photo_pixel);
    // The output's size: the mode's own, a large one, and the largest that --size takes
    // (whole 24 x 21 blocks for ESCOS; half as many pixels where zarnit reads every pixel).
    struct output_size {
        int width;
        int height;
    };
    struct mode_sizes {
        const char* mode;
        std::vector<output_size> sizes;
    };
    const std::vector<output_size> wide = {{320, 200}, {1024, 1024}, {4096, 4096}};
    const std::vector<output_size> fine = {{320, 200}, {1024, 1024}, {4096, 2048}};
    const std::vector<output_size> escos_wide = {{312, 210}, {1008, 1008}, {4080, 4095}};
    const std::vector<output_size> escos_fine = {{312, 210}, {1008, 1008}, {4080, 2037}};
    for (const mode_sizes& m :
         {mode_sizes{"-h", fine}, mode_sizes{"-mc", wide}, mode_sizes{"-fli", wide},
          mode_sizes{"-mci", fine}, mode_sizes{"-ass", fine}, mode_sizes{"-e", escos_fine},
          mode_sizes{"-e2", escos_fine}, mode_sizes{"-e2 -mc", escos_wide}}) {
        for (const output_size& size : m.sizes) {
            std::string text = std::to_string(size.width) + "x" + std::to_string(size.height);
            std::vector<std::string> arguments = words_of(m.mode);
            for (const char* word : {"--size", text.c_str(), "square.png", "fit.png"}) {
                arguments.push_back(word);
            }
            run_figures f = run(ZARNIT_FIT_BINARY, arguments, folder);
            print("zarnit-fit", std::string(m.mode) + " square.png --size " + text, f);
            print_per_output_pixel(f, static_cast<long long>(size.width) * size.height);
        }
    }
}

void bench_view(const std::string& folder) {
    // 4096 pixels wide and 65536 cells: the largest picture zarnit-view draws (4 Mi pixels),
    // shown with the border at twice the size.
    constexpr std::size_t cells = 65536;
    write_file(folder + "/v.png.bin", cells * 8, 1);
    write_file(folder + "/v.png-v.bin", cells, 2);
    write_file(folder + "/v.png-c.bin", cells, 3);
    write_file(folder + "/v.png1.bin", cells * 8, 4);
    write_file(folder + "/v.png2.bin", cells * 8, 5);
    write_file(folder + "/v.png1-v.bin", cells, 6);
    write_file(folder + "/v.png2-v.bin", cells, 7);
    write_file(folder + "/f.png.bin", cells * 8, 1);
    write_file(folder + "/f.png-c.bin", cells, 3);
    write_file(folder + "/f.png-v.bin", zarnit::fli_screen_ram_size(cells * 8), 2);
    std::vector<std::string> large = {"-width", "4096", "-withborder", "-scale", "2"};
    struct view_case {
        std::vector<std::string> options;
        std::string picture;
    };
    for (const view_case& c :
         {view_case{{"-h"}, "v.png"}, view_case{{"-mc", "-bg", "0"}, "v.png"},
          view_case{{"-fli", "-bg", "0"}, "f.png"}, view_case{{"-mci", "-bg", "0"}, "v.png"}}) {
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), large.begin(), large.end());
        arguments.push_back(c.picture);
        arguments.push_back("view.png");
        print("zarnit-view", joined(c.options) + " 4096x1024 x2",
              run(ZARNIT_VIEW_BINARY, arguments, folder));
    }
}

struct picture_size {
    int width;
    int height;
};

void bench_zarnit_sizes(const std::string& folder) {
    const std::vector<picture_size> bitmap = {
        {320, 200}, {1024, 1024}, {limit_width, limit_height}};
    // Twice the ESCOS screen's width, so that -e keeps whole blocks once it halves it.
    const std::vector<picture_size> escos = {{624, 210}, {2016, 1008}, {escos_width, escos_height}};
    for (const picture_size& size : bitmap) {
        write_png_rows(folder + "/cells.png", size.width, size.height, cell_picture_pixel);
        for (const char* mode : {"-h", "-mc", "-fli", "-mci", "-ass"}) {
            run_figures f = run(ZARNIT_BINARY, {mode, "cells.png"}, folder);
            print("zarnit",
                  std::string(mode) + " " + std::to_string(size.width) + "x" +
                      std::to_string(size.height),
                  f);
            print_per_output_pixel(f, static_cast<long long>(size.width) * size.height);
        }
    }
    for (const picture_size& size : escos) {
        write_png_rows(folder + "/escos.png", size.width, size.height, escos_pixel);
        for (const char* mode : {"-e", "-e2 -mc"}) {
            std::vector<std::string> arguments = words_of(mode);
            arguments.push_back("escos.png");
            run_figures f = run(ZARNIT_BINARY, arguments, folder);
            print("zarnit",
                  std::string(mode) + " " + std::to_string(size.width) + "x" +
                      std::to_string(size.height),
                  f);
            print_per_output_pixel(f, static_cast<long long>(size.width) * size.height);
        }
    }
}

void bench_view_sizes(const std::string& folder) {
    // Data files of 1000, 16384 and 65536 cells (the largest zarnit-view draws), drawn 320,
    // 1024 and 4096 pixels wide.
    for (const picture_size& size :
         {picture_size{320, 200}, picture_size{1024, 1024}, picture_size{4096, 1024}}) {
        std::size_t cells = static_cast<std::size_t>(size.width / 8) * (size.height / 8);
        write_file(folder + "/v.png.bin", cells * 8, 1);
        write_file(folder + "/v.png-v.bin", cells, 2);
        write_file(folder + "/v.png-c.bin", cells, 3);
        write_file(folder + "/v.png1.bin", cells * 8, 4);
        write_file(folder + "/v.png2.bin", cells * 8, 5);
        write_file(folder + "/v.png1-v.bin", cells, 6);
        write_file(folder + "/v.png2-v.bin", cells, 7);
        write_file(folder + "/f.png.bin", cells * 8, 1);
        write_file(folder + "/f.png-c.bin", cells, 3);
        write_file(folder + "/f.png-v.bin", zarnit::fli_screen_ram_size(cells * 8), 2);
        for (const char* mode : {"-h", "-mc -bg 0", "-fli -bg 0", "-mci -bg 0"}) {
            std::vector<std::string> arguments = words_of(mode);
            std::string picture = std::string(mode).rfind("-fli", 0) == 0 ? "f.png" : "v.png";
            for (const std::string& word : {std::string("-width"), std::to_string(size.width),
                                            picture, std::string("view.png")}) {
                arguments.push_back(word);
            }
            run_figures f = run(ZARNIT_VIEW_BINARY, arguments, folder);
            print("zarnit-view",
                  std::string(mode) + " " + std::to_string(size.width) + "x" +
                      std::to_string(size.height),
                  f);
            print_per_output_pixel(f, static_cast<long long>(size.width) * size.height);
        }
    }
}

/// Runs `command` through the shell, its output thrown away; true when it succeeded.
bool shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

/// zarnit-studio serving one upload of `picture` and one preview of it in `mode`: the
/// server's figures once it is stopped. Requests go through curl.
run_figures studio_preview(const std::string& folder, const std::string& picture,
                           const std::string& mode) {
    int out[2];
    if (pipe(out) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    auto start = std::chrono::steady_clock::now();
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(ZARNIT_STUDIO_BINARY, ZARNIT_STUDIO_BINARY, "--port", "0",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') {
        line += c;
    }
    std::size_t colon = line.rfind(':');
    std::string port = colon == std::string::npos ? "" : line.substr(colon + 1);
    port = port.substr(0, port.find('/'));
    std::string base = "http://127.0.0.1:" + port;
    std::string answer = folder + "/answer.json";
    bool served = shell("curl -sf -o " + answer + " -H 'Content-Type: application/octet-stream' " +
                        "--data-binary @" + folder + "/" + picture + " '" + base +
                        "/api/picture?name=" + picture + "'");
    std::string id;
    if (served) {
        std::ifstream in(answer);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::size_t at = text.find("\"picture\": \"");
        if (at != std::string::npos) {
            at += 12;
            id = text.substr(at, text.find('"', at) - at);
        }
    }
    served = !id.empty() && shell("curl -sf -o " + folder + "/preview.out '" + base +
                                  "/api/preview?picture=" + id + "&mode=" + mode + "'");
    kill(pid, SIGTERM);
    run_figures f = wait_for(pid, start);
    close(out[0]);
    // Stopped as asked once it answered: 0; 1 where a request failed.
    f.status = served && f.status == 128 + SIGTERM ? 0 : 1;
    return f;
}

void bench_studio_sizes(const std::string& folder) {
    for (const picture_size& size : {picture_size{320, 200}, picture_size{1024, 1024},
                                     picture_size{limit_width, limit_height}}) {
        write_png_rows(folder + "/upload.png", size.width, size.height, photo_pixel);
        for (const char* mode :
             {"hires", "multicolor", "fli", "mci", "asslace", "escos-hires", "escos-multicolor"}) {
            run_figures f = studio_preview(folder, "upload.png", mode);
            print("zarnit-studio",
                  std::string(mode) + " upload " + std::to_string(size.width) + "x" +
                      std::to_string(size.height),
                  f);
            // A preview is the mode's own size.
            print_per_output_pixel(f, 320LL * 200);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::set<std::string> chosen(argv + 1, argv + argc);
    bool all = chosen.empty();
    std::string folder =
        (std::filesystem::temp_directory_path() / "zarnit-peak-memory-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    std::printf("%-12s %-40s %8s %10s %11s\n", "program", "options, picture and size", "status",
                "time", "peak RSS");
    if (all || chosen.count("zarnit")) {
        bench_zarnit(folder);
    }
    if (all || chosen.count("fit")) {
        bench_fit(folder);
    }
    if (all || chosen.count("fit-sizes")) {
        bench_fit_sizes(folder);
    }
    if (all || chosen.count("view")) {
        bench_view(folder);
    }
    if (all || chosen.count("sizes")) {
        bench_zarnit_sizes(folder);
        bench_view_sizes(folder);
        bench_studio_sizes(folder);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
