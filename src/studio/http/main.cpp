#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <thread>
#include <utility>

#include "common/project_version.h"
#include "common/signal_cleanup.h"
#include "studio/http/studio_server.h"
#include "studio/request_guard.h"
#include "studio/studio_command_line.h"
#include "studio/studio_service.h"

namespace {

// The signal that stopped the server; 0 while none has.
std::atomic<int> stopping_signal{0};

// Stops the server on SIGINT, SIGTERM or SIGHUP, so that running requests end and free what
// they hold; the assemblers they started are ended first. The signals are blocked in every
// thread and taken here.
void stop_on_signal(zarnit::studio_server& server, sigset_t signals) {
    int taken = 0;
    sigwait(&signals, &taken);
    stopping_signal = taken;
    zarnit::end_registered_children();
    server.stop();
}

// After a signal: what the requests left is removed, and the program ends by the signal.
void end_by_signal(int number) {
    zarnit::clean_up_registered();
    std::fflush(stdout);
    signal(number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(number);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        zarnit::studio_command_line line = zarnit::parse_studio_command_line(argc, argv);
        if (line.show_help) {
            std::fputs(zarnit::studio_usage_text, stdout);
            return 0;
        }
        if (line.show_version) {
            std::printf("zarnit-studio %s\n", zarnit::project_version);
            return 0;
        }
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        sigaddset(&signals, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);

        if (!zarnit::is_loopback_host(line.host)) {
            std::fprintf(stderr,
                         "zarnit-studio: warning: serving on %s, which other machines can reach; "
                         "the studio has no authentication, so anyone who reaches it can use "
                         "it\n",
                         line.host.c_str());
        }
        // The font is read once, before the server listens: a bad one ends the start.
        zarnit::font_glyphs font;
        if (!line.font_path.empty()) {
            font = zarnit::read_font_file(line.font_path, line.half);
        }
        zarnit::studio_service service({zarnit::studio_tool_dir(argc > 0 ? argv[0] : "")}, {},
                                       std::move(font), line.half);
        zarnit::studio_server server(service);
        int port = server.bind(line.host, line.port);
        std::printf("zarnit-studio: serving on %s\n",
                    zarnit::studio_address(line.host, port).c_str());
        std::fflush(stdout);
        std::thread watcher(stop_on_signal, std::ref(server), signals);
        watcher.detach();
        server.run();
        if (int number = stopping_signal.load()) {
            end_by_signal(number);
        }
        return 0;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "zarnit-studio: %s\n", e.what());
        return 2;
    }
}
