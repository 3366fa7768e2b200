#pragma once

#include <string>

namespace zarnit::testing_support {

/// A plain TCP connection to a server on 127.0.0.1, for sending requests that no HTTP client
/// would send. Closed when destroyed.
class raw_connection {
public:
    /// Connects; throws when no server listens. Reads give up after `timeout_seconds`.
    explicit raw_connection(int port, int timeout_seconds = 30);
    ~raw_connection();
    raw_connection(const raw_connection&) = delete;
    raw_connection& operator=(const raw_connection&) = delete;

    /// Sends all of `bytes`; false when the server has closed the connection.
    bool send(const std::string& bytes);
    /// Whether the server has sent something that is not read yet.
    bool has_data();
    /// Everything the server sends until it closes the connection or the time is up.
    std::string read_all();
    /// Whether the server closed the connection (a read gives end of file or a reset) within
    /// the read timeout.
    bool closed_by_server();

private:
    int m_socket = -1;
};

/// The status code of a response's status line; 0 when there is none.
int response_status(const std::string& response);

/// A response's body (after the blank line).
std::string response_body(const std::string& response);

}  // namespace zarnit::testing_support
