#include "moxpreview/images/OutputFile.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace moxpreview {
namespace {

namespace fs = std::filesystem;
using NativeChar = fs::path::value_type;

// Symbolic links followed before giving up, as the kernel does.
constexpr int kMaxLinkHops = 40;
// Names tried before giving up on finding a free temporary name.
constexpr int kMaxNameTries = 64;

// The temporary files being written, for the signal handler to remove. A slot
// is claimed by one writer, filled, then marked ready; the handler reads only
// ready slots, through lock-free atomics, and calls only unlink and raise.
struct PendingFile {
    std::atomic<bool> claimed{false};
    std::atomic<bool> ready{false};
    std::array<NativeChar, 4096> path{};
};
std::array<PendingFile, 8> pendingFiles;

void RemoveFile(const NativeChar* path)
{
#if defined(_WIN32)
    _wunlink(path);
#else
    unlink(path);
#endif
}

extern "C" void RemovePendingFilesAndStop(int signal)
{
    for (PendingFile& file : pendingFiles)
        if (file.ready.load()) RemoveFile(file.path.data());
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Installs the handler for the stopping signals that are not ignored (nohup
// ignores SIGHUP, and so must we).
void InstallSignalHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
#if defined(_WIN32)
        for (int signal : {SIGINT, SIGTERM})
            if (std::signal(signal, RemovePendingFilesAndStop) == SIG_IGN)
                std::signal(signal, SIG_IGN);
#else
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction old{};
            if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
            struct sigaction action{};
            action.sa_handler = RemovePendingFilesAndStop;
            sigemptyset(&action.sa_mask);
            sigaction(signal, &action, nullptr);
        }
#endif
    });
}

// The bytes written to an open file, or the errno value of the first write
// that failed.
class FileSink : public ByteSink {
public:
    explicit FileSink(int fd) : fd_(fd)
    {
#if defined(_WIN32)
        struct _stat64 info {};
        seekable_ = _fstat64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
#else
        struct stat info {};
        seekable_ = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
#endif
    }

    bool Write(const void* data, std::size_t size) override
    {
        constexpr std::size_t kBlock = 1 << 20;
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t done = 0; error == 0 && done < size;) {
            const std::size_t n = std::min(kBlock, size - done);
#if defined(_WIN32)
            const int written = _write(fd_, bytes + done, static_cast<unsigned>(n));
#else
            const ssize_t written = write(fd_, bytes + done, n);
#endif
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                error = written < 0 ? errno : EIO;
                break;
            }
            done += static_cast<std::size_t>(written);
            at_ += static_cast<std::uint64_t>(written);
        }
        return error == 0;
    }
    std::uint64_t Position() const override { return at_; }
    bool CanSeek() const override { return seekable_; }
    bool Seek(std::uint64_t offset) override
    {
        if (!seekable_ || error != 0) return false;
#if defined(_WIN32)
        const bool moved = _lseeki64(fd_, static_cast<__int64>(offset), SEEK_SET) >= 0;
#else
        const bool moved = lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
#endif
        if (!moved) error = errno;
        at_ = offset;
        return moved;
    }

    int error = 0;

private:
    int fd_;
    bool seekable_ = false;
    std::uint64_t at_ = 0;
};

using Producer = std::function<void(ByteSink&)>;

// A folder, opened once: the temporary and the final file are both reached
// through this one handle, so a folder swapped for a link in between cannot
// part them. On Windows, which has no such handle, the path stands in.
class Folder {
public:
    explicit Folder(fs::path path) : path_(path.empty() ? fs::path(".") : std::move(path))
    {
#if !defined(_WIN32)
        fd_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        error_ = fd_ < 0 ? errno : 0;
#endif
    }
    ~Folder()
    {
#if !defined(_WIN32)
        if (fd_ >= 0) close(fd_);
#endif
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // An errno value when the folder could not be opened.
    int Error() const { return error_; }
    const fs::path& Path() const { return path_; }
    int Fd() const { return fd_; }

private:
    fs::path path_;
    int fd_ = -1;
    int error_ = 0;
};

// A temporary file registered for removal on a stopping signal; removed by
// the destructor unless committed.
class TemporaryFile {
public:
    // Creates a new file of a random name in `folder`, with `mode` (or the
    // default mode under the umask when `mode` is negative). Sets `error`
    // (an errno value) when no file could be created.
    TemporaryFile(const Folder& folder, int mode, int& error) : folder_(folder)
    {
        InstallSignalHandlers();
        for (PendingFile& file : pendingFiles) {
            bool expected = false;
            if (file.claimed.compare_exchange_strong(expected, true)) {
                slot_ = &file;
                break;
            }
        }
        error = slot_ == nullptr ? EBUSY : EEXIST;
        for (int attempt = 0; slot_ != nullptr && error == EEXIST && attempt < kMaxNameTries;
             ++attempt) {
            name_ = ".moxpreview-" + RandomSuffix() + ".tmp";
            path_ = folder.Path() / name_;
            const auto& native = path_.native();
            if (native.size() >= slot_->path.size()) {
                error = ENAMETOOLONG;
                break;
            }
            std::copy(native.begin(), native.end(), slot_->path.begin());
            slot_->path[native.size()] = 0;
            slot_->ready.store(true);
            error = Open(mode);
            if (error != 0) slot_->ready.store(false);
        }
    }

    ~TemporaryFile()
    {
        if (fd_ >= 0) Close();
        if (slot_ == nullptr) return;
        if (slot_->ready.load()) RemoveFile(slot_->path.data());
        slot_->ready.store(false);
        slot_->claimed.store(false);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Writes what `produce` makes and closes the file; an errno value on
    // failure.
    int WriteAndClose(const Producer& produce)
    {
        FileSink sink(fd_);
        produce(sink);
        const int closeError = Close();
        return sink.error != 0 ? sink.error : closeError;
    }

    // Renames the finished file to `name` in its folder, replacing what is
    // there (a link itself, never its target); an errno value on failure.
    int CommitAs(const fs::path& name)
    {
#if defined(_WIN32)
        std::error_code code;
        fs::rename(path_, folder_.Path() / name, code);
        if (code) return code.value();
#else
        if (renameat(folder_.Fd(), name_.c_str(), folder_.Fd(), name.c_str()) != 0) return errno;
#endif
        slot_->ready.store(false);
        return 0;
    }

    // Gives the finished file the name `name` in its folder only while
    // nothing holds that name; EEXIST when something does.
    int CommitAsNew(const fs::path& name)
    {
#if defined(_WIN32)
        // Windows' rename never replaces an existing name.
        if (_wrename(path_.c_str(), (folder_.Path() / name).c_str()) != 0) {
            std::error_code code;
            const bool held =
                fs::symlink_status(folder_.Path() / name, code).type() != fs::file_type::not_found;
            return held ? EEXIST : errno;
        }
        slot_->ready.store(false);
        return 0;
#else
#if defined(RENAME_NOREPLACE)
        if (renameat2(folder_.Fd(), name_.c_str(), folder_.Fd(), name.c_str(), RENAME_NOREPLACE) ==
            0) {
            slot_->ready.store(false);
            return 0;
        }
        // Not every file system can rename without replacing; every one that
        // holds presets can link.
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
#endif
        // A link never follows a link at its new name; the temporary name
        // goes with the destructor.
        if (linkat(folder_.Fd(), name_.c_str(), folder_.Fd(), name.c_str(), 0) != 0) return errno;
        return 0;
#endif
    }

private:
    static std::string RandomSuffix()
    {
        static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        std::random_device device;
        std::uniform_int_distribution<int> pick(0, 35);
        std::string suffix(6, ' ');
        for (char& c : suffix)
            c = letters[pick(device)];
        return suffix;
    }

    int Open(int mode)
    {
#if defined(_WIN32)
        fd_ =
            _wopen(path_.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
        fd_ = openat(folder_.Fd(), name_.c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
#endif
        if (fd_ < 0) return errno;
#if !defined(_WIN32)
        if (mode >= 0 && fchmod(fd_, static_cast<mode_t>(mode)) != 0) return errno;
#else
        (void)mode;
#endif
        return 0;
    }

    int Close()
    {
#if defined(_WIN32)
        const int status = _close(fd_);
#else
        const int status = close(fd_);
#endif
        fd_ = -1;
        return status != 0 ? errno : 0;
    }

    const Folder& folder_;
    PendingFile* slot_ = nullptr;
    std::string name_; // in the folder
    fs::path path_;    // the folder's path and the name, for the signal handler
    int fd_ = -1;
};

// The file a path names once its symbolic links are followed; the path
// itself when it is not a link. Links that go round set `error` to ELOOP.
fs::path FinalFile(fs::path path, int& error)
{
    error = 0;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        std::error_code code;
        if (!fs::is_symlink(fs::symlink_status(path, code))) return path;
        const fs::path target = fs::read_symlink(path, code);
        if (code) return path;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    error = ELOOP;
    return path;
}

// Writes through a device or a pipe, which cannot be replaced.
int WriteThrough(const fs::path& path, const Producer& produce)
{
#if defined(_WIN32)
    const int fd = _wopen(path.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY);
#else
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
#endif
    if (fd < 0) return errno;
    const auto closeFile = [fd] {
#if defined(_WIN32)
        return _close(fd);
#else
        return close(fd);
#endif
    };
    FileSink sink(fd);
    try {
        produce(sink);
    } catch (...) {
        closeFile();
        throw;
    }
    const int closed = closeFile();
    return sink.error != 0 ? sink.error : (closed != 0 ? errno : 0);
}

int Replace(const fs::path& final, const Producer& produce)
{
    int mode = -1;
    std::error_code code;
    const fs::file_status status = fs::status(final, code);
    if (fs::is_regular_file(status)) mode = static_cast<int>(status.permissions());
    const fs::path name = final.filename();
    if (name.empty() || name == "." || name == "..") return EISDIR;
    const Folder folder(final.parent_path());
    if (folder.Error() != 0) return folder.Error();
    int error = 0;
    TemporaryFile temporary(folder, mode, error);
    if (error != 0) return error;
    error = temporary.WriteAndClose(produce);
    if (error != 0) return error;
    return temporary.CommitAs(name);
}

std::string CannotWrite(const std::string& path, int error)
{
    return "cannot write " + path + ": " + std::generic_category().message(error);
}

// A regular file that nobody may write, or this process may not: replacing
// it would undo its owner's protection without a word.
bool IsReadOnlyFile(const fs::path& file, const fs::file_status& status)
{
    if (!fs::is_regular_file(status)) return false;
    constexpr fs::perms kWrite =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if ((status.permissions() & kWrite) == fs::perms::none) return true;
#if defined(_WIN32)
    return false;
#else
    return access(file.c_str(), W_OK) != 0 && errno == EACCES;
#endif
}

} // namespace

std::string WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes,
                                ReadOnlyTarget readOnly)
{
    return WriteFileAtomically(
        path, [&bytes](ByteSink& sink) { sink.Write(bytes.data(), bytes.size()); }, readOnly);
}

std::string WriteFileAtomically(const std::string& path, const Producer& produce,
                                ReadOnlyTarget readOnly)
{
    int error = 0;
    const fs::path final = FinalFile(fs::u8path(path), error);
    if (error == 0) {
        std::error_code code;
        const fs::file_status status = fs::status(final, code);
        if (readOnly == ReadOnlyTarget::Refuse && IsReadOnlyFile(final, status))
            return "cannot write " + path + ": the file is read-only (--force replaces it)";
        const bool replaceable =
            !fs::exists(status) || fs::is_regular_file(status) || fs::is_directory(status);
        error = replaceable ? Replace(final, produce) : WriteThrough(final, produce);
    }
    return error == 0 ? std::string() : CannotWrite(path, error);
}

NewFileResult CreateNewFile(const std::string& folder, const std::string& name,
                            const std::vector<unsigned char>& bytes)
{
    const fs::path path = fs::u8path(folder) / fs::u8path(name);
    // One name in the folder, nothing that leads out of it.
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string::npos)
        return {false, CannotWrite(path.u8string(), EINVAL)};
    const Folder handle(fs::u8path(folder));
    int error = handle.Error();
    if (error == 0) {
        TemporaryFile temporary(handle, -1, error);
        if (error == 0)
            error = temporary.WriteAndClose(
                [&bytes](ByteSink& sink) { sink.Write(bytes.data(), bytes.size()); });
        if (error == 0) error = temporary.CommitAsNew(fs::u8path(name));
    }
    if (error == 0) return {};
    return {error == EEXIST, CannotWrite(path.u8string(), error)};
}

} // namespace moxpreview
