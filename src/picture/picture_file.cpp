#include "picture/picture_file.h"

#include "common/error.h"
#include "common/read_file.h"

namespace zarnit {

picture_file::picture_file(const std::string& path) : m_path(path) {
    regular_file opened = open_regular_file(path);
    m_file.reset(opened.stream.release());
    m_size = opened.size;
}

void picture_file::rewind() {
    if (std::fseek(m_file.get(), 0, SEEK_SET) != 0) {
        throw error(system_message(m_path));
    }
}

}  // namespace zarnit
