#include "picture/jpeg_reader.h"

// jpeglib.h needs FILE and size_t declared first.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <vector>

#include "picture/picture_limits.h"
#include "picture/reader_support.h"

namespace zarnit {
namespace {

// libjpeg's default error handler prints and exits the process. This one keeps the
// message and jumps back to the setjmp of the decoding step that is running.
struct jpeg_failure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void on_jpeg_error(j_common_ptr info) {
    auto* failure = reinterpret_cast<jpeg_failure*>(info->err);
    failure->manager.format_message(info, failure->message);
    std::longjmp(failure->jump, 1);
}

// Warnings that mean pixels are missing or wrong end the reading: a truncated file would
// otherwise come out padded with grey. Other warnings (stray bytes between markers, an
// unknown JFIF revision) leave the pixels intact and are ignored. Nothing is printed.
void on_jpeg_message(j_common_ptr info, int level) {
    if (level >= 0) {
        return;
    }
    switch (info->err->msg_code) {
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_ARITH_BAD_CODE:
        case JWRN_MUST_RESYNC:
            on_jpeg_error(info);
        default:
            return;
    }
}

void ignore_output(j_common_ptr) {}

// Each scan of a progressive file passes over the whole picture, and nothing in the format
// bounds their number; real files have about ten.
constexpr int max_progressive_scans = 1000;

void on_jpeg_progress(j_common_ptr common) {
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number > max_progressive_scans) {
        auto* failure = reinterpret_cast<jpeg_failure*>(info->err);
        std::snprintf(failure->message, sizeof failure->message, "more than %d scans",
                      max_progressive_scans);
        std::longjmp(failure->jump, 1);
    }
}

// The steps that call into libjpeg hold no C++ objects: a longjmp out of libjpeg
// would skip their destructors.
bool read_jpeg_header(jpeg_decompress_struct* info, jpeg_failure* failure, std::FILE* file) {
    if (setjmp(failure->jump)) {
        return false;
    }
    jpeg_progress_mgr* progress = info->progress;
    jpeg_create_decompress(info);
    info->progress = progress;
    jpeg_stdio_src(info, file);
    jpeg_read_header(info, TRUE);
    return true;
}

// The scaled size rounds up, as libjpeg's jdiv_round_up does.
long scaled_size(JDIMENSION size, int denominator) {
    return (static_cast<long>(size) + denominator - 1) / denominator;
}

int scale_denominator(const jpeg_decompress_struct* info, int min_width, int min_height) {
    for (int denominator : {8, 4, 2}) {
        if (scaled_size(info->image_width, denominator) >= min_width &&
            scaled_size(info->image_height, denominator) >= min_height) {
            return denominator;
        }
    }
    return 1;
}

bool start_jpeg_decompress(jpeg_decompress_struct* info, jpeg_failure* failure, int denominator) {
    if (setjmp(failure->jump)) {
        return false;
    }
    info->out_color_space = JCS_RGB;
    info->scale_num = 1;
    info->scale_denom = static_cast<unsigned int>(denominator);
    jpeg_start_decompress(info);
    return true;
}

// Each row goes through one row buffer straight into the picture's pixels, so that no copy
// of the whole picture in bytes is ever held.
bool read_jpeg_rows(jpeg_decompress_struct* info, jpeg_failure* failure, JSAMPLE* row,
                    rgb* pixels) {
    if (setjmp(failure->jump)) {
        return false;
    }
    const std::size_t width = info->output_width;
    while (info->output_scanline < info->output_height) {
        rgb* out = pixels + width * info->output_scanline;
        if (jpeg_read_scanlines(info, &row, 1) != 1) {
            return false;
        }
        for (std::size_t x = 0; x < width; ++x) {
            out[x] = rgb{row[3 * x], row[3 * x + 1], row[3 * x + 2]};
        }
    }
    jpeg_finish_decompress(info);
    return true;
}

struct jpeg_reader_state {
    jpeg_decompress_struct info = {};
    jpeg_failure failure = {};
    jpeg_progress_mgr progress = {};

    jpeg_reader_state() {
        info.err = jpeg_std_error(&failure.manager);
        failure.manager.error_exit = on_jpeg_error;
        failure.manager.emit_message = on_jpeg_message;
        failure.manager.output_message = ignore_output;
        progress.progress_monitor = on_jpeg_progress;
    }
    // Safe after a failed step too; does nothing when the object was never created.
    ~jpeg_reader_state() { jpeg_destroy_decompress(&info); }
    jpeg_reader_state(const jpeg_reader_state&) = delete;
    jpeg_reader_state& operator=(const jpeg_reader_state&) = delete;
};

}  // namespace

rgb_image read_jpeg(picture_file& file, int min_width, int min_height) {
    const std::string& path = file.path();
    jpeg_reader_state state;
    jpeg_decompress_struct* info = &state.info;
    info->progress = &state.progress;
    if (!read_jpeg_header(info, &state.failure, file.stream())) {
        throw_unreadable(path, "JPEG", state.failure.message);
    }
    check_picture_size(path, info->image_width, info->image_height);
    if (info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK) {
        throw_not_supported(path);
    }
    int denominator =
        min_width > 0 || min_height > 0 ? scale_denominator(info, min_width, min_height) : 1;
    if (!start_jpeg_decompress(info, &state.failure, denominator)) {
        throw_unreadable(path, "JPEG", state.failure.message);
    }
    if (info->output_components != 3 ||
        info->output_width != scaled_size(info->image_width, denominator) ||
        info->output_height != scaled_size(info->image_height, denominator)) {
        throw_unreadable(path, "JPEG", "unexpected pixel layout");
    }
    rgb_image picture;
    picture.width = static_cast<int>(info->output_width);
    picture.height = static_cast<int>(info->output_height);
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(picture.width) * 3);
    state.failure.message[0] = '\0';
    if (!read_jpeg_rows(info, &state.failure, row.data(), picture.pixels.data())) {
        throw_unreadable(path, "JPEG",
                         state.failure.message[0] ? state.failure.message : "no pixel rows");
    }
    return picture;
}

}  // namespace zarnit
