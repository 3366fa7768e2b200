#include "common/run_program.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "common/error.h"

extern char** environ;

namespace zarnit {

namespace {

constexpr int not_started_exit_code = 127;

std::string command_text(const std::vector<std::string>& argv) {
    std::string text;
    for (const std::string& argument : argv) {
        text += text.empty() ? "" : " ";
        text += argument;
    }
    return text;
}

int wait_for(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, WUNTRACED) < 0) {
        check(errno == EINTR, "waitpid failed");
    }
    return status;
}

}  // namespace

std::string command_message(const char* format, const std::string& command, int number) {
    int size = std::snprintf(nullptr, 0, format, command.c_str(), number);
    check(size >= 0, "command_message: bad format");
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, command.c_str(), number);
    text.resize(static_cast<std::size_t>(size));
    return text;
}

int run_program(const std::vector<std::string>& argv) {
    check(!argv.empty(), "run_program: no program given");
    std::vector<char*> arguments;
    for (const std::string& argument : argv) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);

    // The child writes to the same terminal: what we printed must come first.
    std::fflush(nullptr);
    pid_t child = 0;
    int spawned = posix_spawnp(&child, arguments[0], nullptr, nullptr, arguments.data(), environ);
    if (spawned == ENOENT) {
        std::string program = argv[0].substr(argv[0].find_last_of('/') + 1);
        throw error(program + " not found; install it");
    }
    if (spawned != 0) {
        return not_started_exit_code;
    }
    int status = wait_for(child);
    if (WIFSTOPPED(status)) {
        // A stopped assembler would wait forever for a SIGCONT nobody sends; end it so that
        // no stray process is left behind.
        kill(child, SIGKILL);
        int final_status = 0;
        while (waitpid(child, &final_status, 0) < 0 && errno == EINTR) {
        }
        throw error(command_message("Command %s stopped by signal %d", command_text(argv),
                                    WSTOPSIG(status)));
    }
    if (WIFSIGNALED(status)) {
        throw error(command_message("Command %s killed by signal %d", command_text(argv),
                                    WTERMSIG(status)));
    }
    return WEXITSTATUS(status);
}

}  // namespace zarnit
