/*
 * Gives the tests temporary folders, child processes and small pictures made from text. A
 * foreground run goes through run_program_with_stdout, which forks, points the child's streams at
 * files in a scoped_temp_dir, waits, and reads those files back before the folder is removed.
 * background_run splits the same work up: its constructor starts the child, send and wait act on
 * the stored process id, and the destructor kills and reaps a child that wait has not collected.
 * The picture helpers build on image_from_rows, so one hex digit stands for one pixel throughout.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "color/palette.h"
#include "picture/png_writer.h"

// POSIX leaves it to the program to declare this variable; background_run copies the inherited
// environment from it.
extern char** environ;

namespace zarnit::testing_support {

scoped_temp_dir::scoped_temp_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zarnit-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the buffer must be writable and holds the
    // real folder name afterwards.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_path = pattern;
}

scoped_temp_dir::~scoped_temp_dir() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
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
    // This folder has to outlive the call, since the output file in it is read back before the
    // call returns.
    scoped_temp_dir capture;
    return run_program_with_stdout(program, arguments, working_dir, capture.file("stdout"));
}

run_result run_program_with_stdout(const std::string& program,
                                   const std::vector<std::string>& arguments,
                                   const std::string& working_dir, const std::string& out_path) {
    scoped_temp_dir capture;
    std::string err_path = capture.file("stderr");
    // The pointers borrow the callers' strings, which stay alive until the child has called execv.
    // The list must end with a null pointer.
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
        // The files are opened before chdir, so a relative out_path is resolved in the caller's
        // folder, while a relative program path is resolved in working_dir by execv below.
        int in = open("/dev/null", O_RDONLY);
        int out =
            out_path.empty() ? -1 : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || (out < 0 && !out_path.empty()) || err < 0 ||
            chdir(working_dir.c_str()) != 0) {
            // _exit skips the exit handlers and stream buffers that the child inherited from the
            // test process. 126 reports a failed setup, 127 below a failed execv.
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
            // A descriptor from 0 to 2 may itself be a standard stream of the child by now, and -1
            // stands for no output file; neither may be closed here.
            if (fd > 2) {
                close(fd);
            }
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    // A wait interrupted by a signal returns a negative value and is tried again.
    while (waitpid(pid, &status, 0) < 0) {
    }
    run_result result;
    // A child that calls exit(2) gives 2; one ended by SIGKILL, signal 9, gives 128 + 9 = 137.
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // An empty path or a device is not a regular file, so nothing is read from it.
    result.out = std::filesystem::is_regular_file(out_path) ? slurp(out_path) : "";
    result.err = slurp(err_path);
    return result;
}

background_run::background_run(const std::string& program,
                               const std::vector<std::string>& arguments,
                               const std::string& working_dir,
                               const std::vector<std::string>& environment) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // The caller's entries come before the inherited ones, and a name present in both stays in the
    // list twice.
    std::vector<std::string> variables(environment);
    for (char** variable = environ; *variable; ++variable) {
        variables.push_back(*variable);
    }
    // Pointers are taken once the vector has stopped growing, because a reallocation would move
    // the strings and leave earlier pointers dangling.
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    std::string err_path = m_capture.file("stderr");
    std::fflush(nullptr);
    m_pid = fork();
    if (m_pid < 0) {
        throw std::runtime_error("fork failed");
    }
    // A failure in the child cannot throw in the test; it shows up as exit code 126 or 127 in the
    // status from wait.
    if (m_pid == 0) {
        int null = open("/dev/null", O_RDWR);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (null < 0 || err < 0 || chdir(working_dir.c_str()) != 0) {
            _exit(126);
        }
        dup2(null, 0);
        dup2(null, 1);
        dup2(err, 2);
        close(null);
        close(err);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
}

background_run::~background_run() {
    // After wait has reaped the child, its id may belong to another process, so it must not be
    // signalled again. Otherwise the waitpid after the kill keeps a zombie from staying behind.
    if (!m_ended) {
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
}

void background_run::send(int signal_number) const {
    kill(m_pid, signal_number);
}

int background_run::wait() {
    int status = 0;
    // Polls every 5 ms, 24,000 times at most. The result is the raw wait status, to be taken apart
    // with WIFEXITED and its relatives, unlike run_result::exit_status.
    for (int waited_ms = 0; waited_ms < 120'000; waited_ms += 5) {
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_ended = true;
            return status;
        }
        usleep(5000);
    }
    ADD_FAILURE() << "the program did not end within two minutes";
    kill(m_pid, SIGKILL);
    waitpid(m_pid, &status, 0);
    m_ended = true;
    return status;
}

std::string background_run::err() const {
    return slurp(m_capture.file("stderr"));
}

bool process_gone(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return true;
    }
    // The state follows the name in parentheses.
    std::size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z';
}

void install_stand_in_assembler(const scoped_temp_dir& dir, const std::string& body) {
    std::filesystem::create_directories(dir.file("tools"));
    // copy_file throws when the target exists, so each folder can be set up just once.
    std::filesystem::copy_file(ZARNIT_BINARY, dir.file("tools/zarnit"));
    std::filesystem::copy_file(ZARNIT_FIT_BINARY, dir.file("tools/zarnit-fit"));
    std::string script = "#!/bin/sh\n" + body;
    write_bytes(dir.file("tools/acme"), std::vector<std::uint8_t>(script.begin(), script.end()));
    // A newly written file is not executable, and the script has to be.
    std::filesystem::permissions(dir.file("tools/acme"), std::filesystem::perms::owner_all);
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
    // The first row sets the width: a shorter row below makes at() throw, and a longer one is cut
    // off.
    int width = height ? static_cast<int>(rows[0].size()) : 0;
    indexed_image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            char c = rows[y].at(x);
            // Letters must be lower case: 'c' gives 99 - 97 + 10 = 12.
            image.set(x, y, c <= '9' ? c - '0' : c - 'a' + 10);
        }
    }
    return image;
}

c64char cell_from_rows(const std::vector<std::string>& rows) {
    // The cell size equals the picture size, so element 0 covers the whole picture. There must be
    // at least one row, because rows[0] is read.
    return get_charlist(image_from_rows(rows), static_cast<int>(rows[0].size()),
                        static_cast<int>(rows.size()))[0];
}

void write_palette_png(const std::string& path, const std::vector<std::string>& rows) {
    write_png(path, palette_colors(image_from_rows(rows)));
}

}  // namespace zarnit::testing_support
