#include "interlace/asslace_preparation.h"

namespace zarnit {

void swap(indexed_image& image, int y, int a, int b) {
    int left = image.at(a, y);
    int right = image.at(b, y);
    image.set(a, y, right);
    image.set(b, y, left);
}

indexed_image& prepare_for_asslace(indexed_image& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x + 4 <= image.width(); x += 4) {
            swap(image, y, x + 2, x + 3);
            // On even rows the second exchange of the right pair undoes the first, so only
            // the left pair ends up exchanged.
            if (y % 2 == 0) {
                swap(image, y, x, x + 1);
                swap(image, y, x + 2, x + 3);
            }
        }
    }
    return image;
}

}  // namespace zarnit
