#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zarnit {

enum class picture_format { unknown, png, jpeg, gif, bmp };

/// How many leading bytes `detect_picture_format` looks at.
inline constexpr std::size_t picture_signature_size = 8;

/// The format whose signature the leading bytes of a file carry; the file name plays no part.
picture_format detect_picture_format(std::span<const std::uint8_t> head);

}  // namespace zarnit
