#include "interlace/two_frame_split.h"

#include "common/error.h"

namespace zarnit {

frame_pair split(const c64char& cell) {
    if (cell.size() % 2 != 0) {
        throw error("Error");
    }
    frame_pair frames;
    frames.frame1.reserve(cell.size());
    frames.frame2.reserve(cell.size());
    // Cell widths are even, so a pair of neighbouring values never spans two rows.
    for (std::size_t i = 0; i < cell.size(); i += 2) {
        frames.frame1.insert(frames.frame1.end(), 2, cell[i]);
        frames.frame2.insert(frames.frame2.end(), 2, cell[i + 1]);
    }
    return frames;
}

void handle(const c64char& cell, charlist& frame1, charlist& frame2) {
    frame_pair frames = split(cell);
    frame1.push_back(std::move(frames.frame1));
    frame2.push_back(std::move(frames.frame2));
}

}  // namespace zarnit
