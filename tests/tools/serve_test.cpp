// The live editor's server on the wire, on 127.0.0.1: the one spelling of
// the address it listens on, the requests it refuses before the editor sees
// them, the headers of every response, heads bounded in lines, bytes and
// time, and the page answering while a thousand connections send their
// requests a byte at a time, or more connections than it keeps wait.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ToolTesting.h"
#include "moxpreview/editor/HttpSession.h"
#include "moxpreview/editor/Serve.h"

#if !defined(_WIN32)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#endif

namespace {

using namespace moxpreview;
using namespace tool_testing;

TEST(Serve, ListensOnOneAddressInItsOneSpelling)
{
    const std::string notIp = "not an IP address (as 127.0.0.1, 192.168.1.20 or ::1)";
    const std::string every = "every address; give the one address to serve on";
    const struct {
        const char* address;
        std::string problem;
    } cases[] = {
        {"127.0.0.1", ""},
        {"192.168.1.20", ""},
        {"::1", ""},
        {"fe80::1", ""},
        {"0.0.0.0", every},
        {"::", every},
        {"::0", every},
        {"0::", every},
        {"::0.0.0.0", every},
        {"0:0:0:0:0:0:0.0.0.0", every},
        {"0:0:0:0:0:0:0:0", every},
        // Leading zeros, which some readers take as octal.
        {"0.00.0.0", notIp},
        {"000.000.000.000", notIp},
        {"127.000.0.1", notIp},
        {"127.0.0.01", notIp},
        {"0x7f.0.0.1", notIp},
        {"2130706433", notIp},
        {"127.1", notIp},
        {"127.0.0.256", notIp},
        {" 127.0.0.1", notIp},
        {"[::1]", notIp},
        {"::1%lo", notIp},
        {"localhost", notIp},
        {"", notIp},
        {"0:0:0:0:0:0:0:1", "written otherwise; give it as ::1"},
        {"::0001", "written otherwise; give it as ::1"},
        {"FE80::1", "written otherwise; give it as fe80::1"},
        {"::ffff:127.0.0.1", "an IPv4 address in IPv6 form; give it as 127.0.0.1"},
        {"::ffff:0.0.0.0", "an IPv4 address in IPv6 form; give it as 0.0.0.0"},
        {"::ffff:0:0", "an IPv4 address in IPv6 form; give it as 0.0.0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListenAddressProblem(c.address), c.problem) << c.address;
    // The length is given because the text holds a NUL: nine characters of address, the NUL and
    // ".5" make 12. Built without a length, the string would end at the NUL and be the accepted
    // 127.0.0.1.
    EXPECT_EQ(ListenAddressProblem(std::string("127.0.0.1\0.5", 12)), notIp);
}

#if !defined(_WIN32)

// A server of the shipped presets on a free port of 127.0.0.1, answering on
// its own thread for as long as it lives.
class RunningServer {
public:
    explicit RunningServer(int threads = 1,
                           std::chrono::milliseconds requestTimeout = kServeRequestTimeout,
                           std::chrono::milliseconds renderBudget = kEditorRenderBudget)
        : catalogs_(ShippedPresets()),
          server_(Request(threads), catalogs_, renderBudget, requestTimeout)
    {
        if (server_.Port() > 0) thread_ = std::thread([this] { server_.Run(); });
    }
    ~RunningServer()
    {
        server_.Stop();
        if (thread_.joinable()) thread_.join();
    }
    RunningServer(const RunningServer&) = delete;
    RunningServer& operator=(const RunningServer&) = delete;

    int Port() const { return server_.Port(); }
    std::string Host() const { return "127.0.0.1:" + std::to_string(Port()); }

private:
    // Static because it is called in the initializer list, before server_ exists. Port 0 lets the
    // system pick a free port, so tests running side by side do not compete for a fixed one.
    static ServeRequest Request(int threads)
    {
        ServeRequest serve;
        serve.port = 0;
        serve.threads = threads;
        return serve;
    }

    // The order of these members matters: server_ is constructed from catalogs_, so catalogs_ must
    // be declared before it and is destroyed after it.
    PresetCatalogs catalogs_;
    EditorServer server_;
    std::thread thread_;
};

// A connection to 127.0.0.1:port, closed with the object; every wait on it
// ends after `timeout`.
class Connection {
public:
    Connection(int port, std::chrono::seconds timeout)
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        const timeval limit{static_cast<time_t>(timeout.count()), 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~Connection() { close(fd_); }
    // Closes with a reset, as a client that goes without reading does.
    void Reset()
    {
        const linger now{1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        close(fd_);
        fd_ = -1;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Sends all of `bytes` or returns false. A single send may take just a part, so the loop goes
    // on from what was accepted. On a connection that was not made, nothing is sent and the result
    // is false, even for empty input.
    bool Send(const std::string& bytes)
    {
        for (std::size_t done = 0; connected_ && done < bytes.size();) {
            // MSG_NOSIGNAL turns a write to a connection the server has closed into an error
            // return. Without it SIGPIPE would end the whole test process.
            const ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return connected_;
    }

    // Whether the server has sent anything (or closed) that is not read yet.
    bool Answered() const
    {
        pollfd ready{fd_, POLLIN, 0};
        return poll(&ready, 1, 0) == 1;
    }

    // Everything until the server closes the connection or the wait ends.
    std::string ReceiveAll()
    {
        std::string bytes;
        char buffer[65536];
        // recv gives 0 when the server closes and -1 when the wait ends or fails. Both stop the
        // loop, and what has arrived up to then is returned.
        for (ssize_t n; (n = recv(fd_, buffer, sizeof buffer, 0)) > 0;)
            bytes.append(buffer, static_cast<std::size_t>(n));
        return bytes;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

// Status 0 is no HTTP status, so a default Answer stands for an exchange that failed or brought
// back no complete HTTP/1.1 header block.
struct Answer {
    int status = 0;
    std::string headers;
    std::string body;
};

Answer ReadAnswer(Connection& connection)
{
    const std::string bytes = connection.ReceiveAll();
    const std::size_t end = bytes.find("\r\n\r\n");
    if (bytes.compare(0, 9, "HTTP/1.1 ") != 0 || end == std::string::npos) return {};
    return {std::stoi(bytes.substr(9, 3)), bytes.substr(0, end + 2), bytes.substr(end + 4)};
}

// One request, its bytes as given, on a connection of its own.
Answer Exchange(int port, const std::string& request)
{
    Connection connection(port, std::chrono::seconds(3));
    if (!connection.Send(request)) return {};
    return ReadAnswer(connection);
}

// The memory this process holds (resident), in bytes.
long ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) * 1024;
    return 0;
}

TEST(Serve, RefusesOnTheWireWhatTheEditorMustNotSee)
{
    const RunningServer server;
    ASSERT_GT(server.Port(), 0);
    const std::string host = "Host: " + server.Host() + "\r\n";
    const std::string origin = "Origin: http://" + server.Host() + "\r\n";
    const std::string close = "Connection: close\r\n";
    const std::string same = "Sec-Fetch-Site: same-origin\r\n";
    const auto post = [&](std::size_t bytes) {
        const std::string body = "name=" + std::string(bytes - 5, 'a');
        return "POST /api/presets HTTP/1.1\r\n" + host + origin + close +
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    const std::string nul(1, '\0');
    const auto fields = [](int count) {
        std::string lines;
        for (int i = 0; i < count; ++i)
            lines += "X-Field: " + std::to_string(i) + "\r\n";
        return lines;
    };
    // A page request whose head has `bytes` bytes, padded by one header.
    const auto sized = [&](std::size_t bytes) {
        const std::string head = "GET / HTTP/1.1\r\n" + host + close + "X-Pad: \r\n\r\n";
        return head.substr(0, head.size() - 4) + std::string(bytes - head.size(), 'p') + "\r\n\r\n";
    };
    const struct {
        const char* what;
        std::string request;
        int status;
        std::string body;
    } cases[] = {
        {"the page", "GET / HTTP/1.1\r\n" + host + close + "\r\n", 200, "<!DOCTYPE html>"},
        {"two Hosts", "GET / HTTP/1.1\r\n" + host + "Host: evil.example\r\n" + close + "\r\n", 400,
         "a request names one Host, one Origin and one Sec-Fetch-Site\n"},
        {"two Origins",
         "GET / HTTP/1.1\r\n" + host + origin + "Origin: http://evil.example\r\n" + close + "\r\n",
         400, "a request names one Host, one Origin and one Sec-Fetch-Site\n"},
        {"two marks",
         "GET / HTTP/1.1\r\n" + host + same + "Sec-Fetch-Site: none\r\n" + close + "\r\n", 400,
         "a request names one Host, one Origin and one Sec-Fetch-Site\n"},
        {"a NUL in Host",
         "GET / HTTP/1.1\r\nHost: " + server.Host() + nul + "evil.example\r\n" + close + "\r\n",
         400, "a NUL or control byte in a header value\n"},
        {"%00 in Host", "GET / HTTP/1.1\r\nHost: " + server.Host() + "%00\r\n" + close + "\r\n",
         400, "a NUL in the path, Host or Origin\n"},
        {"%00 in the path", "GET /editor.js%00.png HTTP/1.1\r\n" + host + close + "\r\n", 400,
         "a NUL in the path, Host or Origin\n"},
        {"another site's link",
         "GET / HTTP/1.1\r\n" + host + "Sec-Fetch-Site: cross-site\r\n" + close + "\r\n", 403,
         "refused: a request from another site (Sec-Fetch-Site: cross-site)\n"},
        {"an unmarked render",
         "GET /api/render?texture=noise&size=4 HTTP/1.1\r\n" + host + close + "\r\n", 403,
         "refused: /api/ answers the editor's page only (this server's Origin, Sec-Fetch-Site: "
         "same-origin or X-Moxpreview-Page: 1)\n"},
        {"the page's render",
         "GET /api/render?texture=noise&size=4 HTTP/1.1\r\n" + host + same + close + "\r\n", 200,
         "\x89PNG"},
        // A page header makes a foreign page's browser ask first; the server
        // grants nothing.
        {"a preflight",
         "OPTIONS /api/render HTTP/1.1\r\n" + host + "Origin: http://evil.example\r\n" +
             "Access-Control-Request-Method: GET\r\nAccess-Control-Request-Headers: "
             "x-moxpreview-page\r\n" +
             close + "\r\n",
         404, ""},
        // Requests that two readers could read as two different requests.
        {"two lengths",
         "POST /api/presets HTTP/1.1\r\n" + host + origin + close +
             "Content-Length: 2\r\nContent-Length: 2\r\n\r\nab",
         400, "Content-Length given twice\n"},
        {"a signed length",
         "POST /api/presets HTTP/1.1\r\n" + host + origin + close + "Content-Length: +2\r\n\r\nab",
         400, "Content-Length is not a decimal number\n"},
        {"a list of lengths",
         "POST /api/presets HTTP/1.1\r\n" + host + origin + close +
             "Content-Length: 2, 2\r\n\r\nab",
         400, "Content-Length is not a decimal number\n"},
        {"chunks and a length",
         "POST /api/presets HTTP/1.1\r\n" + host + origin + close +
             "Transfer-Encoding: chunked\r\nContent-Length: 7\r\n\r\n2\r\nab\r\n0\r\n\r\n",
         400, "both Transfer-Encoding and Content-Length\n"},
        {"a folded line", "GET / HTTP/1.1\r\n" + host + "X-Note: a\r\n b\r\n" + close + "\r\n", 400,
         "a folded header line (a line starting with a space or tab)\n"},
        {"a space before the colon",
         "GET / HTTP/1.1\r\nHost : " + server.Host() + "\r\n" + close + "\r\n", 400,
         "not a header name (a token right before its colon)\n"},
        {"a line without CR", "GET / HTTP/1.1\n" + host + close + "\r\n", 400,
         "a line of the request head ends without CR\n"},
        {"no Host", "GET / HTTP/1.1\r\n" + close + "\r\n", 400,
         "an HTTP/1.1 request names its Host\n"},
        // The absolute form names the host in place of the Host header.
        {"an absolute target",
         "GET http://" + server.Host() + " HTTP/1.1\r\nHost: evil.example\r\n" + close + "\r\n",
         200, "<!DOCTYPE html>"},
        {"another host's absolute target",
         "GET http://evil.example/ HTTP/1.1\r\n" + host + close + "\r\n", 403,
         "refused: the Host or Origin of the request is not this server\n"},
        // The head's bounds, and a head right at them.
        {"the most header lines", "GET / HTTP/1.1\r\n" + host + close + fields(98) + "\r\n", 200,
         ""},
        {"a header line more", "GET / HTTP/1.1\r\n" + host + close + fields(99) + "\r\n", 431,
         "more than 100 header lines\n"},
        {"the most head bytes", sized(kHttpMaxHeadBytes), 200, ""},
        {"a head byte more", sized(kHttpMaxHeadBytes + 1), 431, "a request head over 32 KiB\n"},
        // The largest form body the server reads reaches the editor.
        {"8 KiB of form", post(kEditorMaxBody), 400,
         "name: not a preset name (a letter, then up to 63 letters, digits, '_' or '-')\n"},
        {"a byte more", post(kEditorMaxBody + 1), 413, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer answer = Exchange(server.Port(), c.request);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body.compare(0, c.body.size(), c.body), 0) << answer.body;
        EXPECT_NE(answer.headers.find("\r\nCross-Origin-Resource-Policy: same-origin\r\n"),
                  std::string::npos)
            << answer.headers;
        EXPECT_NE(answer.headers.find("\r\nX-Content-Type-Options: nosniff\r\n"),
                  std::string::npos);
        EXPECT_EQ(answer.headers.find("Access-Control-Allow"), std::string::npos);
    }
}

TEST(Serve, ThePageAnswersWhileAThousandConnectionsTrickle)
{
    const RunningServer server(2);
    ASSERT_GT(server.Port(), 0);
    // Each sends the start of a request, then one byte of a header at a time.
    constexpr int kSlow = 1000;
    std::vector<std::unique_ptr<Connection>> slow;
    for (int i = 0; i < kSlow; ++i) {
        slow.push_back(std::make_unique<Connection>(server.Port(), std::chrono::seconds(1)));
        slow.back()->Send("GET / HTTP/1.1\r\nHost: " + server.Host() + "\r\nX-Slow: ");
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        while (!done) {
            for (auto& connection : slow)
                connection->Send("a");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // Time for the server to take every slow connection in.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const std::string marks =
        "Host: " + server.Host() + "\r\nSec-Fetch-Site: same-origin\r\nConnection: close\r\n\r\n";
    for (const char* path : {"/", "/editor.js", "/api/textures", "/api/presets",
                             "/api/render?texture=noise&size=16"}) {
        SCOPED_TRACE(path);
        const auto start = std::chrono::steady_clock::now();
        const Answer answer =
            Exchange(server.Port(), "GET " + std::string(path) + " HTTP/1.1\r\n" + marks);
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        EXPECT_EQ(answer.status, 200);
        // A bound of function, not speed: were a worker held by each slow
        // connection, the answer would wait for one to finish, which it
        // never does.
        EXPECT_LT(elapsed.count(), 2000);
    }
    done = true;
    trickle.join();
}

TEST(Serve, ConnectionsBeyondItsBoundMakeRoomForThePage)
{
    // Each connection is two descriptors of this process, its end and the
    // server's.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    const rlim_t needed = 2 * (kServeMaxConnections + 200) + 100;
    if (files.rlim_max != RLIM_INFINITY && files.rlim_max < needed)
        GTEST_SKIP() << "needs " << needed << " open files";
    const rlimit previous = files;
    files.rlim_cur = std::max(files.rlim_cur, needed);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &files), 0);

    const RunningServer server;
    ASSERT_GT(server.Port(), 0);
    {
        std::vector<std::unique_ptr<Connection>> waiting;
        for (int i = 0; i < kServeMaxConnections + 200; ++i) {
            waiting.push_back(std::make_unique<Connection>(server.Port(), std::chrono::seconds(1)));
            waiting.back()->Send("GET / HTTP/1.1\r\nHost: " + server.Host() + "\r\nX-Wait: ");
        }
        const Answer answer = Exchange(server.Port(), "GET / HTTP/1.1\r\nHost: " + server.Host() +
                                                          "\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(answer.status, 200);
        // The first ones made room: the server closed them, and only them.
        EXPECT_TRUE(waiting.front()->Answered());
        EXPECT_EQ(waiting.front()->ReceiveAll(), "");
        EXPECT_FALSE(waiting.back()->Answered());
    }
    setrlimit(RLIMIT_NOFILE, &previous);
}

TEST(Serve, RequestsFollowOneAnotherOnOneConnection)
{
    const RunningServer server;
    ASSERT_GT(server.Port(), 0);
    const std::string host = "Host: " + server.Host() + "\r\n";
    Connection connection(server.Port(), std::chrono::seconds(5));
    // Sent at once: the second and third wait in the server for the first.
    ASSERT_TRUE(connection.Send("GET /editor.js HTTP/1.1\r\n" + host + "\r\nHEAD / HTTP/1.1\r\n" +
                                host + "\r\nGET / HTTP/1.1\r\n" + host +
                                "Connection: close\r\n\r\n"));
    const std::string bytes = connection.ReceiveAll();
    // Each answer's head, then as many bytes as it says, but none for HEAD.
    std::vector<std::string> seen;
    std::size_t at = 0;
    for (const bool body : {true, false, true}) {
        const std::size_t end = bytes.find("\r\n\r\n", at);
        const std::size_t length = bytes.find("\r\nContent-Length: ", at);
        ASSERT_NE(end, std::string::npos);
        ASSERT_LT(length, end);
        seen.push_back(bytes.substr(at, 12));
        at = end + 4 + (body ? std::stoul(bytes.substr(length + 18)) : 0);
    }
    EXPECT_EQ(seen, std::vector<std::string>(3, "HTTP/1.1 200"));
    EXPECT_EQ(at, bytes.size());
    EXPECT_EQ(bytes.compare(bytes.size() - 8, 8, "</html>\n"), 0);
}

TEST(Serve, AFloodOfHeaderLinesIsRefusedInBoundedMemory)
{
    const RunningServer server;
    ASSERT_GT(server.Port(), 0);
    // Measured once the server runs and has answered: its threads started.
    ASSERT_EQ(Exchange(server.Port(),
                       "GET / HTTP/1.1\r\nHost: " + server.Host() + "\r\nConnection: close\r\n\r\n")
                  .status,
              200);
    const long before = ResidentBytes();
    Connection connection(server.Port(), std::chrono::seconds(5));
    ASSERT_TRUE(connection.Send("GET / HTTP/1.1\r\nHost: " + server.Host() + "\r\n"));
    // Up to 160 MB of header lines, until the server answers.
    const std::string line = "X-Flood: " + std::string(7989, 'a') + "\r\n";
    for (int i = 0; i < 20000 && !connection.Answered(); ++i)
        if (!connection.Send(line)) break;
    connection.Send("\r\n");
    const Answer answer = ReadAnswer(connection);
    EXPECT_EQ(answer.status, 431);
    EXPECT_LT(ResidentBytes() - before, 16L << 20);
}

TEST(Serve, AHeadThatTricklesPastItsTimeIsAnsweredAndClosed)
{
    const RunningServer server(1, std::chrono::milliseconds(1000));
    ASSERT_GT(server.Port(), 0);
    Connection connection(server.Port(), std::chrono::seconds(5));
    ASSERT_TRUE(connection.Send("GET / HTTP/1.1\r\nHost: " + server.Host() + "\r\nX-Slow: "));
    // A byte every 100 ms, each well within any wait between bytes, for at
    // most 6 s: the whole head has 1 s.
    int sent = 0;
    while (sent < 60 && !connection.Answered() && connection.Send("a")) {
        ++sent;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const Answer answer = ReadAnswer(connection);
    EXPECT_EQ(answer.status, 408);
    EXPECT_LT(sent, 60);
}

// The processor time this process has taken, in seconds.
double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

TEST(Serve, AClientResetDuringARenderCostsNoMoreThanTheRender)
{
    const RunningServer server(1, kServeRequestTimeout, std::chrono::milliseconds(1300));
    ASSERT_GT(server.Port(), 0);
    Connection connection(server.Port(), std::chrono::seconds(5));
    // Seconds of work on the one render thread, abandoned at its budget.
    ASSERT_TRUE(connection.Send("GET /api/render?texture=marble&octaves=1000&size=1024 "
                                "HTTP/1.1\r\nHost: " +
                                server.Host() + "\r\nSec-Fetch-Site: same-origin\r\n\r\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    connection.Reset();
    // The render takes one processor; a loop woken again and again by the
    // reset socket would take a second one beside it.
    const double start = ProcessorSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_LT(ProcessorSeconds() - start, 1.6);
}

TEST(Serve, AWideCostlyRenderIsAbandonedWithinItsRow)
{
    const RunningServer server(1, kServeRequestTimeout, std::chrono::milliseconds(100));
    ASSERT_GT(server.Port(), 0);
    // One row of this takes many seconds on one thread.
    Connection connection(server.Port(), std::chrono::seconds(120));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(connection.Send(
        "GET /api/render?texture=fbm&size=65536x64&octaves=1e30&seamless=on&normal-map=1 "
        "HTTP/1.1\r\nHost: " +
        server.Host() + "\r\nSec-Fetch-Site: same-origin\r\nConnection: close\r\n\r\n"));
    const Answer answer = ReadAnswer(connection);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.body.rfind("the render took longer than 100 ms", 0), 0u) << answer.body;
    EXPECT_LT(elapsed, std::chrono::seconds(3));
}

#endif

} // namespace
