// Where zarnit-view writes its PNG: never over what it reads, never half a file.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/small_disk.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::file_bytes;
using testing_support::file_exists;
using testing_support::full_disk;
using testing_support::run_program;
using testing_support::run_result;
using testing_support::scoped_temp_dir;
using testing_support::write_bytes;

// Each test starts from a picture of one hires cell: 8 bitmap bytes and one colour byte. p.png is
// no real PNG here; its name is what the data file names are built from.
class ViewOutput : public testing::Test {
protected:
    ViewOutput() {
        write_bytes(dir.file("p.png"), {'p'});
        write_bytes(dir.file("p.png.bin"), bitmap);
        write_bytes(dir.file("p.png-v.bin"), screen);
    }

    // The single cell fills a row only at a width of 8; at the default of 320 a row needs 40
    // cells.
    run_result view(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"-width", "8"});
        return run_program(ZARNIT_VIEW_BINARY, arguments, dir.path().string());
    }

    void expect_inputs_kept() {
        EXPECT_EQ(file_bytes(dir.file("p.png")), std::vector<std::uint8_t>{'p'});
        EXPECT_EQ(file_bytes(dir.file("p.png.bin")), bitmap);
        EXPECT_EQ(file_bytes(dir.file("p.png-v.bin")), screen);
    }

    scoped_temp_dir dir;
    // Default initializers run before the constructor body, so both vectors are filled by the time
    // it writes them out.
    std::vector<std::uint8_t> bitmap = std::vector<std::uint8_t>(8, 0x55);
    std::vector<std::uint8_t> screen = {0x10};
};

TEST_F(ViewOutput, NeverReplacesADataFileOrThePicture) {
    // The target is relative to the link's own directory, so link.png leads to the screen file,
    // and a comparison of plain names would miss it.
    std::filesystem::create_symlink("p.png-v.bin", dir.file("link.png"));
    // --force lets names that do not end in .png through to the comparison.
    for (std::string output : {"p.png.bin", "./p.png-v.bin", "link.png", "p.png"}) {
        SCOPED_TRACE(output);
        run_result result = view({"--force", "p.png", output});
        EXPECT_EQ(result.exit_status, 2);
        // Only the start is compared, because the input named after it differs between the cases.
        EXPECT_NE(result.err.find(output + ": the output would replace the input "),
                  std::string::npos)
            << result.err;
        expect_inputs_kept();
    }
    // With -s the overlay files are inputs too.
    run_result overlays = view({"--force", "-s", "p.png", "p.png-swap.a"});
    // The fixture writes no overlay files, so this message also shows that the names are compared
    // before a missing overlay is reported.
    EXPECT_EQ(overlays.err,
              "p.png-swap.a: the output would replace the input p.png-swap.a; give the output "
              "another name\n");
}

TEST_F(ViewOutput, AnOutputThatCannotBeWrittenFailsWithTheSystemsReason) {
    // The first output fails on opening, the second opens normally and fails on writing. /dev/full
    // lacks the .png ending, hence --force.
    for (const auto& [output, message] :
         {std::pair<std::string, std::string>{"missing/out.png",
                                              "missing/out.png: No such file or directory\n"},
          {"/dev/full", "/dev/full: No space left on device\n"}}) {
        run_result result = view({"--force", "p.png", output});
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_EQ(result.err, message);
    }
}

TEST_F(ViewOutput, AFullDiskKeepsTheEarlierPictureAndLeavesNoPart) {
    full_disk disk;
    if (!disk.mounted()) {
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    }
    // The earlier picture has to be stored before fill() uses up the space.
    disk.keep("out.png", {1, 2, 3});
    disk.fill();
    run_result result = view({"-scale", "16", "p.png", disk.file("out.png")});
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.err, disk.file("out.png") + ": No space left on device\n");
    EXPECT_EQ(file_bytes(disk.file("out.png")), (std::vector<std::uint8_t>{1, 2, 3}));
    // A partial file left under another name would appear here as an extra entry.
    EXPECT_EQ(disk.names(), (std::vector<std::string>{"filler", "out.png"}));
}

}  // namespace
}  // namespace zarnit
