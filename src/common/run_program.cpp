#include "common/run_program.h"

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "common/error.h"
#include "common/signal_cleanup.h"

extern char** environ;

namespace zarnit {

namespace {

constexpr int not_started_exit_code = 127;

/// Kills the child and waits until it is gone.
void end_child(pid_t child) {
    kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

/// Waits for the child to end or stop, at most `limit`; false when the time ran out. The
/// wait looks at the child often at first, so that a quick program costs no delay, and
/// every 50 ms after a while.
bool wait_for(pid_t child, std::chrono::milliseconds limit, int& status) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    long pause_ns = 200'000;
    while (true) {
        pid_t done = waitpid(child, &status, WNOHANG | WUNTRACED);
        if (done == child) {
            return true;
        }
        check(done == 0 || errno == EINTR, "waitpid failed");
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        timespec pause{0, pause_ns};
        nanosleep(&pause, nullptr);
        pause_ns = std::min(pause_ns * 2, 50'000'000L);
    }
}

/// Starts the child with the signals that end this program blocked, so that it is in the
/// table of children before any of them can be handled; the child itself starts with them
/// unblocked and at their default actions.
int spawn_registered(pid_t& child, char* const* arguments) {
    sigset_t ending;
    sigemptyset(&ending);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&ending, number);
    }
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &ending, &previous);
    sigset_t child_mask = previous;
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        sigdelset(&child_mask, number);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setsigmask(&attributes, &child_mask);
    posix_spawnattr_setsigdefault(&attributes, &ending);
    int spawned = posix_spawnp(&child, arguments[0], nullptr, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    if (spawned == 0) {
        register_child(child);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return spawned;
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

program_outcome run_program(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    check(!argv.empty(), "run_program: no program given");
    std::vector<char*> arguments;
    for (const std::string& argument : argv) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);

    // The child writes to the same terminal: what we printed must come first.
    std::fflush(nullptr);
    pid_t child = 0;
    int spawned = spawn_registered(child, arguments.data());
    if (spawned == ENOENT) {
        std::string program = argv[0].substr(argv[0].find_last_of('/') + 1);
        throw error(program + " not found; install it");
    }
    if (spawned != 0) {
        return {program_outcome::how::exited, not_started_exit_code};
    }
    int status = 0;
    bool ended = wait_for(child, limit, status);
    program_outcome outcome;
    if (!ended) {
        end_child(child);
        outcome = {program_outcome::how::timed_out, 0};
    } else if (WIFSTOPPED(status)) {
        // A stopped assembler would wait forever for a SIGCONT nobody sends; end it so that
        // no stray process is left behind.
        end_child(child);
        outcome = {program_outcome::how::stopped, WSTOPSIG(status)};
    } else if (WIFSIGNALED(status)) {
        outcome = {program_outcome::how::killed, WTERMSIG(status)};
    } else {
        outcome = {program_outcome::how::exited, WEXITSTATUS(status)};
    }
    unregister_child(child);
    return outcome;
}

}  // namespace zarnit
