// The bytes of one connection to the live editor read as HTTP/1.1 requests,
// apart from any socket: the server feeds what it receives and sends what
// this gives back, and the fuzz target feeds it the same way.
//
// Requests are read strictly, so that no proxy or client can mean another
// request than the one read here: every line ends in CR LF; a header name is
// a token followed at once by its colon; folded lines, control bytes in a
// value, a repeated or non-decimal Content-Length, any Transfer-Encoding and
// an HTTP/1.1 request without Host are refused. The head is bounded in
// lines and bytes; a body in bytes.
#pragma once

#include <cstddef>
#include <string>

#include "moxpreview/editor/Editor.h"

namespace moxpreview {

// The most header lines and bytes of a request head (request line and
// terminating empty line included); a head beyond either is refused with 431
// as soon as it passes the bound, its remaining bytes unread.
inline constexpr int kHttpMaxHeaderLines = 100;
inline constexpr std::size_t kHttpMaxHeadBytes = 32 * 1024;

class HttpSession {
public:
    enum class State {
        kNeedMore, // the next request is not complete yet
        kRequest,  // Request() is complete; call Done() once answered
        kRefused,  // Refusal() answers it; the connection then closes
    };

    // Takes the next bytes the client sent.
    void Receive(const char* bytes, std::size_t size) { buffer_.append(bytes, size); }
    // Reads as far as the bytes received go.
    State Next();

    const EditorRequest& Request() const { return request_; }
    // Whether the connection stays open after the answer to Request().
    bool KeepAlive() const { return keepAlive_; }
    // The answer to a refused request: a status and why, as text.
    const EditorReply& Refusal() const { return refusal_; }
    // Drops the answered request, to read the next one.
    void Done();

    // Whether any byte of the next request has arrived.
    bool Started() const { return !buffer_.empty(); }
    // The bytes held: at most a head, a body and one read beyond them.
    std::size_t Held() const { return buffer_.size(); }

private:
    State Refuse(int status, const std::string& why);
    State ScanHead();
    State ReadHead();
    State ReadBody();

    std::string buffer_;
    std::size_t scanned_ = 0; // bytes of the head checked for line ends
    int lines_ = 0;           // lines of the head so far
    std::size_t headBytes_ = 0;
    std::size_t bodyBytes_ = 0;
    bool form_ = false;
    bool inBody_ = false;
    bool keepAlive_ = true;
    State state_ = State::kNeedMore;
    EditorRequest request_;
    EditorReply refusal_;
};

// The bytes of an HTTP/1.1 response carrying `reply`, with the headers every
// response of the server carries, and "Connection: close" unless `keepAlive`.
std::string HttpResponse(const EditorReply& reply, bool keepAlive);

// A plain-text reply: `text` and a line end.
EditorReply TextReply(int status, const std::string& text);

// `text` with every %XX decoded, and with '+' as a space when `plus` (query
// and form parameters); a '%' not followed by two hex digits stays as it is.
std::string DecodeUrl(const std::string& text, bool plus);

} // namespace moxpreview
