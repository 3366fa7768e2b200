/*
 * Looks a fit up by picture and options in a most-recent-first list and runs the pipeline only on
 * a miss; bitmap() and characters() share the template and differ in list and pipeline.
 */
#include "studio/recent_fits.h"

#include <utility>

namespace zarnit {

template <typename Result, typename Fit>
std::shared_ptr<const Result> recent_fits::remembered_or_fitted(
    std::list<entry<Result>>& entries, const std::shared_ptr<const rgb_image>& source,
    const fit_options& options, Fit fit) {
    {
        std::lock_guard lock(m_mutex);
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            // An expired source locks to null, so a new picture at a freed one's address is not
            // mistaken for it.
            if (it->source.lock() == source && it->options == options) {
                entries.splice(entries.begin(), entries, it);
                return entries.front().result;
            }
        }
    }
    // Runs without the lock, so a long fit holds up no other request, and a throw leaves the list
    // as it was.
    auto result = std::make_shared<const Result>(fit());
    std::lock_guard lock(m_mutex);
    entries.push_front({source, options, result});
    while (entries.size() > m_capacity) {
        entries.pop_back();
    }
    return result;
}

std::shared_ptr<const fit_result> recent_fits::bitmap(
    const std::shared_ptr<const rgb_image>& source, const fit_options& options,
    const stage_callback& on_stage) {
    return remembered_or_fitted(m_bitmaps, source, options,
                                [&] { return fit_picture(*source, options, on_stage); });
}

std::shared_ptr<const char_fit_result> recent_fits::characters(
    const std::shared_ptr<const rgb_image>& source, const fit_options& options,
    const stage_callback& on_stage) {
    return remembered_or_fitted(m_characters, source, options,
                                [&] { return fit_char_screen(*source, options, on_stage); });
}

}  // namespace zarnit
