// Where the catalog files are and how they are read: the search path and a
// file reader that never blocks, for POSIX systems and for Windows.
#include <cstdlib>

#include "host/QORCatalogInternal.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qorhost {
namespace {

// "is larger than 16 MiB", its number written from kMaxCatalogBytes at
// compile time, so that the message cannot drift from the cap.
struct TooLargeText {
    char text[48];
};

constexpr TooLargeText MakeTooLargeText(std::size_t mebibytes)
{
    TooLargeText out{};
    std::size_t n = 0;
    for (const char c : "is larger than ")
        if (c != '\0') out.text[n++] = c;
    char digits[24]{};
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + mebibytes % 10);
        mebibytes /= 10;
    } while (mebibytes != 0);
    while (count != 0)
        out.text[n++] = digits[--count];
    for (const char c : " MiB")
        if (c != '\0') out.text[n++] = c;
    return out;
}

static_assert(kMaxCatalogBytes % (1024u * 1024u) == 0, "the cap is a whole number of MiB");
constexpr TooLargeText kTooLarge = MakeTooLargeText(kMaxCatalogBytes / (1024u * 1024u));

// The text of a path as the system holds it.
#if defined(_WIN32)
using NativeText = std::wstring;
constexpr wchar_t kPathListSeparator = L';';
#else
using NativeText = std::string;
constexpr char kPathListSeparator = ':';
#endif

// The non-empty entries of a search path, in order.
std::vector<NativeText> SplitPathList(const NativeText& list)
{
    std::vector<NativeText> entries;
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t end = list.find(kPathListSeparator, start);
        if (end == NativeText::npos) end = list.size();
        if (end > start) entries.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

#if defined(_WIN32)

// The wide form of the UTF-8 text `text`; false when it is not valid UTF-8.
bool WideFromUtf8(const std::string& text, std::wstring& wide)
{
    wide.clear();
    if (text.empty()) return true;
    const int size = static_cast<int>(text.size());
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) return false;
    wide.resize(static_cast<std::size_t>(length));
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(),
                               length) == length;
}

NativeText EnvironmentPath()
{
    const wchar_t* variable = _wgetenv(L"QOR_CATALOG_PATH");
    return variable != nullptr ? variable : L"";
}

#else

NativeText EnvironmentPath()
{
    const char* variable = std::getenv("QOR_CATALOG_PATH");
    return variable != nullptr ? variable : "";
}

#endif

} // namespace

bool PathFromUtf8(const std::string& text, std::filesystem::path& path)
{
#if defined(_WIN32)
    std::wstring wide;
    if (!WideFromUtf8(text, wide)) return false;
    path = std::filesystem::path(wide);
#else
    // POSIX paths are bytes: any text names a path.
    path = std::filesystem::path(text);
#endif
    return true;
}

std::string PathText(const std::filesystem::path& path)
{
#if defined(_WIN32)
    // Not path::u8string, which throws on a wide text that has no UTF-8 form
    // (a lone surrogate); this writes U+FFFD for it.
    const std::wstring& wide = path.native();
    if (wide.empty()) return std::string();
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return "?";
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
#else
    return path.native();
#endif
}

std::vector<std::filesystem::path> SearchFolders(const std::optional<std::string>& pathOverride,
                                                 CatalogDiagnostics& problems)
{
    std::vector<std::filesystem::path> folders;
    if (!pathOverride) {
        for (const NativeText& entry : SplitPathList(EnvironmentPath()))
            folders.emplace_back(entry);
        return folders;
    }
#if defined(_WIN32)
    std::wstring list;
    if (!WideFromUtf8(*pathOverride, list)) {
        problems.Add(
            [&] { return std::string("catalog search path is not valid UTF-8; ignored"); });
        return folders;
    }
#else
    // POSIX folder names are bytes: every text is a list of folders.
    const std::string& list = *pathOverride;
    static_cast<void>(problems);
#endif
    for (const NativeText& entry : SplitPathList(list))
        folders.emplace_back(entry);
    return folders;
}

#if defined(_WIN32)

namespace {

// Closes a handle at the end of a scope.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : m_Handle(handle) {}
    ~FileHandle()
    {
        if (m_Handle != INVALID_HANDLE_VALUE) CloseHandle(m_Handle);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE Get() const { return m_Handle; }

private:
    HANDLE m_Handle;
};

} // namespace

FileRead ReadCatalogFile(const std::filesystem::path& file, std::string& text, const char*& why)
{
    // Nothing there, or a folder: no catalog in this folder. A device (CON,
    // NUL, a pipe) passes this check, and its type on the opened handle tells
    // it from a disk file.
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return FileRead::NotRegular;
    const FileHandle handle(CreateFileW(file.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (handle.Get() == INVALID_HANDLE_VALUE) {
        why = "cannot be opened";
        return FileRead::Failed;
    }
    if (GetFileType(handle.Get()) != FILE_TYPE_DISK) {
        why = "is not a regular file";
        return FileRead::NotRegular;
    }
    LARGE_INTEGER size;
    if (GetFileSizeEx(handle.Get(), &size) &&
        static_cast<unsigned long long>(size.QuadPart) <= kMaxCatalogBytes)
        text.reserve(static_cast<std::size_t>(size.QuadPart));
    char block[16384];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(handle.Get(), block, sizeof block, &got, nullptr)) {
            why = "cannot be read";
            return FileRead::Failed;
        }
        if (got == 0) return FileRead::Read;
        if (got > kMaxCatalogBytes - text.size()) {
            why = kTooLarge.text;
            return FileRead::Failed;
        }
        text.append(block, got);
    }
}

#else

namespace {

// Closes a descriptor at the end of a scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : m_Descriptor(descriptor) {}
    ~FileDescriptor()
    {
        if (m_Descriptor >= 0) close(m_Descriptor);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_Descriptor; }

private:
    int m_Descriptor;
};

} // namespace

FileRead ReadCatalogFile(const std::filesystem::path& file, std::string& text, const char*& why)
{
    // Nothing there: no catalog in this folder. Something that is no regular
    // file is not opened at all; but the check that counts is the one on the
    // opened descriptor, whatever the path names by then.
    struct stat status;
    if (stat(file.c_str(), &status) != 0) return FileRead::NotRegular;
    if (!S_ISREG(status.st_mode)) {
        why = "is not a regular file";
        return FileRead::NotRegular;
    }
    // O_NONBLOCK returns at once from a pipe without a writer (and makes a
    // read that would wait fail instead); O_NOCTTY keeps a terminal from
    // becoming the process's controlling one.
    const FileDescriptor descriptor(
        open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (descriptor.Get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return FileRead::NotRegular;
        why = "cannot be opened";
        return FileRead::Failed;
    }
    if (fstat(descriptor.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        why = "is not a regular file";
        return FileRead::NotRegular;
    }
    if (status.st_size >= 0 && static_cast<unsigned long long>(status.st_size) <= kMaxCatalogBytes)
        text.reserve(static_cast<std::size_t>(status.st_size));
    char block[16384];
    for (;;) {
        const ssize_t got = read(descriptor.Get(), block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            why = "would block the reader";
            return FileRead::NotRegular;
        }
        if (got < 0) {
            why = "cannot be read";
            return FileRead::Failed;
        }
        if (got == 0) return FileRead::Read;
        // The cap is checked block by block, so that a file growing while
        // it is read stays bounded too.
        if (static_cast<std::size_t>(got) > kMaxCatalogBytes - text.size()) {
            why = kTooLarge.text;
            return FileRead::Failed;
        }
        text.append(block, static_cast<std::size_t>(got));
    }
}

#endif

} // namespace qorhost
