/*
 * Exchanges raw bytes with a local server over TCP and picks the status and body out of the
 * response text. Reading stops at end of stream, an error or the timeout set while connecting.
 * read_all and closed_by_server both consume what they receive, so the second one called sees only
 * what is left.
 */
#include "support/raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace zarnit::testing_support {

raw_connection::raw_connection(int port, int timeout_seconds) {
    // Applies to the whole process: writing to a closed socket then gives an error instead of
    // ending the test program.
    std::signal(SIGPIPE, SIG_IGN);
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_socket < 0 ||
        ::connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (m_socket >= 0) {
            ::close(m_socket);
        }
        throw std::runtime_error("cannot connect to port " + std::to_string(port));
    }
    timeval timeout{timeout_seconds, 0};
    ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(m_socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

raw_connection::~raw_connection() {
    ::close(m_socket);
}

bool raw_connection::send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // The kernel may accept only part of the data, so the loop continues from `sent`.
        ssize_t n = ::send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool raw_connection::has_data() {
    pollfd waiting{m_socket, POLLIN, 0};
    // The zero timeout makes this return at once. A closed connection also counts as readable.
    return ::poll(&waiting, 1, 0) > 0;
}

std::string raw_connection::read_all() {
    std::string received;
    char buffer[4096];
    while (true) {
        ssize_t n = ::recv(m_socket, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return received;
        }
        received.append(buffer, static_cast<std::size_t>(n));
    }
}

bool raw_connection::closed_by_server() {
    char buffer[4096];
    while (true) {
        ssize_t n = ::recv(m_socket, buffer, sizeof buffer, 0);
        // Pending data is thrown away until the stream ends; a reset counts as closed too.
        if (n == 0 || (n < 0 && errno == ECONNRESET)) {
            return true;
        }
        if (n < 0) {
            return false;  // the time is up
        }
    }
}

int response_status(const std::string& response) {
    // The prefix has 9 characters and the code 3, hence 12. std::stoi throws if no number follows
    // the prefix.
    if (response.rfind("HTTP/1.1 ", 0) != 0 || response.size() < 12) {
        return 0;
    }
    return std::stoi(response.substr(9, 3));
}

std::string response_body(const std::string& response) {
    std::size_t end = response.find("\r\n\r\n");
    return end == std::string::npos ? "" : response.substr(end + 4);
}

}  // namespace zarnit::testing_support
