#pragma once

#include <string>
#include <string_view>

#include "studio/studio_options.h"

namespace zarnit {

/// A request target split into its decoded path and query parameters.
struct request_target {
    std::string path;
    request_parameters parameters;
};

/// Splits "/path?name=value&..." and undoes its percent-encoding ('+' in the query is a
/// space). A parameter given twice keeps its last value; a malformed escape is kept as it is.
request_target parse_request_target(std::string_view target);

}  // namespace zarnit
