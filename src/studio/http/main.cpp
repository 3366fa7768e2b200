#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <exception>
#include <thread>

#include "common/project_version.h"
#include "studio/http/studio_server.h"
#include "studio/request_guard.h"
#include "studio/studio_command_line.h"
#include "studio/studio_service.h"

namespace {

// Stops the server on SIGINT or SIGTERM, so that running requests end and free what they
// hold. The signals are blocked in every thread and taken here.
void stop_on_signal(zarnit::studio_server& server, sigset_t signals) {
    int taken = 0;
    sigwait(&signals, &taken);
    server.stop();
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
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);

        if (!zarnit::is_loopback_host(line.host)) {
            std::fprintf(stderr,
                         "zarnit-studio: warning: serving on %s, which other machines can reach; "
                         "the studio has no authentication, so anyone who reaches it can use "
                         "it\n",
                         line.host.c_str());
        }
        zarnit::studio_service service({zarnit::studio_tool_dir(argc > 0 ? argv[0] : "")}, {});
        zarnit::studio_server server(service);
        int port = server.bind(line.host, line.port);
        std::printf("zarnit-studio: serving on %s\n",
                    zarnit::studio_address(line.host, port).c_str());
        std::fflush(stdout);
        std::thread watcher(stop_on_signal, std::ref(server), signals);
        watcher.detach();
        server.run();
        return 0;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "zarnit-studio: %s\n", e.what());
        return 2;
    }
}
