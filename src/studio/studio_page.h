#pragma once

#include <string>
#include <string_view>

namespace zarnit {

/// One file of the page, built into the program.
struct page_file {
    std::string_view path;  ///< the URL path it is served under
    std::string_view content_type;
    std::string_view content;
};

/// The page file served under this URL path; nullptr for any other path.
const page_file* find_page_file(const std::string& path);

}  // namespace zarnit
