#include "prg/generate_prg.h"

#include <sys/utsname.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/error.h"
#include "common/output_file.h"
#include "common/printable.h"
#include "prg/run_program.h"

namespace zarnit {

Asm6510::prg_kind choose_prg_kind(display_mode mode, bool interlace, bool sprite_overlays) {
    using Asm6510::prg_kind;
    if (mode == display_mode::hires) {
        return sprite_overlays ? prg_kind::sprite_overlay : prg_kind::hires;
    }
    if (mode == display_mode::fli) {
        return prg_kind::fli;
    }
    if (!interlace) {
        return prg_kind::multicolor;
    }
    return mode == display_mode::asslace ? prg_kind::asslace : prg_kind::mci;
}

std::string fill_placeholders(const std::string& text, const prg_values& values) {
    struct placeholder {
        const char* word;
        std::string replacement;
    };
    // In this order; no placeholder is part of another.
    const std::array<placeholder, 5> placeholders{{
        {"__FILE__", values.base_name},
        {"__BORDERCOLOR__", std::to_string(values.border_color)},
        {"__BGCOLOR__", std::to_string(values.bg_color)},
        {"__BGCOLOR1__", std::to_string(values.bg_color)},
        {"__BGCOLOR2__", std::to_string(values.bg_color2)},
    }};
    std::string filled;
    filled.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        bool replaced = false;
        for (const placeholder& candidate : placeholders) {
            std::string_view word(candidate.word);
            if (text.compare(position, word.size(), word) == 0) {
                filled += candidate.replacement;
                position += word.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            filled += text[position++];
        }
    }
    return filled;
}

void check_base_name_for_assembler(const std::string& base_name) {
    // Inside acme's double-quoted strings a double quote ends the name and a backslash starts
    // an escape; a line break would end the source line and start a new one. A leading "-"
    // makes the source file name an option of the assembler.
    const char* reason = nullptr;
    for (char c : base_name) {
        if (c == '"') {
            reason = "holds a double quote";
        } else if (c == '\\') {
            reason = "holds a backslash";
        } else if (is_control(c)) {
            reason = "holds a control character";
        }
        if (reason) {
            break;
        }
    }
    if (!reason && !base_name.empty() && base_name.front() == '-') {
        reason = "starts with \"-\"";
    }
    if (reason) {
        throw error("Cannot make the display program of " + printable(base_name) +
                    ": the assembler cannot take a file name that " + reason);
    }
}

void check_data_file_sizes(const Asm6510::prg_template& chosen, const std::string& base_name) {
    for (const Asm6510::data_block& block : chosen.data_files) {
        std::string path = base_name + block.suffix;
        std::error_code missing;
        std::uintmax_t size = std::filesystem::file_size(path, missing);
        if (missing || size <= static_cast<std::uintmax_t>(block.room)) {
            continue;
        }
        char room[128];
        std::snprintf(room, sizeof room,
                      "%ju bytes do not fit in the display program, which has room for %d bytes "
                      "from $%04X to $%04X",
                      size, block.room, block.address, block.address + block.room - 1);
        throw error(printable(path) + ": " + room);
    }
}

std::string assembler_program(const std::string& tool_dir) {
    // Cygwin's uname reports system names such as "CYGWIN_NT-10.0-19045".
    utsname system{};
    bool cygwin = uname(&system) == 0 && std::string_view(system.sysname).starts_with("CYGWIN");
    return tool_dir + (cygwin ? "./acme.exe" : "acme");
}

void do_generate_prg(const std::string& tool_dir, const std::string& base_name, display_mode mode,
                     bool interlace, int bg_color, int bg_color2, int border_color,
                     bool sprite_overlays) {
    const Asm6510::prg_template& chosen =
        Asm6510::get_template(choose_prg_kind(mode, interlace, sprite_overlays));
    check_base_name_for_assembler(base_name);
    check_data_file_sizes(chosen, base_name);

    std::string source_name = base_name + ".a";
    output_file source(source_name);
    source.write_text(
        fill_placeholders(chosen.text, {base_name, border_color, bg_color, bg_color2}));
    source.close();

    std::vector<std::string> argv{assembler_program(tool_dir), source_name};
    std::string command = argv[0] + " " + argv[1];
    std::printf("%s\n", command.c_str());
    int exit_code = run_program(argv);
    if (exit_code != 0) {
        throw error(command_message("Command %s exited with code %d", command, exit_code));
    }
}

}  // namespace zarnit
