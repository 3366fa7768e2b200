#pragma once

#include <boost/beast/http.hpp>
#include <optional>
#include <string_view>

#include "studio/request_guard.h"
#include "studio/studio_service.h"

namespace zarnit {

/// The parser of one request, its body held in memory.
using studio_request_parser = boost::beast::http::request_parser<boost::beast::http::string_body>;

/// At most this many bytes of request line and header fields.
inline constexpr std::uint32_t max_header_bytes = 16 * 1024;

/// A parser for the next request: header bytes bounded, the body not yet read.
void start_request(std::optional<studio_request_parser>& parser);

/// Once the header is read: the refusal of the request, or nothing, and then the body is
/// bounded to the upload limit (counted after undoing the chunked coding).
std::optional<http_answer> refusal_before_body(studio_request_parser& parser,
                                               const request_guard& guard,
                                               const studio_limits& limits);

/// The answer to a request that could not be read; nothing when there is no one to answer
/// (the client left or was too slow).
std::optional<http_answer> answer_to_read_error(const boost::system::error_code& error,
                                                const studio_limits& limits);

/// The request as the service takes it.
http_request service_request(const studio_request_parser::value_type& message);

/// Reads one request from `bytes` as the server reads it from a connection and answers it:
/// the server's whole handling of a request, without the network (for the fuzzer).
http_answer answer_request_bytes(std::string_view bytes, studio_service& service,
                                 const request_guard& guard);

}  // namespace zarnit
