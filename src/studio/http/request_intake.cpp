/*
 * Takes an HTTP request in two stages, so that it can be refused on its header before its body is
 * read. The order is start_request, reading the header, refusal_before_body, reading the body,
 * then service_request; the parser carries the state and the body limit between them. Read errors
 * go through answer_to_read_error, which also decides whether a reply is due. answer_request_bytes
 * runs the whole sequence on bytes held in memory.
 */
#include "studio/http/request_intake.h"

#include <limits>

#include "studio/http/query_string.h"

namespace zarnit {
namespace {

namespace http = boost::beast::http;

// The view points into the message and must not outlive it.
std::string_view target_of(const studio_request_parser::value_type& message) {
    return {message.target().data(), message.target().size()};
}

http_answer refuse(int status, const std::string& message) {
    http_answer answer;
    answer.status = status;
    answer.body = message + "\n";
    return answer;
}

std::optional<std::string> field(const studio_request_parser::value_type& message,
                                 http::field name) {
    auto it = message.find(name);
    if (it == message.end()) {
        return std::nullopt;
    }
    return std::string(it->value());
}

}  // namespace

// A parser handles a single message, so a fresh one replaces whatever the optional held.
void start_request(std::optional<studio_request_parser>& parser) {
    parser.emplace();
    parser->header_limit(max_header_bytes);
    // The body's limit is set once the header has passed, so that an over-long
    // Content-Length is answered like any other refusal.
    parser->body_limit(std::numeric_limits<std::uint64_t>::max());
}

std::optional<http_answer> refusal_before_body(studio_request_parser& parser,
                                               const request_guard& guard,
                                               const studio_limits& limits) {
    const auto& message = parser.get();
    request_head head;
    head.method = std::string(message.method_string());
    // The path is decoded by the same function that service_request uses, so the guard judges the
    // very path the service will get.
    head.path = parse_request_target(target_of(message)).path;
    // A missing Host reaches the guard as an empty one, while the optional fields below keep
    // absent and empty apart.
    head.host = field(message, http::field::host).value_or("");
    head.origin = field(message, http::field::origin);
    if (auto it = message.find("Sec-Fetch-Site"); it != message.end()) {
        head.sec_fetch_site = std::string(it->value());
    }
    head.content_type = field(message, http::field::content_type);
    head.content_encoding = field(message, http::field::content_encoding);
    head.transfer_encoding = field(message, http::field::transfer_encoding);
    head.field_count = static_cast<std::size_t>(std::distance(message.begin(), message.end()));
    // The guard comes before the size check, so a request that fails both gets the guard's answer.
    if (std::optional<http_answer> refusal = guard.refusal(head)) {
        return refusal;
    }
    // An upload of exactly the limit passes. A chunked body announces no length and skips this
    // test; the limit set below stops it while it is being read.
    if (parser.content_length() && *parser.content_length() > limits.max_upload_bytes) {
        return refuse(413, "the upload is larger than the limit of " + upload_limit_text(limits));
    }
    parser.body_limit(limits.max_upload_bytes);
    return std::nullopt;
}

// No value means that no reply is to be sent: the stream ended, the connection broke off, or the
// wait timed out or was cancelled. Other errors are answered, with 400 unless a size limit was
// hit.
std::optional<http_answer> answer_to_read_error(const boost::system::error_code& error,
                                                const studio_limits& limits) {
    if (error == http::error::header_limit) {
        return refuse(431, "the request's header is larger than " +
                               std::to_string(max_header_bytes / 1024) + " KiB");
    }
    if (error == http::error::body_limit) {
        return refuse(413, "the upload is larger than the limit of " + upload_limit_text(limits));
    }
    if (error == http::error::end_of_stream || error == boost::beast::error::timeout ||
        error == boost::asio::error::eof || error == boost::asio::error::connection_reset ||
        error == boost::asio::error::operation_aborted || error == http::error::partial_message) {
        return std::nullopt;
    }
    return refuse(400, "bad request: " + error.message());
}

http_request service_request(const studio_request_parser::value_type& message) {
    request_target target = parse_request_target(target_of(message));
    http_request request;
    request.method = std::string(message.method_string());
    request.path = std::move(target.path);
    request.parameters = std::move(target.parameters);
    request.body = message.body();
    return request;
}

http_answer answer_request_bytes(std::string_view bytes, studio_service& service,
                                 const request_guard& guard) {
    std::optional<studio_request_parser> parser;
    start_request(parser);
    // Without eager parsing, put stops at the end of the header, which leaves the body unread
    // until the request has passed refusal_before_body.
    parser->eager(false);
    boost::system::error_code error;
    // Feeds the bytes until the part asked for is read; bytes that end too soon leave the
    // message cut short, as a client that stops sending does.
    auto feed = [&](auto is_read) {
        while (!error && !is_read()) {
            std::size_t used = parser->put(boost::asio::buffer(bytes.data(), bytes.size()), error);
            // Consumed bytes are dropped from the shared view, so the second feed continues where
            // the first one stopped.
            bytes.remove_prefix(used);
            // need_more is no failure as long as bytes were used; the loop tries again with the
            // rest. Once nothing is used, the input has run out.
            if (error == http::error::need_more || (!error && used == 0)) {
                error = {};
                if (used == 0) {
                    if (!parser->is_header_done()) {
                        error = http::error::partial_message;
                    } else {
                        // The parser itself decides whether the body may end here; one shorter
                        // than its Content-Length becomes partial_message.
                        parser->put_eof(error);
                    }
                    return;
                }
            }
        }
    };
    feed([&] { return parser->is_header_done(); });
    if (error) {
        // A message cut short gives no answer by itself, but this function has to return one,
        // hence the 400.
        return answer_to_read_error(error, service.limits()).value_or(refuse(400, "cut short"));
    }
    if (std::optional<http_answer> refusal =
            refusal_before_body(*parser, guard, service.limits())) {
        return *refusal;
    }
    parser->eager(true);
    // A request without a body is already done after its header, so this feed returns at once.
    feed([&] { return parser->is_done(); });
    if (error) {
        return answer_to_read_error(error, service.limits()).value_or(refuse(400, "cut short"));
    }
    return service.handle(service_request(parser->get()));
}

}  // namespace zarnit
