#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "studio/studio_service.h"

namespace zarnit {

/// What the studio looks at in a request before it reads the body.
struct request_head {
    std::string method;
    std::string path;
    std::string host;  ///< the Host header; empty when absent
    std::optional<std::string> origin;
    std::optional<std::string> sec_fetch_site;
    std::optional<std::string> content_type;
    std::optional<std::string> content_encoding;
    std::optional<std::string> transfer_encoding;
    std::size_t field_count = 0;
};

/// At most this many header fields in one request.
inline constexpr std::size_t max_header_fields = 64;

/// Whether the studio listening on `host` is reachable from this machine only.
bool is_loopback_host(const std::string& host);

/// Whether `host` stands for every address of the machine (0.0.0.0, ::).
bool is_wildcard_host(const std::string& host);

/// Keeps other web pages from driving the studio. Only requests addressed to the studio's own
/// address pass (so that a name rebound to this machine's address is refused), requests that
/// change state only from the studio's own page, and uploads only as the page sends them,
/// without encodings the studio would have to unpack.
class request_guard {
public:
    /// For a studio listening on `host` and `port`.
    request_guard(const std::string& host, int port);

    /// The refusal of a request, or nothing when it may be served.
    std::optional<http_answer> refusal(const request_head& head) const;

    /// The address the page is served at, as the refusals name it.
    const std::string& own_address() const { return m_own_address; }

private:
    bool allowed_host(const std::string& host) const;

    std::vector<std::string> m_hosts;  ///< accepted Host values, lower case
    bool m_any_address_literal = false;
    int m_port = 0;
    std::string m_own_address;
};

}  // namespace zarnit
