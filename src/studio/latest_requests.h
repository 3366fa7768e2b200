#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace zarnit {

/// The newest request of each client (a browser tab): a request that a newer one of the same
/// client has overtaken gives up at its next stage instead of finishing work nobody will
/// see. Thread-safe; holds at most a bounded number of clients.
class latest_requests {
public:
    /// Registers a new request of `client` and returns its number.
    std::uint64_t begin(const std::string& client);
    /// Whether no newer request of `client` has begun since `number`.
    bool is_latest(const std::string& client, std::uint64_t number);

private:
    static constexpr std::size_t max_clients = 1024;
    std::mutex m_mutex;
    std::map<std::string, std::uint64_t> m_latest;
    std::uint64_t m_next = 0;
};

}  // namespace zarnit
