// moxpreview serve: the live editor's HTTP server.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "moxpreview/CommandLine.h"
#include "moxpreview/Presets.h"

namespace moxpreview {

// The Host header values that name a server at `address` and `port`: the
// address itself (IPv6 in brackets), and localhost too on a loopback address.
std::vector<std::string> OwnHosts(const std::string& address, int port);

// Listens on serve.listen and serve.port, prints the URL to open on `out`,
// and answers until SIGINT or SIGTERM (Ctrl-C) stops it: requests in
// progress finish, then it returns kExitSuccess. Returns kExitFailure with a
// message on `err` when it cannot listen.
int Serve(const ServeRequest& serve, const PresetCatalogs& catalogs, std::ostream& out,
          std::ostream& err);

} // namespace moxpreview
