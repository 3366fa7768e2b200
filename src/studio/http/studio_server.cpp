/*
 * Accepts TCP connections and carries each through a loop of asynchronous steps: read the header,
 * let the guard refuse it, read the body, have the service answer, write the answer, then read the
 * next header or close. Each step starts the next from its completion handler, which also keeps
 * the connection alive. A connection's handlers run on its own strand; long requests go to the
 * work pool and return to that strand to be sent. bind() must precede run(), as it opens the
 * acceptor and makes the guard.
 */
#include "studio/http/studio_server.h"

#include <array>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "common/error.h"
#include "studio/http/request_intake.h"

namespace zarnit {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// Threads that wait on the network; the service's work runs on its own pool.
constexpr int network_threads = 2;
// With the network threads, which answer the short requests themselves, up to four threads can be
// in the service's handle() at once.
constexpr int work_threads = 2;
// A client must send its request line and header within this time, or is dropped.
constexpr std::chrono::seconds header_deadline{5};
// Time for the body and for taking the answer.
constexpr std::chrono::seconds transfer_deadline{60};
// After a refusal, what the client still sends is read and dropped for this long before the
// connection closes, so that closing on unread bytes does not reset the connection before
// the client has read the refusal.
constexpr std::chrono::seconds linger_time{2};
// Connections beyond this are closed at once.
constexpr int max_connections = 64;

// Requests that make the service work for long: they run on the work pool. The rest are
// answered at once.
bool is_work(const std::string& path) {
    return path == "/api/picture" || path == "/api/preview" || path == "/api/file";
}

// What the connections share. The guard is empty until bind() knows the real port, and connections
// use it unchecked.
struct shared_state {
    studio_service& service;
    std::optional<request_guard> guard;
    asio::thread_pool work{work_threads};
    std::atomic<int> connections{0};
};

// Owned by the shared_ptr in its pending handler: when a step starts no further operation, the
// last owner goes, the socket closes and the count drops.
class connection : public std::enable_shared_from_this<connection> {
public:
    connection(tcp::socket socket, shared_state& state)
        : m_stream(std::move(socket)), m_state(state) {
        ++m_state.connections;
    }
    ~connection() { --m_state.connections; }

    void start() { read_header(); }

private:
    // Each round gets a fresh parser, since one reads a single message, while m_buffer keeps bytes
    // already received of the next request.
    void read_header() {
        start_request(m_parser);
        m_stream.expires_after(header_deadline);
        http::async_read_header(m_stream, m_buffer, *m_parser,
                                [self = shared_from_this()](beast::error_code error, std::size_t) {
                                    self->on_header(error);
                                });
    }

    void on_header(beast::error_code error) {
        const studio_limits& limits = m_state.service.limits();
        if (error) {
            if (std::optional<http_answer> answer = answer_to_read_error(error, limits)) {
                send(*answer, false);
            } else {
                close();
            }
            return;
        }
        if (std::optional<http_answer> refusal =
                refusal_before_body(*m_parser, *m_state.guard, limits)) {
            // The body is left unread, so the start of a next request could not be found: the
            // connection has to end.
            send(*refusal, false);
            return;
        }
        auto& message = m_parser->get();
        // Such a client holds its body back until told to go on. It is told only after the guard
        // has passed the header, so a refused upload need not be sent at all.
        if (beast::iequals(message[http::field::expect], "100-continue")) {
            // The write only refers to the message, so the handler holds it until the write is
            // done.
            auto going_on = std::make_shared<http::response<http::empty_body>>(
                http::status::continue_, message.version());
            m_stream.expires_after(transfer_deadline);
            http::async_write(
                m_stream, *going_on,
                [self = shared_from_this(), going_on](beast::error_code e, std::size_t) {
                    if (e) {
                        self->close();
                    } else {
                        self->read_body();
                    }
                });
            return;
        }
        read_body();
    }

    void read_body() {
        m_stream.expires_after(transfer_deadline);
        http::async_read(m_stream, m_buffer, *m_parser,
                         [self = shared_from_this()](beast::error_code error, std::size_t) {
                             self->on_body(error);
                         });
    }

    void on_body(beast::error_code error) {
        if (error) {
            if (std::optional<http_answer> answer =
                    answer_to_read_error(error, m_state.service.limits())) {
                send(*answer, false);
            } else {
                close();
            }
            return;
        }
        auto message = m_parser->release();
        m_parser.reset();
        bool keep_alive = message.keep_alive();
        bool head_only = message.method() == http::verb::head;
        http_request request = service_request(message);
        message = {};
        if (!is_work(request.path)) {
            send(m_state.service.handle(request), keep_alive, head_only);
            return;
        }
        // The service's time does not count against the client; send() sets a new deadline.
        m_stream.expires_never();
        asio::post(m_state.work, [self = shared_from_this(), request = std::move(request),
                                  keep_alive, head_only]() mutable {
            auto answer = std::make_shared<http_answer>(self->m_state.service.handle(request));
            request = {};
            // The stream may be used only on its strand, so the pool thread hands the answer back
            // instead of writing it.
            asio::post(self->m_stream.get_executor(), [self, answer, keep_alive, head_only] {
                self->send(*answer, keep_alive, head_only);
            });
        });
    }

    void send(const http_answer& answer, bool keep_alive, bool head_only = false) {
        auto response = std::make_shared<http::response<http::string_body>>();
        response->result(static_cast<unsigned>(answer.status));
        response->version(11);
        response->set(http::field::server, "zarnit-studio");
        response->set(http::field::content_type, answer.content_type);
        response->set("X-Content-Type-Options", "nosniff");
        // set() replaces a field of the same name, so the answer's headers win over those above,
        // and the last of two equal names stays.
        for (const auto& [name, value] : answer.headers) {
            response->set(name, value);
        }
        response->body() = answer.body;
        response->keep_alive(keep_alive);
        response->prepare_payload();
        // The length is set from the full body first, so HEAD reports what GET would send: a
        // 1200-byte body gives Content-Length 1200 and no bytes after the header.
        if (head_only) {
            response->body().clear();
        }
        m_stream.expires_after(transfer_deadline);
        http::async_write(
            m_stream, *response,
            [self = shared_from_this(), response](beast::error_code error, std::size_t) {
                if (error) {
                    self->close();
                } else if (!response->keep_alive()) {
                    self->linger();
                } else {
                    self->read_header();
                }
            });
    }

    // Closes the sending side, then drops what the client still sends until it stops or the
    // linger time is over.
    void linger() {
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        // Set once for all the reads that follow: a client that sends without pause is still cut
        // off after two seconds in total.
        m_stream.expires_after(linger_time);
        drop_input();
    }

    void drop_input() {
        m_stream.async_read_some(asio::buffer(m_dropped),
                                 [self = shared_from_this()](beast::error_code error, std::size_t) {
                                     if (error) {
                                         self->close();
                                     } else {
                                         self->drop_input();
                                     }
                                 });
    }

    void close() {
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        m_stream.close();
    }

    beast::tcp_stream m_stream;
    // Caps what is buffered at 64 KiB, above the 16 KiB a header may take; the body gathers in the
    // parser instead.
    beast::flat_buffer m_buffer{64 * 1024};
    std::optional<studio_request_parser> m_parser;
    std::array<char, 4096> m_dropped{};
    shared_state& m_state;
};

}  // namespace

struct studio_server::impl {
    explicit impl(studio_service& service) : state{service, std::nullopt} {}

    void accept() {
        acceptor.async_accept(
            asio::make_strand(io), [this](beast::error_code error, tcp::socket socket) {
                if (error) {
                    if (acceptor.is_open()) {
                        accept();
                    }
                    return;
                }
                // Only one accept is pending at a time, so the count cannot rise between this
                // check and the new connection. With 64 open, the next socket closes as it goes
                // out of scope.
                if (state.connections.load() < max_connections) {
                    std::make_shared<connection>(std::move(socket), state)->start();
                }
                accept();
            });
    }

    // Declared first so that it outlives the connections that the network's queue holds.
    shared_state state;
    asio::io_context io{network_threads};
    tcp::acceptor acceptor{io};
    std::atomic<bool> running{false};
};

studio_server::studio_server(studio_service& service) : m_impl(std::make_unique<impl>(service)) {}

studio_server::~studio_server() {
    stop();
    // Requests on the pool still use the service and post to the network's queue, so they must end
    // before m_impl goes.
    m_impl->state.work.join();
}

int studio_server::bind(const std::string& host, int port) {
    try {
        tcp::resolver resolver(m_impl->io);
        auto found = resolver.resolve(host, std::to_string(port), tcp::resolver::passive);
        tcp::endpoint endpoint = found.begin()->endpoint();
        tcp::acceptor& acceptor = m_impl->acceptor;
        acceptor.open(endpoint.protocol());
        acceptor.set_option(asio::socket_base::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen(asio::socket_base::max_listen_connections);
        // For port 0 the system has now chosen one, and the guard compares Host headers with that
        // port, not with 0.
        int bound = acceptor.local_endpoint().port();
        m_impl->state.guard.emplace(host, bound);
        return bound;
    } catch (const boost::system::system_error&) {
        throw error("cannot listen on " + host + " port " + std::to_string(port));
    }
}

void studio_server::run() {
    if (!m_impl->acceptor.is_open()) {
        throw error("the server listens on no address");
    }
    // Queued before any thread runs the io_context, which would return at once if it had nothing
    // to wait for.
    m_impl->accept();
    m_impl->running = true;
    std::vector<std::thread> others;
    for (int i = 1; i < network_threads; ++i) {
        others.emplace_back([this] { m_impl->io.run(); });
    }
    m_impl->io.run();
    for (std::thread& other : others) {
        other.join();
    }
    m_impl->running = false;
}

// Makes the io_context return from run() without waiting for open connections. It is never
// restarted, so a run() that begins afterwards returns at once.
void studio_server::stop() {
    asio::post(m_impl->io, [this] {
        beast::error_code ignored;
        m_impl->acceptor.close(ignored);
    });
    m_impl->io.stop();
}

bool studio_server::is_running() const {
    return m_impl->running;
}

}  // namespace zarnit
