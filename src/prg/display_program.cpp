#include "prg/display_program.h"

#include "common/error.h"
#include "common/output_set.h"
#include "common/printable.h"
#include "common/read_file.h"
#include "common/report.h"
#include "formats/raw_files.h"
#include "prg/generate_prg.h"
#include "prg/private_folder.h"

namespace zarnit {

std::vector<std::uint8_t> make_display_program(const c64_picture& picture,
                                               const std::string& tool_dir,
                                               const std::string& shown) {
    private_folder folder(shown);
    // The program does not depend on the name: the source names files only to load them.
    const std::string base_name = folder.path() + "/picture";
    std::vector<std::uint8_t> program;
    {
        // Never committed: rolling back removes every file the folder got, here as on a
        // signal.
        output_set outputs;
        try {
            for (const raw_file& file : raw_files(picture)) {
                outputs.write(base_name + file.suffix, file.bytes);
            }
            do_generate_prg(tool_dir, base_name, picture, outputs, silent_report(), shown);
            program = read_file_bytes(base_name + ".prg");
        } catch (const error& e) {
            // A file of the folder failed: its name means nothing to the user.
            std::string what = e.what();
            if (what.find(folder.path()) == std::string::npos) {
                // Such as a missing assembler: said of the user's file.
                if (what.starts_with(printable(shown) + ": ")) {
                    throw;
                }
                throw error(printable(shown) + ": " + what);
            }
            std::size_t reason = what.rfind(": ");
            throw error(printable(shown) +
                        ": the assembler's files cannot be written in the temporary "
                        "folder: " +
                        what.substr(reason == std::string::npos ? 0 : reason + 2));
        }
    }
    return program;
}

}  // namespace zarnit
