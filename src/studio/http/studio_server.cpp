#include "studio/http/studio_server.h"

#include <httplib.h>

#include "common/error.h"

namespace zarnit {
namespace {

constexpr std::size_t server_threads = 4;

http_request request_from(const httplib::Request& incoming) {
    http_request request;
    request.method = incoming.method;
    request.path = incoming.path;
    for (const auto& [name, value] : incoming.params) {
        request.parameters[name] = value;
    }
    request.body = incoming.body;
    return request;
}

void send(const http_answer& answer, httplib::Response& response) {
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers) {
        response.set_header(name, value);
    }
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_content(answer.body, answer.content_type);
}

// The library's own refusals (a request it cannot parse, a body over the limit) come with an
// empty body: give them a message.
std::string message_for_status(int status, const studio_limits& limits) {
    switch (status) {
        case 413:
            return "the upload is larger than the limit of " + upload_limit_text(limits);
        case 414:
            return "the request's address is too long";
        default:
            return "bad request";
    }
}

}  // namespace

studio_server::studio_server(studio_service& service)
    : m_server(std::make_unique<httplib::Server>()) {
    httplib::Server& server = *m_server;
    server.new_task_queue = [] { return new httplib::ThreadPool(server_threads); };
    server.set_payload_max_length(service.limits().max_upload_bytes);
    // Every path and method goes to the service, which answers unknown ones itself. The
    // routes (not a pre-routing handler) make the library read the body first.
    auto handler = [&service](const httplib::Request& request, httplib::Response& response) {
        send(service.handle(request_from(request)), response);
    };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Patch(".*", handler);
    server.Delete(".*", handler);
    server.Options(".*", handler);
    server.set_error_handler(
        [limits = service.limits()](const httplib::Request&, httplib::Response& response) {
            if (response.body.empty()) {
                response.set_content(message_for_status(response.status, limits) + "\n",
                                     "text/plain; charset=utf-8");
            }
        });
}

studio_server::~studio_server() = default;

int studio_server::bind(const std::string& host, int port) {
    int bound = port;
    bool ok = port == 0 ? (bound = m_server->bind_to_any_port(host)) > 0
                        : m_server->bind_to_port(host, port);
    if (!ok) {
        throw error("cannot listen on " + host + " port " + std::to_string(port));
    }
    return bound;
}

void studio_server::run() {
    if (!m_server->listen_after_bind()) {
        throw error("the server stopped with an error");
    }
}

void studio_server::stop() {
    m_server->stop();
}

bool studio_server::is_running() const {
    return m_server->is_running();
}

}  // namespace zarnit
