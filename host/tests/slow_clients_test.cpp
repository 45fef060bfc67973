// Both loopback servers (the preview server and the media relay) under clients that open
// connections and never finish a request, over real sockets on 127.0.0.1.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include "assets/asset_scope.hpp"
#include "assets/media_relay.hpp"
#include "preview/preview_server.hpp"
#include "loopback_client.hpp"
#include "temp_home.hpp"

using namespace orbisk;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using orbisk::testing::connectTo;
using orbisk::testing::readAll;

namespace {

void sendText(int fd, const std::string& text) { ::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }

bool closedByServer(int fd) {
    pollfd p{fd, POLLIN, 0};
    char byte;
    return ::poll(&p, 1, 0) == 1 && ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

enum class Server { Preview, Relay };

class SlowClients : public orbisk::testing::TempHome, public ::testing::WithParamInterface<Server> {
protected:
    void SetUp() override {
        TempHome::SetUp();
        // This process holds both ends of every connection.
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        writeFile(home / "site" / "a.mp4", "video");
        scope.allow(home / "site");
    }
    void TearDown() override {
        preview.reset();
        relay.reset();
        TempHome::TearDown();
    }

    void start(HttpServerOptions options) {
        if (GetParam() == Server::Preview) {
            preview = PreviewServer::start(home / "site", options);
            port = preview->port();
            request = "GET /a.mp4 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
        } else {
            relay = std::make_unique<MediaRelay>(scope, "orbisk://app", options);
            relay->start();
            port = relay->port();
            const std::string base = relay->baseAddress();
            request = "GET " + base.substr(base.find('/', 7)) + (home / "site" / "a.mp4").string() +
                      " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
        }
    }

    // A normal client's whole exchange, given `limit` to finish.
    std::string normalClient(std::chrono::milliseconds limit) {
        const int fd = connectTo(port);
        if (fd < 0) return "<connect failed>";
        sendText(fd, request);
        std::string answer = readAll(fd, limit);
        ::close(fd);
        return answer;
    }

    AssetScope scope;
    std::unique_ptr<PreviewServer> preview;
    std::unique_ptr<MediaRelay> relay;
    std::uint16_t port = 0;
    std::string request;
};

}  // namespace

// One byte at a time does not buy more time: the whole head has one deadline.
TEST_P(SlowClients, TricklingDoesNotExtendTheDeadline) {
    HttpServerOptions options;
    options.requestTimeout = 1500ms;
    start(options);
    std::vector<int> tricklers;
    for (int i = 0; i < 3; ++i) tricklers.push_back(connectTo(port));
    const std::string head = "GET /a.mp4 HTTP/1.1\r\nX-Padding: " + std::string(200, 'p');
    const auto started = Clock::now();
    std::size_t open = tricklers.size();
    for (std::size_t at = 0; open > 0 && at < head.size() && Clock::now() - started < 12s; ++at) {
        for (int& fd : tricklers) {
            if (fd < 0) continue;
            if (closedByServer(fd)) {
                EXPECT_LT(Clock::now() - started, 8s);
                ::close(fd);
                fd = -1;
                --open;
            } else {
                sendText(fd, std::string(1, head[at]));
            }
        }
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(open, 0u) << "a trickling client kept its connection";
    for (int fd : tricklers) {
        if (fd >= 0) ::close(fd);
    }
    EXPECT_NE(normalClient(5000ms).find("\r\n\r\nvideo"), std::string::npos);
}

// At the connection limit, the connections that waited longest without a request make room, so a
// normal client is answered long before the attackers' deadline would free anything.
TEST_P(SlowClients, AtTheLimitTheLongestWaitingMakeRoom) {
    HttpServerOptions options;
    options.requestTimeout = 60s;
    options.maxConnections = 16;
    start(options);
    std::vector<int> attackers;
    for (int i = 0; i < 48; ++i) {
        const int fd = connectTo(port);
        ASSERT_GE(fd, 0);
        sendText(fd, "GET /a.mp4 HT");
        attackers.push_back(fd);
    }
    const std::string answer = normalClient(10000ms);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
    EXPECT_NE(answer.find("\r\n\r\nvideo"), std::string::npos) << answer;
    // The first attackers were closed unanswered; the newest still wait.
    EXPECT_EQ(readAll(attackers.front(), 5000ms), "");
    EXPECT_FALSE(closedByServer(attackers.back()));
    for (int fd : attackers) ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(BothServers, SlowClients, ::testing::Values(Server::Preview, Server::Relay),
                         [](const auto& info) { return info.param == Server::Preview ? "Preview" : "Relay"; });

// Slow-client defences hold for kept-alive connections too: one that asks nothing more is closed
// at the deadline, and at the limit it makes room like any other waiting connection.
class SlowClientsKeptAlive : public orbisk::testing::TempHome {};

TEST_F(SlowClientsKeptAlive, AreClosedAtTheDeadlineAndMakeRoom) {
    writeFile(home / "site" / "index.html", "tour");
    HttpServerOptions options;
    options.requestTimeout = 3000ms;
    options.maxConnections = 8;
    auto server = PreviewServer::start(home / "site", options);
    const auto started = Clock::now();
    std::vector<int> kept;
    for (int i = 0; i < 8; ++i) {
        kept.push_back(connectTo(server->port()));
        sendText(kept.back(), "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n");
    }
    // Answered and kept open...
    for (int fd : kept) {
        std::string answer;
        char buffer[4096];
        while (answer.find("\r\n\r\ntour") == std::string::npos && Clock::now() - started < 2s) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) == 1) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                answer.append(buffer, static_cast<std::size_t>(n));
            }
        }
        EXPECT_NE(answer.find("Connection: keep-alive\r\n\r\ntour"), std::string::npos) << answer;
    }
    const bool allOpen = Clock::now() - started < 2500ms;  // else the deadline may have come: nothing to check
    for (int fd : kept) {
        if (allOpen) {
            EXPECT_FALSE(closedByServer(fd));
        }
    }
    // ...until a newcomer at the limit needs the room of the one that has waited longest.
    const int newcomer = connectTo(server->port());
    sendText(newcomer, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_NE(readAll(newcomer, 5000ms).find("\r\n\r\ntour"), std::string::npos);
    ::close(newcomer);
    EXPECT_EQ(readAll(kept.front(), 5000ms), "");
    // The others are closed at their deadline.
    for (std::size_t i = 1; i < kept.size(); ++i) EXPECT_EQ(readAll(kept[i], 10000ms), "") << i;
    EXPECT_LT(Clock::now() - started, 12s);
    for (int fd : kept) ::close(fd);
}
