#include "support/test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "color/palette.h"
#include "picture/png_writer.h"

namespace zarnit::testing_support {

scoped_temp_dir::scoped_temp_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zarnit-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_path = pattern;
}

scoped_temp_dir::~scoped_temp_dir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

run_result run_program(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& working_dir) {
    scoped_temp_dir capture;
    return run_program_with_stdout(program, arguments, working_dir, capture.file("stdout"));
}

run_result run_program_with_stdout(const std::string& program,
                                   const std::vector<std::string>& arguments,
                                   const std::string& working_dir, const std::string& out_path) {
    scoped_temp_dir capture;
    std::string err_path = capture.file("stderr");
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out =
            out_path.empty() ? -1 : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || (out < 0 && !out_path.empty()) || err < 0 ||
            chdir(working_dir.c_str()) != 0) {
            _exit(126);
        }
        dup2(in, 0);
        dup2(err, 2);
        if (out < 0) {
            close(1);
        } else {
            dup2(out, 1);
        }
        // Only the three standard streams stay open in the program.
        for (int fd : {in, out, err}) {
            if (fd > 2) {
                close(fd);
            }
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    run_result result;
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = std::filesystem::is_regular_file(out_path) ? slurp(out_path) : "";
    result.err = slurp(err_path);
    return result;
}

run_result run_zarnit(const std::vector<std::string>& arguments, const std::string& working_dir) {
    return run_program(ZARNIT_BINARY, arguments, working_dir);
}

std::vector<std::uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

bool file_exists(const std::string& path) {
    return std::filesystem::exists(path);
}

indexed_image image_from_rows(const std::vector<std::string>& rows) {
    int height = static_cast<int>(rows.size());
    int width = height ? static_cast<int>(rows[0].size()) : 0;
    indexed_image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            char c = rows[y].at(x);
            image.set(x, y, c <= '9' ? c - '0' : c - 'a' + 10);
        }
    }
    return image;
}

c64char cell_from_rows(const std::vector<std::string>& rows) {
    return get_charlist(image_from_rows(rows), static_cast<int>(rows[0].size()),
                        static_cast<int>(rows.size()))[0];
}

void write_palette_png(const std::string& path, const std::vector<std::string>& rows) {
    write_png(path, palette_colors(image_from_rows(rows)));
}

}  // namespace zarnit::testing_support
