/*
 * Tells a picture's format by comparing its leading bytes with fixed signatures in turn; the first
 * match wins, and no match gives unknown.
 */
#include "picture/picture_format.h"

#include <algorithm>
#include <array>

namespace zarnit {
namespace {

bool starts_with(std::span<const std::uint8_t> head, std::span<const std::uint8_t> signature) {
    // The length test must come first, since std::equal reads signature.size() bytes from head
    // with no bound of its own. A 2-byte head can thus match bmp but never png.
    return head.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), head.begin());
}

}  // namespace

picture_format detect_picture_format(std::span<const std::uint8_t> head) {
    static constexpr std::array<std::uint8_t, 8> png = {0x89, 'P',  'N',  'G',
                                                        '\r', '\n', 0x1A, '\n'};
    // Start of image followed by the first marker's 0xFF.
    static constexpr std::array<std::uint8_t, 3> jpeg = {0xFF, 0xD8, 0xFF};
    static constexpr std::array<std::uint8_t, 6> gif87 = {'G', 'I', 'F', '8', '7', 'a'};
    static constexpr std::array<std::uint8_t, 6> gif89 = {'G', 'I', 'F', '8', '9', 'a'};
    // Just two bytes, so any data that begins with BM counts as a BMP here.
    static constexpr std::array<std::uint8_t, 2> bmp = {'B', 'M'};
    if (starts_with(head, png)) {
        return picture_format::png;
    }
    if (starts_with(head, jpeg)) {
        return picture_format::jpeg;
    }
    if (starts_with(head, gif87) || starts_with(head, gif89)) {
        return picture_format::gif;
    }
    if (starts_with(head, bmp)) {
        return picture_format::bmp;
    }
    return picture_format::unknown;
}

}  // namespace zarnit
