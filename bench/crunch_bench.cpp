// The cruncher on the benchmark pictures: for every mode with a display program, each picture
// fitted by zarnit-fit's pipeline and converted; prints the crunched picture data against
// `gzip -9` of the same bytes (zlib's deflate at level 9 in the gzip wrapper, as gzip writes
// it), the crunched program against the plain one, the time to crunch the program's memory
// and the cycles of the real 6502 decruncher (run in the tests' 6510 interpreter) beside the
// cruncher's estimate of them, with the picture that takes longest in each mode. Hires and
// multicolor data is crunched under the programs' limit of decrunch cycles, as one segment.
//
// usage: crunch_bench [PICTURE ...]   (the sample drawing and generated photos when none)

#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "color/palette.h"
#include "convert/convert_picture.h"
#include "crunch/cruncher.h"
#include "fit/fit_conversion.h"
#include "fit/fit_options.h"
#include "fit/fit_pipeline.h"
#include "formats/raw_files.h"
#include "picture/picture_reader.h"
#include "prg/crunched_program.h"
#include "prg/display_program.h"
#include "prg/mini_6510.h"
#include "support/synthetic_pictures.h"

namespace {

using namespace zarnit;

std::size_t gzip_size(const std::vector<std::uint8_t>& bytes) {
    z_stream stream{};
    // 31: deflate in the gzip wrapper; 8 and the default strategy as gzip -9 uses.
    deflateInit2(&stream, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    std::vector<std::uint8_t> out(deflateBound(&stream, bytes.size()) + 64);
    stream.next_in = const_cast<std::uint8_t*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    std::size_t size = stream.total_out;
    deflateEnd(&stream);
    return size;
}

// The 6510 of a PAL machine: 985248 cycles a second.
constexpr double pal_cycles_per_second = 985248;

struct named_source {
    std::string name;
    rgb_image picture;
};

struct mode_entry {
    const char* name;
    fit_mode mode;
    bool limited;  ///< decrunches within `limited_decrunch_cycles`
};

struct totals {
    double raw = 0, crunched = 0, gzip = 0, plain = 0, program = 0, ms = 0, cycles = 0;
    int count = 0;
    long worst_cycles = 0;
    std::string worst_picture;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<named_source> sources;
    for (int i = 1; i < argc; ++i) {
        sources.push_back(
            {std::filesystem::path(argv[i]).filename().string(), read_picture(argv[i])});
    }
    if (sources.empty()) {
        sources.push_back({"sample (drawing)", read_picture(ZARNIT_SAMPLE_PICTURE)});
        for (auto& named : testing_support::synthetic_pictures()) {
            sources.push_back({named.name, named.picture});
        }
        sources.push_back({"PhotoLike 21", testing_support::photo_like_picture(640, 400, 21)});
    }
    const std::string tool_dir = std::filesystem::path(ZARNIT_BINARY).parent_path().string() + "/";
    const mode_entry modes[] = {{"-h", fit_mode::hires, true},
                                {"-mc", fit_mode::multicolor, true},
                                {"-fli", fit_mode::fli, false},
                                {"-mci", fit_mode::mci, false},
                                {"-ass", fit_mode::asslace, false}};
    std::printf("%-5s %-18s %6s %8s %6s %7s %8s %6s %8s %10s %10s\n", "mode", "picture", "data",
                "crunched", "gzip", "c/gzip", "program", "prg %", "crunch", "cycles", "estimated");
    // Crunched data against gzip -9 over every mode: the mean of the modes' ratios and of the
    // pictures' ratios.
    double mode_ratios = 0, picture_ratios = 0;
    int pictures = 0;
    for (const mode_entry& m : modes) {
        totals sum;
        for (const named_source& source : sources) {
            fit_options options;
            options.mode = m.mode;
            c64_picture picture = convert_fitted(fit_picture(source.picture, options),
                                                 fit_conversion_options(m.mode, false));
            std::vector<std::uint8_t> data;
            for (const raw_file& file : raw_files(picture)) {
                data.insert(data.end(), file.bytes.begin(), file.bytes.end());
            }
            // One segment, less its address and the end byte.
            const double limit =
                m.limited ? limited_decrunch_cycles : std::numeric_limits<double>::infinity();
            std::size_t crunched = crunch_segments({{0x1000, data}}, limit).size() - 3;
            std::size_t gzip = gzip_size(data);
            std::vector<std::uint8_t> plain = make_display_program(picture, tool_dir, "bench.prg");
            auto start = std::chrono::steady_clock::now();
            crunched_segments segments_data =
                crunch_segments_estimated(program_segments(picture, plain), limit);
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            std::vector<std::uint8_t> program = make_crunched_program(picture, plain, tool_dir, "bench.prg");
            testing_support::mini_6510 cpu(program);
            cpu.stop_at = 0x080d;
            cpu.run(0x080d, 50'000'000);
            std::printf("%-5s %-18s %6zu %8zu %6zu %6.1f%% %8zu %5.1f%% %6.1fms %10ld %10.0f\n",
                        m.name, source.name.c_str(), data.size(), crunched, gzip,
                        100.0 * crunched / gzip, program.size(),
                        100.0 * program.size() / plain.size(), ms, cpu.cycles,
                        segments_data.estimated_cycles);
            sum.raw += data.size();
            sum.crunched += crunched;
            sum.gzip += gzip;
            sum.plain += plain.size();
            sum.program += program.size();
            sum.ms += ms;
            sum.cycles += cpu.cycles;
            ++sum.count;
            picture_ratios += static_cast<double>(crunched) / gzip;
            ++pictures;
            if (cpu.cycles > sum.worst_cycles) {
                sum.worst_cycles = cpu.cycles;
                sum.worst_picture = source.name;
            }
        }
        std::printf("%-5s %-18s %6.0f %8.0f %6.0f %6.1f%% %8.0f %5.1f%% %6.1fms %10.0f\n", m.name,
                    "mean", sum.raw / sum.count, sum.crunched / sum.count, sum.gzip / sum.count,
                    100.0 * sum.crunched / sum.gzip, sum.program / sum.count,
                    100.0 * sum.program / sum.plain, sum.ms / sum.count, sum.cycles / sum.count);
        std::printf("%-5s worst: %s, %ld cycles (%.2f s of a PAL machine)\n\n", m.name,
                    sum.worst_picture.c_str(), sum.worst_cycles,
                    sum.worst_cycles / pal_cycles_per_second);
        mode_ratios += sum.crunched / sum.gzip;
    }
    std::printf(
        "all modes: crunched data %.2f%% of gzip -9 (mean of the modes), %.2f%% (mean of "
        "the pictures)\n",
        100.0 * mode_ratios / std::size(modes), 100.0 * picture_ratios / pictures);
    return 0;
}
