#include "prg/display_program.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/error.h"
#include "common/output_set.h"
#include "common/read_file.h"
#include "common/report.h"
#include "formats/raw_files.h"
#include "prg/generate_prg.h"

namespace zarnit {

namespace {

/// A folder of our own, removed with everything in it when the object goes.
class private_folder {
public:
    private_folder() {
        std::error_code failed;
        std::filesystem::path parent = std::filesystem::temp_directory_path(failed);
        if (failed) {
            parent = "/tmp";
        }
        std::string pattern = (parent / "zarnit-prg-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            throw error(system_message(pattern));
        }
        m_path = pattern;
    }
    ~private_folder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    private_folder(const private_folder&) = delete;
    private_folder& operator=(const private_folder&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace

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
