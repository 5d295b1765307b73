#include "moxpreview/editor/Serve.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "moxpreview/cli/ExitStatus.h"
#include "moxpreview/editor/Editor.h"

#if defined(_WIN32)
#include <windows.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <pthread.h>
#include <signal.h>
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

// The whole value of the header `name`, NUL bytes included (the library's
// own getter stops at the first), or an empty string.
std::string HeaderValue(const httplib::Request& http, const char* name)
{
    const auto it = http.headers.find(name);
    return it == http.headers.end() ? std::string() : it->second;
}

// The server has parsed the query, and a form body into the same parameters.
EditorRequest FromHttp(const httplib::Request& http)
{
    EditorRequest request{http.method,
                          http.path,
                          HeaderValue(http, "Host"),
                          HeaderValue(http, "Origin"),
                          http.params,
                          HeaderValue(http, "Sec-Fetch-Site"),
                          HeaderValue(http, kPageHeader) == "1",
                          false};
    for (const char* name : {"Host", "Origin", "Sec-Fetch-Site"})
        if (http.get_header_value_count(name) > 1) request.repeatedHeader = true;
    return request;
}

void ToHttp(const EditorReply& reply, httplib::Response& http)
{
    http.status = reply.status;
    for (const auto& [name, value] : reply.headers)
        http.set_header(name, value);
    http.set_content(reply.body, reply.contentType.c_str());
}

// On every response, the server's own refusals (413, 404) included.
httplib::Headers ResponseHeaders()
{
    return {
        // The page loads nothing but its own files and talks only to this server.
        {"Content-Security-Policy",
         "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' blob: data:; "
         "connect-src 'self' blob:; base-uri 'none'; form-action 'none'; frame-ancestors 'none'"},
        // No other site's page may embed a response, as an image or a script.
        {"Cross-Origin-Resource-Policy", "same-origin"},
        {"X-Content-Type-Options", "nosniff"},
        {"Cache-Control", "no-store"},
    };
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

struct EditorServer::State {
    State(const ServeRequest& serve, const PresetCatalogs& catalogs,
          std::chrono::milliseconds renderBudget)
    {
        server.new_task_queue = [] { return new httplib::ThreadPool(kServeWorkers); };
        server.set_payload_max_length(kEditorMaxBody);
        server.set_read_timeout(kServeReadTimeout);
        server.set_write_timeout(kServeWriteTimeout);
        server.set_keep_alive_timeout(kServeKeepAliveTimeout.count());
        server.set_default_headers(ResponseHeaders());
        // The address is checked again here, for callers other than the
        // command line: every interface must never be reached by a typo.
        if (!ListenAddressProblem(serve.listen).empty()) return;
        // Only SO_REUSEADDR, for a quick restart: the library's default adds
        // SO_REUSEPORT, which lets a second server share the port unnoticed.
        server.set_socket_options([this](socket_t sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes),
                       sizeof yes);
            listening = sock;
        });
        port = serve.port == 0 ? server.bind_to_any_port(serve.listen)
                               : (server.bind_to_port(serve.listen, serve.port) ? serve.port : 0);
        if (port <= 0) {
            port = 0;
            return;
        }
        // The library listens with a queue of 5; connections beyond it wait
        // for the client to try again, a second or more later.
        ::listen(listening, kServeWorkers);
        editor = std::make_unique<Editor>(catalogs, serve.threads, OwnHosts(serve.listen, port),
                                          renderBudget);
        const auto answer = [this](const httplib::Request& request, httplib::Response& response) {
            ToHttp(editor->Respond(FromHttp(request)), response);
        };
        server.Get(".*", answer);
        server.Post(".*", answer);
    }

    httplib::Server server;
    socket_t listening = INVALID_SOCKET;
    std::unique_ptr<Editor> editor;
    int port = 0;
    std::atomic<bool> running{false};
    std::atomic<bool> stopping{false};
};

EditorServer::EditorServer(const ServeRequest& serve, const PresetCatalogs& catalogs,
                           std::chrono::milliseconds renderBudget)
    : state_(std::make_unique<State>(serve, catalogs, renderBudget))
{
}

EditorServer::~EditorServer() = default;

int EditorServer::Port() const { return state_->port; }

void EditorServer::Run()
{
    // Either Stop sees `running` and waits for the server to start, or this
    // sees `stopping` and returns.
    state_->running = true;
    if (state_->port > 0 && !state_->stopping) state_->server.listen_after_bind();
    state_->running = false;
}

void EditorServer::Stop()
{
    state_->stopping = true;
    while (state_->running && !state_->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    state_->server.stop();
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
    out << "moxpreview: presets are saved in " << catalogs.SaveFolder() << std::endl;
    server.Run();
    out << "moxpreview: stopped" << std::endl;
    return kExitSuccess;
}

} // namespace moxpreview
