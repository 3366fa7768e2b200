#include "encode/fli_encoder.h"

#include "common/error.h"

namespace zarnit {

// FIXME: the FLI encoder is still to come.
std::vector<fli_row_pair> mc_fli_write(const c64char&, int, output_file&, output_file&) {
    throw error("FLI is not supported yet");
}

void write_fli_screens(output_file&, const std::vector<fli_row_pair>&) {
    throw error("FLI is not supported yet");
}

}  // namespace zarnit
