// A camera-sized JPEG through zarnit-fit against the floor of decoding it at 1/8 scale.
// Makes two 6000 x 4000 JPEGs (24 megapixels, quality 90) by upscaling a photo: one as smooth
// as the upscaling leaves it, and one with a fine grain, as a camera's sensor and detail give
// it, which brings the file to the size of a camera's. For each it prints wall time, CPU time
// and peak memory of decoding it whole and at 1/8 (libjpeg alone, in a child process) and of
// whole zarnit-fit runs in a few modes, and each run's CPU time over the 1/8 decode's.
//
// usage: [ZARNIT_FIT=other/zarnit-fit] jpeg_fit_bench PHOTO      (bench/fit_photos.sh --jpeg runs
// it on a Debian photo)

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "fit/target/picture_scaling.h"
#include "photo_runs.h"
#include "picture/picture_reader.h"

extern char** environ;

namespace {

using namespace zarnit;
namespace fs = std::filesystem;

void write_jpeg(const std::string& path, const rgb_image& picture) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        std::perror(path.c_str());
        std::exit(1);
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = static_cast<JDIMENSION>(picture.width);
    info.image_height = static_cast<JDIMENSION>(picture.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(picture.width) * 3);
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < picture.width; ++x) {
            rgb p = picture.at(x, static_cast<int>(info.next_scanline));
            row[3 * x] = static_cast<JSAMPLE>(p.r);
            row[3 * x + 1] = static_cast<JSAMPLE>(p.g);
            row[3 * x + 2] = static_cast<JSAMPLE>(p.b);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(out);
}

// The floor: libjpeg alone decoding the file at 1/denominator, rows thrown away.
int decode_only(const char* path, unsigned denominator) {
    std::FILE* in = std::fopen(path, "rb");
    if (in == nullptr) {
        return 1;
    }
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, in);
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = denominator;
    jpeg_start_decompress(&info);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(info.output_width) * info.output_components);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(in);
    return 0;
}

// Adds a grain of up to +-amplitude to every channel, from a fixed sequence, so that the
// picture is the same on every run.
void add_grain(rgb_image& picture, int amplitude) {
    std::uint32_t state = 2463534242u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    auto grained = [&](int value) {
        int noise = static_cast<int>(next() % (2 * amplitude + 1)) - amplitude;
        return static_cast<std::uint8_t>(std::clamp(value + noise, 0, 255));
    };
    for (rgb& p : picture.pixels) {
        p = rgb{grained(p.r), grained(p.g), grained(p.b)};
    }
}

struct measured {
    double wall_ms = 0;
    double cpu_ms = 0;
    double peak_mb = 0;
    int status = -1;
};

measured run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    measured m;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return m;
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    m.wall_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    m.cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    m.peak_mb = usage.ru_maxrss / 1024.0;
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    return m;
}

// With a floor, the run's CPU time is also shown as a multiple of it.
// zarnit-fit works on every core, so its wall time is what a user waits; the CPU time
// counts every core's work.
void print(const char* what, const measured& m, const measured* floor) {
    std::printf("%-28s %9.0f %9.0f %9.1f", what, m.wall_ms, m.cpu_ms, m.peak_mb);
    if (floor != nullptr) {
        std::printf(" %13.2fx %13.2fx", m.wall_ms / floor->wall_ms, m.cpu_ms / floor->cpu_ms);
    }
    std::printf("%s\n", m.status == 0 ? "" : "  FAILED");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--decode") == 0) {
        return decode_only(argv[2], static_cast<unsigned>(std::atoi(argv[3])));
    }
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--make") == 0) {
        scale_request r;
        r.width = 6000;
        r.height = 4000;
        r.kind = scale_kind::fill;
        rgb_image picture = scale_picture(read_picture(argv[2]), r);
        if (argc == 5) {
            add_grain(picture, std::atoi(argv[4]));
        }
        write_jpeg(argv[3], picture);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: jpeg_fit_bench PHOTO\n");
        return 1;
    }
    fs::path dir = zarnit::bench::fresh_folder("zarnit-jpeg-bench");
    std::string self = fs::canonical("/proc/self/exe").string();
    const char* other = std::getenv("ZARNIT_FIT");
    std::string fit = other != nullptr && *other != '\0' ? other : ZARNIT_FIT_BINARY;
    auto median = [](std::vector<std::string> args) {
        std::vector<measured> runs;
        for (int i = 0; i < 5; ++i) {
            runs.push_back(run(args));
        }
        std::sort(runs.begin(), runs.end(),
                  [](const measured& a, const measured& b) { return a.cpu_ms < b.cpu_ms; });
        return runs[2];
    };
    struct picture_kind {
        const char* name;
        const char* grain;
    };
    for (picture_kind kind :
         {picture_kind{"smooth upscale", "0"}, picture_kind{"camera-like grain +-12", "12"}}) {
        std::string big = (dir / "camera.jpg").string();
        // Made in a child, so that this process stays small: a child's peak memory counts
        // what it shares with its parent before it starts the program.
        if (run({self, "--make", argv[1], big, kind.grain}).status != 0) {
            return 1;
        }
        std::printf("6000 x 4000 JPEG, %s, quality 90 (%.1f MB), median of 5 runs\n\n", kind.name,
                    fs::file_size(big) / 1048576.0);
        std::printf("%-28s %9s %9s %9s %14s %14s\n", "", "wall ms", "CPU ms", "peak MB",
                    "wall / floor", "CPU / floor");
        print("libjpeg decode, whole", median({self, "--decode", big, "1"}), nullptr);
        measured floor = median({self, "--decode", big, "8"});
        print("libjpeg decode, 1/8 (floor)", floor, &floor);
        for (const char* mode : {"-h", "-mc", "-fli"}) {
            std::string label = std::string("zarnit-fit ") + mode;
            print(label.c_str(), median({fit, mode, big, (dir / "out.png").string()}), &floor);
        }
        std::printf("\n");
    }
    fs::remove_all(dir);
    return 0;
}
