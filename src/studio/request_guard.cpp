/*
 * Decides from a request's header alone whether the studio serves it, and words the refusal if
 * not. The constructor turns the listening address into the accepted Host names; refusal() then
 * runs its checks in a fixed order, and the first that fails gives the answer. Field count, Host
 * and encodings bind every request, while origin and upload type are asked only of methods that
 * may change state.
 */
#include "studio/request_guard.h"

#include <algorithm>
#include <cctype>

namespace zarnit {
namespace {

// The only type the page sends its uploads as. Forms and plain cross-site requests can send
// only form data or text, so requiring it keeps them from posting.
const char* const upload_type = "application/octet-stream";

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trimmed(const std::string& text) {
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) {
        return "";
    }
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

// The media type without its parameters ("text/plain; charset=utf-8" -> "text/plain").
std::string media_type(const std::string& content_type) {
    return lower(trimmed(content_type.substr(0, content_type.find(';'))));
}

// A host as it appears in a Host header: IPv6 addresses in brackets.
std::string host_in_header(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

bool is_ipv4_literal(const std::string& host) {
    int parts = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t end = host.find('.', start);
        std::string part = host.substr(start, end == std::string::npos ? end : end - start);
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(),
                         [](unsigned char c) { return std::isdigit(c); }) ||
            std::stoi(part) > 255) {
            return false;
        }
        ++parts;
        if (end == std::string::npos) {
            return parts == 4;
        }
        start = end + 1;
    }
}

// Goes by brackets and characters, not by the groups of the address: [::1] passes, [] and
// [localhost] do not.
bool is_ipv6_literal(const std::string& host) {
    return host.size() > 2 && host.front() == '[' && host.back() == ']' &&
           std::all_of(host.begin() + 1, host.end() - 1,
                       [](unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; });
}

http_answer refuse(int status, const std::string& message) {
    http_answer answer;
    answer.status = status;
    answer.body = message + "\n";
    return answer;
}

bool is_safe_method(const std::string& method) {
    return method == "GET" || method == "HEAD" || method == "OPTIONS";
}

}  // namespace

// The prefix alone would take a name such as 127.example for loopback, so the whole must be an
// address too.
bool is_loopback_host(const std::string& host) {
    std::string name = lower(host);
    return name == "localhost" || name == "::1" || name == "[::1]" ||
           (name.rfind("127.", 0) == 0 && is_ipv4_literal(name));
}

bool is_wildcard_host(const std::string& host) {
    return host.empty() || host == "0.0.0.0" || host == "::" || host == "[::]";
}

request_guard::request_guard(const std::string& host, int port) : m_port(port) {
    std::string name = lower(host);
    if (is_loopback_host(name) || is_wildcard_host(name)) {
        m_hosts = {"localhost", "127.0.0.1", "[::1]"};
    }
    if (!is_wildcard_host(name) && name != "localhost" && name != "127.0.0.1" && name != "::1") {
        m_hosts.push_back(host_in_header(name));
    }
    // Every address of the machine: any address written as numbers is this machine's (a
    // rebound name never is one), names other than localhost are not known to be.
    m_any_address_literal = is_wildcard_host(name);
    m_own_address = "http://" +
                    (is_wildcard_host(name) ? std::string("127.0.0.1") : host_in_header(name)) +
                    ":" + std::to_string(port) + "/";
}

bool request_guard::allowed_host(const std::string& host) const {
    std::string value = lower(trimmed(host));
    std::string suffix = ":" + std::to_string(m_port);
    std::string name;
    // With port 8064, localhost:8064 leaves localhost, while plain localhost or another port is
    // refused. An absent Host is empty and matches nothing, at port 80 too.
    if (value.size() > suffix.size() && value.ends_with(suffix)) {
        name = value.substr(0, value.size() - suffix.size());
    } else if (m_port == 80) {
        name = value;  // the browser leaves out the default port
    } else {
        return false;
    }
    if (std::find(m_hosts.begin(), m_hosts.end(), name) != m_hosts.end()) {
        return true;
    }
    return m_any_address_literal && (is_ipv4_literal(name) || is_ipv6_literal(name));
}

std::optional<http_answer> request_guard::refusal(const request_head& head) const {
    if (head.field_count > max_header_fields) {
        return refuse(431, "the request has more than " + std::to_string(max_header_fields) +
                               " header fields");
    }
    if (!allowed_host(head.host)) {
        return refuse(421, "this studio answers only at " + m_own_address +
                               ", not to requests for host '" + head.host + "'");
    }
    // The whole value is compared, so a list such as "gzip, chunked" is refused too.
    if (head.transfer_encoding && lower(trimmed(*head.transfer_encoding)) != "chunked") {
        return refuse(501, "the studio takes request bodies only as they are or chunked, not as '" +
                               *head.transfer_encoding + "'");
    }
    if (head.content_encoding && lower(trimmed(*head.content_encoding)) != "identity") {
        return refuse(415, "the studio takes uploads only as they are, without Content-Encoding '" +
                               *head.content_encoding + "'");
    }
    // Nothing below is asked of these methods, so the service must not change state on them.
    if (is_safe_method(head.method)) {
        return std::nullopt;
    }
    // Host has passed allowed_host(), so an Origin equal to it is the studio's own page. An Origin
    // of "null" fails, and a missing one goes on to the next checks.
    if (head.origin && lower(trimmed(*head.origin)) != "http://" + lower(trimmed(head.host))) {
        return refuse(403,
                      "only the studio's own page may change anything: this request came "
                      "from '" +
                          *head.origin + "'");
    }
    if (head.sec_fetch_site) {
        std::string site = lower(trimmed(*head.sec_fetch_site));
        // A page at another port of the same host counts as same-site, so that value is refused;
        // "none" marks a request the user started, as from the address bar.
        if (site != "same-origin" && site != "none") {
            return refuse(403,
                          "only the studio's own page may change anything: this request "
                          "came from a " +
                              site + " page");
        }
    }
    // A missing type is refused as well, even when there is no body.
    if (!head.content_type || media_type(*head.content_type) != upload_type) {
        std::string sent = head.content_type ? "'" + *head.content_type + "'" : "no type";
        return refuse(415, std::string("uploads must be sent as ") + upload_type +
                               ", as the studio's page sends them; this one came as " + sent);
    }
    return std::nullopt;
}

}  // namespace zarnit
