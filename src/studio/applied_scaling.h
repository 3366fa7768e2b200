#pragma once

#include <string>

#include "fit/fit_options.h"
#include "picture/rgb_image.h"

namespace zarnit {

/// How the fit takes the picture with these options, as zarnit-fit decides it, for the page:
/// "as it is (1:1)" for a picture of the output's size without a scaling chosen, otherwise
/// the scaling's name, with the sizes when the picture was meant to be taken as it is.
std::string applied_scaling(const rgb_image& source, const fit_options& options);

}  // namespace zarnit
