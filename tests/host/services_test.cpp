// The host strings, catalogs and trace.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/QORCatalog.h"
#include "host/QORString.h"
#include "host/QORUnicodeString.h"
#include "host/ZNVSysTrace.h"
#include "host/testing/QORHostTesting.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using namespace qorhost::testing;

namespace {

// A folder of its own under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder()
    {
        std::random_device random;
        for (;;) {
            path_ = fs::temp_directory_path() / ("qor_services_" + std::to_string(random()));
            // A result of false means a folder of that name already exists, so another number is
            // tried. The folder is thus a new one, and the destructor removes nothing that was
            // there before.
            if (fs::create_directory(path_)) break;
        }
    }
    ~TempFolder()
    {
        // A destructor must not throw, so a folder that cannot be removed is left behind in
        // silence.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }

    void Write(const std::string& file, const std::string& text) const
    {
        // Creates the folders in between, so that a name such as sub/Nested.rsc works.
        fs::create_directories((path_ / file).parent_path());
        // Binary mode keeps the line ends exactly as the test wrote them. The stream is a
        // temporary, so the file is complete and closed when the function returns.
        std::ofstream(path_ / file, std::ios::binary) << text;
    }

private:
    fs::path path_;
};

// Sets (or, for null, removes) an environment variable of this process.
void SetEnvironment(const char* name, const char* value)
{
#if defined(_WIN32)
    ASSERT_EQ(_putenv_s(name, value != nullptr ? value : ""), 0);
#else
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_EQ(value != nullptr ? setenv(name, value, 1) : unsetenv(name), 0);
#endif
}

// The separator of the folders of a search path: ';' on Windows, where a
// folder can start with a drive letter and colon, ':' elsewhere.
#if defined(_WIN32)
constexpr char kPathListSeparator = ';';
#else
constexpr char kPathListSeparator = ':';
#endif

} // namespace

// ---- strings

TEST(QORString, ConstructorsAndAssignmentCopyTheText)
{
    // The same null as a char* instead of a const char*, so that an overload for either type is
    // covered.
    char* none = nullptr;
    EXPECT_STREQ(QORString().ConvertToChar(), "");
    EXPECT_STREQ(QORString(static_cast<const char*>(nullptr)).ConvertToChar(), "");
    EXPECT_STREQ(QORString(none).ConvertToChar(), "");

    char buffer[] = "shader";
    QORString fromText(buffer);
    buffer[0] = 'X'; // the string owns its copy
    EXPECT_STREQ(fromText.ConvertToChar(), "shader");

    QORString copy(fromText);
    // Different addresses show that the copy has a buffer of its own.
    EXPECT_NE(copy.ConvertToChar(), fromText.ConvertToChar());
    EXPECT_STREQ(copy.ConvertToChar(), "shader");

    QORString assigned("old");
    assigned = fromText;
    EXPECT_STREQ(assigned.ConvertToChar(), "shader");
    // Assigns the string to itself. The text would be lost if the old buffer were freed before it
    // was copied.
    const QORString& self = assigned;
    assigned = self;
    EXPECT_STREQ(assigned.ConvertToChar(), "shader");
}

TEST(QORUnicodeString, KeepsUtf8BytesAndCopies)
{
    EXPECT_STREQ(QORUnicodeString().ConvertToChar(), "");
    EXPECT_STREQ(QORUnicodeString(nullptr).ConvertToChar(), "");
    QORUnicodeString text("gr\xC3\xBCn");
    QORUnicodeString copy(text);
    QORUnicodeString assigned;
    assigned = copy;
    assigned = static_cast<const QORUnicodeString&>(assigned);
    EXPECT_STREQ(assigned.ConvertToChar(), "gr\xC3\xBCn");
    // The text has five bytes but four characters, since the third character takes two bytes.
    EXPECT_EQ(assigned.GetLengthInChar(), 4);
}

TEST(QORUnicodeString, LengthCountsCharacters)
{
    struct Case {
        const char* text;
        int characters;
    };
    // A byte that belongs to no well-formed sequence counts as one character: the three bytes of
    // the surrogate give 3, and the cut sequence before the letter a gives 2 + 1 = 3. That last
    // literal is in two pieces because the hex escape would take the a as another digit.
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xC3\xA9", 1},         // é, two bytes
        {"\xE2\x82\xAC", 1},     // €, three bytes
        {"\xF0\x9F\x98\x80", 1}, // an emoji, four bytes
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 4},
        {"\x80", 1},             // stray continuation byte
        {"\xC0\xAF", 2},         // overlong '/'
        {"\xED\xA0\x80", 3},     // surrogate U+D800
        {"\xF4\x90\x80\x80", 4}, // above U+10FFFF
        {"\xE2\x82", 2},         // truncated sequence
        {"\xE2\x82"
         "a",
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QORUnicodeString(c.text).GetLengthInChar(), c.characters);
    }
}

TEST(QORUnicodeString, ConvertToNumReadsWholeDecimalText)
{
    struct Case {
        const char* text;
        bool converts;
        int value;
    };
    // Blanks around the number are accepted, blanks inside it are not. The limits of int convert
    // and the numbers one beyond them are refused, not clamped or wrapped. A prefix that would
    // convert, as in 42abc, is not enough.
    const Case cases[] = {
        {"42", true, 42},
        {"-17", true, -17},
        {"+5", true, 5},
        {"  12  ", true, 12},
        {"\t7\r\n", true, 7},
        {"007", true, 7},
        {"0", true, 0},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999999", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"abc", false, 0},
        {"42abc", false, 0},
        {"4 2", false, 0},
        {"- 4", false, 0},
        {"0x10", false, 0},
        {"1.5", false, 0},
        {"+", false, 0},
        {"--1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int value = 1234;
        const int converted = QORUnicodeString(c.text).ConvertToNum(&value, "%d");
        EXPECT_EQ(converted != 0, c.converts);
        EXPECT_EQ(value, c.converts ? c.value : 1234); // untouched on failure
    }
}

TEST(QORUnicodeString, ConvertToNumRefusesOtherFormatsAndNulls)
{
    int value = 1234;
    // The text would be a valid hexadecimal number too, so it is the format that is refused. Only
    // the decimal format is tried with success in these tests.
    EXPECT_EQ(QORUnicodeString("42").ConvertToNum(&value, "%x"), 0);
    EXPECT_EQ(QORUnicodeString("42").ConvertToNum(&value, nullptr), 0);
    EXPECT_EQ(QORUnicodeString("42").ConvertToNum(nullptr, "%d"), 0);
    EXPECT_EQ(value, 1234);
}

// ---- catalogs

namespace {

// The host back to its start state before and after a test; the first member
// of a fixture, so it runs before the others are made and after they are gone.
struct HostReset {
    HostReset() { ResetServices(); }
    ~HostReset() { ResetServices(); }
};

// A temporary catalog folder on the search path, the host reset around each
// test, and every trace captured.
class Catalogs : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, so folder_ exists when path_
    // reads it. They go in reverse: the capture, the trace mode and the search path end before the
    // folder is removed, and the last reset comes after that.
    Catalogs() : path_(folder_.Path().u8string()), traceOn_(TraceMode::AllOn) {}

    void Write(const std::string& file, const std::string& text) { folder_.Write(file, text); }

    // Looks a key up through the static call, which loads the catalog itself if needed, so a test
    // can go without a catalog object. A miss returns the text "default"; since an entry could
    // hold that text too, found tells the two apart.
    static std::string Resource(const char* catalog, const char* key, int* found = nullptr)
    {
        QORString result;
        const int hit = QORRscCatalog::BuildResource(catalog, key, result, nullptr, 0, "default");
        if (found != nullptr) *found = hit;
        return result.ConvertToChar();
    }

    // Keeps only the records of the catalog code, so that other traces cannot disturb the counts
    // the tests compare.
    std::vector<TraceRecord> HostRecords() const { return capture_.Records("QORHostCatalog"); }

    HostReset reset_;
    TempFolder folder_;
    ScopedCatalogPath path_;
    ScopedTraceMode traceOn_;
    TraceCapture capture_;
};

} // namespace

TEST_F(Catalogs, LoadThenLookUp)
{
    Write("Render.rsc", "# settings\nQuality = high\n");
    QORRscCatalog catalog;
    EXPECT_NE(catalog.LoadRscCatalog("Render", nullptr), 0);
    int found = 0;
    EXPECT_EQ(Resource("Render", "Quality", &found), "high");
    EXPECT_NE(found, 0);
    EXPECT_EQ(Resource("Render", "Missing", &found), "default");
    EXPECT_EQ(found, 0);
}

TEST_F(Catalogs, FirstLookupLoadsAndCopyOutlivesTheCatalogObject)
{
    Write("Render.rsc", "Quality = high\n");
    EXPECT_EQ(Resource("Render", "Quality"), "high");

    {
        // The catalog object dies at once, but what it loaded belongs to the process and stays
        // until it is unloaded.
        QORRscCatalog().LoadRscCatalog("Render", nullptr);
    }
    Write("Render.rsc", "Quality = low\n");
    EXPECT_EQ(Resource("Render", "Quality"), "high"); // the loaded copy, not the file
}

TEST_F(Catalogs, ReloadAfterUnloadSeesTheEditedFile)
{
    Write("Render.rsc", "Quality = high\n");
    Write("Render.msg", "Title = Old\n");
    QORRscCatalog().LoadRscCatalog("Render", nullptr);
    QORMsgCatalog().LoadMsgCatalog("Render", nullptr, nullptr);
    // Both files change while their catalogs are loaded; it takes the unloads below for the new
    // text to be seen. Resources and messages are unloaded by separate calls.
    Write("Render.rsc", "Quality = low\n");
    Write("Render.msg", "Title = New\n");

    EXPECT_NE(QORRscCatalog::UnloadRscCatalog("Render"), 0);
    EXPECT_NE(QORMsgCatalog::UnloadMsgCatalog("Render"), 0);
    EXPECT_EQ(QORRscCatalog::UnloadRscCatalog("Render"), 0); // nothing loaded any more
    EXPECT_NE(QORRscCatalog().LoadRscCatalog("Render", nullptr), 0);
    EXPECT_EQ(Resource("Render", "Quality"), "low");
    const QORUnicodeString title =
        QORMsgCatalog::BuildMessage("Render", "Title", nullptr, 0, QORUnicodeString(), nullptr);
    EXPECT_STREQ(title.ConvertToChar(), "New");
}

TEST_F(Catalogs, MessagesAndResourcesAreSeparateFiles)
{
    // The literal is split before the e, which the hex escape would otherwise take as a further
    // digit.
    Write("Ui.msg", "Greeting = Gr\xC3\xBC\xC3\x9F"
                    "e\n");
    const QORUnicodeString fallback("none");
    const QORUnicodeString greeting =
        QORMsgCatalog::BuildMessage("Ui", "Greeting", nullptr, 0, fallback, nullptr);
    EXPECT_STREQ(greeting.ConvertToChar(), "Gr\xC3\xBC\xC3\x9F"
                                           "e");
    // Seven bytes, five characters: two of the characters take two bytes each.
    EXPECT_EQ(greeting.GetLengthInChar(), 5);
    EXPECT_STREQ(
        QORMsgCatalog::BuildMessage("Ui", "Other", nullptr, 0, fallback, nullptr).ConvertToChar(),
        "none");
    EXPECT_EQ(Resource("Ui", "Greeting"), "default"); // no Ui.rsc
}

TEST_F(Catalogs, MissingCatalogFailsAndIsRetriedLater)
{
    EXPECT_EQ(QORRscCatalog().LoadRscCatalog("Absent", nullptr), 0);
    EXPECT_EQ(QORMsgCatalog().LoadMsgCatalog("Absent", nullptr, nullptr), 0);
    int found = 1;
    EXPECT_EQ(Resource("Absent", "Key", &found), "default");
    EXPECT_EQ(found, 0);
    ASSERT_FALSE(HostRecords().empty());
    EXPECT_NE(HostRecords().front().text.find("Absent.rsc not found"), std::string::npos);

    // A failed load is not remembered, so the file is found by the next lookup without an unload
    // in between.
    Write("Absent.rsc", "Key = now\n");
    EXPECT_EQ(Resource("Absent", "Key"), "now");
}

TEST_F(Catalogs, FileAbove16MiBIsNotRead)
{
    const std::string entry = "Key = value\n";
    std::string text;
    // The entry has 12 bytes, so the loop stops at 16777224 bytes, 8 above the limit of 16777216.
    while (text.size() <= 16u * 1024u * 1024u)
        text += entry;
    Write("Huge.rsc", text);
    EXPECT_EQ(QORRscCatalog().LoadRscCatalog("Huge", nullptr), 0);
    // The size is the only thing reported: no second record says that the catalog was not found.
    ASSERT_EQ(HostRecords().size(), 1u);
    EXPECT_NE(HostRecords()[0].text.find("larger than 16 MiB"), std::string::npos);
}

TEST_F(Catalogs, DirectoryIsNoCatalog)
{
    // The name fits, but a directory cannot be read as a catalog, so the load must fail as for a
    // missing one.
    fs::create_directory(folder_.Path() / "Folder.rsc");
    EXPECT_EQ(QORRscCatalog().LoadRscCatalog("Folder", nullptr), 0);
}

#if !defined(_WIN32)
TEST_F(Catalogs, PipeIsNoCatalogAndTheNextFolderIsSearched)
{
    // A pipe without a writer: opening it to read would wait for one.
    ASSERT_EQ(mkfifo((folder_.Path() / "Pipe.rsc").c_str(), 0600), 0);
    // A link to the pipe must be judged by what it leads to, not accepted because the link itself
    // is no pipe.
    fs::create_symlink(folder_.Path() / "Pipe.rsc", folder_.Path() / "Linked.rsc");
    TempFolder next;
    next.Write("Linked.rsc", "Key = next\n");
    ScopedCatalogPath path(folder_.Path().u8string() + ":" + next.Path().u8string());
    EXPECT_EQ(QORRscCatalog().LoadRscCatalog("Pipe", nullptr), 0);
    EXPECT_EQ(Resource("Linked", "Key"), "next");
    const std::vector<TraceRecord> records = HostRecords();
    // Pipe gives two records, one for the skipped entry and one because no other folder has the
    // file. Linked gives only the skip, as the search then finds it in the next folder.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_NE(records[0].text.find("Pipe.rsc is not a regular file; skipped"), std::string::npos);
    EXPECT_NE(records[1].text.find("Pipe.rsc not found"), std::string::npos);
    EXPECT_NE(records[2].text.find("Linked.rsc is not a regular file; skipped"), std::string::npos);
}

TEST_F(Catalogs, FileSwappedForAPipeNeverBlocksTheReader)
{
    // Swap.rsc is a link turned between a file and a pipe as fast as it can
    // be, so that some loads see the file when they check and the pipe when
    // they open. A reader that waits there is let go by the watchdog, which
    // opens the pipe for writing; the test then fails.
    const fs::path pipe = folder_.Path() / "pipe", swap = folder_.Path() / "Swap.rsc";
    Write("file", "Key = value\n");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    fs::create_symlink("file", swap);
    std::atomic<bool> done{false};
    std::atomic<int> releases{0};
    std::thread swapper([&] {
        const fs::path next = folder_.Path() / "next";
        for (bool toPipe = true; !done; toPipe = !toPipe) {
            std::error_code ignored;
            // The new link is made under another name and then renamed over Swap.rsc. The rename
            // replaces it in one step, so a load finds either the old or the new target and not a
            // gap.
            fs::create_symlink(toPipe ? "pipe" : "file", next, ignored);
            fs::rename(next, swap, ignored);
        }
    });
    std::thread watchdog([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (std::chrono::steady_clock::now() < deadline) continue;
            // With O_NONBLOCK, opening a pipe for writing fails while nobody has it open for
            // reading. A descriptor therefore means that a load is at the pipe, and opening the
            // other end lets it go on. This starts only after ten seconds, so a run that ends in
            // time is not disturbed.
            const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                ++releases;
                close(writer);
            }
        }
    });
    // Overrides the fixture's mode, so that the 2000 rounds do not pile up records in its capture.
    ScopedTraceMode off(TraceMode::AllOff);
    for (int i = 0; i < 2000; ++i) {
        // Without the unload the first loaded copy would answer all later rounds and the file
        // would not be opened again.
        QORRscCatalog::UnloadRscCatalog("Swap");
        const std::string value = Resource("Swap", "Key");
        // Both answers are right, depending on where the link pointed at that moment: the file
        // gives the value, the pipe counts as no catalog.
        EXPECT_TRUE(value == "value" || value == "default") << value;
    }
    // Both helper threads loop until this is set, so it must come before the joins.
    done = true;
    swapper.join();
    watchdog.join();
    EXPECT_EQ(releases.load(), 0) << "a load waited on the pipe";
}
#endif

TEST_F(Catalogs, SearchFolderThatIsNotUtf8NeverThrows)
{
#if defined(_WIN32)
    // The path of the hook is UTF-8: one that is not is ignored, with a record.
    ScopedCatalogPath path(folder_.Path().u8string() + "\\Jos\xE9");
    int found = 1;
    // The inner check runs inside the outer one, so a single lookup is tested both for its result
    // and for not throwing.
    EXPECT_NO_THROW(EXPECT_EQ(Resource("Any", "Key", &found), "default"));
    EXPECT_EQ(found, 0);
    ASSERT_FALSE(HostRecords().empty());
    EXPECT_NE(HostRecords()[0].text.find("not valid UTF-8"), std::string::npos);
#else
    // POSIX file names are bytes: a folder whose name is no UTF-8 is a folder.
    TempFolder latin1;
    // The byte 0xE9 is a letter in Latin-1, but followed by a slash it begins no valid UTF-8
    // sequence.
    latin1.Write("Jos\xE9/Any.rsc", "Key = found\n");
    ScopedCatalogPath path((latin1.Path() / "Jos\xE9").native());
    EXPECT_NO_THROW(EXPECT_EQ(Resource("Any", "Key"), "found"));
#endif
}

TEST_F(Catalogs, EnvironmentFolderInTheProcessCodePageIsFound)
{
    // "José", as the environment holds it: in the process code page on
    // Windows, in Latin-1 bytes here.
#if defined(_WIN32)
    const fs::path folder = folder_.Path() / L"Jos\u00e9";
    BOOL lossy = FALSE;
    char ansi[MAX_PATH * 4];
    // The flag WC_NO_BEST_FIT_CHARS stops Windows from replacing the accented letter by a similar
    // one, which would name a different folder; such a loss is reported in lossy and skips the
    // test. The length -1 includes the terminating null, so ansi can be used as a C string.
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, folder.c_str(), -1, ansi,
                                           sizeof ansi, nullptr, &lossy);
    if (length <= 0 || lossy) GTEST_SKIP() << "the code page has no \u00e9";
    const std::string variable = ansi;
#else
    const fs::path folder = folder_.Path() / "Jos\xE9";
    const std::string variable = folder.native();
#endif
    fs::create_directory(folder);
    std::ofstream(folder / "Coded.rsc", std::ios::binary) << "Key = found\n";
    // The fixture has set a path of its own, which goes before the environment; null takes it
    // away.
    SetCatalogPath(nullptr);
    SetEnvironment("QOR_CATALOG_PATH", variable.c_str());
    std::string value;
    // A lookup that throws is caught here, so the variable is removed below in either case and
    // does not leak into later tests.
    EXPECT_NO_THROW(value = Resource("Coded", "Key"));
    SetEnvironment("QOR_CATALOG_PATH", nullptr);
    EXPECT_EQ(value, "found");
}

TEST_F(Catalogs, PathLikeNameIsRefusedAndNeverOpened)
{
    // Every file below is where a name would lead if it were taken as a path.
    TempFolder outside;
    outside.Write("Escaped.rsc", "Key = reached\n");
    Write("sub/Nested.rsc", "Key = reached\n");
    Write("a..b.rsc", "Key = reached\n");
    const std::string absolute = (outside.Path() / "Escaped").u8string();
    // Both temporary folders have the same parent, so one step up from the search folder and down
    // again really leads to the file in outside.
    const std::string upward = "../" + outside.Path().filename().u8string() + "/Escaped";
    // The name a..b would be an ordinary file in the search folder, and it exists; it is refused
    // all the same because it contains two dots in a row. The two kinds of slash and the drive
    // colon are refused on each platform, not only where they separate folders.
    const std::string names[] = {absolute, upward, "sub/Nested", "sub\\Nested",
                                 "..",     "a..b", "",           "C:Nested"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        int found = 1;
        EXPECT_EQ(Resource(name.c_str(), "Key", &found), "default");
        EXPECT_EQ(found, 0);
        EXPECT_EQ(QORRscCatalog().LoadRscCatalog(name.c_str(), nullptr), 0);
        EXPECT_EQ(QORMsgCatalog().LoadMsgCatalog(name.c_str(), nullptr, nullptr), 0);
    }
    // A record that a file was not found would mean that the name had been used for a search, so
    // each record has to be a refusal.
    for (const TraceRecord& record : HostRecords())
        EXPECT_NE(record.text.find("refused"), std::string::npos) << record.text;
}

TEST_F(Catalogs, LinesAndEscapesAreRead)
{
    // The file starts with a UTF-8 byte order mark, which must not become part of the first key,
    // and its first line ends in CR LF. A line is split at its first equals sign, and # starts a
    // comment only at the start of a line, after blanks if there are any. Blanks around a value
    // are trimmed, but those written as \s stay. The last line has no line end.
    Write("Format.rsc", "\xEF\xBB\xBF"
                        "First = one\r\n"
                        "   # indented comment\n"
                        "\n"
                        "\t  \n"
                        "Spaced\t=   inner  text  \n"
                        "Equals = a = b\n"
                        "Hash = #not a comment\n"
                        "Empty =\n"
                        "Escapes = back\\\\slash\\nnew\\tline\n"
                        "Edges = \\sboth\\s\n"
                        "Last = no newline");
    struct Case {
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"First", "one"},    {"Spaced", "inner  text"},
        {"Equals", "a = b"}, {"Hash", "#not a comment"},
        {"Empty", ""},       {"Escapes", "back\\slash\nnew\tline"},
        {"Edges", " both "}, {"Last", "no newline"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        int found = 0;
        EXPECT_EQ(Resource("Format", c.key, &found), c.value);
        EXPECT_NE(found, 0);
    }
    // Comments, blank lines and empty values are normal input and leave no record.
    EXPECT_TRUE(HostRecords().empty());
}

TEST_F(Catalogs, MalformedLineIsSkippedWithATraceRecord)
{
    struct Case {
        std::string line;
        const char* reason;
    };
    // The reason is the part of the record that tells one fault from another. The line with the
    // NUL needs its length of 9, because a string made from the bare literal would end at the NUL.
    const Case cases[] = {
        {"no equals sign", "no '='"},
        {" = value", "empty key"},
        {"two words = value", "blank or a backslash"},
        {"back\\slash = value", "blank or a backslash"},
        {"Bad = \\q", "unknown escape"},
        {"Bad = ends in \\", "unknown escape"},
        {"Bad = \xC3", "not valid UTF-8"},
        {"Bad = \xED\xA0\x80", "not valid UTF-8"},
        {std::string("Bad = a\0b", 9), "NUL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A capture for each round, so that the count of one record below covers this round's load
        // only.
        TraceCapture capture;
        // The faulty line is always the second one, hence the :2: in the record. The good lines on
        // both sides show that reading goes on after it.
        Write("Broken.rsc", "Before = 1\n" + c.line + "\nAfter = 2\n");
        // The loaded copy of the round before would hide the rewritten file. In the first round
        // there is nothing to unload, which does no harm.
        QORRscCatalog::UnloadRscCatalog("Broken");
        EXPECT_NE(QORRscCatalog().LoadRscCatalog("Broken", nullptr), 0);
        EXPECT_EQ(Resource("Broken", "Before"), "1");
        EXPECT_EQ(Resource("Broken", "After"), "2");
        EXPECT_EQ(Resource("Broken", "Bad"), "default");
        const std::vector<TraceRecord> records = capture.Records("QORHostCatalog");
        ASSERT_EQ(records.size(), 1u);
        EXPECT_NE(records[0].text.find("Broken.rsc:2: line"), std::string::npos) << records[0].text;
        EXPECT_NE(records[0].text.find(c.reason), std::string::npos) << records[0].text;
    }
}

TEST_F(Catalogs, RepeatedKeyKeepsTheLaterEntry)
{
    Write("Twice.rsc", "Key = first\nKey = second\n");
    EXPECT_EQ(Resource("Twice", "Key"), "second");
    ASSERT_EQ(HostRecords().size(), 1u);
    // The record names the line of the repeat, not that of the entry it replaces.
    EXPECT_NE(HostRecords()[0].text.find("Twice.rsc:2: line repeats a key"), std::string::npos);
}

TEST_F(Catalogs, RecordsOfOneFileAreLimitedAndCountTheRest)
{
    const std::size_t limit = 10, extra = 15;
    std::string text;
    // Writes 25 pairs of lines: a malformed one on each odd line from 1 to 49, an entry for the
    // same key on each even line from 2 to 50.
    for (std::size_t i = 0; i < limit + extra; ++i)
        text += "malformed line\nKey = " + std::to_string(i) + "\n";
    Write("Noisy.rsc", text);
    EXPECT_EQ(Resource("Noisy", "Key"), std::to_string(limit + extra - 1));
    const std::vector<TraceRecord> records = HostRecords();
    // Two groups of ten records, each followed by a line with the number left out: 2 * 10 + 2 =
    // 22. All skipped lines come before all repeats, although the two alternate in the file.
    ASSERT_EQ(records.size(), 2 * limit + 2);
    for (std::size_t i = 0; i < limit; ++i) {
        SCOPED_TRACE(i);
        // The first skipped lines and the first repeats, in file order.
        EXPECT_NE(records[i].text.find(":" + std::to_string(2 * i + 1) + ": line has no '='"),
                  std::string::npos)
            << records[i].text;
        EXPECT_NE(records[limit + 1 + i].text.find(":" + std::to_string(2 * i + 4) +
                                                   ": line repeats a key"),
                  std::string::npos)
            << records[limit + 1 + i].text;
    }
    EXPECT_NE(records[limit].text.find("Noisy.rsc: 15 more skipped lines not reported"),
              std::string::npos)
        << records[limit].text;
    EXPECT_NE(records.back().text.find("Noisy.rsc: 14 more repeated keys not reported"),
              std::string::npos)
        << records.back().text;
}

TEST_F(Catalogs, SearchPathTakesTheFirstFolderHoldingTheFile)
{
    TempFolder first, second;
    first.Write("Other.rsc", "Key = first\n");
    second.Write("Shared.rsc", "Key = second\n");
    first.Write("Shared.rsc", "Key = first\n");
    // Empty entries are skipped, not read as the working folder.
    const std::string separator(1, kPathListSeparator);
    // The folder named second stands before the one named first, so the order of the path decides
    // and not the order in which folders or files were made. The separators at both ends make the
    // empty entries.
    const std::string path = separator + separator + second.Path().u8string() + separator +
                             first.Path().u8string() + separator;
    ScopedCatalogPath override(path);
    EXPECT_EQ(Resource("Shared", "Key"), "second");
    // Only the later folder has this file, so the search must go on past a folder without it.
    EXPECT_EQ(Resource("Other", "Key"), "first");
}

TEST_F(Catalogs, EnvironmentVariableGivesThePathWithoutOverride)
{
    Write("FromEnvironment.rsc", "Key = found\n");
    SetCatalogPath(nullptr);
    SetEnvironment("QOR_CATALOG_PATH", folder_.Path().u8string().c_str());
    EXPECT_EQ(Resource("FromEnvironment", "Key"), "found");
    // Forgets the loaded copy, so that the last lookup has to search again, now with neither an
    // override nor a variable.
    QORRscCatalog::UnloadRscCatalog("FromEnvironment");
    SetEnvironment("QOR_CATALOG_PATH", nullptr);
    EXPECT_EQ(Resource("FromEnvironment", "Key"), "default");
}

TEST_F(Catalogs, ArmedCallThrowsOnceAfterTheSkippedCalls)
{
    Write("Render.rsc", "Key = value\n");
    // The 1 lets one call through: the first lookup answers, the second throws and the third
    // answers again, as the failure is used up.
    ThrowOnServiceCall(ServiceCall::BuildResource, 1);
    EXPECT_EQ(Resource("Render", "Key"), "value");
    EXPECT_THROW(Resource("Render", "Key"), std::runtime_error);
    EXPECT_EQ(Resource("Render", "Key"), "value");
}

TEST_F(Catalogs, CallLogRecordsCatalogKeyAndExtra)
{
    Write("Ui.msg", "Title = T\n");
    ServiceCallLog log;
    QORString extra;
    QORMsgCatalog::BuildMessage("Ui", "Title", nullptr, 0, QORUnicodeString(), &extra);
    QORMsgCatalog::UnloadMsgCatalog("Ui");
    const std::vector<ServiceCallRecord> calls = log.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].call, ServiceCall::BuildMessage);
    EXPECT_EQ(calls[0].catalog, "Ui");
    EXPECT_EQ(calls[0].key, "Title");
    // The log keeps the pointer that was passed, so the caller's own variable can be recognised by
    // its address. A call without such an argument is logged with null.
    EXPECT_EQ(calls[0].extra, &extra);
    EXPECT_EQ(calls[1].call, ServiceCall::UnloadMsgCatalog);
    EXPECT_EQ(calls[1].extra, nullptr);
}

TEST_F(Catalogs, ConcurrentLookupsAndUnloadsAgree)
{
    Write("Shared.rsc", "Key = value\n");
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&wrong, t] {
            for (int i = 0; i < 200; ++i) {
                // One thread keeps unloading the catalog while all eight look the key up. Each
                // lookup must then use the loaded copy or load it again, and must not see a state
                // in between.
                if (t == 0) QORRscCatalog::UnloadRscCatalog("Shared");
                // The threads only count their wrong answers; the check is made once, after the
                // joins.
                if (Resource("Shared", "Key") != "value") ++wrong;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// ---- trace

namespace {

// Tells whether a trace of this name is on: the create call leaves the handle null when it is off.
// The destroy call is made in both cases and must leave the handle null. The answer is a word so
// that a failed comparison can be read.
std::string Created(const char* name)
{
    ZNVSysTrace* trace = nullptr;
    ZNVSysTraceCreate__(&trace, name);
    const bool on = trace != nullptr;
    ZNVSysTraceDestroy__(&trace);
    EXPECT_EQ(trace, nullptr);
    return on ? "on" : "off";
}

class Trace : public ::testing::Test {
protected:
    Trace() { ResetServices(); }
    ~Trace() override
    {
        // A variable left set would switch traces on in the tests that follow.
        SetEnvironment("ZNV_TRACE", nullptr);
        ResetServices();
    }
};

} // namespace

TEST_F(Trace, OnWhenListedInTheEnvironment)
{
    struct Case {
        const char* variable; // null: unset
        const char* name;
        const char* expected;
    };
    // Names are separated by commas or semicolons, with blanks allowed, and are compared as a
    // whole: a listed name that is only the beginning of the trace name does not switch it on, nor
    // the other way round.
    const Case cases[] = {
        {nullptr, "QORMoxConfiguration", "off"},
        {"QORMoxConfiguration", "QORMoxConfiguration", "on"},
        {"Other, QORMoxConfiguration;Third", "QORMoxConfiguration", "on"},
        {"QORMoxConfiguration", "QORMox", "off"},
        {"QORMox", "QORMoxConfiguration", "off"},
        {"all", "Anything", "on"},
        {"", "QORMoxConfiguration", "off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable ? c.variable : "(unset)") + " / " + c.name);
        // The variable changes between rounds, so it has to be read at each creation and not once
        // for the process.
        SetEnvironment("ZNV_TRACE", c.variable);
        EXPECT_EQ(Created(c.name), c.expected);
    }
    EXPECT_EQ(Created(nullptr), "off");
}

TEST_F(Trace, ForcedModeOverridesTheEnvironment)
{
    SetEnvironment("ZNV_TRACE", "all");
    {
        // Forced off wins over a variable that switches all traces on; further down, forced on
        // works with no variable at all.
        ScopedTraceMode off(TraceMode::AllOff);
        EXPECT_EQ(Created("QORMoxConfiguration"), "off");
    }
    SetEnvironment("ZNV_TRACE", nullptr);
    ScopedTraceMode on(TraceMode::AllOn);
    EXPECT_EQ(Created("QORMoxConfiguration"), "on");
}

TEST_F(Trace, CapturedRecordIsFormattedLikePrintf)
{
    ScopedTraceMode on(TraceMode::AllOn);
    TraceCapture capture;
    ZNVSysTrace* trace = nullptr;
    ZNVSysTraceCreate__(&trace, "QORMoxConfiguration");
    ASSERT_NE(trace, nullptr);
    // The result is the number of bytes written, here the 29 of "Value Key found in Render (3)". A
    // null format gives -1 and no record, which the count of records below confirms.
    EXPECT_EQ(trace->Info("Value %s found in %s (%d)", "Key", "Render", 3), 29);
    EXPECT_EQ(trace->Info(nullptr), -1);
    // A wide character with no encoding in the "C" locale the test runs in: a
    // formatting error, so nothing is written. The Windows C runtime has no
    // such error there: its "C" locale writes a wide character below 256 as
    // the one byte of that code.
#if defined(_WIN32)
    EXPECT_EQ(trace->Info("%ls", L"\u00e9"), 1);
    const std::vector<std::string> texts = {"Value Key found in Render (3)", "\xE9"};
#else
    EXPECT_EQ(trace->Info("%ls", L"\u00e9"), -1);
    const std::vector<std::string> texts = {"Value Key found in Render (3)"};
#endif
    ZNVSysTraceDestroy__(&trace);
    const std::vector<TraceRecord> records = capture.Records();
    ASSERT_EQ(records.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(records[i].trace, "QORMoxConfiguration");
        EXPECT_EQ(records[i].text, texts[i]);
    }
}

TEST_F(Trace, LongRecordIsCutBeforeAWholeCharacter)
{
    const int limit = ZNVSysTrace::kMaxRecordBytes;
    struct Case {
        std::string text;
        std::size_t kept;
    };
    const std::string euro = "\xE2\x82\xAC";
    // The texts are exactly at the limit, 7 bytes over it, with a three-byte character across the
    // limit, and with that character ending just at the limit. In the last one only the b after it
    // is cut.
    const Case cases[] = {
        {std::string(static_cast<std::size_t>(limit), 'a'), static_cast<std::size_t>(limit)},
        {std::string(static_cast<std::size_t>(limit) + 7, 'a'), static_cast<std::size_t>(limit)},
        // The euro sign would take bytes limit-1..limit+1: it is dropped whole.
        {std::string(static_cast<std::size_t>(limit) - 1, 'a') + euro,
         static_cast<std::size_t>(limit) - 1},
        {std::string(static_cast<std::size_t>(limit) - 3, 'a') + euro + "b",
         static_cast<std::size_t>(limit)},
    };
    ScopedTraceMode on(TraceMode::AllOn);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        TraceCapture capture;
        ZNVSysTrace* trace = nullptr;
        ZNVSysTraceCreate__(&trace, "Long");
        // The result is the length after the cut, not the length the whole text would have had, as
        // snprintf would give.
        EXPECT_EQ(trace->Info("%s", c.text.c_str()), static_cast<int>(c.kept));
        ZNVSysTraceDestroy__(&trace);
        ASSERT_EQ(capture.Records().size(), 1u);
        EXPECT_EQ(capture.Records()[0].text, c.text.substr(0, c.kept));
    }
}

TEST_F(Trace, StandardErrorGetsOneLinePerRecord)
{
    ScopedTraceMode on(TraceMode::AllOn);
    ZNVSysTrace* trace = nullptr;
    ZNVSysTraceCreate__(&trace, "QORMoxConfiguration");
    ::testing::internal::CaptureStderr();
    trace->Info("first\nsecond");
    trace->Info("third");
    const std::string written = ::testing::internal::GetCapturedStderr();
    ZNVSysTraceDestroy__(&trace);
    // The line break inside the first record is written as a backslash and an n, so one record
    // stays one line. Each line starts with the name of its trace.
    EXPECT_EQ(written, "QORMoxConfiguration: first\\nsecond\nQORMoxConfiguration: third\n");
}

TEST_F(Trace, StandardErrorWritesControlCharactersAsEscapes)
{
    struct Case {
        const char* text;
        const char* written;
    };
    const Case cases[] = {
        {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        {"\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
        {"tab\tkept", "tab\tkept"},
        // Printable UTF-8 as it is, up to four bytes; U+00A0 is no control.
        {"~ \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xC2\xA0",
         "~ \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xC2\xA0"},
        // The C1 controls, CSI and OSC among them, as the characters they are.
        {"\xC2\x9B"
         "2J \xC2\x9D"
         "0;t \xC2\x80\xC2\x9F",
         "\\u009b2J \\u009d0;t \\u0080\\u009f"},
        // Bytes that are not UTF-8, each on its own: a raw CSI, a stray
        // continuation byte, an overlong '/', a surrogate, a cut sequence.
        {"\x9B"
         "2J \x80 \xC0\xAF \xED\xA0\x80 \xE2\x82",
         "\\x9b2J \\x80 \\xc0\\xaf \\xed\\xa0\\x80 \\xe2\\x82"},
        {"\xFF\xC2", "\\xff\\xc2"}, // a lead byte at the very end
    };
    ScopedTraceMode on(TraceMode::AllOn);
    ZNVSysTrace* trace = nullptr;
    ZNVSysTraceCreate__(&trace, "T");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        ::testing::internal::CaptureStderr();
        trace->Info("%s", c.text);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string("T: ") + c.written + "\n");
    }
    ::testing::internal::CaptureStderr();
    // The record must be written by its formatted length; code that looked for the terminating NUL
    // would stop after the a.
    trace->Info("a%cb", 0); // a NUL inside the record
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "T: a\\x00b\n");
    ZNVSysTraceDestroy__(&trace);
}

// A catalog name quoted in a record reaches the terminal escaped, a raw
// 0x9B (refused as not UTF-8) as a byte and U+009B, U+009D as characters.
TEST_F(Trace, CatalogNamesInRecordsCannotSteerTheTerminal)
{
    ScopedTraceMode on(TraceMode::AllOn);
    ::testing::internal::CaptureStderr();
    QORString value;
    // This name is not UTF-8 and is refused, but the record quotes it; the name in the next call
    // is valid UTF-8 and holds the same kind of control as whole characters.
    QORRscCatalog::BuildResource("Raw\x9B"
                                 "2J",
                                 "Key", value, nullptr, 0, QORString());
    QORRscCatalog::BuildResource("C1\xC2\x9B"
                                 "2J\xC2\x9D",
                                 "Key", value, nullptr, 0, QORString());
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("\"Raw\\x9b2J\" refused"), std::string::npos) << written;
    EXPECT_NE(written.find("C1\\u009b2J\\u009d"), std::string::npos) << written;
    // The byte 0xC2 leads both C1 controls in UTF-8, so finding none of the three bytes shows that
    // neither form came through raw.
    EXPECT_EQ(written.find_first_of("\x9B\x9D\xC2"), std::string::npos) << written;
}

TEST_F(Trace, NullHandlesAreHarmlessAndCreateOverwrites)
{
    ZNVSysTraceCreate__(nullptr, "QORMoxConfiguration");
    ZNVSysTraceDestroy__(nullptr);
    ZNVSysTrace* trace = nullptr;
    ZNVSysTraceDestroy__(&trace);
    EXPECT_EQ(trace, nullptr);

    // Create overwrites a handle it is given without releasing it: the
    // caller still owns the first one.
    ScopedTraceMode on(TraceMode::AllOn);
    ZNVSysTraceCreate__(&trace, "First");
    // Keeps the first handle, which the next creation overwrites; without this copy nothing could
    // destroy it.
    ZNVSysTrace* first = trace;
    ZNVSysTraceCreate__(&trace, "Second");
    EXPECT_NE(trace, first);
    // The capture starts after both traces were created and still has to receive what an open
    // trace writes.
    TraceCapture capture;
    first->Info("still usable");
    ZNVSysTraceDestroy__(&first);
    ZNVSysTraceDestroy__(&trace);
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_EQ(capture.Records()[0].trace, "First");
}
