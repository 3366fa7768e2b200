// Feeds requests to zarnit-studio's request handling. An input whose first byte is 0xFF is
// the bytes of an HTTP request as a client sends them: they go through the server's own
// reading (the HTTP parser, chunked bodies, the checks of Host, Origin, type and encodings
// and the limits on header and body) to the service, with the server listening on
// 127.0.0.1:8080. Any other input is a request for the service behind the HTTP face, as the
// server hands it over after reading it:
//
//   METHOD-BYTE PATH-BYTE query-string '\n' body
//
// where the two bytes choose a method and a path from small tables (a path byte past the
// table takes the query string as the path), the query string is split at '&' and '=' into
// parameters, and a parameter value "@" stands for the id of a picture uploaded at start.
//
// Besides crashes it checks what must hold for any request: the status is one the service
// gives, and every refusal is one line of text.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "common/parallel_tasks.h"
#include "picture/png_writer.h"
#include "studio/http/request_intake.h"
#include "studio/request_guard.h"
#include "studio/studio_service.h"

namespace {

using zarnit::http_answer;
using zarnit::http_request;

const std::array<const char*, 4> methods = {"GET", "POST", "PUT", "HEAD"};
const std::array<const char*, 7> paths = {
    "/", "/studio.js", "/api/picture", "/api/preview", "/api/files", "/api/file", "/api/palette"};
const std::set<int> known_statuses = {200, 400, 403, 404, 405, 409, 413, 415, 421, 431, 501, 503};
// Raw HTTP requests start with this byte.
constexpr std::uint8_t raw_request_byte = 0xFF;

// Fits run on the calling thread alone: worker threads kept from one input to the next, with
// their memory, would look like leaks to libFuzzer, which then runs every input twice.
const zarnit::task_thread_limit one_thread(1);

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "studio_request_fuzzer: %s: \"%s\"\n", what, detail.c_str());
    std::abort();
}

zarnit::studio_service& service() {
    static zarnit::studio_service instance({}, [] {
        zarnit::studio_limits limits;
        limits.max_upload_bytes = 64 * 1024;
        limits.max_pictures = 4;
        limits.max_stored_pixels = 1 << 20;
        return limits;
    }());
    return instance;
}

// A small picture kept by the service for the whole run, so that previews and downloads
// reach the conversion.
const std::string& stored_id() {
    static const std::string id = [] {
        zarnit::rgb_image picture{48, 40, {}};
        for (int i = 0; i < 48 * 40; ++i) {
            auto channel = [](int value) { return static_cast<std::uint8_t>(value & 255); };
            picture.pixels.push_back({channel(i * 7), channel(i * 13), channel(i / 48 * 6)});
        }
        std::vector<std::uint8_t> png = zarnit::encode_png(picture);
        http_request upload{
            "POST", "/api/picture", {{"name", "seed.png"}}, std::string(png.begin(), png.end())};
        http_answer answer = service().handle(upload);
        if (answer.status != 200) {
            fail("the start picture was refused", answer.body);
        }
        return answer.body.substr(answer.body.find("\"picture\": \"") + 12, 32);
    }();
    return id;
}

zarnit::request_parameters parse_query(const std::string& query) {
    zarnit::request_parameters parameters;
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) {
            end = query.size();
        }
        std::string pair = query.substr(start, end - start);
        std::size_t equals = pair.find('=');
        std::string name = pair.substr(0, equals);
        std::string value = equals == std::string::npos ? "" : pair.substr(equals + 1);
        parameters[name] = value == "@" ? stored_id() : value;
        start = end + 1;
    }
    return parameters;
}

http_answer answer_raw(const std::uint8_t* data, std::size_t size) {
    static const zarnit::request_guard guard("127.0.0.1", 8080);
    stored_id();  // so that a request may name the stored picture
    return zarnit::answer_request_bytes({reinterpret_cast<const char*>(data), size}, service(),
                                        guard);
}

http_answer answer_parsed(const std::uint8_t* data, std::size_t size) {
    std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::size_t newline = rest.find('\n');
    std::string query = rest.substr(0, newline);
    http_request request;
    request.method = methods[data[0] % methods.size()];
    request.path = data[1] < paths.size() ? paths[data[1]] : query;
    request.parameters = parse_query(query);
    request.body = newline == std::string::npos ? "" : rest.substr(newline + 1);
    return service().handle(request);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    http_answer answer =
        data[0] == raw_request_byte ? answer_raw(data + 1, size - 1) : answer_parsed(data, size);
    if (!known_statuses.contains(answer.status)) {
        fail("unexpected status", std::to_string(answer.status));
    }
    if (answer.status != 200) {
        std::size_t line_end = answer.body.find('\n');
        if (answer.body.empty() || line_end != answer.body.size() - 1) {
            fail("a refusal that is not one line", answer.body);
        }
    }
    return 0;
}
