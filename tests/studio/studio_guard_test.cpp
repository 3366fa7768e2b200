#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "picture/png_writer.h"
#include "studio/http/query_string.h"
#include "studio/http/studio_server.h"
#include "studio/request_guard.h"
#include "studio/studio_service.h"
#include "support/raw_http.h"
#include "support/synthetic_pictures.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::raw_connection;
using testing_support::response_body;
using testing_support::response_status;

constexpr std::size_t guard_upload_limit = 512 * 1024;

// A server on a free loopback port with a small upload limit, for requests that no page of
// its own sends.
class StudioGuard : public testing::Test {
protected:
    static void SetUpTestSuite() {
        studio_limits limits;
        limits.max_upload_bytes = guard_upload_limit;
        service = new studio_service({}, limits);
        server = new studio_server(*service);
        port = server->bind("127.0.0.1", 0);
        serving = std::thread([] { server->run(); });
        while (!server->is_running()) {
            std::this_thread::yield();
        }
        std::vector<std::uint8_t> png = encode_png(testing_support::photo_like_picture(64, 40, 3));
        picture = std::string(png.begin(), png.end());
    }
    static void TearDownTestSuite() {
        server->stop();
        serving.join();
        delete server;
        delete service;
    }

    static std::string host() { return "127.0.0.1:" + std::to_string(port); }

    // An upload as the page sends it, with `extra` header lines.
    static std::string upload(const std::string& extra, const std::string& body) {
        return "POST /api/picture?name=a.png HTTP/1.1\r\nHost: " + host() + "\r\n" + extra +
               "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    // Whether the page is served now, to another client.
    static bool page_is_served() {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(30, 0);
        httplib::Result result = c.Get("/");
        return result && result->status == 200;
    }

    static studio_service* service;
    static studio_server* server;
    static std::thread serving;
    static int port;
    static std::string picture;
};

studio_service* StudioGuard::service = nullptr;
studio_server* StudioGuard::server = nullptr;
std::thread StudioGuard::serving;
int StudioGuard::port = 0;
std::string StudioGuard::picture;

struct refused_case {
    const char* name;
    std::string request;
    int status;
    std::string message;
};

TEST_F(StudioGuard, RefusesRequestsOfOtherPagesAndOverTheLimitsWithOneLine) {
    const std::string type = "Content-Type: application/octet-stream\r\n";
    std::string many_fields;
    for (int i = 0; i < 100; ++i) {
        many_fields += "X-Field-" + std::to_string(i) + ": x\r\n";
    }
    const refused_case cases[] = {
        {"ForeignHost", "GET / HTTP/1.1\r\nHost: evil.example:" + std::to_string(port) + "\r\n\r\n",
         421, "this studio answers only at http://127.0.0.1:"},
        {"ForeignPort", "GET / HTTP/1.1\r\nHost: 127.0.0.1:1\r\n\r\n", 421, "this studio"},
        {"NoHost", "GET / HTTP/1.0\r\n\r\n", 421, "this studio"},
        {"CrossOriginPost", upload("Origin: http://evil.example\r\n" + type, picture), 403,
         "only the studio's own page may change anything: this request came from "
         "'http://evil.example'"},
        {"CrossSiteFetch", upload("Sec-Fetch-Site: cross-site\r\n" + type, picture), 403,
         "only the studio's own page may change anything: this request came from a cross-site"},
        {"TextPlainPost", upload("Content-Type: text/plain\r\n", picture), 415,
         "uploads must be sent as application/octet-stream, as the studio's page sends them; "
         "this one came as 'text/plain'"},
        {"FormPost", upload("Content-Type: multipart/form-data; boundary=x\r\n", picture), 415,
         "uploads must be sent as application/octet-stream"},
        {"UntypedPost", upload("", picture), 415, "uploads must be sent as application/"},
        {"GzipUpload", upload(type + "Content-Encoding: gzip\r\n", std::string(1000, '\x1f')), 415,
         "the studio takes uploads only as they are, without Content-Encoding 'gzip'"},
        {"OtherTransferCoding",
         "POST /api/picture HTTP/1.1\r\nHost: " + host() + "\r\n" + type +
             "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n",
         501, "the studio takes request bodies only as they are or chunked"},
        {"ManyFields", "GET / HTTP/1.1\r\nHost: " + host() + "\r\n" + many_fields + "\r\n", 431,
         "the request has more than 64 header fields"},
        {"HugeHeader",
         "GET / HTTP/1.1\r\nHost: " + host() + "\r\nX-Big: " + std::string(20000, 'a') + "\r\n\r\n",
         431, "the request's header is larger than 16 KiB"},
        {"LongContentLength",
         "POST /api/picture HTTP/1.1\r\nHost: " + host() + "\r\n" + type +
             "Content-Length: 1073741824\r\n\r\n",
         413, "the upload is larger than the limit of 512 KiB"},
        {"Garbage", "\x16\x03\x01 hello\r\n\r\n", 400, "bad request"},
    };
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.name);
        raw_connection connection(port);
        connection.send(c.request);
        std::string response = connection.read_all();  // the server closes the connection
        EXPECT_EQ(response_status(response), c.status) << response;
        std::string body = response_body(response);
        EXPECT_THAT(body, testing::StartsWith(c.message));
        EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 1) << body;
        EXPECT_THAT(response, testing::Not(testing::HasSubstr("Access-Control-Allow")));
    }
    EXPECT_TRUE(page_is_served());
}

TEST_F(StudioGuard, ServesTheOwnPageByEveryLoopbackName) {
    const std::string type = "Content-Type: application/octet-stream\r\n";
    const std::pair<const char*, std::string> cases[] = {
        {"NoOrigin", upload(type, picture)},
        {"OwnOrigin",
         upload("Origin: http://" + host() + "\r\nSec-Fetch-Site: same-origin\r\n" + type,
                picture)},
        {"Localhost",
         "POST /api/picture?name=a.png HTTP/1.1\r\nHost: localhost:" + std::to_string(port) +
             "\r\nOrigin: http://localhost:" + std::to_string(port) + "\r\n" + type +
             "Connection: close\r\nContent-Length: " + std::to_string(picture.size()) + "\r\n\r\n" +
             picture},
        {"Chunked", "POST /api/picture?name=a.png HTTP/1.1\r\nHost: [::1]:" + std::to_string(port) +
                        "\r\n" + type + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n" +
                        [] {
                            char size[16];
                            std::snprintf(size, sizeof size, "%zx", picture.size() - 10);
                            return std::string(size) + "\r\n" +
                                   picture.substr(0, picture.size() - 10) + "\r\na\r\n" +
                                   picture.substr(picture.size() - 10) + "\r\n0\r\n\r\n";
                        }()},
    };
    for (const auto& [name, request] : cases) {
        SCOPED_TRACE(name);
        raw_connection connection(port);
        std::string sent = request;
        if (sent.find("Connection: close") == std::string::npos) {
            sent.insert(sent.find("\r\n") + 2, "Connection: close\r\n");
        }
        connection.send(sent);
        std::string response = connection.read_all();
        EXPECT_EQ(response_status(response), 200) << response;
        EXPECT_THAT(response_body(response), testing::HasSubstr("\"width\": 64, \"height\": 40"));
    }
    // A cross-origin preflight finds no permission.
    raw_connection preflight(port);
    preflight.send("OPTIONS /api/picture HTTP/1.1\r\nHost: " + host() +
                   "\r\nOrigin: http://evil.example\r\nAccess-Control-Request-Method: POST\r\n"
                   "Connection: close\r\n\r\n");
    std::string response = preflight.read_all();
    EXPECT_NE(response_status(response), 200);
    EXPECT_THAT(response, testing::Not(testing::HasSubstr("Access-Control-Allow")));
}

// A chunked body of up to 1 GiB: the server answers 413 once the decoded bytes pass the
// limit, and serves another client meanwhile.
TEST_F(StudioGuard, CutsAnEndlessChunkedUploadAtTheLimit) {
    auto attack = std::async(std::launch::async, [] {
        raw_connection connection(port);
        connection.send("POST /api/picture?name=a.png HTTP/1.1\r\nHost: " + host() +
                        "\r\nContent-Type: application/octet-stream\r\n"
                        "Transfer-Encoding: chunked\r\n\r\n");
        const std::string chunk = "10000\r\n" + std::string(0x10000, 'z') + "\r\n";
        std::size_t sent = 0;
        while (sent < (std::size_t{1} << 30) && !connection.has_data() && connection.send(chunk)) {
            sent += 0x10000;
        }
        return std::make_pair(sent, connection.read_all());
    });
    EXPECT_TRUE(page_is_served());
    auto [sent, response] = attack.get();
    EXPECT_EQ(response_status(response), 413) << response;
    EXPECT_LT(sent, std::size_t{64} << 20);
}

// Clients that send their header a byte at a time are dropped within seconds, and hold no
// one up meanwhile: more of them than the server has threads.
TEST_F(StudioGuard, DropsSlowClientsWithoutHoldingUpOthers) {
    constexpr int slow_clients = 6;
    std::atomic<bool> stop{false};
    std::vector<std::future<bool>> slow;
    for (int i = 0; i < slow_clients; ++i) {
        slow.push_back(std::async(std::launch::async, [&stop] {
            raw_connection connection(port, 60);
            std::string header = "GET / HTTP/1.1\r\nHost: " + host() + "\r\nX-Slow: ";
            connection.send(header);
            while (!stop && connection.send("a")) {
                if (connection.has_data()) {
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
            return connection.closed_by_server();
        }));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(page_is_served());
    for (auto& client : slow) {
        EXPECT_TRUE(client.get()) << "a slow client was not dropped";
    }
    stop = true;
}

// The program warns before it listens on an address other machines can reach. Both runs end
// there: the first address is not this machine's, the second's port is taken.
TEST_F(StudioGuard, WarnsThatItHasNoAuthenticationBeyondLoopback) {
    testing_support::run_result network = testing_support::run_program(
        ZARNIT_STUDIO_BINARY, {"--host", "192.0.2.1", "--port", "8064"}, ".");
    EXPECT_EQ(network.exit_status, 2);
    EXPECT_THAT(network.err, testing::StartsWith("zarnit-studio: warning: serving on 192.0.2.1, "
                                                 "which other machines can reach; the studio "
                                                 "has no authentication"));
    testing_support::run_result loopback = testing_support::run_program(
        ZARNIT_STUDIO_BINARY, {"--host", "127.0.0.1", "--port", std::to_string(port)}, ".");
    EXPECT_EQ(loopback.exit_status, 2);
    EXPECT_EQ(loopback.err,
              "zarnit-studio: cannot listen on 127.0.0.1 port " + std::to_string(port) + "\n");
}

struct host_case {
    const char* listening_on;
    const char* host_header;
    bool served;
};

TEST(RequestGuard, ServesOnlyTheAddressItListensOn) {
    const host_case cases[] = {
        {"127.0.0.1", "127.0.0.1:8000", true},      {"127.0.0.1", "localhost:8000", true},
        {"127.0.0.1", "LOCALHOST:8000", true},      {"127.0.0.1", "[::1]:8000", true},
        {"127.0.0.1", "127.0.0.1:8001", false},     {"127.0.0.1", "127.0.0.1", false},
        {"127.0.0.1", "evil.example:8000", false},  {"127.0.0.1", "192.168.1.4:8000", false},
        {"localhost", "localhost:8000", true},      {"192.168.1.4", "192.168.1.4:8000", true},
        {"192.168.1.4", "localhost:8000", false},   {"192.168.1.4", "rebound.example:8000", false},
        {"studio.lan", "studio.lan:8000", true},    {"0.0.0.0", "10.1.2.3:8000", true},
        {"0.0.0.0", "[fe80::1]:8000", true},        {"0.0.0.0", "localhost:8000", true},
        {"0.0.0.0", "rebound.example:8000", false}, {"0.0.0.0", "10.1.2.3.example:8000", false},
    };
    for (const host_case& c : cases) {
        request_guard guard(c.listening_on, 8000);
        request_head head;
        head.method = "GET";
        head.path = "/";
        head.host = c.host_header;
        EXPECT_EQ(!guard.refusal(head).has_value(), c.served)
            << c.listening_on << " asked as " << c.host_header;
    }
    EXPECT_TRUE(is_loopback_host("127.0.0.1"));
    EXPECT_TRUE(is_loopback_host("::1"));
    EXPECT_FALSE(is_loopback_host("0.0.0.0"));
    EXPECT_FALSE(is_loopback_host("127.example"));
}

TEST(RequestTarget, DecodesThePathAndTheParameters) {
    request_target target =
        parse_request_target("/api/pic%74ure?name=My+Photo%2B1.png&mode=hires&mode=fli&flag&%zz=1");
    EXPECT_EQ(target.path, "/api/picture");
    EXPECT_EQ(target.parameters,
              (request_parameters{
                  {"name", "My Photo+1.png"}, {"mode", "fli"}, {"flag", ""}, {"%zz", "1"}}));
    EXPECT_EQ(parse_request_target("/").parameters.size(), 0u);
}

}  // namespace
}  // namespace zarnit
