#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "common/distinct_files.h"
#include "common/staged_file.h"
#include "common/standard_output.h"
#include "fit/compare_picture.h"
#include "fit/fit_options.h"
#include "fit/fit_pipeline.h"
#include "fit/fit_report.h"
#include "fit/progress_line.h"
#include "picture/picture_reader.h"
#include "picture/png_writer.h"

int main(int argc, char** argv) {
    try {
        zarnit::fit_options options = zarnit::parse_fit_options(argc, argv);
        if (options.show_help) {
            std::fputs(zarnit::fit_usage().c_str(), stdout);
            zarnit::finish_standard_output();
            return 0;
        }
        std::vector<std::string> outputs = {options.output_path};
        if (!options.report_path.empty()) {
            outputs.push_back(options.report_path);
        }
        if (!options.compare_path.empty()) {
            outputs.push_back(options.compare_path);
        }
        zarnit::check_outputs_distinct({options.input_path}, outputs);
        // Every output is opened before the work, so that one that cannot be written stops the
        // run at once; each is put in place only when all of them are complete.
        zarnit::staged_file png(options.output_path);
        std::optional<zarnit::staged_file> report;
        if (!options.report_path.empty()) {
            report.emplace(options.report_path);
        }
        std::optional<zarnit::staged_file> compare;
        if (!options.compare_path.empty()) {
            compare.emplace(options.compare_path);
        }
        zarnit::progress_line progress;
        progress.stage("reading");
        zarnit::rgb_image source =
            zarnit::read_picture(options.input_path, zarnit::source_size_needed(options));
        zarnit::fit_result result = zarnit::fit_picture(
            source, options, [&](const char* stage) { progress.stage(stage); });
        progress.stage("writing");
        zarnit::write_png(png, result.output);
        png.finish();
        if (report) {
            zarnit::write_fit_report(*report, result, options);
            report->finish();
            report->commit();
        }
        if (compare) {
            progress.stage("comparing");
            zarnit::write_png(*compare, zarnit::compare_picture(source, options));
            compare->finish();
            compare->commit();
        }
        png.commit();
        zarnit::finish_standard_output();
        return 0;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "zarnit-fit: %s\n", e.what());
        return 2;
    }
}
