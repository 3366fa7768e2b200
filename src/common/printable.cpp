/*
 * Swaps control bytes for question marks one for one, so the length stays the same.
 */
#include "common/printable.h"

namespace zarnit {

bool is_control(char c) {
    // Plain char may be signed: 0xC3 would be -61 and count as below 0x20.
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

std::string printable(const std::string& text) {
    std::string shown = text;
    for (char& c : shown) {
        if (is_control(c)) {
            c = '?';
        }
    }
    return shown;
}

std::string printable_excerpt(const std::string& text, std::size_t longest) {
    if (text.size() <= longest) {
        return printable(text);
    }
    return printable(text.substr(0, longest)) + "...";
}

}  // namespace zarnit
