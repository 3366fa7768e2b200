// The studio's last few fits, so that a file asked for the picture just previewed is made
// without fitting it again.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>

#include "fit/char_pipeline.h"
#include "fit/fit_options.h"
#include "fit/fit_pipeline.h"
#include "picture/rgb_image.h"

namespace zarnit {

/// Fits of a picture by options, the last `capacity` of each kind remembered. The fit
/// depends on the source and the options alone, so a remembered result is the one a new fit
/// would give; a source is told by its identity (the studio keeps each upload once and
/// never changes it), and is not kept alive by a remembered fit, so that the upload store's
/// bounds hold. A fit that is given up (its stage callback throws) is not kept.
/// Thread-safe: two requests for the same fit at once may both fit.
class recent_fits {
public:
    explicit recent_fits(std::size_t capacity = 4) : m_capacity(capacity) {}

    /// The bitmap modes' fit (zarnit-fit's pipeline); `on_stage` is called only when it fits.
    std::shared_ptr<const fit_result> bitmap(const std::shared_ptr<const rgb_image>& source,
                                             const fit_options& options,
                                             const stage_callback& on_stage = {});
    /// The character modes' fit.
    std::shared_ptr<const char_fit_result> characters(
        const std::shared_ptr<const rgb_image>& source, const fit_options& options,
        const stage_callback& on_stage = {});

private:
    template <typename Result>
    struct entry {
        std::weak_ptr<const rgb_image> source;
        fit_options options;
        std::shared_ptr<const Result> result;
    };
    template <typename Result, typename Fit>
    std::shared_ptr<const Result> remembered_or_fitted(
        std::list<entry<Result>>& entries, const std::shared_ptr<const rgb_image>& source,
        const fit_options& options, Fit fit);

    std::mutex m_mutex;
    std::size_t m_capacity;
    std::list<entry<fit_result>> m_bitmaps;          ///< most recently used first
    std::list<entry<char_fit_result>> m_characters;  ///< most recently used first
};

}  // namespace zarnit
