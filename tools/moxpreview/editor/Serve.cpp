#include "moxpreview/editor/Serve.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "moxpreview/cli/ExitStatus.h"
#include "moxpreview/editor/Editor.h"
#include "moxpreview/editor/HttpSession.h"

#if defined(_WIN32)
#include <windows.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace moxpreview {
namespace {

bool IsLoopback(const std::string& address)
{
    return address.rfind("127.", 0) == 0 || address == "::1";
}

// The URL form of the address: IPv6 in brackets.
std::string UrlHost(const std::string& address)
{
    return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

#if defined(_WIN32)
EditorServer* g_server = nullptr;

BOOL WINAPI OnConsoleControl(DWORD)
{
    if (g_server != nullptr) g_server->Stop();
    return TRUE;
}

// Stops the server on Ctrl-C, for as long as it exists.
class StopOnInterrupt {
public:
    StopOnInterrupt(EditorServer& server, std::ostream&)
    {
        g_server = &server;
        SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    }
    ~StopOnInterrupt()
    {
        SetConsoleCtrlHandler(OnConsoleControl, FALSE);
        g_server = nullptr;
    }
};
#else
// Stops the server on SIGINT or SIGTERM, for as long as it exists: both are
// blocked in every thread the server starts, and one thread waits for them,
// so the server is stopped from an ordinary thread, not a signal handler.
// The server waits for the requests in progress; a client that keeps one
// open, sending a byte now and then, would keep it waiting, so a second
// signal ends the process at once.
class StopOnInterrupt {
public:
    StopOnInterrupt(EditorServer& server, std::ostream& out)
    {
        sigemptyset(&signals_);
        sigaddset(&signals_, SIGINT);
        sigaddset(&signals_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
        waiter_ = std::thread([this, &server, &out] {
            for (bool stopping = false;; stopping = true) {
                int signal = 0;
                sigwait(&signals_, &signal);
                if (done_) return;
                if (stopping) std::_Exit(kExitFailure);
                // Written before the server stops, so never beside the
                // serving thread's own last line.
                out << "moxpreview: stopping once the requests in progress finish (Ctrl-C "
                       "again stops at once)"
                    << std::endl;
                server.Stop();
            }
        });
    }
    ~StopOnInterrupt()
    {
        // Wakes the waiter when the server stopped by itself.
        done_ = true;
        pthread_kill(waiter_.native_handle(), SIGTERM);
        waiter_.join();
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    StopOnInterrupt(const StopOnInterrupt&) = delete;
    StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;

private:
    sigset_t signals_;
    sigset_t previous_;
    std::atomic<bool> done_{false};
    std::thread waiter_;
};
#endif

} // namespace

std::string ListenAddressProblem(const std::string& address)
{
    unsigned char bytes[16] = {};
    char canonical[INET6_ADDRSTRLEN] = {};
    const bool v4 = inet_pton(AF_INET, address.c_str(), bytes) == 1;
    const bool v6 = !v4 && inet_pton(AF_INET6, address.c_str(), bytes) == 1;
    if ((!v4 && !v6) || address.find('\0') != std::string::npos ||
        inet_ntop(v4 ? AF_INET : AF_INET6, bytes, canonical, sizeof canonical) == nullptr)
        return "not an IP address (as 127.0.0.1, 192.168.1.20 or ::1)";
    const std::size_t size = v4 ? 4 : 16;
    if (std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; }))
        return "every address; give the one address to serve on";
    static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (v6 && std::memcmp(bytes, kMapped, sizeof kMapped) == 0) {
        char plain[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, bytes + 12, plain, sizeof plain);
        return std::string("an IPv4 address in IPv6 form; give it as ") + plain;
    }
    if (address != canonical) return std::string("written otherwise; give it as ") + canonical;
    return {};
}

std::vector<std::string> OwnHosts(const std::string& address, int port)
{
    std::vector<std::string> names{UrlHost(address)};
    if (IsLoopback(address)) names.push_back("localhost");
    std::vector<std::string> hosts;
    for (const std::string& name : names) {
        hosts.push_back(name + ":" + std::to_string(port));
        // Port 80 is the default, which browsers leave out.
        if (port == 80) hosts.push_back(name);
    }
    return hosts;
}

namespace {

using Clock = std::chrono::steady_clock;

// The most bytes read from a socket at once.
constexpr std::size_t kReadChunk = 64 * 1024;
// After an answer that closes the connection, what the client still sends is
// read and dropped for this long, so that closing does not reset the
// connection before the client has read the answer.
constexpr std::chrono::seconds kLingerTime{2};
// How often the deadlines are checked.
constexpr std::chrono::milliseconds kTick{250};

// A listening socket bound to `address` and `port` (0: any free port).
int Listen(const std::string& address, int port)
{
    sockaddr_storage storage{};
    socklen_t size = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port));
        size = sizeof *v4;
    } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<std::uint16_t>(port));
        size = sizeof *v6;
    } else {
        return -1;
    }
    const int fd = socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // Only SO_REUSEADDR, for a quick restart: SO_REUSEPORT would let a
    // second server share the port unnoticed.
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&storage), size) != 0 ||
        listen(fd, SOMAXCONN) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int PortOf(int fd)
{
    sockaddr_storage storage{};
    socklen_t size = sizeof storage;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &size) != 0) return 0;
    return ntohs(storage.ss_family == AF_INET
                     ? reinterpret_cast<const sockaddr_in*>(&storage)->sin_port
                     : reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_port);
}

// One client's connection, as the event loop sees it.
struct Connection {
    enum class Phase {
        kReading,   // its next request is arriving
        kAnswering, // a worker answers its request
        kWriting,   // its answer is being sent
        kLingering, // answered; what it still sends is dropped until it closes
    };
    int fd = -1;
    Phase phase = Phase::kReading;
    HttpSession session;
    std::string out;
    std::size_t sent = 0;
    bool keepAlive = true;
    Clock::time_point deadline; // of the phase, as each phase counts it
};

struct Job {
    std::uint64_t id;
    EditorRequest request;
    bool keepAlive;
};

struct Answer {
    std::uint64_t id;
    std::string bytes;
};

} // namespace

struct EditorServer::State {
    State(const ServeRequest& serve, const PresetCatalogs& catalogs,
          std::chrono::milliseconds renderBudget, std::chrono::milliseconds timeout)
        : requestTimeout(timeout)
    {
        // The address is checked again here, for callers other than the
        // command line: every interface must never be reached by a typo.
        if (!ListenAddressProblem(serve.listen).empty()) return;
        listening = Listen(serve.listen, serve.port);
        if (listening < 0) return;
        port = PortOf(listening);
        wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        poll = epoll_create1(EPOLL_CLOEXEC);
        if (port == 0 || wake < 0 || poll < 0) {
            port = 0;
            return;
        }
        editor = std::make_unique<Editor>(catalogs, serve.threads, OwnHosts(serve.listen, port),
                                          renderBudget);
    }
    ~State()
    {
        for (int fd : {listening, wake, poll})
            if (fd >= 0) close(fd);
    }

    void Loop();
    void Accept();
    bool DropOldestReading();
    void WatchListener();
    void Watch(std::uint64_t id, Connection& connection, std::uint32_t events, int op);
    void OnEvent(std::uint64_t id, std::uint32_t events);
    void ReadFrom(std::uint64_t id, Connection& connection);
    void Advance(std::uint64_t id, Connection& connection);
    void StartWriting(std::uint64_t id, Connection& connection, std::string bytes, bool keepAlive);
    void WriteTo(std::uint64_t id, Connection& connection);
    void TakeAnswers();
    void CheckDeadlines();
    void Drop(std::uint64_t id);
    void Work();
    void Signal() const
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(wake, &one, sizeof one);
    }

    std::chrono::milliseconds requestTimeout;
    int listening = -1;
    int wake = -1;
    int poll = -1;
    int port = 0;
    std::unique_ptr<Editor> editor;
    std::atomic<bool> stopping{false};

    // The event loop's own: the connections by id (ids are never reused, so
    // an answer for a connection that has gone finds nothing).
    std::map<std::uint64_t, Connection> connections;
    std::uint64_t nextId = 1;
    bool accepting = true;
    bool listenerResting = false; // out of descriptors, not watched until the next check

    std::mutex mutex; // guards jobs, answers and quit
    std::condition_variable jobReady;
    std::deque<Job> jobs;
    std::vector<Answer> answers;
    bool quit = false;
};

// The listening socket and the wake-up have these ids; connections start at 1.
constexpr std::uint64_t kListenId = 0;
constexpr std::uint64_t kWakeId = ~std::uint64_t{0};

void EditorServer::State::Watch(std::uint64_t id, Connection& connection, std::uint32_t events,
                                int op)
{
    epoll_event event{};
    event.events = events;
    event.data.u64 = id;
    epoll_ctl(poll, op, connection.fd, &event);
}

// The connection that has waited longest for its request makes room.
bool EditorServer::State::DropOldestReading()
{
    auto oldest = connections.end();
    for (auto it = connections.begin(); it != connections.end(); ++it)
        if (it->second.phase == Connection::Phase::kReading &&
            (oldest == connections.end() || it->second.deadline < oldest->second.deadline))
            oldest = it;
    if (oldest == connections.end()) return false;
    Drop(oldest->first);
    return true;
}

void EditorServer::State::Accept()
{
    for (;;) {
        const int fd = accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0 && (errno == EMFILE || errno == ENFILE)) {
            // Out of descriptors: a waiting connection makes room, or, with
            // none, the listener rests until the next check; the
            // connection left in the queue would otherwise wake the loop
            // at once, again and again.
            if (DropOldestReading()) continue;
            epoll_ctl(poll, EPOLL_CTL_DEL, listening, nullptr);
            listenerResting = true;
            return;
        }
        if (fd < 0) return;
        if (connections.size() >= static_cast<std::size_t>(kServeMaxConnections) &&
            !DropOldestReading()) {
            close(fd);
            continue;
        }
        const std::uint64_t id = nextId++;
        Connection& connection = connections[id];
        connection.fd = fd;
        connection.deadline = Clock::now() + requestTimeout;
        Watch(id, connection, EPOLLIN, EPOLL_CTL_ADD);
    }
}

void EditorServer::State::Drop(std::uint64_t id)
{
    const auto it = connections.find(id);
    if (it == connections.end()) return;
    epoll_ctl(poll, EPOLL_CTL_DEL, it->second.fd, nullptr);
    close(it->second.fd);
    connections.erase(it);
}

void EditorServer::State::OnEvent(std::uint64_t id, std::uint32_t events)
{
    const auto it = connections.find(id);
    if (it == connections.end()) return;
    Connection& connection = it->second;
    switch (connection.phase) {
    case Connection::Phase::kReading:
    case Connection::Phase::kLingering: ReadFrom(id, connection); return;
    case Connection::Phase::kWriting: WriteTo(id, connection); return;
    case Connection::Phase::kAnswering:
        // Not watched for reading while a worker answers: only a reset or a
        // hang-up comes, reported until the socket goes, so it goes now and
        // the answer finds no one.
        if ((events & (EPOLLERR | EPOLLHUP)) != 0) Drop(id);
        return;
    }
}

void EditorServer::State::ReadFrom(std::uint64_t id, Connection& connection)
{
    char buffer[kReadChunk];
    const ssize_t n = recv(connection.fd, buffer, sizeof buffer, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        Drop(id);
        return;
    }
    if (n < 0 || connection.phase == Connection::Phase::kLingering) return;
    connection.session.Receive(buffer, static_cast<std::size_t>(n));
    Advance(id, connection);
}

// Hands a complete request to the workers, or answers a refused one.
void EditorServer::State::Advance(std::uint64_t id, Connection& connection)
{
    switch (connection.session.Next()) {
    case HttpSession::State::kNeedMore: return;
    case HttpSession::State::kRefused:
        StartWriting(id, connection, HttpResponse(connection.session.Refusal(), false), false);
        return;
    case HttpSession::State::kRequest: break;
    }
    connection.phase = Connection::Phase::kAnswering;
    Watch(id, connection, 0, EPOLL_CTL_MOD);
    {
        const std::lock_guard<std::mutex> lock(mutex);
        jobs.push_back({id, connection.session.Request(), connection.session.KeepAlive()});
    }
    jobReady.notify_one();
}

void EditorServer::State::StartWriting(std::uint64_t id, Connection& connection, std::string bytes,
                                       bool keepAlive)
{
    connection.phase = Connection::Phase::kWriting;
    connection.out = std::move(bytes);
    connection.sent = 0;
    connection.keepAlive = keepAlive && !stopping;
    connection.deadline = Clock::now() + kServeWriteTimeout;
    Watch(id, connection, EPOLLOUT, EPOLL_CTL_MOD);
    WriteTo(id, connection);
}

void EditorServer::State::WriteTo(std::uint64_t id, Connection& connection)
{
    while (connection.sent < connection.out.size()) {
        const ssize_t n = send(connection.fd, connection.out.data() + connection.sent,
                               connection.out.size() - connection.sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        if (n <= 0) {
            Drop(id);
            return;
        }
        connection.sent += static_cast<std::size_t>(n);
        connection.deadline = Clock::now() + kServeWriteTimeout;
    }
    std::string().swap(connection.out);
    if (!connection.keepAlive) {
        shutdown(connection.fd, SHUT_WR);
        connection.phase = Connection::Phase::kLingering;
        connection.deadline = Clock::now() + kLingerTime;
        Watch(id, connection, EPOLLIN, EPOLL_CTL_MOD);
        return;
    }
    connection.session.Done();
    connection.phase = Connection::Phase::kReading;
    connection.deadline = Clock::now() + requestTimeout;
    Watch(id, connection, EPOLLIN, EPOLL_CTL_MOD);
    // The next request may have arrived with the last one.
    Advance(id, connection);
}

void EditorServer::State::TakeAnswers()
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(wake, &count, sizeof count);
    std::vector<Answer> ready;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        ready.swap(answers);
    }
    for (Answer& answer : ready) {
        const auto it = connections.find(answer.id);
        if (it == connections.end()) continue;
        StartWriting(answer.id, it->second, std::move(answer.bytes),
                     it->second.session.KeepAlive());
    }
}

void EditorServer::State::CheckDeadlines()
{
    const Clock::time_point now = Clock::now();
    std::vector<std::uint64_t> late;
    for (auto& [id, connection] : connections)
        if (connection.phase != Connection::Phase::kAnswering &&
            (now >= connection.deadline ||
             (stopping && connection.phase == Connection::Phase::kReading)))
            late.push_back(id);
    for (const std::uint64_t id : late) {
        Connection& connection = connections.at(id);
        if (connection.phase == Connection::Phase::kReading && connection.session.Started() &&
            !stopping) {
            StartWriting(id, connection,
                         HttpResponse(TextReply(408, "the request took too long"), false), false);
            // A client that reads nothing gets its write deadline, then goes.
            continue;
        }
        Drop(id);
    }
}

void EditorServer::State::WatchListener()
{
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kListenId;
    epoll_ctl(poll, EPOLL_CTL_ADD, listening, &event);
    listenerResting = false;
}

void EditorServer::State::Loop()
{
    WatchListener();
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kWakeId;
    epoll_ctl(poll, EPOLL_CTL_ADD, wake, &event);

    Clock::time_point lastCheck = Clock::now();
    while (accepting || !connections.empty()) {
        if (stopping && accepting) {
            accepting = false;
            if (!listenerResting) epoll_ctl(poll, EPOLL_CTL_DEL, listening, nullptr);
            CheckDeadlines();
            continue;
        }
        epoll_event events[256];
        const int count = epoll_wait(poll, events, 256, static_cast<int>(kTick.count()));
        for (int i = 0; i < count; ++i) {
            const std::uint64_t id = events[i].data.u64;
            if (id == kListenId) {
                if (accepting) Accept();
            } else if (id == kWakeId) {
                TakeAnswers();
            } else {
                OnEvent(id, events[i].events);
            }
        }
        if (Clock::now() - lastCheck >= kTick || stopping) {
            lastCheck = Clock::now();
            CheckDeadlines();
            if (listenerResting && accepting) WatchListener();
        }
    }
}

void EditorServer::State::Work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex);
            jobReady.wait(lock, [this] { return quit || !jobs.empty(); });
            if (jobs.empty()) return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        // HEAD is answered as GET, without the body.
        const bool head = job.request.method == "HEAD";
        if (head) job.request.method = "GET";
        EditorReply reply;
        if (job.request.method != "GET" && job.request.method != "POST") {
            reply = TextReply(404, "not found");
        } else {
            try {
                reply = editor->Respond(job.request);
            } catch (const std::exception&) {
                reply = TextReply(500, "the server failed to answer");
            }
        }
        std::string bytes = HttpResponse(reply, job.keepAlive && !stopping);
        if (head) bytes.resize(bytes.size() - reply.body.size());
        {
            const std::lock_guard<std::mutex> lock(mutex);
            answers.push_back({job.id, std::move(bytes)});
        }
        Signal();
    }
}

EditorServer::EditorServer(const ServeRequest& serve, const PresetCatalogs& catalogs,
                           std::chrono::milliseconds renderBudget,
                           std::chrono::milliseconds requestTimeout)
    : state_(std::make_unique<State>(serve, catalogs, renderBudget, requestTimeout))
{
}

EditorServer::~EditorServer() = default;

int EditorServer::Port() const { return state_->port; }

void EditorServer::Run()
{
    if (state_->port == 0) return;
    std::vector<std::thread> workers;
    for (int i = 0; i < kServeWorkers; ++i)
        workers.emplace_back([this] { state_->Work(); });
    state_->Loop();
    {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        state_->quit = true;
    }
    state_->jobReady.notify_all();
    for (std::thread& worker : workers)
        worker.join();
}

void EditorServer::Stop()
{
    state_->stopping = true;
    if (state_->wake >= 0) state_->Signal();
}

int Serve(const ServeRequest& serve, const PresetCatalogs& catalogs, std::ostream& out,
          std::ostream& err)
{
    EditorServer server(serve, catalogs);
    if (server.Port() == 0) {
        err << "moxpreview: error: cannot listen on " << UrlHost(serve.listen) << ":" << serve.port
            << "\n";
        return kExitFailure;
    }
    const StopOnInterrupt stop(server, out);
    out << "moxpreview: serving the live editor at http://" << UrlHost(serve.listen) << ":"
        << server.Port() << "/ (Ctrl-C stops it)" << std::endl;
    server.Run();
    out << "moxpreview: stopped" << std::endl;
    return kExitSuccess;
}

} // namespace moxpreview
