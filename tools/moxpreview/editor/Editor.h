// The live editor's requests and replies, apart from any network code: the
// page and its scripts, the texture table and the presets as JSON, rendered
// PNG images and saved presets. The server (Serve.cpp) hands every request
// here, so the tests can send them without a socket.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "textures/Presets.h"

namespace moxpreview {

struct EditorRequest {
    std::string method; // "GET" or "POST"
    std::string path;   // without the query
    std::string host;   // the Host header; empty when absent
    std::string origin; // the Origin header; empty when absent
    // The query's parameters, and for a POST those of its form body.
    std::multimap<std::string, std::string> params;
    std::string fetchSite;       // the Sec-Fetch-Site header; empty when absent
    bool pageHeader = false;     // X-Moxpreview-Page: 1, which the page's scripts send
    bool repeatedHeader = false; // Host, Origin or Sec-Fetch-Site given more than once
};

// The header the page's own requests carry. A page of another site cannot
// send it: a header of its own makes the browser ask the server first
// (a preflight), which this server never grants.
inline const char* const kPageHeader = "X-Moxpreview-Page";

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
// The longest form body the server reads: the HTTP library's own limit on a
// form, which a save of every option of any texture stays far below.
inline constexpr std::size_t kEditorMaxBody = 8 * 1024;
// The most time a render may take; it is abandoned between rows beyond it.
inline constexpr std::chrono::milliseconds kEditorRenderBudget{10000};

class Editor {
public:
    // `hosts`: every Host header value that names this server ("127.0.0.1:8080",
    // "localhost:8080"); a request with any other Host, or with an Origin
    // other than http:// and one of them, is refused, and so is one that a
    // browser marks as sent by another site (Sec-Fetch-Site). The texture
    // table, presets and renders answer only the page's own requests: those
    // with this server's Origin, Sec-Fetch-Site: same-origin or kPageHeader.
    // A render taking longer than `renderBudget` is abandoned.
    Editor(const PresetCatalogs& catalogs, int threads, std::vector<std::string> hosts,
           std::chrono::milliseconds renderBudget = kEditorRenderBudget);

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
    std::chrono::milliseconds renderBudget_;
    std::atomic<int> renders_{0};
    std::mutex mutex_; // guards generations_ and serialises saves
    std::map<std::string, std::shared_ptr<std::atomic<long>>> generations_;
};

// `text` as a JSON string, quotes included.
std::string JsonString(const std::string& text);

} // namespace moxpreview
