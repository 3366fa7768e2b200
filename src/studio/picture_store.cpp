/*
 * Keeps decoded pictures in a list ordered by last use: add() and find() put a picture in front,
 * and room is made from the back. One mutex guards the list and its pixel total, which change
 * together.
 */
#include "studio/picture_store.h"

#include <random>

namespace zarnit {
namespace {

// Writes 128 random bits as hexadecimal, each 32-bit value from its lowest digit: 0x1234abcd gives
// dcba4321.
std::string random_id() {
    std::random_device device;
    std::string id;
    const char* digits = "0123456789abcdef";
    for (int i = 0; i < 4; ++i) {
        std::uint32_t value = device();
        for (int k = 0; k < 8; ++k) {
            id += digits[(value >> (4 * k)) & 15];
        }
    }
    return id;
}

}  // namespace

picture_store::picture_store(std::size_t max_pictures, std::int64_t max_pixels)
    : m_max_pictures(max_pictures), m_max_pixels(max_pixels) {}

std::int64_t picture_store::pixels_of(const entry& e) const {
    return static_cast<std::int64_t>(e.picture.image->width) * e.picture.image->height;
}

std::string picture_store::add(const std::string& name, rgb_image image) {
    entry added{random_id(), {name, std::make_shared<const rgb_image>(std::move(image))}};
    std::int64_t pixels = pixels_of(added);
    std::lock_guard lock(m_mutex);
    // Stops at an empty list, so a picture above the pixel bound by itself is still kept, alone.
    while (!m_entries.empty() &&
           (m_entries.size() >= m_max_pictures || m_pixels + pixels > m_max_pixels)) {
        m_pixels -= pixels_of(m_entries.back());
        m_entries.pop_back();
    }
    m_pixels += pixels;
    m_entries.push_front(std::move(added));
    return m_entries.front().id;
}

std::optional<stored_picture> picture_store::find(const std::string& id) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->id == id) {
            m_entries.splice(m_entries.begin(), m_entries, it);
            return m_entries.front().picture;
        }
    }
    return std::nullopt;
}

}  // namespace zarnit
