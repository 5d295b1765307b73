/*
 * Turns a growing buffer of received bytes into one EditorRequest at a time, and an EditorReply
 * back into response bytes. Next() works in three steps: ScanHead() looks for the empty line that
 * ends the head, ReadHead() checks that head and fills request_, and ReadBody() waits for the body
 * and adds a form's fields to the parameters. The steps share buffer_ and the counters beside it,
 * so a call that runs out of bytes is continued by a later one. A complete request or a refusal is
 * held until Done() clears it.
 */
#include "moxpreview/editor/HttpSession.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

namespace moxpreview {
namespace {

bool IsTokenByte(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool IsToken(std::string_view text)
{
    // strchr also matches the terminating NUL of its list, so a NUL byte would pass IsTokenByte();
    // it is ruled out here first.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return c != '\0' && IsTokenByte(static_cast<unsigned char>(c));
    });
}

// A field value's bytes: visible ASCII, space, tab and any byte above 0x7F.
bool IsValueByte(unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7f); }

// A request target's bytes: visible ASCII only.
bool IsTargetByte(unsigned char c) { return c > 0x20 && c < 0x7f; }

// Only A to Z change, whatever the locale, so header names and values compare the same everywhere.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::string_view TrimSpace(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The value of a hex digit in either case, or -1, by which DecodeUrl() knows that a '%' starts no
// escape.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "a=1&b=2" into `params`, decoded; pieces without a name are left out.
void AddParams(std::string_view text, std::multimap<std::string, std::string>& params)
{
    while (!text.empty()) {
        // Pieces are split at '&' and '=' before decoding, so an escaped %26 or %3D stays part of
        // its name or value. In "a=1=2&b" the first '=' splits, giving a as "1=2", and b gets an
        // empty value.
        const std::size_t end = std::min(text.find('&'), text.size());
        const std::string_view piece = text.substr(0, end);
        // The last piece has no '&' after it; the bound keeps remove_prefix within the text and
        // leaves it empty, which ends the loop.
        text.remove_prefix(std::min(end + 1, text.size()));
        const std::size_t equals = std::min(piece.find('='), piece.size());
        if (equals == 0) continue;
        params.emplace(
            DecodeUrl(std::string(piece.substr(0, equals)), true),
            DecodeUrl(std::string(piece.substr(std::min(equals + 1, piece.size()))), true));
    }
}

const char* ReasonPhrase(int status)
{
    static const std::map<int, const char*> kPhrases = {
        {200, "OK"},
        {201, "Created"},
        {204, "No Content"},
        {400, "Bad Request"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {411, "Length Required"},
        {413, "Payload Too Large"},
        {414, "URI Too Long"},
        {422, "Unprocessable Content"},
        {431, "Request Header Fields Too Large"},
        {500, "Internal Server Error"},
        {503, "Service Unavailable"},
        {505, "HTTP Version Not Supported"},
        {507, "Insufficient Storage"},
    };
    // A status missing from the table still gives a valid status line, as clients go by the
    // number. The phrases are literals, so the returned pointer stays valid.
    const auto it = kPhrases.find(status);
    return it == kPhrases.end() ? "Unknown" : it->second;
}

} // namespace

std::string DecodeUrl(const std::string& text, bool plus)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
            HexDigit(text[i + 2]) >= 0) {
            // "%2F" gives 2 * 16 + 15 = 47, a '/'. The result is not read again, so "%2541"
            // becomes "%41" and not "A".
            decoded += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            decoded += plus && text[i] == '+' ? ' ' : text[i];
        }
    }
    return decoded;
}

EditorReply TextReply(int status, const std::string& text)
{
    EditorReply reply;
    reply.status = status;
    reply.body = text + "\n";
    return reply;
}

// Every refusal goes through here, so that the answer, the closing of the connection and the state
// are set together; callers return its result directly.
HttpSession::State HttpSession::Refuse(int status, const std::string& why)
{
    refusal_ = TextReply(status, why);
    keepAlive_ = false;
    return state_ = State::kRefused;
}

HttpSession::State HttpSession::Next()
{
    if (state_ != State::kNeedMore) return state_;
    if (!inBody_) {
        // Within these steps kRequest only means that the step is finished. state_ is left at
        // kNeedMore until ReadBody() has the whole request, or Refuse() ends it.
        const State head = ScanHead();
        if (head != State::kRequest) return head;
        const State read = ReadHead();
        if (read != State::kRequest) return read;
    }
    return ReadBody();
}

// Finds the end of the head, checking each line end as it arrives, so that
// a head that can never be read is refused before more of it is held.
HttpSession::State HttpSession::ScanHead()
{
    // Empty lines before a request are left out.
    if (scanned_ == 0) {
        while (buffer_.size() >= 2 && buffer_[0] == '\r' && buffer_[1] == '\n')
            buffer_.erase(0, 2);
        // A lone CR may be the first half of another empty line. Scanning it now would move
        // scanned_ off 0, and the empty line would no longer be dropped once its LF came.
        if (buffer_ == "\r") return State::kNeedMore;
    }
    // scanned_ outlasts the call, so each byte is checked once even when the head arrives in small
    // pieces.
    for (; scanned_ < buffer_.size(); ++scanned_) {
        if (scanned_ >= kHttpMaxHeadBytes) {
            // With no line ended yet, the request line alone has filled the bound, hence 414 and
            // not 431.
            if (lines_ == 0) return Refuse(414, "a request line over the head's bound");
            return Refuse(431, "a request head over " + std::to_string(kHttpMaxHeadBytes / 1024) +
                                   " KiB");
        }
        const char c = buffer_[scanned_];
        const bool crEnd = scanned_ > 0 && buffer_[scanned_ - 1] == '\r';
        if (crEnd && c != '\n') return Refuse(400, "a CR not followed by LF in the request head");
        if (c != '\n') continue;
        if (!crEnd) return Refuse(400, "a line of the request head ends without CR");
        // Here the last two bytes are CR LF; an LF just before them means that the line between is
        // empty, as in "\n\r\n".
        const bool empty = scanned_ >= 2 && buffer_[scanned_ - 2] == '\n';
        if (empty && lines_ > 0) {
            headBytes_ = scanned_ + 1;
            return State::kRequest;
        }
        // The extra one is the request line: 101 lines pass, the 102nd is refused.
        if (++lines_ > kHttpMaxHeaderLines + 1)
            return Refuse(431,
                          "more than " + std::to_string(kHttpMaxHeaderLines) + " header lines");
    }
    return State::kNeedMore;
}

// Reads the request line and the header lines of a complete head.
HttpSession::State HttpSession::ReadHead()
{
    std::vector<std::string_view> lines;
    // Leaves out the CR LF of the final empty line. What remains is whole lines, each with its CR
    // LF, so the find below always succeeds and no line is empty. The views point into buffer_,
    // which must not change while they are used.
    const std::string_view head(buffer_.data(), headBytes_ - 2);
    for (std::size_t start = 0; start < head.size();) {
        const std::size_t end = head.find("\r\n", start);
        lines.push_back(head.substr(start, end - start));
        start = end + 2;
    }

    const std::string_view line = lines.front();
    // Exactly two spaces are allowed. In "GET /a HTTP/1.1" they are at 3 and 6, so the target is
    // the 2 bytes from 4.
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos)
        return Refuse(400, "not a request line (METHOD TARGET HTTP/1.1)");
    const std::string_view method = line.substr(0, first);
    const std::string_view version = line.substr(second + 1);
    if (!IsToken(method)) return Refuse(400, "not a request method");
    // The absolute form (http://host/path) names the host in place of the
    // Host header.
    std::string_view authority, target = line.substr(first + 1, second - first - 1);
    const bool absolute = Lower(target.substr(0, 7)) == "http://";
    if (absolute) {
        target.remove_prefix(7);
        authority = target.substr(0, std::min(target.find_first_of("/?"), target.size()));
        target.remove_prefix(authority.size());
    }
    if (!std::all_of(target.begin(), target.end(), IsTargetByte) ||
        !std::all_of(authority.begin(), authority.end(), IsTargetByte) ||
        (absolute ? authority.empty() : target.empty() || target.front() != '/'))
        return Refuse(400, "not a request target (a path from /, visible ASCII)");
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        // A well-formed version such as "HTTP/2.0" gets 505; anything else, such as "HTTP/2", gets
        // 400.
        if (version.size() == 8 && version.substr(0, 5) == "HTTP/" && version[6] == '.')
            return Refuse(505, "HTTP/1.1 only");
        return Refuse(400, "not an HTTP version");
    }

    request_ = EditorRequest{};
    request_.method = std::string(method);
    // The query is cut off before the path is decoded, so an escaped %3F stays in the path. A '+'
    // in the path stays a plus.
    const std::size_t query = std::min(target.find('?'), target.size());
    // An absolute form without a path names "/".
    request_.path = query == 0 ? "/" : DecodeUrl(std::string(target.substr(0, query)), false);
    if (query < target.size()) AddParams(target.substr(query + 1), request_.params);

    std::map<std::string, std::vector<std::string>> fields;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view field = lines[i];
        if (field.front() == ' ' || field.front() == '\t')
            return Refuse(400, "a folded header line (a line starting with a space or tab)");
        const std::size_t colon = field.find(':');
        if (colon == std::string_view::npos) return Refuse(400, "a header line without a colon");
        if (!IsToken(field.substr(0, colon)))
            return Refuse(400, "not a header name (a token right before its colon)");
        const std::string_view value = TrimSpace(field.substr(colon + 1));
        if (!std::all_of(value.begin(), value.end(), IsValueByte))
            return Refuse(400, "a NUL or control byte in a header value");
        // Keyed by the lower-case name, with every value kept in order, so that repeats can be
        // noticed below.
        fields[Lower(field.substr(0, colon))].emplace_back(value);
    }
    const auto one = [&](const char* name) {
        const auto it = fields.find(name);
        return it == fields.end() ? std::string() : it->second.front();
    };
    // A repeat is only marked here, not refused; the request carries the mark to the editor along
    // with the first value.
    for (const char* name : {"host", "origin", "sec-fetch-site"})
        if (fields.count(name) != 0 && fields[name].size() > 1) request_.repeatedHeader = true;
    if (fields.count("host") == 0 && version == "HTTP/1.1")
        return Refuse(400, "an HTTP/1.1 request names its Host");
    request_.host = absolute ? std::string(authority) : one("host");
    request_.origin = one("origin");
    request_.fetchSite = one("sec-fetch-site");
    request_.pageHeader = one(Lower(kPageHeader).c_str()) == "1";

    const std::string connection = Lower(one("connection"));
    // HTTP/1.0 always closes after the answer, whatever its Connection header asks.
    keepAlive_ = version == "HTTP/1.1" && connection.find("close") == std::string::npos;

    const bool chunked = fields.count("transfer-encoding") != 0;
    const auto length = fields.find("content-length");
    if (chunked && length != fields.end())
        return Refuse(400, "both Transfer-Encoding and Content-Length");
    if (chunked) return Refuse(411, "a body needs a Content-Length");
    bodyBytes_ = 0;
    if (length != fields.end()) {
        const std::string& digits = length->second.front();
        if (length->second.size() > 1) return Refuse(400, "Content-Length given twice");
        // 18 digits always fit in 64 bits, so stoull below cannot overflow and throw.
        if (digits.empty() || digits.size() > 18 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return Refuse(400, "Content-Length is not a decimal number");
        bodyBytes_ = std::stoull(digits);
        if (bodyBytes_ > kEditorMaxBody)
            return Refuse(413, "a body over " + std::to_string(kEditorMaxBody) + " bytes");
    }
    const std::string type = Lower(one("content-type"));
    // The type must end after its 33 characters or go on with parameters, as in "; charset=utf-8".
    // A shorter type fails the comparison before type[33] is read.
    form_ = request_.method == "POST" &&
            type.compare(0, 33, "application/x-www-form-urlencoded") == 0 &&
            (type.size() == 33 || type[33] == ';' || type[33] == ' ');
    // Set even for a request without a body, so that a later Next() goes straight to ReadBody()
    // and the head is not read twice.
    inBody_ = true;
    return State::kRequest;
}

HttpSession::State HttpSession::ReadBody()
{
    // Bytes past the body belong to the next request and stay in the buffer. A body that is not a
    // form is waited for too, but adds no parameters.
    if (buffer_.size() < headBytes_ + bodyBytes_) return State::kNeedMore;
    if (form_) AddParams(std::string_view(buffer_).substr(headBytes_, bodyBytes_), request_.params);
    return state_ = State::kRequest;
}

void HttpSession::Done()
{
    // Must come before the sizes are cleared. What is left may already be the next request, so the
    // caller should call Next() again without waiting for more bytes.
    buffer_.erase(0, headBytes_ + bodyBytes_);
    scanned_ = 0;
    lines_ = 0;
    headBytes_ = 0;
    bodyBytes_ = 0;
    inBody_ = false;
    form_ = false;
    state_ = State::kNeedMore;
}

std::string HttpResponse(const EditorReply& reply, bool keepAlive)
{
    std::string bytes = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                        ReasonPhrase(reply.status) +
                        "\r\n"
                        // The page loads nothing but its own files and talks only to
                        // this server.
                        "Content-Security-Policy: default-src 'none'; script-src 'self'; "
                        "style-src 'self'; img-src 'self' blob: data:; connect-src 'self' blob:; "
                        "base-uri 'none'; form-action 'none'; frame-ancestors 'none'\r\n"
                        // No other site's page may embed a response, as an image or a script.
                        "Cross-Origin-Resource-Policy: same-origin\r\n"
                        "X-Content-Type-Options: nosniff\r\n"
                        "Cache-Control: no-store\r\n";
    for (const auto& [name, value] : reply.headers)
        bytes += name + ": " + value + "\r\n";
    bytes += "Content-Type: " + reply.contentType + "\r\n";
    bytes += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    if (!keepAlive) bytes += "Connection: close\r\n";
    bytes += "\r\n";
    // The body must stay last: for HEAD the server cuts exactly its size off the end, which leaves
    // the Content-Length of the full answer.
    bytes += reply.body;
    return bytes;
}

} // namespace moxpreview
