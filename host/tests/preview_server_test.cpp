// The preview server over real sockets on 127.0.0.1.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "preview/preview_server.hpp"
#include "loopback_client.hpp"
#include "temp_home.hpp"

namespace fs = std::filesystem;
using namespace orbisk;
using orbisk::testing::connectTo;
using orbisk::testing::readAll;
using orbisk::testing::TempHome;
using namespace std::chrono_literals;

namespace {

// Sends raw request bytes to a PreviewServer on loopback and checks the exact bytes that come
// back. SetUp fills a served folder and then starts the server from the fixture's options, so a
// derived fixture has to change those options before it calls the base SetUp. Most requests go
// through get or roundTrip, which open a connection, send, read the answer and close; the small
// parsers then pull the status, a header or the body out of that text. The slow-client and burst
// tests hold many sockets open themselves, and the last test checks the content type lookup with
// no server at all.
void sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns writing to
        // a connection the server has already closed into an error return instead of a SIGPIPE
        // that would end the test process.
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        // Gives up silently, because some tests send more than the server will read. The caller
        // judges by the answer, not by how much was sent.
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

// Sends raw bytes, closes the sending side when asked, and returns the whole answer.
std::string roundTrip(std::uint16_t port, const std::string& bytes, bool endStream = false) {
    int fd = connectTo(port);
    if (fd < 0) return "<connect failed>";
    sendAll(fd, bytes);
    // Closes the sending direction only: the server sees the end of the stream while this side can
    // still receive the answer.
    if (endStream) ::shutdown(fd, SHUT_WR);
    std::string answer = readAll(fd);
    ::close(fd);
    return answer;
}

// Takes the request line without its line end. No Connection header is sent, so the server closes
// after answering, which marks the end of the answer for the reader.
std::string get(std::uint16_t port, const std::string& requestLine) {
    return roundTrip(port, requestLine + "\r\nHost: 127.0.0.1\r\nUser-Agent: test\r\n\r\n");
}

std::string headerValue(const std::string& response, const std::string& name) {
    // The leading line break makes the name match only at the start of a line, and the match is
    // case-sensitive. A missing header gives an empty string, just like an empty one.
    auto at = response.find("\r\n" + name + ": ");
    if (at == std::string::npos) return "";
    // Skips the name plus four characters, the line break before it and the colon and space after
    // it: 12 + 4 = 16 for Content-Type.
    at += name.size() + 4;
    return response.substr(at, response.find("\r\n", at) - at);
}

std::string bodyOf(const std::string& response) {
    // The first empty line ends the headers, so later ones stay part of the body. An answer
    // without one gives an empty string, the same as an empty body.
    auto at = response.find("\r\n\r\n");
    return at == std::string::npos ? "" : response.substr(at + 4);
}

int statusOf(const std::string& response) {
    // rfind from position 0 tests only the very start. The prefix is 9 characters long and atoi
    // stops at the space after the digits; an empty answer or "<connect failed>" gives 0.
    return response.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(response.c_str() + 9) : 0;
}

class PreviewServerTest : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        folder = home / "served";
        writeFile(folder / "index.html", "<!doctype html><p>tour</p>");
        // The upper-case extension checks that the type lookup ignores case, and the length of
        // 1234 is what the HEAD and burst tests expect.
        writeFile(folder / "assets" / "a.JPG", std::string(1234, 'j'));
        writeFile(folder / "assets" / "my photo.jpg", "photo");
        writeFile(folder / "\xC3\xA9.png", "png");
        writeFile(folder / "data.json", "{}");
        writeFile(folder / "notes.txt", "notes");
        writeFile(folder / ".hidden", "hidden");
        // Lies beside the served folder, so the ".." requests point at a file that really exists:
        // their 404 shows a refusal, not a missing file.
        writeFile(home / "secret.txt", "secret");
        fs::create_symlink(home / "secret.txt", folder / "outside-link");
        // A relative target resolves against the link's own directory, so this link stays inside
        // the served folder while the one above leaves it. It is expected to be image/jpeg
        // although its own name has no extension, so the type follows the target.
        fs::create_symlink("assets/a.JPG", folder / "inside-link");
        server = PreviewServer::start(folder, options);
    }

    PreviewServerOptions options;
    fs::path folder;
    std::unique_ptr<PreviewServer> server;
};

}  // namespace

TEST_F(PreviewServerTest, AnswersRequestsByTheRules) {
    struct Case {
        const char* request;
        int status;
        const char* type;
        std::string body;
    };
    const std::string jpg(1234, 'j');
    // The method decides before the path, so "OPTIONS *" gives 405, not 404. Refused paths get the
    // same "Not found" as missing files. A ".." segment is refused even when it would land on a
    // served file, as in /assets/%2e%2E/index.html. A "." is accepted after /assets but refused as
    // the first segment, and a query or fragment is dropped before the lookup.
    const Case cases[] = {
        {"GET / HTTP/1.1", 200, "text/html; charset=utf-8", "<!doctype html><p>tour</p>"},
        {"GET /index.html HTTP/1.0", 200, "text/html; charset=utf-8", "<!doctype html><p>tour</p>"},
        {"GET", 200, "text/html; charset=utf-8", "<!doctype html><p>tour</p>"},
        {"GET ///assets//a.JPG HTTP/1.1", 200, "image/jpeg", jpg},
        {"GET /assets/./a.JPG HTTP/1.1", 200, "image/jpeg", jpg},
        {"GET /assets/my%20photo.jpg?v=2#top HTTP/1.1", 200, "image/jpeg", "photo"},
        {"GET /assets/my photo.jpg HTTP/1.1", 404, "text/plain; charset=utf-8", "Not found"},
        {"GET /%C3%A9.png HTTP/1.1", 200, "image/png", "png"},
        {"GET /%c3%a9.png HTTP/1.1", 200, "image/png", "png"},
        {"GET /data.json HTTP/1.1", 200, "application/json; charset=utf-8", "{}"},
        {"GET /notes.txt HTTP/1.1", 200, "application/octet-stream", "notes"},
        {"GET /.hidden HTTP/1.1", 200, "application/octet-stream", "hidden"},
        {"GET /inside-link HTTP/1.1", 200, "image/jpeg", jpg},
        {"GET /outside-link HTTP/1.1", 404, "text/plain; charset=utf-8", "Not found"},
        {"GET /../secret.txt HTTP/1.1", 404, "text/plain; charset=utf-8", "Not found"},
        {"GET /%2e%2e/secret.txt HTTP/1.1", 404, "text/plain; charset=utf-8", "Not found"},
        {"GET /assets/../../secret.txt HTTP/1.1", 404, "text/plain; charset=utf-8", "Not found"},
        {"GET /assets/..%2f..%2fsecret.txt HTTP/1.1", 404, "text/plain; charset=utf-8", "Not found"},
        {"GET /assets/%2e%2E/index.html HTTP/1.1", 404, "text/plain; charset=utf-8", "Not found"},
        {"GET /./index.html HTTP/1.1", 404, "text/plain; charset=utf-8", "Not found"},
        {"GET /%2Fetc/passwd HTTP/1.1", 404, "text/plain; charset=utf-8", "Not found"},
        {"GET /assets HTTP/1.1", 404, "text/plain; charset=utf-8", "Not found"},
        {"GET /assets/ HTTP/1.1", 404, "text/plain; charset=utf-8", "Not found"},
        {"GET /assets/%zz.jpg HTTP/1.1", 404, "text/plain; charset=utf-8", "Not found"},
        {"GET /index.html%2 HTTP/1.1", 404, "text/plain; charset=utf-8", "Not found"},
        {"GET /%FF.png HTTP/1.1", 404, "text/plain; charset=utf-8", "Not found"},
        {"GET /index.html%00.png HTTP/1.1", 404, "text/plain; charset=utf-8", "Not found"},
        {"GET /missing.html HTTP/1.1", 404, "text/plain; charset=utf-8", "Not found"},
        {"POST / HTTP/1.1", 405, "text/plain; charset=utf-8", "Method not allowed"},
        {"get / HTTP/1.1", 405, "text/plain; charset=utf-8", "Method not allowed"},
        {"OPTIONS * HTTP/1.1", 405, "text/plain; charset=utf-8", "Method not allowed"},
    };
    for (const Case& c : cases) {
        std::string response = get(server->port(), c.request);
        EXPECT_EQ(statusOf(response), c.status) << c.request << "\n" << response;
        EXPECT_EQ(headerValue(response, "Content-Type"), c.type) << c.request;
        EXPECT_EQ(headerValue(response, "Content-Length"), std::to_string(c.body.size())) << c.request;
        EXPECT_EQ(bodyOf(response), c.body) << c.request;
    }
}

// Whole answers are compared, so adding, renaming or reordering a header fails here even when the
// parsing helpers would not notice.
TEST_F(PreviewServerTest, ExactResponseFormatAndHeadWithoutBody) {
    EXPECT_EQ(get(server->port(), "GET /missing HTTP/1.1"),
              "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 9\r\n"
              "Cache-Control: no-store\r\nConnection: close\r\n\r\nNot found");
    // HEAD reports the length GET would send, 1234, with nothing after the empty line.
    EXPECT_EQ(get(server->port(), "HEAD /assets/a.JPG HTTP/1.1"),
              "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: 1234\r\n"
              "Cache-Control: no-store\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(get(server->port(), "HEAD /nothing HTTP/1.1"),
              "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 9\r\n"
              "Cache-Control: no-store\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(get(server->port(), "PUT / HTTP/1.1"),
              "HTTP/1.1 405 Method Not Allowed\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 18\r\n"
              "Cache-Control: no-store\r\nConnection: close\r\n\r\nMethod not allowed");
}

TEST_F(PreviewServerTest, HowTheRequestEndsAndBrokenRequests) {
    // No empty line: the end of the stream ends the headers (or the request line itself).
    EXPECT_EQ(statusOf(roundTrip(server->port(), "GET / HTTP/1.1\r\n", true)), 200);
    // Unlike the request above, the stream ends in the middle of the headers, after a complete
    // Host line but before the empty line.
    EXPECT_EQ(statusOf(roundTrip(server->port(), "GET / HTTP/1.1\r\nHost: localhost\r\n", true)), 200);
    EXPECT_EQ(statusOf(roundTrip(server->port(), "GET /data.json", true)), 200);
    // Bare line feeds are accepted as line ends, and the empty line finishes the request without
    // the sending side being closed.
    EXPECT_EQ(statusOf(roundTrip(server->port(), "GET / HTTP/1.1\n\n")), 200);
    // A client that sends nothing gets the answer to an empty method.
    EXPECT_EQ(statusOf(roundTrip(server->port(), "", true)), 405);
    // A body is never read, and the answer still arrives whole instead of being reset away.
    std::string body(200000, 'b');
    // Closing a socket that still holds unread received data can make TCP send a reset, and the
    // client may then lose an answer already on its way. That is why the body is checked as well
    // as the status.
    std::string response = roundTrip(server->port(), "POST / HTTP/1.1\r\nContent-Length: 200000\r\n\r\n" + body);
    EXPECT_EQ(statusOf(response), 405);
    EXPECT_EQ(bodyOf(response), "Method not allowed");
    // Not UTF-8 in the request line or a header, or a line no browser sends: closed without an answer.
    EXPECT_EQ(roundTrip(server->port(), "GET /\xFF HTTP/1.1\r\n\r\n"), "");
    // 0xC3 opens a two-byte UTF-8 sequence, but a carriage return follows. Such raw bytes end the
    // connection unanswered, whereas the percent-encoded %FF in the table above gets an ordinary
    // 404.
    EXPECT_EQ(roundTrip(server->port(), "GET / HTTP/1.1\r\nX: \xC3\r\n\r\n"), "");
    EXPECT_EQ(roundTrip(server->port(), "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\n\r\n"), "");
    EXPECT_EQ(roundTrip(server->port(), "GET / HTTP/1.1\r\nX: " + std::string(20000, 'a') + "\r\n\r\n"), "");
    // The server is still fine.
    EXPECT_EQ(statusOf(get(server->port(), "GET / HTTP/1.1")), 200);
}

// A page elsewhere whose name was rebound to 127.0.0.1 sends its own name and reads nothing.
TEST_F(PreviewServerTest, AnswersOnlyForLoopbackHostNames) {
    const std::string port = std::to_string(server->port());
    const std::pair<std::string, int> cases[] = {
        {"127.0.0.1:" + port, 200}, {"localhost:" + port, 200}, {"[::1]:" + port, 200}, {"127.0.0.1", 200},
        {"tour.example:" + port, 403}, {"127.0.0.1.nip.io:" + port, 403}, {"127.0.0.1:1" + port, 403}, {"", 403},
    };
    for (const auto& [host, status] : cases) {
        const std::string response = roundTrip(server->port(), "GET /data.json HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
        EXPECT_EQ(statusOf(response), status) << host;
        EXPECT_EQ(bodyOf(response), status == 200 ? "{}" : "Forbidden") << host;
    }
    EXPECT_EQ(roundTrip(server->port(), "HEAD / HTTP/1.1\r\nHost: tour.example\r\n\r\n"),
              "HTTP/1.1 403 Forbidden\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 9\r\n"
              "Cache-Control: no-store\r\nConnection: close\r\n\r\n");
}

// Browsers ask to keep the connection and send the next request on it, even before the answer.
TEST_F(PreviewServerTest, KeepsTheConnectionForClientsThatAsk) {
    std::string video(3 << 20, '\0');
    // The fixed seed gives the same bytes on each run, and random content makes a lost, repeated
    // or swapped block show up in the comparison.
    std::mt19937 generator(5);
    for (char& c : video) c = static_cast<char>(generator());
    writeFile(folder / "assets" / "clip.mp4", video);
    const std::string keep = " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n";
    // Four requests go out in one write, so the server must keep what it has read beyond the first
    // one and answer in order. The last does not ask to keep the connection, so the server closes
    // it and the read can finish.
    const std::string response = roundTrip(server->port(), "GET /data.json" + keep + "GET /assets/clip.mp4" + keep +
                                                               "HEAD /missing" + keep + "GET /index.html HTTP/1.1\r\n\r\n");
    const std::string kept = "Cache-Control: no-store\r\nConnection: keep-alive\r\n\r\n";
    // Compared inside EXPECT_TRUE so that a failure prints the first 400 characters rather than 3
    // MiB of binary. The HEAD answer must be followed directly by the next status line; a stray
    // body byte there would shift the rest.
    EXPECT_TRUE(response ==
                "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 2\r\n" + kept + "{}" +
                    "HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: " + std::to_string(video.size()) +
                    "\r\n" + kept + video + "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain; charset=utf-8\r\n" +
                    "Content-Length: 9\r\n" + kept + "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n" +
                    "Content-Length: 26\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n<!doctype html><p>tour</p>")
        << response.substr(0, 400);
    // A request with a body cannot be followed on the same connection: it is answered and closed.
    EXPECT_EQ(headerValue(roundTrip(server->port(), "POST / HTTP/1.1\r\nConnection: keep-alive\r\nContent-Length: 3\r\n\r\nabc"),
                          "Connection"),
              "close");
}

TEST_F(PreviewServerTest, StreamsLargeFilesAndFollowsTheServedFolder) {
    std::string video(8 << 20, '\0');
    std::mt19937 generator(3);
    for (char& c : video) c = static_cast<char>(generator());
    writeFile(folder / "assets" / "tour.webm", video);
    std::string response = get(server->port(), "GET /assets/tour.webm HTTP/1.1");
    EXPECT_EQ(headerValue(response, "Content-Type"), "video/webm");
    EXPECT_TRUE(bodyOf(response) == video);

    const fs::path other = home / "other";
    writeFile(other / "index.html", "other page");
    server->setServedFolder(other);
    EXPECT_EQ(bodyOf(get(server->port(), "GET / HTTP/1.1")), "other page");
    // The file still exists in the first folder, so a 404 shows that the old folder is no longer
    // consulted.
    EXPECT_EQ(statusOf(get(server->port(), "GET /assets/a.JPG HTTP/1.1")), 404);
    // The folder being emptied under a running server: 404 until it is written again.
    fs::remove_all(other);
    EXPECT_EQ(statusOf(get(server->port(), "GET / HTTP/1.1")), 404);
}

// This test process holds both ends of every connection: allow it the descriptors for that.
std::size_t raiseDescriptorLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    // Reads the limit back, so the result is the value in force even if raising it failed.
    getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur;
}

class PreviewServerSlowClients : public PreviewServerTest {
protected:
    void SetUp() override {
        raiseDescriptorLimit();
        // Has to come before the base SetUp, which starts the server with these options.
        options.requestTimeout = 1500ms;
        PreviewServerTest::SetUp();
    }
};

TEST_F(PreviewServerSlowClients, AreDroppedAfterTheTimeLimitWhileOthersAreServed) {
    std::vector<int> slow;
    for (int i = 0; i < 300; ++i) {
        int fd = connectTo(server->port());
        ASSERT_GE(fd, 0);
        sendAll(fd, "GET / HT");  // and never more
        slow.push_back(fd);
    }
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(statusOf(get(server->port(), "GET /data.json HTTP/1.1")), 200);
    // The bound lies below the 1500 ms request timeout, so a server that sat out a slow client's
    // full time before answering would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1000ms);
    for (int fd : slow) {
        EXPECT_EQ(readAll(fd, 4000ms), "");  // closed by the server, unanswered
        ::close(fd);
    }
}

class PreviewServerBurst : public PreviewServerTest {
protected:
    void SetUp() override {
        std::size_t descriptors = raiseDescriptorLimit();
        // Stays in use if the file below cannot be opened, since a failed stream leaves the
        // variable untouched.
        std::size_t queue = 128;
        std::ifstream("/proc/sys/net/core/somaxconn") >> queue;
        // Each client costs two descriptors, one per end, and 200 are held back for everything
        // else. With a limit of 1024 and a queue of 4096 the burst is (1024 - 200) / 2 = 412. The
        // queue bound keeps the burst within what the kernel lets a listen queue hold.
        burst = std::min<std::size_t>({2000, (descriptors - 200) / 2, queue});
        options.maxConnections = 64;  // far fewer than the burst: the rest wait in the listen queue
        PreviewServerTest::SetUp();
    }
    std::size_t burst = 0;
};

TEST_F(PreviewServerBurst, IsServedCompletely) {
    std::vector<int> clients;
    // All clients connect and send before any answer is read, so the server faces the whole burst
    // at once.
    for (std::size_t i = 0; i < burst; ++i) {
        int fd = connectTo(server->port());
        // Stops instead of failing on the spot; the size check after the loop reports the
        // shortfall.
        if (fd < 0) break;
        sendAll(fd, "GET /assets/a.JPG HTTP/1.1\r\n\r\n");
        clients.push_back(fd);
    }
    EXPECT_EQ(clients.size(), burst);
    std::size_t ok = 0;
    for (int fd : clients) {
        std::string response = readAll(fd, 10000ms);
        // Counts only complete answers, so one cut off in the middle of its body is not taken as
        // served.
        if (statusOf(response) == 200 && bodyOf(response).size() == 1234) ++ok;
        ::close(fd);
    }
    EXPECT_EQ(ok, clients.size());
    EXPECT_EQ(statusOf(get(server->port(), "GET / HTTP/1.1")), 200);
}

TEST(PreviewContentTypes, ByExtensionIgnoringAsciiCase) {
    // Only the last extension of the last path component counts, so "a.tar.gz" and "dir.png/a"
    // fall back to the general type, as does ".png", where the dot starts the name. A name that is
    // not valid UTF-8 falls back too, even with a known extension.
    const std::pair<const char*, const char*> cases[] = {
        {"a.html", "text/html; charset=utf-8"}, {"a.HTML", "text/html; charset=utf-8"},
        {"a.js", "text/javascript; charset=utf-8"}, {"a.mjs", "text/javascript; charset=utf-8"},
        {"a.css", "text/css; charset=utf-8"}, {"a.json", "application/json; charset=utf-8"},
        {"a.jpg", "image/jpeg"}, {"a.Jpeg", "image/jpeg"}, {"a.png", "image/png"}, {"a.gif", "image/gif"},
        {"a.webp", "image/webp"}, {"a.svg", "image/svg+xml"}, {"a.mp4", "video/mp4"}, {"a.webm", "video/webm"},
        {"a.mp3", "audio/mpeg"}, {"a.m4a", "audio/mp4"}, {"a.wav", "audio/wav"}, {"a.ogg", "audio/ogg"},
        {"a.pdf", "application/pdf"}, {"a.gltf", "model/gltf+json"}, {"a.glb", "model/gltf-binary"},
        {"a.txt", "application/octet-stream"}, {"a", "application/octet-stream"}, {".png", "application/octet-stream"},
        {"a.", "application/octet-stream"}, {"a.tar.gz", "application/octet-stream"}, {"dir.png/a", "application/octet-stream"},
        {"a.\xC3\x89PNG", "application/octet-stream"}, {"\xFF.png", "application/octet-stream"},
    };
    for (const auto& [name, type] : cases) EXPECT_EQ(previewContentType(name), type) << name;
}
