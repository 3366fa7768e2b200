#include "modes/mode_table.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "fit/fit_command_line.h"
#include "formats/raw_layout.h"

namespace zarnit {
namespace {

std::vector<std::string> words_of(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// Every row's options, read by zarnit's and zarnit-fit's parsers, name that row again.
TEST(ModeTable, EveryRowsOptionsParseBackToIt) {
    for (const mode_row& row : mode_rows()) {
        std::vector<std::string> zarnit_line = {"zarnit"};
        std::vector<const char*> fit_line = {"zarnit-fit"};
        std::vector<std::string> words = words_of(row.options);
        for (const std::string& word : words) {
            zarnit_line.push_back(word);
            fit_line.push_back(word.c_str());
        }
        if (row.kind == fit_mode::petscii) {
            // Its glyphs come from a font; the parser only takes the file's name.
            fit_line.push_back("--font");
            fit_line.push_back("font.bin");
        }
        fit_line.push_back("in.png");
        fit_line.push_back("out.png");
        SCOPED_TRACE(std::string(row.options));
        // The character modes are zarnit-fit's and zarnit-view's alone.
        if (!is_character_mode(row.kind)) {
            parse_result parsed = parse_command_line(zarnit_line);
            EXPECT_EQ(&mode_row_of(parsed.run), &row);
        }
        fit_options fit = parse_fit_options(static_cast<int>(fit_line.size()), fit_line.data());
        EXPECT_EQ(&mode_row_of(fit.mode, fit.halve_width), &row);
        EXPECT_EQ(zarnit_mode_options(fit.mode, fit.halve_width), row.options);
    }
}

TEST(ModeTable, StudioNamesAndEditorFormats) {
    ASSERT_NE(find_studio_mode("escos-multicolor"), nullptr);
    EXPECT_EQ(find_studio_mode("escos-multicolor")->options, "-e -mc");
    EXPECT_EQ(find_studio_mode("vic20"), nullptr);
    const mode_row& multicolor = mode_row_of(fit_mode::multicolor, false);
    EXPECT_TRUE(holds_mode(multicolor, ".ocp"));
    EXPECT_FALSE(holds_mode(multicolor, ".art"));
    EXPECT_FALSE(holds_mode(mode_row_of(fit_mode::asslace, false), ".mci"));
}

// zarnit's writer and zarnit-view's reader choose the raw files by the picture's options; the
// rows name the same layout.
TEST(ModeTable, RowsNameTheRawLayoutOfTheirOptions) {
    for (const mode_row& row : mode_rows()) {
        if (is_character_mode(row.kind)) {
            EXPECT_EQ(row.raw_files, raw_layout::characters) << row.options;
            continue;
        }
        EXPECT_EQ(row.raw_files, raw_layout_of(row.display, row.interlace, row.escos))
            << row.options;
    }
}

}  // namespace
}  // namespace zarnit
