// Writing an output file so that it is never seen half written: the bytes go
// to a fresh temporary file beside the final file, which is renamed over it
// once complete.
#pragma once

#include <filesystem>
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

// A folder, opened once: the files made, replaced, renamed and removed
// through it are all reached through this one handle, so a folder swapped
// for a link, moved or removed in between cannot part them, and nothing
// ever makes the folder again at its old path. On Windows, which has no
// such handle, the path stands in.
class FolderHandle {
public:
    explicit FolderHandle(std::filesystem::path path);
    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    // An errno value when the folder could not be opened.
    int Error() const { return error_; }
    const std::filesystem::path& Path() const { return path_; }
    int Fd() const { return fd_; }
    // Whether the folder opened is still the one at its path: false once it
    // was removed, moved, or replaced by another folder or a link.
    bool StillAtItsPath() const;

private:
    std::filesystem::path path_;
    int fd_ = -1;
    int error_ = 0;
};

// CreateNewFile through a folder opened before.
NewFileResult CreateNewFile(const FolderHandle& folder, const std::string& name,
                            const std::vector<unsigned char>& bytes);

// Replaces whatever holds `name` in `folder` (a link itself, never its
// target) by a finished file of `bytes`; an error text as above, or empty.
std::string ReplaceFileIn(const FolderHandle& folder, const std::string& name,
                          const std::vector<unsigned char>& bytes);

// Renames `from` to `to` in `folder` only while nothing holds `to`.
NewFileResult RenameIn(const FolderHandle& folder, const std::string& from, const std::string& to);

// Removes the name `name` from `folder` (a link itself, never its target);
// "cannot remove PATH: REASON", or empty.
std::string RemoveFileIn(const FolderHandle& folder, const std::string& name);

} // namespace moxpreview
