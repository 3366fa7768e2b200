// The studio's HTTP face: the server that hands requests to the service.
#pragma once

#include <memory>
#include <string>

#include "studio/studio_service.h"

namespace httplib {
class Server;
}

namespace zarnit {

/// The HTTP face of the studio: it hands every request to the service and sends back its
/// answer. Requests are served by a small pool of threads.
class studio_server {
public:
    explicit studio_server(studio_service& service);
    ~studio_server();
    studio_server(const studio_server&) = delete;
    studio_server& operator=(const studio_server&) = delete;

    /// Listens on `host` and `port` (0: any free port) and returns the port; throws when the
    /// address cannot be had.
    int bind(const std::string& host, int port);
    /// Serves until stop(); throws when serving fails.
    void run();
    /// Ends run(); safe to call from another thread.
    void stop();
    /// Whether run() is serving.
    bool is_running() const;

private:
    std::unique_ptr<httplib::Server> m_server;
};

}  // namespace zarnit
