/*
 * Answers the studio's HTTP requests: the page's own files, the palette and mode lists, and the
 * work on uploaded pictures. An upload is decoded and stored under an id, and later requests for a
 * preview, a file list or a download name that id together with the conversion's parameters.
 * handle chooses the method by path and turns exceptions into status codes, so the methods below
 * it can simply throw. The stored pictures, the recent fits and the record of each client's latest
 * preview are shared between requests.
 */
#include "studio/studio_service.h"

#include <time.h>

#include <chrono>
#include <cstdio>
#include <span>

#include "color/palette.h"
#include "common/error.h"
#include "picture/picture_reader.h"
#include "studio/applied_scaling.h"
#include "studio/studio_page.h"

namespace zarnit {
namespace {

// Parameters that the service reads itself; the rest are the conversion's options.
const char* const picture_parameter = "picture";
// Previews with the same value belong together, and a newer one overtakes an older one. Without it
// a preview is not overtaken.
const char* const client_parameter = "client";
const char* const kind_parameter = "kind";
// Read by the upload, which parses no conversion options, so options_of does not have to take it
// out.
const char* const name_parameter = "name";

http_answer text_answer(int status, const std::string& message) {
    http_answer answer;
    answer.status = status;
    answer.body = message + "\n";
    return answer;
}

std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Two decimals are kept: 3.14159 gives "3.14".
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// An absent parameter and an empty one look the same to the caller.
std::string parameter(const http_request& request, const char* name) {
    auto it = request.parameters.find(name);
    return it == request.parameters.end() ? "" : it->second;
}

// The body as bytes, without a copy.
std::span<const std::uint8_t> bytes_of(const std::string& body) {
    // The span only points into the body, so the request must outlive its use.
    return {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()};
}

// Built from the range and not from a C string, so zero bytes are kept.
std::string binary_body(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Thrown by picture_of. It is not derived from std::exception, so handle can tell a lost picture
// (404) from a bad request (400).
struct missing_picture {};

// Processor time of the calling thread: the work of one request, whatever else the machine
// is doing.
double thread_cpu_milliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // 1 second and 500000000 nanoseconds give 1500. A single reading means little; preview takes
    // the difference of two, both on the same thread.
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The 16 colours as CSS colours, for the page's border choice.
http_answer palette_answer() {
    std::string list;
    for (std::uint32_t color : palette) {
        char text[16];
        // Padded to six digits, so a colour of 0xff is written as "#0000ff" and stays a valid CSS
        // colour.
        std::snprintf(text, sizeof text, "\"#%06x\"", static_cast<unsigned>(color));
        list += (list.empty() ? "" : ", ") + std::string(text);
    }
    http_answer answer;
    answer.content_type = "application/json";
    answer.body = "[" + list + "]\n";
    return answer;
}

}  // namespace

// Whole mebibytes are written as such: 8388608 gives "8 MiB". Other limits are in KiB, rounded
// down: 1572864 gives "1536 KiB".
std::string upload_limit_text(const studio_limits& limits) {
    std::size_t bytes = limits.max_upload_bytes;
    if (bytes % (1024 * 1024) == 0) {
        return std::to_string(bytes >> 20) + " MiB";
    }
    return std::to_string(bytes >> 10) + " KiB";
}

studio_service::studio_service(studio_tools tools, studio_limits limits, font_glyphs font,
                               font_half half)
    : m_tools(std::move(tools)),
      m_limits(limits),
      m_font(std::move(font)),
      m_half(half),
      m_pictures(limits.max_pictures, limits.max_stored_pixels) {}

// The conversion's options: every parameter but the service's own.
studio_options studio_service::options_of(const http_request& request) const {
    // Works on a copy, since the request is const. The service's own parameters must go, because
    // parse_studio_options throws for names it does not know.
    request_parameters conversion = request.parameters;
    for (const char* own : {picture_parameter, client_parameter, kind_parameter}) {
        conversion.erase(own);
    }
    return parse_studio_options(conversion, m_font, m_half);
}

// The page's mode names: those of the mode table, and petscii where a font was given.
http_answer studio_service::mode_list() const {
    std::string list;
    for (const std::string& name : studio_mode_names(!m_font.empty())) {
        list += (list.empty() ? "" : ", ") + json_string(name);
    }
    http_answer answer;
    answer.content_type = "application/json";
    answer.body = "[" + list + "]\n";
    return answer;
}

// Page files come first, then the two fixed lists, then the four picture paths. An unknown path is
// answered with 404 before the method is looked at, so 405 means that the path exists.
http_answer studio_service::handle(const http_request& request) {
    const std::string& path = request.path;
    if (const page_file* page = find_page_file(path)) {
        if (request.method != "GET" && request.method != "HEAD") {
            return text_answer(405, "method not allowed");
        }
        http_answer answer;
        answer.content_type = page->content_type;
        answer.body = page->content;
        return answer;
    }
    bool is_get = request.method == "GET";
    bool is_post = request.method == "POST";
    if (path == "/api/palette" && is_get) {
        return palette_answer();
    }
    if (path == "/api/modes" && is_get) {
        return mode_list();
    }
    if (path != "/api/picture" && path != "/api/preview" && path != "/api/files" &&
        path != "/api/file") {
        return text_answer(404, "no such page");
    }
    // Uploading takes POST, the other three paths take GET.
    if ((path == "/api/picture" && !is_post) || (path != "/api/picture" && !is_get)) {
        return text_answer(405, "method not allowed");
    }
    // The order of the handlers matters: bad_alloc is itself a std::exception and would be
    // answered with 400 if the general handler stood first.
    try {
        if (path == "/api/picture") {
            return upload_picture(request);
        }
        if (path == "/api/preview") {
            return preview(request);
        }
        if (path == "/api/files") {
            return file_list(request);
        }
        return download(request);
    } catch (const missing_picture&) {
        return text_answer(404, "the server no longer holds this picture: open it again");
    } catch (const std::bad_alloc&) {
        return text_answer(503, "the server is out of memory: try a smaller picture");
    } catch (const std::exception& e) {
        return text_answer(400, e.what());
    }
}

// Returns a copy of the entry that shares the image, so the pixels stay alive through a long fit
// even if the store drops the picture meanwhile.
stored_picture studio_service::picture_of(const http_request& request) {
    std::optional<stored_picture> picture = m_pictures.find(parameter(request, picture_parameter));
    if (!picture) {
        throw missing_picture{};
    }
    return *picture;
}

http_answer studio_service::upload_picture(const http_request& request) {
    std::string file_name = safe_file_name(parameter(request, name_parameter));
    // The size is checked before decoding, so an oversized body costs no decoder slot.
    if (request.body.size() > m_limits.max_upload_bytes) {
        return text_answer(
            413, file_name + ": larger than the upload limit of " + upload_limit_text(m_limits));
    }
    rgb_image image;
    {
        // Waits for a free slot, which bounds how many pictures are decoded at once. The guard is
        // created after the slot is taken and gives it back even when the decoder throws; the
        // inner block ends its life before the picture is stored.
        m_decoders.acquire();
        struct release_decoder {
            std::counting_semaphore<2>& decoders;
            ~release_decoder() { decoders.release(); }
        } release{m_decoders};
        image = read_picture_bytes(file_name, bytes_of(request.body));
    }
    // Read before the image is moved into the store, as it must not be used afterwards.
    int width = image.width;
    int height = image.height;
    std::string name = picture_name_from(file_name);
    std::string id = m_pictures.add(name, std::move(image));
    http_answer answer;
    answer.content_type = "application/json";
    answer.body = "{\"picture\": " + json_string(id) + ", \"name\": " + json_string(name) +
                  ", \"width\": " + std::to_string(width) +
                  ", \"height\": " + std::to_string(height) + "}\n";
    return answer;
}

// Both clocks start before the options are parsed, so the reported times cover parsing and lookup
// as well as fit and rendering.
http_answer studio_service::preview(const http_request& request) {
    auto start = std::chrono::steady_clock::now();
    double start_cpu = thread_cpu_milliseconds();
    studio_options options = options_of(request);
    stored_picture picture = picture_of(request);
    std::string client = parameter(request, client_parameter);
    // The request is registered only after its options and picture have proved good, so a faulty
    // request does not overtake a running one. The number 0 stands for no client and is not
    // checked.
    std::uint64_t number_of_request = client.empty() ? 0 : m_latest.begin(client);
    // Called at each stage of the work. The throw unwinds through make_preview and ends in the
    // handler below, which is how an outdated fit stops early.
    auto give_up_when_overtaken = [&](const char*) {
        if (!client.empty() && !m_latest.is_latest(client, number_of_request)) {
            throw error("overtaken by a newer request");
        }
    };
    studio_preview shown;
    try {
        shown = make_preview(picture.image, m_fits, options, give_up_when_overtaken);
    } catch (const error&) {
        // The handler asks again and does not look at the error itself. Any error of an overtaken
        // request thus becomes 409, while one from the latest request goes on to handle and
        // becomes 400.
        if (!client.empty() && !m_latest.is_latest(client, number_of_request)) {
            return text_answer(409, "overtaken by a newer request");
        }
        throw;
    }
    // Elapsed time, waiting included, in contrast to the thread's processor time sent beside it.
    double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    http_answer answer;
    answer.content_type = "image/png";
    answer.body = binary_body(shown.png);
    answer.headers = {{"X-Mean-Error", number(shown.mean_error)},
                      {"X-Max-Error", number(shown.max_error)},
                      {"X-Server-Time", number(milliseconds)},
                      {"X-Server-Cpu-Time", number(thread_cpu_milliseconds() - start_cpu)},
                      {"X-Scaling", applied_scaling(*picture.image, options.fit)},
                      {"Cache-Control", "no-store"}};
    return answer;
}

// Makes no file and starts no fit: names and reasons follow from the options and the picture's
// name. An empty "unavailable" tells the page that the file can be made.
http_answer studio_service::file_list(const http_request& request) {
    studio_options options = options_of(request);
    stored_picture picture = picture_of(request);
    std::string list;
    for (studio_file_kind kind : studio_file_kinds(options)) {
        std::string name = studio_file_name(picture.name, kind, options);
        std::string reason = file_unavailable_reason(kind, options);
        list += std::string(list.empty() ? "" : ",\n") +
                "  {\"kind\": " + json_string(studio_file_kind_name(kind)) +
                ", \"name\": " + json_string(name) + ", \"unavailable\": " + json_string(reason) +
                "}";
    }
    http_answer answer;
    answer.content_type = "application/json";
    answer.body = "[\n" + list + "\n]\n";
    return answer;
}

http_answer studio_service::download(const http_request& request) {
    studio_options options = options_of(request);
    // Parsed before the picture is looked up, so an unknown kind gives 400 even if the picture is
    // gone.
    studio_file_kind kind = parse_file_kind(parameter(request, kind_parameter));
    stored_picture picture = picture_of(request);
    // make_studio_file makes the same check, but its exception would be answered with 400; asking
    // first gives 501 with the reason.
    std::string reason = file_unavailable_reason(kind, options);
    if (!reason.empty()) {
        return text_answer(501, reason);
    }
    studio_file file =
        make_studio_file(picture.image, m_fits, picture.name, kind, options, m_tools);
    http_answer answer;
    answer.content_type = kind == studio_file_kind::fitted || kind == studio_file_kind::preview
                              ? "image/png"
                              : "application/octet-stream";
    answer.body = binary_body(file.bytes);
    // The name holds only letters, digits, '-', '_' and '.', so it needs no escaping.
    answer.headers = {{"Content-Disposition", "attachment; filename=\"" + file.name + "\""},
                      {"Cache-Control", "no-store"}};
    return answer;
}

}  // namespace zarnit
