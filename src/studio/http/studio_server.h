// The studio's HTTP face: the server that hands requests to the service.
#pragma once

#include <memory>
#include <string>

#include "studio/studio_service.h"

namespace zarnit {

/// The HTTP face of the studio: it reads requests, refuses those that are not from the studio's
/// own page or that overstep its limits before reading their bodies, hands the others to the
/// service and sends back its answers. Connections are served by waiting on the network, not
/// by holding a thread each, so slow clients hold up no one; the service's work runs on a
/// small pool of threads of its own.
class studio_server {
public:
    explicit studio_server(studio_service& service);
    ~studio_server();
    studio_server(const studio_server&) = delete;
    studio_server& operator=(const studio_server&) = delete;

    /// Listens on `host` and `port` (0: any free port) and returns the port; throws when the
    /// address cannot be had. Only requests for this address are served.
    int bind(const std::string& host, int port);
    /// Serves until stop(); throws when serving fails.
    void run();
    /// Ends run(); safe to call from another thread.
    void stop();
    /// Whether run() is serving.
    bool is_running() const;

private:
    struct impl;
    std::unique_ptr<impl> m_impl;
};

}  // namespace zarnit
