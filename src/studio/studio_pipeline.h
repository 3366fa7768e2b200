#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fit/fit_pipeline.h"
#include "picture/rgb_image.h"
#include "studio/recent_fits.h"
#include "studio/studio_options.h"

namespace zarnit {

/// What the page shows for one set of options.
struct studio_preview {
    std::vector<std::uint8_t> png;  ///< what the C64 shows, at the picture's own size
    int width = 0;
    int height = 0;
    double mean_error = 0;  ///< CIEDE2000 between the scaled source and the fitted colours
    double max_error = 0;
};

/// The files the page offers for download.
/// prg: the display program, as zarnit-fit writes it; plain_prg: the uncrunched one, as
/// zarnit-fit writes it with --no-crunch (zarnit -p's; for a character screen, prg's own);
/// show: zarnit-show's program of the one picture; seq: the PETSCII stream of the petscii
/// mode.
enum class studio_file_kind { fitted, preview, editor, prg, plain_prg, d64, show, seq };

/// A file made for download: its name and its bytes.
struct studio_file {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

/// Where the studio finds the assembler, as zarnit does: the prefix of its invocation path.
struct studio_tools {
    std::string tool_dir;
};

/// The preview: zarnit-view's rendering of zarnit's conversion of zarnit-fit's result for
/// these options, the same pixels as the three command lines give. The fit is taken from
/// `fits` when it holds it, and kept there. `on_stage` is called at each stage of a new fit
/// and may throw to give up.
studio_preview make_preview(const std::shared_ptr<const rgb_image>& source, recent_fits& fits,
                            const studio_options& options, const stage_callback& on_stage = {});

/// The page's name of a file kind ("fitted", "preview", "editor", "prg", "plain-prg",
/// "d64", "show", "seq"); unknown names throw.
studio_file_kind parse_file_kind(const std::string& name);

/// The page's name of a file kind.
std::string studio_file_kind_name(studio_file_kind kind);

/// The kinds of file the page lists for this mode, in its order.
std::vector<studio_file_kind> studio_file_kinds(const studio_options& options);

/// Empty when the studio can make this kind of file in this mode, otherwise why not.
std::string file_unavailable_reason(studio_file_kind kind, const studio_options& options);

/// The download name of a file: the picture's name, the mode and the file's extension.
std::string studio_file_name(const std::string& picture_name, studio_file_kind kind,
                             const studio_options& options);

/// Makes one file for download, from the fit in `fits` when it holds it; throws when
/// file_unavailable_reason gives a reason.
studio_file make_studio_file(const std::shared_ptr<const rgb_image>& source, recent_fits& fits,
                             const std::string& picture_name, studio_file_kind kind,
                             const studio_options& options, const studio_tools& tools);

/// The upload's file name without folders, with only letters, digits, '-', '_' and '.' kept
/// (others become '_'), no leading dot, at most 60 characters; "picture" when nothing is left.
std::string safe_file_name(const std::string& file_name);

/// A name that is safe in a download name: the upload's file name without folders and
/// extension, with only letters, digits, '-', '_' and '.' kept (others become '_'), at most
/// 40 characters; "picture" when nothing is left.
std::string picture_name_from(const std::string& file_name);

}  // namespace zarnit
