#include "cli/conversion_dispatch.h"

namespace zarnit {

// FIXME: the cell grid, the hub and the encoders are still to come.
void convert_indexed_picture(settings&, const std::string&, indexed_image&) {}

}  // namespace zarnit
