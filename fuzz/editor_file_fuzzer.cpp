// Feeds arbitrary bytes to the readers of the paint programs' files (Koala, Advanced Art
// Studio, Art Studio, FLI Graph, TruePaint and their variants) and to the renderer of
// zarnit-view.
//
// Besides crashes, leaks and unbounded allocations it checks what must hold for any file:
// a refused file gives one line that starts with the file name; a read picture renders at
// 320 x 200 pixels, and writing it again in its own format and reading that back gives the
// same picture.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/error.h"
#include "formats/editor_file.h"
#include "view/render_picture.h"

namespace {

const std::string input_name = "input.kla";

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "editor_file_fuzzer: %s: %s\n", what, detail.c_str());
    std::abort();
}

void check_message(const zarnit::error& refusal) {
    std::string message = refusal.what();
    if (message.compare(0, input_name.size() + 2, input_name + ": ") != 0 ||
        message.find('\n') != std::string::npos) {
        fail("refusal is not one line naming the file", message);
    }
}

bool same_picture(const zarnit::c64_picture& a, const zarnit::c64_picture& b) {
    return a.mode == b.mode && a.interlace == b.interlace && a.columns == b.columns &&
           a.rows == b.rows && a.frames[0].bitmap == b.frames[0].bitmap &&
           a.frames[0].screen == b.frames[0].screen && a.frames[1].bitmap == b.frames[1].bitmap &&
           a.frames[1].screen == b.frames[1].screen &&
           a.frames[0].background == b.frames[0].background && a.color_ram == b.color_ram &&
           a.line_backgrounds == b.line_backgrounds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    zarnit::c64_picture picture;
    try {
        picture = zarnit::read_editor_file(bytes, input_name);
    } catch (const zarnit::error& refusal) {
        check_message(refusal);
        return 0;
    }
    zarnit::rgb_image shown = zarnit::render_picture(picture, 0, input_name);
    if (shown.width != 320 || shown.height != 200 ||
        shown.pixels.size() != static_cast<std::size_t>(shown.width) * shown.height) {
        fail("rendered picture of the wrong size", std::to_string(shown.width));
    }
    const zarnit::editor_layout* layout = zarnit::recognise_editor_file(bytes);
    zarnit::c64_picture again = zarnit::read_editor_file(
        zarnit::editor_file_bytes(picture, layout->format, input_name), input_name);
    if (!same_picture(picture, again)) {
        fail("written and read again, the picture changed", layout->name);
    }
    return 0;
}
