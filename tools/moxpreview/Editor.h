// The live editor's requests and replies, apart from any network code: the
// page and its scripts, the texture table and the presets as JSON, rendered
// PNG images and saved presets. The server (Serve.cpp) hands every request
// here, so the tests can send them without a socket.
#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "moxpreview/Presets.h"

namespace moxpreview {

struct EditorRequest {
    std::string method; // "GET" or "POST"
    std::string path;   // without the query
    std::string host;   // the Host header; empty when absent
    std::string origin; // the Origin header; empty when absent
    // The query's parameters, and for a POST those of its form body.
    std::multimap<std::string, std::string> params;
};

struct EditorReply {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    // Extra headers, as "X-Render-Milliseconds".
    std::map<std::string, std::string> headers;
};

// The largest image the editor renders (pixels) and the most renders at once;
// a render beyond either is refused, not queued.
inline constexpr long kEditorMaxPixels = 2048L * 2048L;
inline constexpr int kEditorMaxRenders = 4;
// The longest form body the server reads.
inline constexpr std::size_t kEditorMaxBody = 64 * 1024;

class Editor {
public:
    // `hosts`: every Host header value that names this server ("127.0.0.1:8080",
    // "localhost:8080"); a request with any other Host, or with an Origin
    // other than http:// and one of them, is refused.
    Editor(const PresetCatalogs& catalogs, int threads, std::vector<std::string> hosts);

    // May be called from several threads at once.
    EditorReply Respond(const EditorRequest& request);

private:
    EditorReply Render(const EditorRequest& request);
    EditorReply Save(const EditorRequest& request);
    EditorReply PresetsJson() const;
    // The generation counter of the client `id`, created when new.
    std::shared_ptr<std::atomic<long>> Generation(const std::string& id);

    const PresetCatalogs& catalogs_;
    int threads_;
    std::vector<std::string> hosts_;
    std::atomic<int> renders_{0};
    std::mutex mutex_; // guards generations_ and serialises saves
    std::map<std::string, std::shared_ptr<std::atomic<long>>> generations_;
};

// `text` as a JSON string, quotes included.
std::string JsonString(const std::string& text);

} // namespace moxpreview
