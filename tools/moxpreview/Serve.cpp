#include "moxpreview/Serve.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "moxpreview/Editor.h"
#include "moxpreview/ExitStatus.h"

#if defined(_WIN32)
#include <windows.h>
#else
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

// The server has parsed the query, and a form body into the same parameters.
EditorRequest FromHttp(const httplib::Request& http)
{
    return {http.method, http.path, http.get_header_value("Host"), http.get_header_value("Origin"),
            http.params};
}

void ToHttp(const EditorReply& reply, httplib::Response& http)
{
    http.status = reply.status;
    for (const auto& [name, value] : reply.headers)
        http.set_header(name, value);
    // The page loads nothing but its own files and talks only to this server.
    http.set_header("Content-Security-Policy",
                    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' "
                    "blob: data:; connect-src 'self' blob:; base-uri 'none'; form-action 'none'; "
                    "frame-ancestors 'none'");
    http.set_header("X-Content-Type-Options", "nosniff");
    http.set_header("Cache-Control", "no-store");
    http.set_content(reply.body, reply.contentType.c_str());
}

#if defined(_WIN32)
httplib::Server* g_server = nullptr;

BOOL WINAPI OnConsoleControl(DWORD)
{
    if (g_server != nullptr) g_server->stop();
    return TRUE;
}

// Stops the server on Ctrl-C, for as long as it exists.
class StopOnInterrupt {
public:
    explicit StopOnInterrupt(httplib::Server& server)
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
class StopOnInterrupt {
public:
    explicit StopOnInterrupt(httplib::Server& server)
    {
        sigemptyset(&signals_);
        sigaddset(&signals_, SIGINT);
        sigaddset(&signals_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
        waiter_ = std::thread([this, &server] {
            int signal = 0;
            sigwait(&signals_, &signal);
            // A signal before the server runs stops it once it does.
            while (!done_ && !server.is_running())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!done_) server.stop();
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

int Serve(const ServeRequest& serve, const PresetCatalogs& catalogs, std::ostream& out,
          std::ostream& err)
{
    httplib::Server server;
    server.set_payload_max_length(kEditorMaxBody);
    server.set_read_timeout(10, 0);
    server.set_write_timeout(10, 0);
    const int port = serve.port == 0
                         ? server.bind_to_any_port(serve.listen)
                         : (server.bind_to_port(serve.listen, serve.port) ? serve.port : -1);
    if (port <= 0) {
        err << "moxpreview: error: cannot listen on " << UrlHost(serve.listen) << ":" << serve.port
            << "\n";
        return kExitFailure;
    }
    Editor editor(catalogs, serve.threads, OwnHosts(serve.listen, port));
    const auto answer = [&editor](const httplib::Request& request, httplib::Response& response) {
        ToHttp(editor.Respond(FromHttp(request)), response);
    };
    server.Get(".*", answer);
    server.Post(".*", answer);

    const StopOnInterrupt stop(server);
    out << "moxpreview: serving the live editor at http://" << UrlHost(serve.listen) << ":" << port
        << "/ (Ctrl-C stops it)" << std::endl;
    server.listen_after_bind();
    out << "moxpreview: stopped" << std::endl;
    return kExitSuccess;
}

} // namespace moxpreview
