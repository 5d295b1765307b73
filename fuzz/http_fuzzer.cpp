// The live editor's request reader, as the server feeds it: the bytes of one
// connection in pieces of a size the input picks. Whatever the bytes, the
// reader holds no more than a head, a body and one piece; refuses with one of
// its own statuses; and reads the same requests, and refuses at the same
// point, as when the bytes come in one piece.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "moxpreview/editor/HttpSession.h"

namespace {

using moxpreview::HttpSession;

// What a connection read: each request as text, then the refusal if any.
std::vector<std::string> ReadAll(const std::uint8_t* data, std::size_t size, std::size_t piece)
{
    std::vector<std::string> outcomes;
    HttpSession session;
    for (std::size_t at = 0; at < size; at += piece) {
        const std::size_t n = std::min(piece, size - at);
        session.Receive(reinterpret_cast<const char*>(data + at), n);
        for (;;) {
            const HttpSession::State state = session.Next();
            FUZZ_CHECK(session.Held() <=
                           moxpreview::kHttpMaxHeadBytes + moxpreview::kEditorMaxBody + piece,
                       "%zu bytes held", session.Held());
            if (state == HttpSession::State::kNeedMore) break;
            if (state == HttpSession::State::kRefused) {
                static const std::set<int> kRefusals = {400, 411, 413, 414, 431, 505};
                const int status = session.Refusal().status;
                FUZZ_CHECK(kRefusals.count(status) == 1, "status %d", status);
                // The answer is whole: its length is what it says.
                const std::string answer = moxpreview::HttpResponse(session.Refusal(), false);
                FUZZ_CHECK(answer.find("\r\n\r\n") != std::string::npos, "%s", answer.c_str());
                outcomes.push_back("refused " + std::to_string(status));
                return outcomes;
            }
            const moxpreview::EditorRequest& request = session.Request();
            std::string text =
                request.method + " " + request.path + " " + request.host + " " + request.origin +
                " " + request.fetchSite + (request.pageHeader ? " page" : "") +
                (request.repeatedHeader ? " repeated" : "") + (session.KeepAlive() ? " keep" : "");
            for (const auto& [key, value] : request.params)
                text += " " + key + "=" + value;
            outcomes.push_back(text);
            session.Done();
        }
    }
    return outcomes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const std::size_t piece = 1 + in.Byte() % 64;
    const std::vector<std::string> inPieces = ReadAll(in.Rest(), in.Remaining(), piece);
    const std::vector<std::string> whole =
        ReadAll(in.Rest(), in.Remaining(), in.Remaining() == 0 ? 1 : in.Remaining());
    // One piece reads past a refusal no further than pieces do: compare the
    // requests read before either refused, and the refusal itself.
    FUZZ_CHECK(inPieces == whole, "%zu outcomes in pieces of %zu, %zu whole", inPieces.size(),
               piece, whole.size());
    return 0;
}
