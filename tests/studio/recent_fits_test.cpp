#include "studio/recent_fits.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/synthetic_pictures.h"

namespace zarnit {
namespace {

// Counts the fits made: a fit reports each of its stages, a remembered one reports none.
struct stage_count {
    int stages = 0;
    int per_fit = 0;
    stage_callback callback() {
        return [this](const char*) { ++stages; };
    }
    int fits() const { return stages / per_fit; }
};

std::shared_ptr<const rgb_image> small_photo(std::uint32_t seed) {
    return std::make_shared<const rgb_image>(testing_support::photo_like_picture(48, 24, seed));
}

fit_options small_hires() {
    fit_options options;
    options.width = 16;
    options.height = 8;
    options.scale_chosen = true;
    return options;
}

TEST(RecentFits, RemembersAFitOnlyForTheSamePictureAndOptions) {
    std::shared_ptr<const rgb_image> photo = small_photo(3);
    recent_fits fits(2);
    stage_count count;
    std::shared_ptr<const fit_result> first = fits.bitmap(photo, small_hires(), count.callback());
    count.per_fit = count.stages;
    ASSERT_GT(count.per_fit, 0);
    std::shared_ptr<const fit_result> again = fits.bitmap(photo, small_hires(), count.callback());
    EXPECT_EQ(count.fits(), 1);
    EXPECT_EQ(first, again);

    // Any option that the fit reads, and another picture with the same pixels, fit anew.
    fit_options toned = small_hires();
    toned.tone.gamma = 1.2;
    fit_options calm = small_hires();
    calm.calm = calm_level::off;
    fit_options one_background = small_hires();
    one_background.one_background = true;
    std::shared_ptr<const rgb_image> copy = std::make_shared<const rgb_image>(*photo);
    int expected = 1;
    for (const fit_options& other : {toned, calm, one_background}) {
        std::shared_ptr<const fit_result> fitted = fits.bitmap(photo, other, count.callback());
        EXPECT_EQ(count.fits(), ++expected);
        EXPECT_EQ(fitted->logical, fit_picture(*photo, other).logical);
    }
    fits.bitmap(copy, small_hires(), count.callback());
    EXPECT_EQ(count.fits(), ++expected);

    // Only the last two are kept: the copy's and the one-background fit.
    fits.bitmap(copy, small_hires(), count.callback());
    fits.bitmap(photo, one_background, count.callback());
    EXPECT_EQ(count.fits(), expected);
    fits.bitmap(photo, small_hires(), count.callback());
    EXPECT_EQ(count.fits(), ++expected);

    // A remembered fit does not keep its picture alive: the upload store bounds them.
    std::weak_ptr<const rgb_image> dropped = photo;
    photo.reset();
    EXPECT_TRUE(dropped.expired());
}

TEST(RecentFits, RemembersCharacterScreensApartFromBitmaps) {
    std::shared_ptr<const rgb_image> photo =
        std::make_shared<const rgb_image>(testing_support::photo_like_picture(320, 200, 7));
    fit_options options;
    options.mode = fit_mode::chars_hires;
    options.glyph_limit = 16;
    recent_fits fits;
    int stages = 0;
    auto count = [&](const char*) { ++stages; };
    std::shared_ptr<const char_fit_result> first = fits.characters(photo, options, count);
    int stages_of_one_fit = stages;
    ASSERT_GT(stages_of_one_fit, 0);
    EXPECT_EQ(fits.characters(photo, options, count), first);
    EXPECT_EQ(stages, stages_of_one_fit);
    options.glyph_limit = 17;
    fits.characters(photo, options, count);
    EXPECT_EQ(stages, 2 * stages_of_one_fit);
}

}  // namespace
}  // namespace zarnit
