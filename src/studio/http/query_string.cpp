/*
 * Splits a request target into path and parameters. The splitting is done on the raw text and the
 * decoding afterwards, piece by piece, so an escaped separator stays data: "a=1%262" gives a the
 * value "1&2".
 */
#include "studio/http/query_string.h"

namespace zarnit {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string decoded(std::string_view text, bool plus_is_space) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Both digits must be present and valid, otherwise the "%" is copied as it stands. "%41"
        // gives 4 * 16 + 1 = 65, an "A".
        if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
            hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            // Skipping the digits means text is decoded once only: "%2541" becomes "%41", not "A".
            i += 2;
        } else if (c == '+' && plus_is_space) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

request_target parse_request_target(std::string_view target) {
    request_target result;
    std::size_t question = target.find('?');
    result.path = decoded(target.substr(0, question), false);
    if (question == std::string_view::npos) {
        return result;
    }
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
        std::size_t end = query.find('&');
        std::string_view pair = query.substr(0, end);
        if (!pair.empty()) {
            // The first "=" divides the pair, so "a=b=c" has the value "b=c"; a name without "="
            // gets an empty value.
            std::size_t equals = pair.find('=');
            std::string name = decoded(pair.substr(0, equals), true);
            result.parameters[name] =
                equals == std::string_view::npos ? "" : decoded(pair.substr(equals + 1), true);
        }
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
    }
    return result;
}

}  // namespace zarnit
