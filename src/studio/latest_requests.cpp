#include "studio/latest_requests.h"

namespace zarnit {

std::uint64_t latest_requests::begin(const std::string& client) {
    std::lock_guard lock(m_mutex);
    // Forgetting every client only lets an overtaken request finish; it never stops one.
    if (m_latest.size() >= max_clients && !m_latest.contains(client)) {
        m_latest.clear();
    }
    m_latest[client] = ++m_next;
    return m_next;
}

bool latest_requests::is_latest(const std::string& client, std::uint64_t number) {
    std::lock_guard lock(m_mutex);
    auto it = m_latest.find(client);
    return it == m_latest.end() || it->second == number;
}

}  // namespace zarnit
