#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/distinct_files.h"
#include "common/large_page_heap.h"
#include "common/output_set.h"
#include "common/project_version.h"
#include "common/signal_cleanup.h"
#include "common/standard_output.h"
#include "common/tool_dir.h"
#include "fit/char_outputs.h"
#include "fit/char_pipeline.h"
#include "fit/compare_picture.h"
#include "fit/fit_command_line.h"
#include "fit/fit_conversion.h"
#include "fit/fit_outputs.h"
#include "fit/fit_pipeline.h"
#include "fit/fit_report.h"
#include "fit/progress_line.h"
#include "picture/picture_reader.h"
#include "picture/png_writer.h"
#include "prg/char_display.h"
#include "prg/crunched_program.h"
#include "prg/display_program.h"

namespace {

// The picture's name on a disk image: the input's file name without folders and extension.
std::string picture_name_of(const std::string& input_path) {
    std::string name = input_path.substr(input_path.find_last_of('/') + 1);
    if (std::size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
}

// Writes every output of the one fit and finishes its file; zarnit's conversion and the
// display program are made once, for the outputs that need them.
void write_outputs(const std::vector<zarnit::fit_output>& wanted,
                   const std::vector<zarnit::output_file*>& files, const zarnit::fit_result& result,
                   const zarnit::fit_options& options, const std::string& tool_dir,
                   zarnit::progress_line& progress) {
    std::optional<zarnit::c64_picture> picture;
    std::vector<std::uint8_t> program;
    for (const zarnit::fit_output& output : wanted) {
        if (zarnit::needs_conversion(output) && !picture) {
            progress.stage("converting");
            picture = zarnit::convert_fitted(
                result, zarnit::fit_conversion_options(options.mode, options.halve_width));
        }
        if (zarnit::needs_program(output) && program.empty()) {
            progress.stage("assembling");
            program = zarnit::make_display_program(*picture, tool_dir, output.path);
            if (options.crunch) {
                progress.stage("crunching");
                program = zarnit::make_crunched_program(*picture, program, tool_dir, output.path);
            }
        }
    }
    progress.stage("writing");
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        zarnit::output_file& file = *files[i];
        if (zarnit::needs_conversion(wanted[i])) {
            std::vector<std::uint8_t> bytes = zarnit::converted_output_bytes(
                wanted[i], *picture, program, picture_name_of(options.input_path));
            file.write_bytes(bytes);
        } else {
            zarnit::write_png(file, result.output);
        }
        file.close();
    }
}

// The character modes' outputs: the picture the machine shows, or the screen's files.
void write_char_outputs(const std::vector<zarnit::fit_output>& wanted,
                        const std::vector<zarnit::output_file*>& files,
                        const zarnit::char_fit_result& result, const zarnit::fit_options& options,
                        const std::string& tool_dir, zarnit::progress_line& progress) {
    std::vector<std::uint8_t> program;
    for (const zarnit::fit_output& output : wanted) {
        if (zarnit::needs_program(output) && program.empty()) {
            progress.stage("assembling");
            program = zarnit::make_char_display_program(result.screen, 0, tool_dir, output.path);
        }
    }
    progress.stage("writing");
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        zarnit::output_file& file = *files[i];
        if (zarnit::is_char_output(wanted[i])) {
            file.write_bytes(zarnit::char_output_bytes(wanted[i], result.screen, options.half));
        } else if (zarnit::needs_program(wanted[i])) {
            file.write_bytes(zarnit::converted_output_bytes(
                wanted[i], zarnit::c64_picture{}, program, picture_name_of(options.input_path)));
        } else {
            zarnit::write_png(file, result.output);
        }
        file.close();
    }
}

}  // namespace

// The fit of a camera picture touches some 15 MB once, an interlaced fit of a 320 x 200
// picture some 30 MB: from large pages that costs a tenth of the page faults' time. The
// heap is readied for twice that, which the alignment of large pages needs.
constexpr std::size_t working_heap_bytes = 64 * 1024 * 1024;

int main(int argc, char** argv) {
    zarnit::use_large_page_heap(working_heap_bytes);
    zarnit::clean_up_on_signals();
    try {
        zarnit::fit_options options = zarnit::parse_fit_options(argc, argv);
        if (options.show_help) {
            std::fputs(zarnit::fit_usage().c_str(), stdout);
            zarnit::finish_standard_output();
            return 0;
        }
        if (options.show_version) {
            std::printf("zarnit-fit %s\n", zarnit::project_version);
            zarnit::finish_standard_output();
            return 0;
        }
        // Every output's format is known from its name and the mode, so a file that cannot
        // hold the picture is refused before anything is read or written.
        std::vector<zarnit::fit_output> wanted;
        for (const std::string& path : options.output_paths) {
            wanted.push_back(zarnit::fit_output_of(path));
            zarnit::check_fit_output(wanted.back(), options.mode, options.halve_width);
            options.one_background =
                options.one_background || zarnit::needs_one_background(wanted.back());
        }
        std::vector<std::string> outputs = options.output_paths;
        if (!options.report_path.empty()) {
            outputs.push_back(options.report_path);
        }
        if (!options.compare_path.empty()) {
            outputs.push_back(options.compare_path);
        }
        zarnit::check_outputs_distinct({options.input_path}, outputs);
        // Every output is opened before the work, so that one that cannot be written stops the
        // run at once; each is put in place only when all of them are complete.
        zarnit::output_set output_files;
        std::vector<zarnit::output_file*> files;
        for (const zarnit::fit_output& output : wanted) {
            files.push_back(&output_files.open(output.path));
        }
        zarnit::output_file* report =
            options.report_path.empty() ? nullptr : &output_files.open(options.report_path);
        zarnit::output_file* compare =
            options.compare_path.empty() ? nullptr : &output_files.open(options.compare_path);
        zarnit::progress_line progress;
        progress.stage("reading");
        zarnit::rgb_image source =
            zarnit::read_picture(options.input_path, zarnit::source_size_needed(options));
        if (zarnit::is_character_mode(options.mode)) {
            zarnit::char_fit_result result = zarnit::fit_char_screen(
                source, options, [&](const char* stage) { progress.stage(stage); });
            write_char_outputs(wanted, files, result, options,
                               zarnit::tool_dir_of(argc > 0 ? argv[0] : ""), progress);
            zarnit::print_shared_colors(result.screen);
        } else {
            zarnit::fit_result result = zarnit::fit_picture(
                source, options, [&](const char* stage) { progress.stage(stage); });
            write_outputs(wanted, files, result, options,
                          zarnit::tool_dir_of(argc > 0 ? argv[0] : ""), progress);
            if (report) {
                zarnit::write_fit_report(*report, result, options);
                report->close();
            }
        }
        if (compare) {
            progress.stage("comparing");
            zarnit::write_png(*compare, zarnit::compare_picture(source, options));
            compare->close();
        }
        output_files.commit();
        zarnit::finish_standard_output();
        return 0;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "zarnit-fit: %s\n", e.what());
        return 2;
    }
}
