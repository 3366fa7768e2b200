#include <cstdio>
#include <exception>

#include "picture/png_writer.h"
#include "view/render_view.h"
#include "view/view_options.h"

int main(int argc, char** argv) {
    try {
        bool help_asked = false;
        zarnit::view_settings view = zarnit::parse_view_command_line(argc, argv, help_asked);
        if (help_asked) {
            std::fputs(zarnit::view_usage_text, stdout);
            return 0;
        }
        zarnit::write_png(view.output, zarnit::render_view(view));
        return 0;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
