// Writing an output file so that it is never seen half written: the bytes go
// to a fresh temporary file beside the final file, which is renamed over it
// once complete.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "moxpreview/images/ByteSink.h"

namespace moxpreview {

// What becomes of a target that is a read-only regular file (no write
// permission for anyone, or none for this process): refused, with the
// message "cannot write PATH: the file is read-only (--force replaces it)"
// and nothing produced, or replaced as any other file.
enum class ReadOnlyTarget { Refuse, Replace };

// Writes `bytes` to `path`, refusing a read-only target unless told. A new path or a regular file
// is replaced by renaming a finished temporary file over it; the temporary is created exclusively,
// under a random name, in the folder of the final file, and is removed on every failure and when
// the process is stopped by SIGINT, SIGTERM or SIGHUP. A replaced file keeps its mode. When `path`
// is a symbolic link the file it points to is replaced and the link stays a link; links that go
// round fail ("Too many levels of symbolic links") and are left as they are.
// A device or a pipe is written through. Returns an empty string on success,
// otherwise "cannot write PATH: REASON" with `path` as given.
std::string WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes,
                                ReadOnlyTarget readOnly = ReadOnlyTarget::Refuse);

// The same, with the bytes streamed: `produce` writes them to the sink (which
// can seek when the file is replaced, not when written through). Returns
// "cannot write PATH: REASON" when a write failed. An exception from
// `produce` removes the temporary file and passes on.
std::string WriteFileAtomically(const std::string& path,
                                const std::function<void(ByteSink&)>& produce,
                                ReadOnlyTarget readOnly = ReadOnlyTarget::Refuse);

struct NewFileResult {
    bool taken = false; // something, a link included, already had the name
    std::string error;  // "cannot write PATH: REASON", empty on success
};

// Creates the file `name` in `folder` holding `bytes`, and never replaces or
// writes through anything: a finished temporary file (made as by
// WriteFileAtomically) is given the final name only while nothing holds it,
// not even a dangling link, in one step that follows no link at that name.
// Both files are reached through one handle of the folder, opened once. When
// the name is held, `taken` is set and `error` names the reason.
NewFileResult CreateNewFile(const std::string& folder, const std::string& name,
                            const std::vector<unsigned char>& bytes);

} // namespace moxpreview
