/*
 * Builds a slide show program or disk from the pictures and optional tune on the command line. The
 * parsed options drive a fixed order: compare input and output paths, open the output, read the
 * tune, fit the pictures, assemble, commit. A failure on the way is thrown and ends in the handler
 * at the bottom, so the commit is skipped and the exit status is 2.
 */
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "common/distinct_files.h"
#include "common/output_set.h"
#include "common/project_version.h"
#include "common/signal_cleanup.h"
#include "common/standard_output.h"
#include "common/tool_dir.h"
#include "show/show_command_line.h"
#include "show/show_music.h"
#include "show/show_outputs.h"
#include "show/show_pictures.h"

int main(int argc, char** argv) {
    zarnit::clean_up_on_signals();
    try {
        zarnit::show_options options = zarnit::parse_show_options(argc, argv);
        if (options.show_help) {
            std::fputs(zarnit::show_usage().c_str(), stdout);
            zarnit::finish_standard_output();
            return 0;
        }
        if (options.show_version) {
            std::printf("zarnit-show %s\n", zarnit::project_version);
            zarnit::finish_standard_output();
            return 0;
        }
        std::vector<std::string> inputs;
        for (const zarnit::show_input& picture : options.pictures) {
            inputs.push_back(picture.path);
        }
        if (!options.music_path.empty()) {
            inputs.push_back(options.music_path);
        }
        // The tune counts as an input too, so the output path is compared with it as well as with
        // the pictures.
        zarnit::check_outputs_distinct(inputs, {options.output_path});
        // Opened first, so that an output that cannot be written stops the run at once; put
        // in place only when the program is complete.
        zarnit::output_set outputs;
        zarnit::output_file& file = outputs.open(options.output_path);
        zarnit::show_settings settings;
        settings.seconds = options.seconds;
        if (!options.music_path.empty()) {
            settings.music = zarnit::show_music_of(options.music_path, options.song);
        }
        // Slides keep the order of options.pictures; show_output_bytes relies on equal positions
        // when it names shows after their pictures.
        std::vector<zarnit::show_slide> slides;
        for (const zarnit::show_input& picture : options.pictures) {
            slides.push_back(zarnit::fitted_slide(picture));
        }
        file.write_bytes(zarnit::show_output_bytes(options, slides, settings,
                                                   zarnit::tool_dir_of(argc > 0 ? argv[0] : "")));
        // The file is closed before the commit, so an error thrown while closing still prevents
        // the commit.
        file.close();
        outputs.commit();
        zarnit::finish_standard_output();
        return 0;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "zarnit-show: %s\n", e.what());
        return 2;
    }
}
