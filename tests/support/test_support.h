#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cells/cell_grid.h"
#include "common/indexed_image.h"
#include "picture/rgb_image.h"

namespace zarnit::testing_support {

/// A fresh empty folder, removed with everything in it when the object goes.
class scoped_temp_dir {
public:
    scoped_temp_dir();
    ~scoped_temp_dir();
    scoped_temp_dir(const scoped_temp_dir&) = delete;
    scoped_temp_dir& operator=(const scoped_temp_dir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    /// The path of `name` inside the folder, as a string.
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

/// What a finished program run left: its exit status and its two output streams.
struct run_result {
    int exit_status = -1;  ///< exit code, or 128 + signal number when a signal ended it
    std::string out;
    std::string err;
};

/// Runs `program` with `arguments` (argv[0] is `program`) in the folder `working_dir`,
/// standard input empty, and collects its output.
run_result run_program(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& working_dir);

/// As run_program, with standard output going to the file `out_path` (read back into `out`
/// when it is a regular file), or closed when `out_path` is empty.
run_result run_program_with_stdout(const std::string& program,
                                   const std::vector<std::string>& arguments,
                                   const std::string& working_dir, const std::string& out_path);

/// A program started in the background, standard input and output empty, its standard error
/// kept; killed when the object goes while it still runs.
class background_run {
public:
    /// `environment` holds "NAME=value" texts added to this process's environment.
    background_run(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& working_dir,
                   const std::vector<std::string>& environment = {});
    ~background_run();
    background_run(const background_run&) = delete;
    background_run& operator=(const background_run&) = delete;

    void send(int signal_number) const;
    /// Waits until it ends, at most two minutes (then kills it and fails the test); returns
    /// the wait status.
    int wait();
    std::string err() const;

private:
    scoped_temp_dir m_capture;
    int m_pid = -1;
    bool m_ended = false;
};

/// True when the process `pid` no longer runs (gone, or a zombie waiting for its parent).
bool process_gone(int pid);

/// A folder "tools" in `dir` with copies of the built zarnit and zarnit-fit and, beside them
/// where they look for it, a stand-in assembler "acme": a shell script with the text `body`.
void install_stand_in_assembler(const scoped_temp_dir& dir, const std::string& body);

/// Runs the built zarnit.
run_result run_zarnit(const std::vector<std::string>& arguments, const std::string& working_dir);

/// The bytes of a file; an empty vector with a test failure when it cannot be read.
std::vector<std::uint8_t> file_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool file_exists(const std::string& path);

/// An indexed picture from rows of hex digits, one digit a colour index ('0'-'9', 'a'-'f').
indexed_image image_from_rows(const std::vector<std::string>& rows);
/// The one cell as wide and as high as the rows of hex digits, pixels in reading order.
c64char cell_from_rows(const std::vector<std::string>& rows);
/// Writes a picture of palette colours given as rows of hex digits to a PNG file.
void write_palette_png(const std::string& path, const std::vector<std::string>& rows);

}  // namespace zarnit::testing_support
