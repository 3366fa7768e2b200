/*
 * Builds PSID tunes byte by byte in memory and checks what parse_psid makes of them. The tests
 * start from a set of valid header fields, change what they need and let one helper lay out
 * header, padding and data. Good tunes are compared field by field, including the values that a
 * zero in the header stands for. Damaged ones must end in an exception whose whole message is
 * known.
 */
#include "formats/psid_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error.h"

namespace zarnit {
namespace {

// The defaults form a valid version 2 tune. The member order matters, because the tests fill the
// struct by position and leave the rest at these values: {2, 0x7c, 0} changes just the load
// address.
struct header_fields {
    int version = 2;
    int data_offset = 0x7c;
    int load = 0x1000;
    int init = 0x1000;
    int play = 0x1003;
    int songs = 3;
    int start_song = 2;
};

std::vector<std::uint8_t> psid(const header_fields& fields, std::vector<std::uint8_t> data) {
    std::vector<std::uint8_t> file{'P', 'S', 'I', 'D'};
    // Seven words follow the four letters, high byte first, so 0x1003 is written as 0x10 0x03.
    for (int word : {fields.version, fields.data_offset, fields.load, fields.init, fields.play,
                     fields.songs, fields.start_song}) {
        file.push_back(static_cast<std::uint8_t>(word >> 8));
        file.push_back(static_cast<std::uint8_t>(word & 0xff));
    }
    // The rest of the header is zero: it ends at 0x76 in version 1 and at 0x7c in the others.
    file.resize(fields.version == 1 ? 0x76 : 0x7c, 0);
    // Pads up to a data offset behind the header, as with 0x80, which adds four bytes. A smaller
    // offset does not shorten the file, so a header can point inside itself.
    file.resize(std::max<std::size_t>(file.size(), fields.data_offset), 0);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

TEST(ParsePsid, ReadsTheHeaderOfEachVersion) {
    psid_tune tune = parse_psid(psid({}, {0x60, 0x60, 0x60, 0x60}), "t.sid");
    EXPECT_EQ(tune.version, 2);
    EXPECT_EQ(tune.load_address, 0x1000);
    EXPECT_EQ(tune.bytes, (std::vector<std::uint8_t>{0x60, 0x60, 0x60, 0x60}));
    EXPECT_EQ(tune.init_address, 0x1000);
    EXPECT_EQ(tune.play_address, 0x1003);
    EXPECT_EQ(tune.songs, 3);
    EXPECT_EQ(tune.start_song, 2);

    // Version 1, the load address in the data, init 0 (the load address), start song 0.
    header_fields v1{1, 0x76, 0, 0, 0xc003, 1, 0};
    // With a load address of 0 the first two data bytes, 0x00 0xc0, give it low byte first, unlike
    // the header. They are not part of the tune, so four of the six bytes remain.
    psid_tune old = parse_psid(psid(v1, {0x00, 0xc0, 0x60, 0x60, 0x60, 0x60}), "t.sid");
    EXPECT_EQ(old.load_address, 0xc000);
    EXPECT_EQ(old.bytes.size(), 4u);
    EXPECT_EQ(old.init_address, 0xc000);
    EXPECT_EQ(old.start_song, 1);

    // Version 4, with padding behind the header.
    header_fields v4{4, 0x80, 0x2000, 0x2000, 0x2006, 1, 1};
    EXPECT_EQ(parse_psid(psid(v4, {1, 2}), "t.sid").bytes, (std::vector<std::uint8_t>{1, 2}));
}

TEST(ParsePsid, RefusesDamagedHeadersWithOneLineNamingTheFile) {
    // Changes one field of a valid tune, so the refusal can be put down to that field.
    auto with = [](auto change) {
        header_fields fields;
        change(fields);
        return psid(fields, {0x60, 0x60, 0x60, 0x60});
    };
    std::vector<std::uint8_t> rsid = psid({}, {0x60});
    rsid[0] = 'R';
    std::vector<std::uint8_t> far_offset = psid({}, {0x60});
    // Byte 6 is the high byte of the data offset, which turns 0x7c into 0xff7c. It is patched
    // afterwards because psid would pad the file up to such an offset.
    far_offset[6] = 0xff;
    std::vector<std::uint8_t> truncated = psid({}, {});
    truncated.resize(0x50);
    struct bad_case {
        std::vector<std::uint8_t> file;
        const char* message;
    };
    // Several cases sit right at a limit: three bytes from $FFFE on need one byte more than memory
    // has, 257 songs are one too many, and start song 4 is one past the default of 3.
    const bad_case cases[] = {
        {{}, "t.sid: not a PSID tune (no \"PSID\" at its start)"},
        {{'P', 'K', 3, 4}, "t.sid: not a PSID tune (no \"PSID\" at its start)"},
        {rsid,
         "t.sid: an RSID tune, which needs a machine of its own; only PSID tunes play in a "
         "show"},
        {truncated, "t.sid: the PSID header is truncated"},
        {with([](header_fields& f) { f.version = 5; }),
         "t.sid: PSID version 5 is unknown (1 to 4 are read)"},
        {with([](header_fields& f) { f.version = 0; }),
         "t.sid: PSID version 0 is unknown (1 to 4 are read)"},
        {with([](header_fields& f) { f.data_offset = 0x76; }),
         "t.sid: the PSID data offset 118 lies inside the header"},
        {far_offset, "t.sid: the PSID data offset lies past the end of the file"},
        {psid({}, {}), "t.sid: the PSID tune has no data"},
        {psid({2, 0x7c, 0}, {0x00}), "t.sid: the PSID data has no load address"},
        {psid({2, 0x7c, 0, 0x1000, 0x1003}, {0x00, 0x10}), "t.sid: the PSID tune has no data"},
        {psid({2, 0x7c, 0xfffe}, {1, 2, 3}), "t.sid: the PSID data runs past the end of memory"},
        {with([](header_fields& f) { f.play = 0; }),
         "t.sid: the tune has no play address (it sets up its own interrupt), which a show "
         "cannot play"},
        {with([](header_fields& f) { f.songs = 0; }),
         "t.sid: the PSID header gives 0 songs (1 to 256 are allowed)"},
        {with([](header_fields& f) { f.songs = 257; }),
         "t.sid: the PSID header gives 257 songs (1 to 256 are allowed)"},
        {with([](header_fields& f) { f.start_song = 4; }),
         "t.sid: the PSID start song 4 is not one of its 3 songs"},
    };
    for (const bad_case& c : cases) {
        try {
            parse_psid(c.file, "t.sid");
            // Reached when nothing was thrown. Recording the failure instead of asserting lets the
            // remaining cases run.
            ADD_FAILURE() << "taken: " << c.message;
        } catch (const error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace zarnit
