// The cruncher on the benchmark pictures: for every mode with a display program, each picture
// fitted by zarnit-fit's pipeline and converted; prints the crunched picture data against
// `gzip -9` of the same bytes (zlib's deflate at level 9 in the gzip wrapper, as gzip writes
// it), the crunched program against the plain one, the time to crunch the program's memory
// and the cycles of the real 6502 decruncher (run in the tests' 6510 interpreter), with the
// picture that takes longest in each mode; then what a table code of the literal bytes would
// make of the same data (its size, its estimated cycles and the time to choose and parse it),
// within a second of decrunching for multicolor and hires.
//
// usage: crunch_bench [PICTURE ...]   (the sample drawing and generated photos when none)

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "color/palette.h"
#include "convert/convert_picture.h"
#include "crunch/cruncher.h"
#include "crunch/literal_table.h"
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

// What coding the literals through a table of tiers would give (the stream's writer does not
// write it yet): the stream's size with the table's codes in place of plain literal bytes, and
// the decrunch cycles that the table's literals cost beyond plain ones. The cycles are counted
// by hand for a decoder that reads a tier's prefix and width bit by bit with the byte of flags
// in A, looks the byte up in a table of at most 128 entries copied out of the stream, and
// stores it with its own pointer step:
//   plain byte 18; tier k of width w 67 + 16.5 k + 15.5 w; escape with t tiers 43 + 16.5 t
// (a flag byte's load spread over its bits included); the rest of the stream at 10 cycles a
// bit, 50 a literal run and 50 a match. Where decrunch time is limited (`spare_cycles` is
// what the plain stream leaves of the limit), only the literals up to a point in the data go
// through the table (the decoder compares the run's address with it), as many as the spare
// cycles pay for.
constexpr std::size_t table_entries = 128;
constexpr double plain_literal_cycles = 18, bit_cycles = 10, step_cycles = 50;

double table_literal_cycles(const literal_code& code, std::uint8_t value) {
    const unsigned tiers = static_cast<unsigned>(code.tier_widths.size());
    if (tiers == 0) {
        return plain_literal_cycles;
    }
    for (unsigned tier = 0, next = 0; tier < tiers; ++tier) {
        unsigned size = 1u << code.tier_widths[tier];
        if (std::find(code.entries.begin() + next, code.entries.begin() + next + size, value) !=
            code.entries.begin() + next + size) {
            return 67 + 16.5 * tier + 15.5 * code.tier_widths[tier];
        }
        next += size;
    }
    return 43 + 16.5 * tiers;
}

struct table_outcome {
    double bytes = 0;
    double extra_cycles = 0;
};

// The bytes and the cycles beyond those of a plain stream `plain` of a parse `parsed`, with
// the literals before `until` coded by `code`.
table_outcome table_stream_of(const std::vector<std::uint8_t>& data, const priced_stream& plain,
                              const priced_stream& parsed, const literal_code& code,
                              std::size_t until) {
    auto plain_bits = [&](const priced_stream& s) {
        double literals = static_cast<double>(std::count(s.literal.begin(), s.literal.end(), true));
        return 8.0 * s.bytes.size() - 8 * literals;
    };
    table_outcome outcome;
    double bits = 8.0 * parsed.bytes.size() + static_cast<double>(code.description_bits());
    outcome.extra_cycles = (plain_bits(parsed) - plain_bits(plain)) * bit_cycles +
                           (static_cast<double>(parsed.literal_runs + parsed.matches) -
                            static_cast<double>(plain.literal_runs + plain.matches)) *
                               step_cycles;
    for (std::size_t i = 0; i < until; ++i) {
        if (parsed.literal[i]) {
            bits += static_cast<double>(code.bits[data[i]]) - 8;
            outcome.extra_cycles += table_literal_cycles(code, data[i]) - plain_literal_cycles;
        }
    }
    outcome.bytes = std::ceil(bits / 8);
    return outcome;
}

// The literals before the returned point: as many as `spare_cycles` pay for.
std::size_t table_reach(const std::vector<std::uint8_t>& data, const priced_stream& parsed,
                        const literal_code& code, double spare_cycles) {
    double spent = 0;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (parsed.literal[i]) {
            spent += table_literal_cycles(code, data[i]) - plain_literal_cycles;
            if (spent > spare_cycles) {
                return i;
            }
        }
    }
    return data.size();
}

// The table-coded stream after two rounds of choosing a code from the parse's literals and
// parsing again with its prices; the smaller of each round's outcome, or the plain stream.
table_outcome table_estimate(const std::vector<std::uint8_t>& data, double spare_cycles) {
    std::vector<std::uint8_t> prices(data.size(), 8);
    priced_stream plain = crunch_stream_priced(data, prices);
    table_outcome best{static_cast<double>(plain.bytes.size()), 0};
    priced_stream parsed = plain;
    std::size_t until = data.size();
    for (int round = 0; round < 2; ++round) {
        literal_counts counts{};
        for (std::size_t i = 0; i < until; ++i) {
            counts[data[i]] += parsed.literal[i] ? 1 : 0;
        }
        literal_code code = choose_literal_code(counts, table_entries);
        until = table_reach(data, parsed, code, spare_cycles);
        table_outcome outcome = table_stream_of(data, plain, parsed, code, until);
        if (outcome.bytes < best.bytes && outcome.extra_cycles <= spare_cycles) {
            best = outcome;
        }
        for (std::size_t i = 0; i < data.size(); ++i) {
            prices[i] = i < until ? code.bits[data[i]] : 8;
        }
        parsed = crunch_stream_priced(data, prices);
        until = std::min(until, table_reach(data, parsed, code, spare_cycles));
        outcome = table_stream_of(data, plain, parsed, code, until);
        if (outcome.bytes < best.bytes && outcome.extra_cycles <= spare_cycles) {
            best = outcome;
        }
    }
    return best;
}

// Multicolor and hires pictures decrunch in under a second: the table's literals may take
// what the plain stream leaves below this.
constexpr double limited_cycles = 950'000;

struct named_source {
    std::string name;
    rgb_image picture;
};

struct mode_entry {
    const char* name;
    fit_mode mode;
    bool limited;  ///< decrunches in under a second
};

struct totals {
    double raw = 0, crunched = 0, gzip = 0, plain = 0, program = 0, ms = 0, cycles = 0;
    double table = 0, table_ms = 0;
    double worst_table_cycles = 0;
    std::string worst_table_picture;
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
    std::printf("%-5s %-18s %6s %8s %6s %7s %8s %6s %8s %10s %6s %7s %10s %8s\n", "mode", "picture",
                "data", "crunched", "gzip", "c/gzip", "program", "prg %", "crunch", "cycles",
                "table", "t/gzip", "t.cycles", "t.crunch");
    // Crunched data against gzip -9 over every mode: the mean of the modes' ratios and of the
    // pictures' ratios.
    double mode_ratios = 0, picture_ratios = 0, table_mode_ratios = 0, table_picture_ratios = 0;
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
            std::size_t crunched = crunch_stream(data).size();
            std::size_t gzip = gzip_size(data);
            std::vector<std::uint8_t> plain = make_display_program(picture, tool_dir, "bench.prg");
            auto start = std::chrono::steady_clock::now();
            std::vector<std::uint8_t> segments_data =
                crunch_segments(program_segments(picture, plain));
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            std::vector<std::uint8_t> program = make_crunched_program(picture, plain, tool_dir, "bench.prg");
            testing_support::mini_6510 cpu(program);
            cpu.stop_at = 0x080d;
            cpu.run(0x080d, 50'000'000);
            auto table_start = std::chrono::steady_clock::now();
            double spare = m.limited ? limited_cycles - static_cast<double>(cpu.cycles) : 1e12;
            table_outcome table = table_estimate(data, std::max(0.0, spare));
            double table_ms = std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - table_start)
                                  .count();
            double table_cycles = static_cast<double>(cpu.cycles) + table.extra_cycles;
            std::printf(
                "%-5s %-18s %6zu %8zu %6zu %6.1f%% %8zu %5.1f%% %6.1fms %10ld %6.0f %6.1f%% "
                "%10.0f %6.1fms\n",
                m.name, source.name.c_str(), data.size(), crunched, gzip, 100.0 * crunched / gzip,
                program.size(), 100.0 * program.size() / plain.size(), ms, cpu.cycles, table.bytes,
                100.0 * table.bytes / gzip, table_cycles, table_ms);
            sum.table += table.bytes;
            sum.table_ms += table_ms;
            table_picture_ratios += table.bytes / gzip;
            if (table_cycles > sum.worst_table_cycles) {
                sum.worst_table_cycles = table_cycles;
                sum.worst_table_picture = source.name;
            }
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
            (void)segments_data;
        }
        std::printf("%-5s %-18s %6.0f %8.0f %6.0f %6.1f%% %8.0f %5.1f%% %6.1fms %10.0f\n", m.name,
                    "mean", sum.raw / sum.count, sum.crunched / sum.count, sum.gzip / sum.count,
                    100.0 * sum.crunched / sum.gzip, sum.program / sum.count,
                    100.0 * sum.program / sum.plain, sum.ms / sum.count, sum.cycles / sum.count);
        std::printf("%-5s worst: %s, %ld cycles (%.2f s of a PAL machine)\n", m.name,
                    sum.worst_picture.c_str(), sum.worst_cycles,
                    sum.worst_cycles / pal_cycles_per_second);
        std::printf(
            "%-5s with a literal table: %.1f%% of gzip -9, worst %s, %.0f cycles estimated, "
            "%.1f ms to choose and parse\n\n",
            m.name, 100.0 * sum.table / sum.gzip, sum.worst_table_picture.c_str(),
            sum.worst_table_cycles, sum.table_ms / sum.count);
        mode_ratios += sum.crunched / sum.gzip;
        table_mode_ratios += sum.table / sum.gzip;
    }
    std::printf(
        "all modes: crunched data %.2f%% of gzip -9 (mean of the modes), %.2f%% (mean of "
        "the pictures)\n",
        100.0 * mode_ratios / std::size(modes), 100.0 * picture_ratios / pictures);
    std::printf(
        "with a literal table: %.2f%% of gzip -9 (mean of the modes), %.2f%% (mean of the "
        "pictures)\n",
        100.0 * table_mode_ratios / std::size(modes), 100.0 * table_picture_ratios / pictures);
    return 0;
}
