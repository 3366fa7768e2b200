#include <cstdio>
#include <exception>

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
            return 0;
        }
        zarnit::progress_line progress;
        progress.stage("reading");
        zarnit::rgb_image source =
            zarnit::read_picture(options.input_path, zarnit::source_size_needed(options));
        zarnit::fit_result result = zarnit::fit_picture(
            source, options, [&](const char* stage) { progress.stage(stage); });
        progress.stage("writing");
        zarnit::write_png(options.output_path, result.output);
        if (!options.report_path.empty()) {
            zarnit::write_fit_report(options.report_path, result, options);
        }
        if (!options.compare_path.empty()) {
            progress.stage("comparing");
            zarnit::write_png(options.compare_path, zarnit::compare_picture(source, options));
        }
        return 0;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "zarnit-fit: %s\n", e.what());
        return 2;
    }
}
