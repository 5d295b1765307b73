// moxpreview serve: the live editor's HTTP server.
#pragma once

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "moxpreview/cli/CommandLine.h"
#include "moxpreview/editor/Editor.h"
#include "textures/Presets.h"

namespace moxpreview {

// The threads that answer requests, once a request has arrived whole. A
// connection costs none while it sends its request or reads its answer: one
// thread waits on every socket and reads and writes what each allows.
inline constexpr int kServeWorkers = 16;
// The most connections open at once; a new one beyond them closes the one
// that has waited longest for its request.
inline constexpr int kServeMaxConnections = 4096;
// The time a request (head and body) has to arrive, from the moment the
// connection is ready for it, however its bytes trickle in.
inline constexpr std::chrono::seconds kServeRequestTimeout{10};
// The time a client may read nothing of its answer before it is dropped.
inline constexpr std::chrono::seconds kServeWriteTimeout{10};

// What is wrong with `address` as the address to listen on, as a phrase to
// follow "ADDRESS is " ("every address; ..."), or an empty string: it must
// be one IPv4 or IPv6 address, written as the system writes it back
// (127.0.0.1, ::1; no leading zeros, no long IPv6 forms), neither the
// address of every interface (0.0.0.0, ::) nor an IPv4 address in IPv6 form.
// The one spelling is the one the Host header must name.
std::string ListenAddressProblem(const std::string& address);

// The Host header values that name a server at `address` and `port`: the
// address itself (IPv6 in brackets), and localhost too on a loopback address.
std::vector<std::string> OwnHosts(const std::string& address, int port);

// The live editor's server, bound on construction and answering in Run.
class EditorServer {
public:
    EditorServer(const ServeRequest& serve, const PresetCatalogs& catalogs,
                 std::chrono::milliseconds renderBudget = kEditorRenderBudget,
                 std::chrono::milliseconds requestTimeout = kServeRequestTimeout);
    ~EditorServer();
    EditorServer(const EditorServer&) = delete;
    EditorServer& operator=(const EditorServer&) = delete;

    // The port it listens on, or 0 when it cannot listen.
    int Port() const;
    // Answers requests until Stop; requests in progress finish first.
    void Run();
    // May be called from any thread, before or during Run.
    void Stop();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Listens on serve.listen and serve.port, prints the URL to open on `out`,
// and answers until SIGINT or SIGTERM (Ctrl-C) stops it: requests in
// progress finish, then it returns kExitSuccess. Returns kExitFailure with a
// message on `err` when it cannot listen.
int Serve(const ServeRequest& serve, const PresetCatalogs& catalogs, std::ostream& out,
          std::ostream& err);

} // namespace moxpreview
