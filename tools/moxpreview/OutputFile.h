// Writing an output file so that it is never seen half written: the bytes go
// to a fresh temporary file beside the final file, which is renamed over it
// once complete.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "moxpreview/ByteSink.h"

namespace moxpreview {

// Writes `bytes` to `path`. A new path or a regular file is replaced by
// renaming a finished temporary file over it; the temporary is created
// exclusively, under a random name, in the folder of the final file, and is
// removed on every failure and when the process is stopped by SIGINT, SIGTERM
// or SIGHUP. A replaced file keeps its mode. When `path` is a symbolic link
// the file it points to is replaced and the link stays a link. A device or a
// pipe is written through. Returns an empty string on success, otherwise
// "cannot write PATH: REASON" with `path` as given.
std::string WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes);

// The same, with the bytes streamed: `produce` writes them to the sink (which
// can seek when the file is replaced, not when written through). Returns
// "cannot write PATH: REASON" when a write failed. An exception from
// `produce` removes the temporary file and passes on.
std::string WriteFileAtomically(const std::string& path,
                                const std::function<void(ByteSink&)>& produce);

} // namespace moxpreview
