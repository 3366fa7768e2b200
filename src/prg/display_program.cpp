#include "prg/display_program.h"

#include "common/error.h"
#include "common/output_set.h"
#include "common/read_file.h"
#include "common/report.h"
#include "formats/raw_files.h"
#include "prg/generate_prg.h"
#include "prg/private_folder.h"

namespace zarnit {

std::vector<std::uint8_t> make_display_program(const c64_picture& picture,
                                               const std::string& tool_dir) {
    private_folder folder;
    // The program does not depend on the name: the source names files only to load them.
    const std::string base_name = folder.path() + "/picture";
    std::vector<std::uint8_t> program;
    {
        output_set outputs;
        for (const raw_file& file : raw_files(picture)) {
            outputs.write(base_name + file.suffix, file.bytes);
        }
        do_generate_prg(tool_dir, base_name, picture, outputs, silent_report());
        program = read_file_bytes(base_name + ".prg");
        outputs.commit();
    }
    return program;
}

}  // namespace zarnit
