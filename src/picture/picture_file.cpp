/*
 * Opens a picture on disk or in memory as a stdio stream, so that decoders read both the same way.
 */
#include "picture/picture_file.h"

#include "common/error.h"
#include "common/read_file.h"

namespace zarnit {

picture_file::picture_file(const std::string& path) : m_path(path) {
    regular_file opened = open_regular_file(path);
    m_file.reset(opened.stream.release());
    m_size = opened.size;
}

picture_file::picture_file(const std::string& name, std::span<const std::uint8_t> bytes)
    : m_path(name), m_size(static_cast<std::int64_t>(bytes.size())) {
    // Tested before fmemopen, which may reject a zero length with a less telling system reason.
    if (bytes.empty()) {
        throw error(name + ": empty file");
    }
    // Opened for reading only, so the buffer is never written through the cast.
    m_file.reset(::fmemopen(const_cast<std::uint8_t*>(bytes.data()), bytes.size(), "rb"));
    if (!m_file) {
        throw error(system_message(name));
    }
}

void picture_file::rewind() {
    // A successful fseek also clears the end-of-file flag that a short read leaves set.
    if (std::fseek(m_file.get(), 0, SEEK_SET) != 0) {
        throw error(system_message(m_path));
    }
}

}  // namespace zarnit
