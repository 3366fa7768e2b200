#include "studio/http/studio_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <sstream>
#include <thread>

#include "picture/picture_reader.h"
#include "picture/png_writer.h"
#include "prg/crunched_program.h"
#include "studio/studio_command_line.h"
#include "studio/studio_service.h"
#include "support/synthetic_pictures.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::file_bytes;
using testing_support::run_program;
using testing_support::run_result;
using testing_support::scoped_temp_dir;

constexpr std::size_t test_upload_limit = 512 * 1024;

std::string as_string(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// One server for the whole suite, on a free loopback port, with a small upload limit.
class StudioServer : public testing::Test {
protected:
    static void SetUpTestSuite() {
        studio_limits limits;
        limits.max_upload_bytes = test_upload_limit;
        service = new studio_service({studio_tool_dir(ZARNIT_BINARY)}, limits);
        server = new studio_server(*service);
        port = server->bind("127.0.0.1", 0);
        serving = std::thread([] { server->run(); });
        while (!server->is_running()) {
            std::this_thread::yield();
        }
        photo = encode_png(testing_support::photo_like_picture(400, 300, 7));
    }
    static void TearDownTestSuite() {
        server->stop();
        serving.join();
        delete server;
        delete service;
    }

    static httplib::Client client() {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(60, 0);
        return c;
    }

    static httplib::Result upload(const std::string& name, const std::string& body) {
        return client().Post(("/api/picture?name=" + name).c_str(), body,
                             "application/octet-stream");
    }

    // Uploads the test photo and returns its id.
    static std::string upload_photo() {
        httplib::Result result = upload("photo.png", as_string(photo));
        EXPECT_TRUE(result && result->status == 200);
        if (!result) {
            return "";
        }
        std::string body = result->body;
        std::size_t start = body.find("\"picture\": \"") + 12;
        return body.substr(start, 32);
    }

    static httplib::Result get(const std::string& path) { return client().Get(path.c_str()); }

    static studio_service* service;
    static studio_server* server;
    static std::thread serving;
    static int port;
    static std::vector<std::uint8_t> photo;
};

studio_service* StudioServer::service = nullptr;
studio_server* StudioServer::server = nullptr;
std::thread StudioServer::serving;
int StudioServer::port = 0;
std::vector<std::uint8_t> StudioServer::photo;

// The same options on the page and on the three command lines.
struct preview_case {
    const char* name;
    std::string query;
    std::vector<std::string> fit_options;
    std::vector<std::string> mode_options;
};

const preview_case preview_cases[] = {
    {"Hires", "mode=hires&dither=none", {"-h", "--dither", "none"}, {"-h"}},
    {"Multicolor",
     "mode=multicolor&dither=bayer4&brightness=0.1",
     {"-mc", "--dither", "bayer4", "--brightness", "0.1"},
     {"-mc"}},
    {"Fli", "mode=fli&dither=atkinson", {"-fli", "--dither", "atkinson"}, {"-fli"}},
    {"Mci", "mode=mci&scale=fill&calm=off", {"-mci", "--fill", "--calm", "off"}, {"-mci"}},
    {"Asslace",
     "mode=asslace&dither=bayer8&scale=stretch",
     {"-ass", "--dither", "bayer8", "--stretch"},
     {"-ass"}},
    {"EscosHires", "mode=escos-hires&dither=bayer2", {"-e", "--dither", "bayer2"}, {"-e"}},
    {"EscosMulticolor",
     "mode=escos-multicolor&dither=none&contrast=1.3&saturation=1.2&gamma=0.9",
     {"-e", "-mc", "--dither", "none", "--contrast", "1.3", "--saturation", "1.2", "--gamma",
      "0.9"},
     {"-e", "-mc"}},
};

// The colours zarnit printed, as zarnit-view's options: -bg (and -bg2 for a second frame),
// -d025 and -d026.
std::vector<std::string> printed_colors(const std::string& out) {
    std::vector<std::string> options;
    std::istringstream lines(out);
    std::string line;
    int backgrounds = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("bgcolor: ", 0) == 0) {
            options.push_back(backgrounds++ == 0 ? "-bg" : "-bg2");
            options.push_back(line.substr(9));
        } else if (line.rfind("$d025: ", 0) == 0 || line.rfind("$d026: ", 0) == 0) {
            options.push_back("-d02" + line.substr(4, 1));
            options.push_back(line.substr(7));
        }
    }
    return options;
}

// What zarnit and zarnit-view make of a fitted picture in `dir`: the preview's PNG.
std::string command_line_view(scoped_temp_dir& dir, const std::vector<std::string>& mode_options,
                              const std::string& fitted) {
    if (mode_options.front() == "-chars" || mode_options.front() == "-ecm") {
        // A character screen's picture is fitted unchanged once more; its display program
        // carries what zarnit-view needs.
        std::vector<std::string> again_args = mode_options;
        again_args.insert(again_args.end(), {fitted, "again.prg"});
        run_result again = run_program(ZARNIT_FIT_BINARY, again_args, dir.path().string());
        EXPECT_EQ(again.exit_status, 0) << again.err;
        run_result viewed =
            run_program(ZARNIT_VIEW_BINARY, {"again.prg", "view.png"}, dir.path().string());
        EXPECT_EQ(viewed.exit_status, 0) << viewed.err;
        return as_string(file_bytes(dir.file("view.png")));
    }
    std::vector<std::string> convert = mode_options;
    convert.push_back(fitted);
    run_result converted = testing_support::run_zarnit(convert, dir.path().string());
    EXPECT_EQ(converted.exit_status, 0) << converted.err;
    std::vector<std::string> view = mode_options;
    for (const std::string& option : printed_colors(converted.out)) {
        view.push_back(option);
    }
    int width = read_picture(dir.file(fitted)).width;
    view.insert(view.end(), {"-width", std::to_string(width), fitted, "view.png"});
    run_result viewed = run_program(ZARNIT_VIEW_BINARY, view, dir.path().string());
    EXPECT_EQ(viewed.exit_status, 0) << viewed.err;
    return as_string(file_bytes(dir.file("view.png")));
}

class StudioPreview : public StudioServer, public testing::WithParamInterface<preview_case> {};

TEST_P(StudioPreview, EqualsTheCommandLines) {
    const preview_case& c = GetParam();
    std::string id = upload_photo();
    httplib::Result page = get("/api/preview?picture=" + id + "&" + c.query);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200) << page->body;
    EXPECT_EQ(page->get_header_value("Content-Type"), "image/png");

    scoped_temp_dir dir;
    testing_support::write_bytes(dir.file("photo.png"), photo);
    std::vector<std::string> fit = c.fit_options;
    fit.insert(fit.end(), {"photo.png", "fit.png"});
    ASSERT_EQ(run_program(ZARNIT_FIT_BINARY, fit, dir.path().string()).exit_status, 0);

    EXPECT_TRUE(page->body == command_line_view(dir, c.mode_options, "fit.png"))
        << "the preview differs from zarnit-view's picture";
    // The fitted picture offered for download is zarnit-fit's.
    httplib::Result fitted = get("/api/file?picture=" + id + "&kind=fitted&" + c.query);
    ASSERT_TRUE(fitted);
    EXPECT_TRUE(fitted->body == as_string(file_bytes(dir.file("fit.png"))));
}

INSTANTIATE_TEST_SUITE_P(Modes, StudioPreview, testing::ValuesIn(preview_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// One mode as the page names it, on the command lines, with the files it offers.
struct mode_case {
    const char* name;
    std::string mode;
    std::vector<std::string> fit_options;
    std::vector<std::string> mode_options;
    std::string editor_extension;  ///< empty where no editor file holds the mode
    bool has_program;
    bool has_show = false;  ///< zarnit-show holds its pictures
};

const mode_case mode_cases[] = {
    {"Hires", "hires", {"-h"}, {"-h"}, ".art", true, true},
    {"Multicolor", "multicolor", {"-mc"}, {"-mc"}, ".kla", true, true},
    {"Fli", "fli", {"-fli"}, {"-fli"}, ".bml", true, true},
    {"Mci", "mci", {"-mci"}, {"-mci"}, ".mci", true, true},
    {"Asslace", "asslace", {"-ass"}, {"-ass"}, "", true, true},
    {"EscosHires", "escos-hires", {"-e"}, {"-e"}, "", false},
    {"EscosMulticolor", "escos-multicolor", {"-e", "-mc"}, {"-e", "-mc"}, "", false},
    {"CharsHires", "chars-hires", {"-chars"}, {"-chars"}, "", true},
    {"CharsMulticolor", "chars-multicolor", {"-chars", "-mc"}, {"-chars", "-mc"}, "", true},
    {"Ecm", "ecm", {"-ecm"}, {"-ecm"}, "", true},
};

class StudioAsItIs : public StudioServer, public testing::WithParamInterface<mode_case> {
protected:
    // zarnit-fit's outputs of `input` in `dir`, written by one run, as bytes.
    static std::vector<std::string> command_line_files(
        scoped_temp_dir& dir, const mode_case& c, const std::string& input,
        const std::vector<std::string>& outputs,
        const std::vector<std::string>& more_options = {}) {
        std::vector<std::string> fit = c.fit_options;
        fit.insert(fit.end(), more_options.begin(), more_options.end());
        fit.push_back(input);
        fit.insert(fit.end(), outputs.begin(), outputs.end());
        run_result made = run_program(ZARNIT_FIT_BINARY, fit, dir.path().string());
        EXPECT_EQ(made.exit_status, 0) << made.err;
        std::vector<std::string> files;
        for (const std::string& output : outputs) {
            files.push_back(as_string(file_bytes(dir.file(output))));
        }
        return files;
    }

    // zarnit-fit's one output of `input` in `dir`, as bytes.
    static std::string command_line_file(scoped_temp_dir& dir, const mode_case& c,
                                         const std::string& input, const std::string& output,
                                         const std::vector<std::string>& more_options = {}) {
        return command_line_files(dir, c, input, {output}, more_options).front();
    }

    // The studio's file of this kind for the picture, with the page's default scaling.
    static std::string studio_file(const std::string& id, const mode_case& c,
                                   const std::string& kind) {
        httplib::Result file =
            get("/api/file?picture=" + id + "&scale=as-it-is&mode=" + c.mode + "&kind=" + kind);
        EXPECT_TRUE(file && file->status == 200) << (file ? file->body : "no answer");
        return file ? file->body : "";
    }

    // Uploads a picture and checks that its preview is taken 1:1 and equals the command
    // lines' preview, and that every file the studio offers equals zarnit-fit's (and, with
    // `with_show`, its show zarnit-show's).
    static void check_as_the_command_lines(scoped_temp_dir& dir, const mode_case& c,
                                           const std::string& input, bool with_show = false) {
        std::string bytes = as_string(file_bytes(dir.file(input)));
        httplib::Result uploaded = upload(input, bytes);
        ASSERT_TRUE(uploaded && uploaded->status == 200);
        std::string id = uploaded->body.substr(uploaded->body.find("\"picture\": \"") + 12, 32);
        httplib::Result page = get("/api/preview?picture=" + id + "&scale=as-it-is&mode=" + c.mode);
        ASSERT_TRUE(page);
        ASSERT_EQ(page->status, 200) << page->body;
        EXPECT_EQ(page->get_header_value("X-Scaling"), "as it is (1:1)");

        // A TruePaint file asks a fit of its own (both frames on one background), and
        // --no-crunch holds for every program of a run: those two are runs of their own.
        std::vector<std::string> outputs = {"out.png"};
        if (c.has_program) {
            outputs.insert(outputs.end(), {"out.prg", "out.d64"});
        }
        std::vector<std::string> made = command_line_files(dir, c, input, outputs);
        EXPECT_TRUE(studio_file(id, c, "fitted") == made[0]) << "fitted picture";
        EXPECT_TRUE(page->body == command_line_view(dir, c.mode_options, "out.png"))
            << "the preview differs from the command lines'";
        if (!c.editor_extension.empty()) {
            EXPECT_TRUE(studio_file(id, c, "editor") ==
                        command_line_file(dir, c, input, "out" + c.editor_extension))
                << "editor file";
        }
        if (c.has_program) {
            EXPECT_TRUE(studio_file(id, c, "prg") == made[1]) << "program";
            EXPECT_TRUE(studio_file(id, c, "plain-prg") ==
                        command_line_file(dir, c, input, "plain.prg", {"--no-crunch"}))
                << "uncrunched program";
            EXPECT_TRUE(studio_file(id, c, "d64") == made[2]) << "disk image";
        }
        if (with_show && c.has_show) {
            std::vector<std::string> show = c.fit_options;
            show.insert(show.end(), {input, "show.prg"});
            run_result made = run_program(ZARNIT_SHOW_BINARY, show, dir.path().string());
            ASSERT_EQ(made.exit_status, 0) << made.err;
            EXPECT_TRUE(studio_file(id, c, "show") == as_string(file_bytes(dir.file("show.prg"))))
                << "show";
        }
    }
};

// A picture of the mode's size is taken 1:1, and one that already keeps the mode's limits
// comes out unchanged, in the studio as on the command line.
TEST_P(StudioAsItIs, TakesAPictureOfTheModesSizeAsTheCommandLineDoes) {
    const mode_case& c = GetParam();
    scoped_temp_dir dir;
    testing_support::write_bytes(dir.file("photo.png"), photo);
    command_line_file(dir, c, "photo.png", "drawing.png");
    rgb_image drawing = read_picture(dir.file("drawing.png"));
    testing_support::write_bytes(
        dir.file("sized.png"),
        encode_png(testing_support::photo_like_picture(drawing.width, drawing.height, 11)));
    {
        SCOPED_TRACE("a photo of the mode's size");
        check_as_the_command_lines(dir, c, "sized.png");
    }
    {
        SCOPED_TRACE("a drawing that keeps the mode's limits");
        check_as_the_command_lines(dir, c, "drawing.png", true);
        EXPECT_TRUE(as_string(file_bytes(dir.file("out.png"))) ==
                    as_string(file_bytes(dir.file("drawing.png"))))
            << "the drawing did not come out unchanged";
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, StudioAsItIs, testing::ValuesIn(mode_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StudioServer, SaysWhichScalingItApplied) {
    std::string id = upload_photo();  // 400 x 300
    const std::pair<std::string, std::string> cases[] = {
        {"", "fit (the picture is 400 x 300, not the mode's 320 x 200)"},
        {"&scale=as-it-is", "fit (the picture is 400 x 300, not the mode's 320 x 200)"},
        {"&scale=fill", "fill"},
        {"&mode=escos-hires", "fit (the picture is 400 x 300, not the mode's 624 x 210)"},
    };
    for (const auto& [query, scaling] : cases) {
        httplib::Result page = get("/api/preview?picture=" + id + "&dither=none" + query);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->get_header_value("X-Scaling"), scaling) << query;
    }
}

TEST_F(StudioServer, ServesThePageItsFilesAndThePalette) {
    httplib::Result page = get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    for (const char* fixed : {"<input type=\"file\"", "<select name=\"mode\">",
                              "<select name=\"dither\">", "id=\"preview\"", "role=\"alert\""}) {
        EXPECT_THAT(page->body, testing::HasSubstr(fixed));
    }
    for (const char* mode : {"hires", "multicolor", "fli", "mci", "asslace", "escos-hires",
                             "escos-multicolor", "chars-hires", "chars-multicolor", "ecm"}) {
        EXPECT_THAT(page->body, testing::HasSubstr("value=\"" + std::string(mode) + "\""));
    }
    EXPECT_EQ(get("/studio.js")->get_header_value("Content-Type"),
              "text/javascript; charset=utf-8");
    EXPECT_EQ(get("/studio.css")->get_header_value("Content-Type"), "text/css; charset=utf-8");
    httplib::Result palette = get("/api/palette");
    ASSERT_TRUE(palette);
    EXPECT_THAT(palette->body, testing::StartsWith("[\"#000000\", \"#ffffff\", "));
}

TEST_F(StudioServer, ListsAndMakesTheDownloads) {
    std::string id = upload_photo();
    httplib::Result list = get("/api/files?picture=" + id + "&mode=multicolor");
    ASSERT_TRUE(list);
    EXPECT_THAT(list->body, testing::HasSubstr("{\"kind\": \"fitted\", \"name\": "
                                               "\"photo-multicolor.png\", \"unavailable\": \"\"}"));
    EXPECT_THAT(list->body, testing::HasSubstr("{\"kind\": \"prg\", \"name\": "
                                               "\"photo-multicolor.prg\", \"unavailable\": \"\"}"));

    // The program is crunched; it decrunches to the one zarnit -p makes from the fitted
    // picture.
    httplib::Result prg = get("/api/file?picture=" + id + "&kind=prg&mode=multicolor&border=6");
    ASSERT_TRUE(prg);
    ASSERT_EQ(prg->status, 200) << prg->body;
    EXPECT_EQ(prg->get_header_value("Content-Disposition"),
              "attachment; filename=\"photo-multicolor.prg\"");
    scoped_temp_dir dir;
    testing_support::write_bytes(dir.file("photo.png"), photo);
    ASSERT_EQ(run_program(ZARNIT_FIT_BINARY, {"-mc", "photo.png", "fit.png"}, dir.path().string())
                  .exit_status,
              0);
    run_result made =
        testing_support::run_zarnit({"-mc", "-border", "6", "-p", "fit.png"}, dir.path().string());
    ASSERT_EQ(made.exit_status, 0) << made.err;
    std::vector<std::uint8_t> crunched(prg->body.begin(), prg->body.end());
    EXPECT_EQ(decrunch_program(crunched, "prg"), file_bytes(dir.file("fit.png.prg")));
    httplib::Result plain =
        get("/api/file?picture=" + id + "&kind=plain-prg&mode=multicolor&border=6");
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->status, 200) << plain->body;
    EXPECT_EQ(plain->get_header_value("Content-Disposition"),
              "attachment; filename=\"photo-multicolor-plain.prg\"");
    EXPECT_TRUE(plain->body == as_string(file_bytes(dir.file("fit.png.prg"))));

    // The editor file and the disk hold the same picture and program.
    httplib::Result koala = get("/api/file?picture=" + id + "&kind=editor&mode=multicolor");
    ASSERT_TRUE(koala);
    ASSERT_EQ(koala->status, 200) << koala->body;
    EXPECT_EQ(koala->body.size(), 10003u);
    EXPECT_EQ(koala->body.substr(0, 2), std::string("\x00\x60", 2));
    httplib::Result disk = get("/api/file?picture=" + id + "&kind=d64&mode=multicolor&border=6");
    ASSERT_TRUE(disk);
    ASSERT_EQ(disk->status, 200) << disk->body;
    EXPECT_EQ(disk->body.size(), 174848u);
    EXPECT_NE(disk->body.find(prg->body.substr(2, 200)), std::string::npos);

    httplib::Result preview = get("/api/file?picture=" + id + "&kind=preview&mode=hires");
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->get_header_value("Content-Disposition"),
              "attachment; filename=\"photo-hires-preview.png\"");
    EXPECT_TRUE(preview->body == get("/api/preview?picture=" + id + "&mode=hires")->body);
}

struct refusal_case {
    const char* name;
    std::string path;
    int status;
    std::string message;
};

TEST_F(StudioServer, AnswersBadRequestsWithAStatusAndOneLine) {
    std::string id = upload_photo();
    const refusal_case cases[] = {
        {"UnknownPage", "/etc/passwd", 404, "no such page\n"},
        {"UnknownPicture", "/api/preview?picture=0123&mode=hires", 404,
         "the server no longer holds this picture: open it again\n"},
        {"UnknownMode", "/api/preview?picture=" + id + "&mode=vic20", 400,
         "unknown mode 'vic20'\n"},
        {"BadDither", "/api/preview?picture=" + id + "&dither=random", 400,
         "unknown dither 'random'; use none, bayer2, bayer4, bayer8, floyd-steinberg or "
         "atkinson\n"},
        {"BadNumber", "/api/preview?picture=" + id + "&gamma=--help", 400,
         "option --gamma expects a number, not '--help'\n"},
        {"OutOfRange", "/api/preview?picture=" + id + "&brightness=2", 400,
         "option --brightness expects a number from -1 to 1\n"},
        {"BadBorder", "/api/file?picture=" + id + "&kind=prg&border=16", 400,
         "border expects a colour index 0-15, not '16'\n"},
        {"UnknownParameter", "/api/preview?picture=" + id + "&output=/tmp/x.png", 400,
         "unknown parameter 'output'\n"},
        {"UnknownKind", "/api/file?picture=" + id + "&kind=source", 400,
         "unknown file kind 'source'; use fitted, preview, editor, prg, plain-prg, d64, show or seq\n"},
        {"PetsciiWithoutFont", "/api/preview?picture=" + id + "&mode=petscii", 400,
         "the petscii mode needs the machine's character set: start zarnit-studio with --font "
         "FILE\n"},
        {"StreamOfAnotherMode", "/api/file?picture=" + id + "&kind=seq&mode=chars-hires", 501,
         "only the petscii mode makes a .seq file\n"},
        {"NoProgramForEscos", "/api/file?picture=" + id + "&kind=prg&mode=escos-hires", 501,
         "there is no display program for ESCOS pictures\n"},
        {"NoShowOfCharacters", "/api/file?picture=" + id + "&kind=show&mode=chars-hires", 501,
         "a show holds hires, multicolor, FLI, MCI and Asslace pictures only\n"},
        {"NoEditorFileForAsslace", "/api/file?picture=" + id + "&kind=editor&mode=asslace", 501,
         "no editor file holds the asslace mode\n"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        httplib::Result result = get(c.path);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        EXPECT_EQ(result->body, c.message);
    }
    httplib::Result wrong_method = client().Post("/api/preview", "", "application/octet-stream");
    ASSERT_TRUE(wrong_method);
    EXPECT_EQ(wrong_method->status, 405);
}

// A font of our own: scattered bits, an empty glyph at code 32, and the reversed twins.
std::vector<std::uint8_t> own_font() {
    std::vector<std::uint8_t> font(2048);
    std::uint32_t state = 3;
    for (int code = 0; code < 128; ++code) {
        for (int row = 0; row < 8; ++row) {
            state = state * 1664525u + 1013904223u;
            auto bits = static_cast<std::uint8_t>(code == 32 ? 0 : state >> 24);
            font[static_cast<std::size_t>(code * 8 + row)] = bits;
            font[static_cast<std::size_t>((code + 128) * 8 + row)] =
                static_cast<std::uint8_t>(~bits);
        }
    }
    return font;
}

http_request get_request(const std::string& path, request_parameters parameters) {
    return {"GET", path, std::move(parameters), ""};
}

// The petscii mode exists where the server was given a font: the page is told so, and its
// preview and files are zarnit-fit's with the same font.
TEST(StudioPetscii, OffersTheModeWithAFontAndMakesZarnitFitsFiles) {
    scoped_temp_dir dir;
    std::vector<std::uint8_t> font = own_font();
    testing_support::write_bytes(dir.file("font.bin"), font);
    font_glyphs glyphs(256);
    std::memcpy(glyphs.data(), font.data(), font.size());
    studio_service plain({studio_tool_dir(ZARNIT_BINARY)}, {});
    studio_service with_font({studio_tool_dir(ZARNIT_BINARY)}, {}, glyphs);
    std::string plain_modes = plain.handle(get_request("/api/modes", {})).body;
    EXPECT_THAT(plain_modes, testing::StartsWith("[\"hires\", \"multicolor\", "));
    EXPECT_THAT(plain_modes, testing::Not(testing::HasSubstr("petscii")));
    EXPECT_EQ(with_font.handle(get_request("/api/modes", {})).body,
              plain_modes.substr(0, plain_modes.size() - 2) + ", \"petscii\"]\n");

    std::vector<std::uint8_t> photo = encode_png(testing_support::photo_like_picture(320, 200, 5));
    testing_support::write_bytes(dir.file("photo.png"), photo);
    http_answer uploaded =
        with_font.handle({"POST", "/api/picture", {{"name", "photo.png"}}, as_string(photo)});
    ASSERT_EQ(uploaded.status, 200) << uploaded.body;
    std::string id = uploaded.body.substr(uploaded.body.find("\"picture\": \"") + 12, 32);
    request_parameters petscii = {{"picture", id}, {"mode", "petscii"}};

    http_answer files = with_font.handle(get_request("/api/files", petscii));
    EXPECT_THAT(files.body, testing::HasSubstr("{\"kind\": \"seq\", \"name\": "
                                               "\"photo-petscii.seq\", \"unavailable\": \"\"}"));
    EXPECT_THAT(
        with_font.handle(get_request("/api/files", {{"picture", id}, {"mode", "ecm"}})).body,
        testing::Not(testing::HasSubstr("seq")));

    run_result fitted = run_program(
        ZARNIT_FIT_BINARY,
        {"-petscii", "--font", "font.bin", "photo.png", "out.png", "out.seq", "out.prg"},
        dir.path().string());
    ASSERT_EQ(fitted.exit_status, 0) << fitted.err;
    http_answer preview = with_font.handle(get_request("/api/preview", petscii));
    ASSERT_EQ(preview.status, 200) << preview.body;
    EXPECT_TRUE(preview.body == as_string(file_bytes(dir.file("out.png")))) << "preview";
    for (const char* kind : {"seq", "prg"}) {
        SCOPED_TRACE(kind);
        request_parameters download = petscii;
        download["kind"] = kind;
        http_answer file = with_font.handle(get_request("/api/file", download));
        ASSERT_EQ(file.status, 200) << file.body;
        EXPECT_TRUE(file.body == as_string(file_bytes(dir.file("out." + std::string(kind)))));
    }

    // Glyphs read from a ROM image's lower half: the same screen, with the stream switching
    // the machine to lower case first, as zarnit-fit's --font-half lower writes it.
    studio_service lower_case({studio_tool_dir(ZARNIT_BINARY)}, {}, glyphs, font_half::lower);
    http_answer uploaded_again =
        lower_case.handle({"POST", "/api/picture", {{"name", "photo.png"}}, as_string(photo)});
    ASSERT_EQ(uploaded_again.status, 200) << uploaded_again.body;
    std::string lower_id =
        uploaded_again.body.substr(uploaded_again.body.find("\"picture\": \"") + 12, 32);
    http_answer lower_stream = lower_case.handle(get_request(
        "/api/file", {{"picture", lower_id}, {"mode", "petscii"}, {"kind", "seq"}}));
    ASSERT_EQ(lower_stream.status, 200) << lower_stream.body;
    EXPECT_TRUE(lower_stream.body == "\x0e" + as_string(file_bytes(dir.file("out.seq"))));
}

// The server reads its font once at the start, with zarnit-fit's checks: a bad one ends it
// with one line before it serves.
TEST(StudioPetscii, RefusesABadFontBeforeServing) {
    scoped_temp_dir dir;
    testing_support::write_bytes(dir.file("short.bin"), std::vector<std::uint8_t>(100, 0x18));
    run_result refused = run_program(ZARNIT_STUDIO_BINARY, {"--port", "0", "--font", "short.bin"},
                                     dir.path().string());
    EXPECT_EQ(refused.exit_status, 2);
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    EXPECT_THAT(refused.err, testing::HasSubstr("short.bin"));
    EXPECT_EQ(refused.out, "");
}

TEST_F(StudioServer, RefusesBadUploadsAndKeepsServing) {
    std::string png = as_string(photo);
    std::string huge_header = png.substr(0, 33);
    // Width and height in the IHDR chunk: 20000 x 20000 pixels, over the intake's limits.
    for (int k : {16, 20}) {
        huge_header[k] = 0;
        huge_header[k + 1] = 0;
        huge_header[k + 2] = 0x4E;
        huge_header[k + 3] = 0x20;
    }
    struct upload_case {
        const char* name;
        std::string file_name;
        std::string body;
        int status;
        std::string message_start;
    };
    const upload_case cases[] = {
        {"NotAPicture", "notes.txt", "just some words\n", 400,
         "notes.txt: not a PNG, JPEG, GIF or BMP picture"},
        {"Empty", "empty.png", "", 400, "empty.png: empty file"},
        {"Truncated", "cut.png", png.substr(0, png.size() / 2), 400, "cut.png: "},
        {"TooManyPixels", "huge.png", huge_header, 400, "huge.png: "},
        {"PathInName", "..%2F..%2Fetc%2Fpasswd", "GIF89a", 400, "passwd: "},
        {"OverTheLimit", "big.png", std::string(test_upload_limit + 1, 'x'), 413,
         "the upload is larger than the limit of 512 KiB"},
    };
    for (const upload_case& c : cases) {
        SCOPED_TRACE(c.name);
        httplib::Result result = upload(c.file_name, c.body);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        EXPECT_THAT(result->body, testing::StartsWith(c.message_start));
        EXPECT_EQ(std::count(result->body.begin(), result->body.end(), '\n'), 1);
    }
    httplib::Result page = get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
}

TEST_F(StudioServer, ServesConcurrentRequestsAlike) {
    std::string id = upload_photo();
    const std::vector<std::string> modes = {"hires", "multicolor", "fli", "mci"};
    std::vector<std::string> alone;
    for (const std::string& mode : modes) {
        alone.push_back(get("/api/preview?picture=" + id + "&mode=" + mode)->body);
    }
    std::vector<std::future<std::string>> together;
    for (int round = 0; round < 2; ++round) {
        for (const std::string& mode : modes) {
            together.push_back(std::async(std::launch::async, [id, mode] {
                httplib::Result result = get("/api/preview?picture=" + id + "&mode=" + mode);
                return result && result->status == 200 ? result->body : std::string("failed");
            }));
        }
    }
    for (std::size_t i = 0; i < together.size(); ++i) {
        EXPECT_TRUE(together[i].get() == alone[i % modes.size()]) << modes[i % modes.size()];
    }
}

TEST(LatestRequests, ANewerRequestOfTheSameClientOvertakesTheOlder) {
    latest_requests latest;
    std::uint64_t first = latest.begin("tab-a");
    std::uint64_t other = latest.begin("tab-b");
    EXPECT_TRUE(latest.is_latest("tab-a", first));
    std::uint64_t second = latest.begin("tab-a");
    EXPECT_FALSE(latest.is_latest("tab-a", first));
    EXPECT_TRUE(latest.is_latest("tab-a", second));
    EXPECT_TRUE(latest.is_latest("tab-b", other));
}

TEST(PictureNameFrom, KeepsOnlyASafeNameWithoutFolders) {
    const std::pair<const char*, const char*> cases[] = {
        {"photo.jpg", "photo"},
        {"C:\\pictures\\My Photo.JPG", "My_Photo"},
        {"../../etc/passwd", "passwd"},
        {".hidden.png", "hidden"},
        {"", "picture"},
        {"...", "picture"},
        {"a\"b;c\r\n.png", "a_b_c__"},
    };
    for (const auto& [upload_name, expected] : cases) {
        EXPECT_EQ(picture_name_from(upload_name), expected) << upload_name;
    }
    EXPECT_EQ(picture_name_from(std::string(100, 'x') + ".png"), std::string(40, 'x'));
}

TEST(PictureStore, DropsTheLeastRecentlyUsedPictureToStayInBounds) {
    picture_store store(2, 1000);
    auto picture = [](int pixels) { return rgb_image{pixels, 1, std::vector<rgb>(pixels)}; };
    std::string a = store.add("a", picture(100));
    std::string b = store.add("b", picture(100));
    EXPECT_TRUE(store.find(a));  // a is now the most recently used
    std::string c = store.add("c", picture(100));
    EXPECT_TRUE(store.find(a));
    EXPECT_FALSE(store.find(b));
    std::string d = store.add("d", picture(1000));  // takes the whole pixel budget
    EXPECT_FALSE(store.find(a));
    EXPECT_FALSE(store.find(c));
    ASSERT_TRUE(store.find(d));
    EXPECT_EQ(store.find(d)->name, "d");
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace zarnit
