/*
 * Runs the viewer: parses the options, then prints the usage or version text, or renders the
 * picture into a PNG file.
 */
#include <cstdio>
#include <exception>

#include "common/distinct_files.h"
#include "common/project_version.h"
#include "common/staged_file.h"
#include "common/standard_output.h"
#include "picture/png_writer.h"
#include "view/render_view.h"
#include "view/view_command_line.h"

int main(int argc, char** argv) {
    try {
        bool help_asked = false;
        zarnit::view_settings view = zarnit::parse_view_command_line(argc, argv, help_asked);
        if (help_asked) {
            std::fputs(zarnit::view_usage_text, stdout);
        } else if (view.version_asked) {
            std::printf("zarnit-view %s\n", zarnit::project_version);
        } else {
            // Comes before the output is opened, which must not touch an input.
            zarnit::check_outputs_distinct(zarnit::view_input_files(view), {view.output});
            // Opened before the work: an output that cannot be written stops the run at once.
            zarnit::staged_file png(view.output);
            zarnit::write_png(png, zarnit::render_view(view));
            // Reached only when rendering and writing raised no exception.
            png.commit();
        }
        zarnit::finish_standard_output();
        return 0;
    } catch (const std::exception& e) {
        // Pushes out buffered standard output first, so that it precedes the error message.
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
