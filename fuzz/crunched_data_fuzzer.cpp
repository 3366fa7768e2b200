// Any bytes as crunched data through the decruncher model (with the codes of every format
// version), and as a program file through zarnit-view's reading of display programs
// (crunched or plain). A refusal must be one line that names the input.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/error.h"
#include "crunch/decruncher_model.h"
#include "prg/crunched_program.h"
#include "view/program_files.h"

namespace {

void check_refusal(const zarnit::error& refusal) {
    std::string message = refusal.what();
    if (message.find('\n') != std::string::npos || message.find("fuzz") == std::string::npos) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    static zarnit::c64_memory memory;
    // The codes of every format version: programs of the earlier ones are still read.
    for (const auto& codes :
         {zarnit::crunch_format::current_codes, zarnit::crunch_format::second_codes,
          zarnit::crunch_format::first_codes}) {
        try {
            zarnit::decrunch_apart(bytes, memory, "fuzz", codes);
        } catch (const zarnit::error& refusal) {
            check_refusal(refusal);
        }
    }
    try {
        std::vector<std::uint8_t> program =
            zarnit::is_crunched_program(bytes) ? zarnit::decrunch_program(bytes, "fuzz") : bytes;
        zarnit::picture_of_program(program, "fuzz");
    } catch (const zarnit::error& refusal) {
        check_refusal(refusal);
    }
    return 0;
}
