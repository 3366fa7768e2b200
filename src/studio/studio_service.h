// zarnit-studio: request options, the studio pipeline and the service behind the HTTP face.
#pragma once

#include <cstdint>
#include <semaphore>
#include <string>
#include <utility>
#include <vector>

#include "studio/latest_requests.h"
#include "studio/picture_store.h"
#include "studio/studio_options.h"
#include "studio/studio_pipeline.h"

namespace zarnit {

/// One HTTP request as the server received it, already parsed.
struct http_request {
    std::string method;
    std::string path;
    request_parameters parameters;  ///< from the query string
    std::string body;
};

/// The answer to send back.
struct http_answer {
    int status = 200;
    std::string content_type = "text/plain; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

/// The limits of the studio server.
struct studio_limits {
    std::size_t max_upload_bytes = 32 * 1024 * 1024;
    std::size_t max_pictures = 16;
    std::int64_t max_stored_pixels = std::int64_t{64} * 1024 * 1024;
};

/// The upload limit as the messages give it ("32 MiB", "512 KiB").
std::string upload_limit_text(const studio_limits& limits);

/// The studio's answers to the page, independent of the HTTP library: it reads a request's
/// parameters into the command lines' options, calls the studio pipeline and renders the
/// result. Every failure becomes an answer with a one-line message. Thread-safe.
class studio_service {
public:
    /// `font`: the character set of the petscii mode, read from the ROM image's `half`;
    /// empty, the page has no such mode.
    studio_service(studio_tools tools, studio_limits limits, font_glyphs font = {},
                   font_half half = font_half::upper);

    http_answer handle(const http_request& request);
    const studio_limits& limits() const { return m_limits; }

private:
    http_answer upload_picture(const http_request& request);
    http_answer preview(const http_request& request);
    http_answer file_list(const http_request& request);
    http_answer download(const http_request& request);
    stored_picture picture_of(const http_request& request);
    studio_options options_of(const http_request& request) const;
    http_answer mode_list() const;

    studio_tools m_tools;
    studio_limits m_limits;
    font_glyphs m_font;
    font_half m_half;
    picture_store m_pictures;
    latest_requests m_latest;
    /// A download of the picture just previewed, with the same options, is made from the
    /// preview's fit.
    recent_fits m_fits;
    /// Decoding a large upload takes much memory: at most two at once.
    std::counting_semaphore<2> m_decoders{2};
};

}  // namespace zarnit
