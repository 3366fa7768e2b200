#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "picture/rgb_image.h"

namespace zarnit {

/// An uploaded picture as the server keeps it: decoded once, shared by the requests that use
/// it, so that dropping it from the store never frees a picture still being worked on.
struct stored_picture {
    std::string name;  ///< safe for download names
    std::shared_ptr<const rgb_image> image;
};

/// The uploaded pictures, by a random id that cannot be guessed. Bounded in count and in
/// pixels: adding a picture drops the least recently used ones until it fits. Thread-safe.
class picture_store {
public:
    picture_store(std::size_t max_pictures, std::int64_t max_pixels);

    /// Keeps the picture and returns its new id (32 hexadecimal digits).
    std::string add(const std::string& name, rgb_image image);
    /// The picture with this id, now the most recently used; nothing when it is not kept.
    std::optional<stored_picture> find(const std::string& id);

private:
    struct entry {
        std::string id;
        stored_picture picture;
    };
    std::int64_t pixels_of(const entry& e) const;

    std::mutex m_mutex;
    std::list<entry> m_entries;  ///< most recently used first
    std::size_t m_max_pictures;
    std::int64_t m_max_pixels;
    std::int64_t m_pixels = 0;
};

}  // namespace zarnit
