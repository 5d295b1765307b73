// Output files: written under a fresh temporary name beside the final file
// and renamed into place; nothing else is touched, nothing is left behind on
// a failure or a stopping signal, and a replaced file keeps its mode. New
// files are created only where nothing, not even a link, holds the name.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolTesting.h"
#include "moxpreview/images/OutputFile.h"

#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using moxpreview::CreateNewFile;
using moxpreview::WriteFileAtomically;
using namespace tool_testing;

// Must stay longer than the 1000-byte file size limits set further down: with 3000 bytes those
// writes stop part way, while a shorter image would simply succeed.
const std::vector<unsigned char> kImage(3000, 'x');

std::string Text(const std::vector<unsigned char>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(OutputFile, APlantedLinkOrFileAtAnOldTemporaryNameIsLeftAlone)
{
    TempFolder folder;
    folder.Write("victim", "victim");
    folder.Write("out.png.partial", "old partial");
    // The link leads to an existing file, so a write that opened this name would follow it and
    // overwrite the victim.
    fs::create_symlink(folder / "victim", folder / "out.pfm.partial");
    for (const std::string name : {"out.png", "out.pfm"})
        EXPECT_EQ(WriteFileAtomically(folder / name, kImage), "") << name;
    EXPECT_EQ(ReadFile(folder / "victim"), "victim");
    EXPECT_EQ(ReadFile(folder / "out.png.partial"), "old partial");
    EXPECT_TRUE(fs::is_symlink(folder / "out.pfm.partial"));
    // A rename puts a plain file at the final name; had the planted link been renamed into place
    // instead, out.pfm would now be a link to the victim.
    EXPECT_FALSE(fs::is_symlink(folder / "out.pfm"));
    EXPECT_EQ(ReadFile(folder / "out.pfm"), Text(kImage));
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"out.pfm", "out.pfm.partial", "out.png",
                                                        "out.png.partial", "victim"}));
}

TEST(OutputFile, ALinkStaysALinkAndItsTargetIsReplaced)
{
    TempFolder folder;
    fs::create_directories(folder / "elsewhere");
    folder.Write("elsewhere/real.png", "old");
    // The link's text is relative, so it has to be resolved against the folder that holds the
    // link, not against the working directory.
    fs::create_symlink("elsewhere/real.png", folder / "link.png");
    EXPECT_EQ(WriteFileAtomically(folder / "link.png", kImage), "");
    EXPECT_TRUE(fs::is_symlink(folder / "link.png"));
    EXPECT_EQ(ReadFile(folder / "elsewhere/real.png"), Text(kImage));
    // The temporary was made beside the target, and is gone.
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"elsewhere", "link.png"}));
    EXPECT_EQ(fs::directory_iterator(folder / "elsewhere")->path().filename(), "real.png");
}

TEST(OutputFile, NamesUpToTheFileNameLimitWork)
{
    TempFolder folder;
    // 251 + 4 = 255 bytes, the longest name common file systems take. A temporary name made by
    // adding a suffix to this one would be too long, and the write would fail.
    const std::string name = std::string(251, 'n') + ".png";
    EXPECT_EQ(WriteFileAtomically(folder / name, kImage), "");
    EXPECT_EQ(folder.Files(), std::vector<std::string>{name});
}

TEST(OutputFile, FailuresNameThePathAndTheReasonAndLeaveNothing)
{
    TempFolder folder;
    fs::create_directories(folder / "folder");
    folder.Write("folder/inside", "x");
    // The reasons are the system's own texts for ENOENT and EISDIR, so the expected messages
    // depend on the platform's wording.
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {folder / "no/such/out.png", "No such file or directory"},
        {folder / "folder", "Is a directory"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WriteFileAtomically(c.path, kImage), "cannot write " + c.path + ": " + c.reason);
        // Checked after each case, so a temporary left beside the folder would be reported with
        // the path that caused it.
        EXPECT_EQ(folder.Files(), std::vector<std::string>{"folder"}) << c.path;
    }
}

TEST(OutputFile, LinksThatGoRoundFailAndStayLinks)
{
    TempFolder folder;
    // Two shapes of loop: a link to itself, and a pair that lead to each other. Neither ever
    // reaches a file, so there is no target to write beside.
    fs::create_symlink("self.png", folder / "self.png");
    fs::create_symlink("b.png", folder / "a.png");
    fs::create_symlink("a.png", folder / "b.png");
    for (const std::string name : {"self.png", "a.png"}) {
        EXPECT_EQ(WriteFileAtomically(folder / name, kImage),
                  "cannot write " + (folder / name) + ": Too many levels of symbolic links");
        EXPECT_TRUE(fs::is_symlink(folder / name)) << name;
    }
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"a.png", "b.png", "self.png"}));
}

TEST(OutputFile, ANewFileIsCreatedOnlyWhereNothingHoldsItsName)
{
    TempFolder folder;
    fs::create_directories(folder / "outside");
    fs::create_directories(folder / "taken.rsc");
    folder.Write("outside/victim.rsc", "victim");
    folder.Write("file.rsc", "old");
    fs::create_symlink(folder / "outside/victim.rsc", folder / "link.rsc");
    // A test that follows links, as fs::exists does, reports this name as free, and creating a
    // file through it would make outside/absent.rsc. The link itself must count as holding the
    // name.
    fs::create_symlink(folder / "outside/absent.rsc", folder / "dangling.rsc");
    const std::vector<std::string> before = folder.Files();
    for (const std::string name : {"file.rsc", "link.rsc", "dangling.rsc", "taken.rsc"}) {
        const auto result = CreateNewFile(folder.Path().string(), name, kImage);
        // The flag tells a name that is already held apart from other failures; the next test
        // expects it false for bad names and a missing folder.
        EXPECT_TRUE(result.taken) << name;
        EXPECT_EQ(result.error, "cannot write " + (folder / name) + ": File exists");
    }
    EXPECT_EQ(folder.Files(), before);
    EXPECT_EQ(ReadFile(folder / "file.rsc"), "old");
    EXPECT_EQ(ReadFile(folder / "outside/victim.rsc"), "victim");
    EXPECT_FALSE(fs::exists(folder / "outside/absent.rsc"));
    EXPECT_EQ(fs::directory_iterator(folder / "outside")->path().filename(), "victim.rsc");

    const auto created = CreateNewFile(folder.Path().string(), "new.rsc", kImage);
    EXPECT_FALSE(created.taken);
    EXPECT_EQ(created.error, "");
    EXPECT_EQ(ReadFile(folder / "new.rsc"), Text(kImage));
    EXPECT_FALSE(fs::is_symlink(folder / "new.rsc"));
}

TEST(OutputFile, ANewFileNeedsOneNameInAFolderThatExists)
{
    TempFolder folder;
    // A name with a slash, the parent folder and an empty name are refused as EINVAL, whereas a
    // good name in a missing folder gives ENOENT. The message joins folder and name even when the
    // name is refused.
    const struct {
        std::string folder;
        std::string name;
        std::string error;
    } cases[] = {
        {folder.Path().string(), "a/b.rsc",
         "cannot write " + (folder / "a/b.rsc") + ": Invalid argument"},
        {folder.Path().string(), "..", "cannot write " + (folder / "..") + ": Invalid argument"},
        {folder.Path().string(), "", "cannot write " + (folder / "") + ": Invalid argument"},
        {folder / "missing", "new.rsc",
         "cannot write " + (folder / "missing/new.rsc") + ": No such file or directory"},
    };
    for (const auto& c : cases) {
        const auto result = CreateNewFile(c.folder, c.name, kImage);
        EXPECT_FALSE(result.taken) << c.name;
        EXPECT_EQ(result.error, c.error);
    }
    EXPECT_TRUE(folder.Files().empty());
}

#if !defined(_WIN32)

TEST(OutputFile, DevicesAreWrittenThrough)
{
    // Renaming a finished file over a device would put a regular file in its place, so the bytes
    // have to go into the device itself. The check for a character device below would notice the
    // swap.
    EXPECT_EQ(WriteFileAtomically("/dev/null", kImage), "");
    struct stat info {};
    ASSERT_EQ(stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

// Follows links, and the mask drops the file type bits but keeps setuid, setgid and sticky beside
// the permissions. If stat fails, the test is marked failed and the result is 0.
mode_t Mode(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(OutputFile, AReplacedFileKeepsItsModeAndANewOneFollowsTheUmask)
{
    TempFolder folder;
    folder.Write("kept.png", "old");
    // 0640 differs from the 0644 a new file gets under the umask below, so a mode that was not
    // carried over shows up.
    ASSERT_EQ(chmod((folder / "kept.png").c_str(), 0640), 0);
    // The umask belongs to the whole process, so it is fixed for the two writes and then put back.
    // A new file gets 0666 without the bits of 022, which is 0644.
    const mode_t umaskBefore = umask(022);
    EXPECT_EQ(WriteFileAtomically(folder / "kept.png", kImage), "");
    EXPECT_EQ(WriteFileAtomically(folder / "new.png", kImage), "");
    umask(umaskBefore);
    EXPECT_EQ(Mode(folder / "kept.png"), 0640u);
    EXPECT_EQ(Mode(folder / "new.png"), 0644u);
}

// A read-only file is not replaced behind its owner's back: refused, itself
// or through a link, before anything is produced, unless replacing is asked
// for; then it keeps its mode. (The mode decides, so this holds for root.)
TEST(OutputFile, AReadOnlyFileIsRefusedUnlessReplacingIsAsked)
{
    TempFolder folder;
    folder.Write("locked.png", "old");
    ASSERT_EQ(chmod((folder / "locked.png").c_str(), 0444), 0);
    fs::create_symlink("locked.png", folder / "link.png");
    for (const std::string name : {"locked.png", "link.png"}) {
        bool produced = false;
        const std::string path = folder / name;
        // The callback would run only to produce the bytes, so the flag staying false shows that
        // the refusal came first. For the link, the message names the link's path and not its
        // target's.
        EXPECT_EQ(WriteFileAtomically(path, [&](moxpreview::ByteSink&) { produced = true; }),
                  "cannot write " + path + ": the file is read-only (--force replaces it)");
        EXPECT_FALSE(produced) << name;
    }
    EXPECT_EQ(ReadFile(folder / "locked.png"), "old");
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"link.png", "locked.png"}));
    EXPECT_EQ(WriteFileAtomically(folder / "link.png", kImage, moxpreview::ReadOnlyTarget::Replace),
              "");
    EXPECT_EQ(ReadFile(folder / "locked.png"), Text(kImage));
    EXPECT_EQ(Mode(folder / "locked.png"), 0444u);
}

// A file size limit stands in for a full disk: the write fails part way.
class FileSizeLimit {
public:
    // Lowers only the soft limit. The hard limit stays as it was, so the destructor can raise the
    // soft one again without special rights.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &before_);
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &before_); }

private:
    rlimit before_{};
};

TEST(OutputFile, AFailedWriteThroughALinkKeepsTheLinkAndTheOldTarget)
{
    TempFolder folder;
    folder.Write("real.png", "old");
    fs::create_symlink(folder / "real.png", folder / "link.png");
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG instead,
    // which is the "File too large" expected below.
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    std::string error;
    {
        // The limit holds for every file the process writes, so the inner scope lifts it before
        // the signal's handling is restored and the results are checked.
        FileSizeLimit limit(1000);
        error = WriteFileAtomically(folder / "link.png", kImage);
    }
    signal(SIGXFSZ, previous);
    EXPECT_EQ(error, "cannot write " + (folder / "link.png") + ": File too large");
    EXPECT_TRUE(fs::is_symlink(folder / "link.png"));
    EXPECT_EQ(ReadFile(folder / "real.png"), "old");
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"link.png", "real.png"}));
}

// Raises the stopping signal from inside a write: the child's file size
// limit makes the kernel send SIGXFSZ part way through, and this handler
// turns it into the signal under test.
int stopSignal = 0;
extern "C" void RaiseStopSignal(int) { raise(stopSignal); }

TEST(OutputFile, AStoppingSignalDuringTheWriteRemovesTheTemporary)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        TempFolder folder;
        // The signal has to end a process, so a child takes it and the parent examines how it died
        // and what it left.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Set before the handler is installed, since the handler reads it.
            stopSignal = signal;
            ::signal(SIGXFSZ, RaiseStopSignal);
            const rlimit limit{1000, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &limit);
            WriteFileAtomically(folder / "out.png", kImage);
            // Reached only if the signal did not end the child; the parent then sees a normal exit
            // and fails the test. _exit runs no destructors, so the child does not destroy its
            // copy of the parent's folder object.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Removing the temporary and exiting normally is not enough: the child must still die of
        // the very signal it was sent.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
        EXPECT_TRUE(folder.Files().empty()) << signal;
    }
}

#endif

} // namespace
