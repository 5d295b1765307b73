// Hierarchical configuration lookup and reload over real catalog files.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "configuration/QORMoxConfiguration.h"
#include "host/testing/QORHostTesting.h"
#include "tests/configuration/CatalogFolder.h"

using namespace qorhost::testing;
using QORMoxConfiguration::GetHierarchicalValue;
using QORMoxConfiguration::HierarchicalReload;
using Texts = std::vector<std::string>;

namespace {

// The host back to its start state before and after a test.
struct HostReset {
    // The same reset at both ends means a test neither inherits loaded catalogs or settings from
    // the test before it nor leaves its own behind, even when it ends early on a failed ASSERT.
    HostReset() { ResetServices(); }
    ~HostReset() { ResetServices(); }
};

// A temporary folder of catalogs on the search path, every trace on and
// captured, and the catalog calls logged.
class Configuration : public ::testing::Test {
protected:
    // folder_ is declared before path_, so it is already built when Path() is called here.
    Configuration() : path_(folder_.Path()), traceOn_(TraceMode::AllOn) {}

    // Writes `name`.rsc, and `name`.msg when `messages` is given.
    void Write(const std::string& name, const std::string& resources,
               const char* messages = nullptr)
    {
        // Passing nullptr leaves the .msg file alone, while an empty string writes an empty one.
        // The reload tests pass "" so that there is a message catalog to load.
        folder_.Write(name + ".rsc", resources);
        if (messages != nullptr) folder_.Write(name + ".msg", messages);
    }

    // The texts of the records on the trace "QORMoxConfiguration".
    Texts Records() const
    {
        // The capture keeps everything since the test began, so a second call returns the earlier
        // records again, followed by the new ones.
        Texts texts;
        for (const TraceRecord& record : capture_.Records("QORMoxConfiguration"))
            texts.push_back(record.text);
        return texts;
    }

    // The catalogs named by the logged calls of kind `call`, in order.
    Texts Catalogs(ServiceCall call, const char* key = nullptr) const
    {
        // A null key matches calls with whatever key. Repeated names are kept, so a caller can
        // check how often a catalog was asked as well as in which order.
        Texts names;
        for (const ServiceCallRecord& record : log_.Calls())
            if (record.call == call && (key == nullptr || record.key == key))
                names.push_back(record.catalog);
        return names;
    }

    // Looks up a text through the QORString overload. The output starts as "unchanged", so getting
    // that word back shows that the lookup wrote nothing.
    std::string Resource(const char* catalog, const char* key, HRESULT* status = nullptr)
    {
        QORString value("unchanged");
        // The status is kept in its own variable before the output is read, so callers can check
        // both from one lookup.
        const HRESULT result = GetHierarchicalValue(catalog, key, value);
        if (status != nullptr) *status = result;
        return value.ConvertToChar();
    }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse, so the log, the captures and the search path are gone before the folder is removed,
    // and the host reset comes last.
    HostReset reset_;
    CatalogFolder folder_;
    ScopedCatalogPath path_;
    ScopedTraceMode traceOn_;
    TraceCapture capture_;
    ServiceCallLog log_;
};

} // namespace

TEST_F(Configuration, KeyInFirstCatalogReadsNoParent)
{
    // Both catalogs hold Quality with different values, so reading the parent by mistake would
    // give "low".
    Write("Child", "Quality = high\nInheritsFrom = Parent\n");
    Write("Parent", "Quality = low\n");
    // The status starts at the opposite of the expected result here and in the tests below, so a
    // status that was not set cannot pass.
    HRESULT status = E_FAIL;
    EXPECT_EQ(Resource("Child", "Quality", &status), "high");
    EXPECT_EQ(status, S_OK);
    EXPECT_EQ(Records(), Texts({"Value Quality found in Child"}));
    // A key found in the first catalog must not even cause the parent link to be read.
    EXPECT_EQ(Catalogs(ServiceCall::BuildResource, "InheritsFrom"), Texts());
    EXPECT_EQ(Catalogs(ServiceCall::BuildResource), Texts({"Child"}));
}

TEST_F(Configuration, KeyOnlyInGrandparentIsFoundThere)
{
    Write("Child", "InheritsFrom = Parent\n");
    Write("Parent", "InheritsFrom = Grandparent\n");
    Write("Grandparent", "Quality = best\n");
    HRESULT status = E_FAIL;
    EXPECT_EQ(Resource("Child", "Quality", &status), "best");
    EXPECT_EQ(status, S_OK);
    // A "continuing" record names the catalog tried next, not the one that lacked the key. Two
    // steps up therefore give two such records before the "found" one.
    EXPECT_EQ(Records(), Texts({"Value Quality not found, continuing in Parent",
                                "Value Quality not found, continuing in Grandparent",
                                "Value Quality found in Grandparent"}));
}

TEST_F(Configuration, KeyMissingEverywhereFailsAndLeavesEveryOutput)
{
    // Both catalogs get a message file too, so the message lookup below fails for want of the key
    // and not for want of a catalog.
    Write("Child", "InheritsFrom = Parent\n", "Other = x\n");
    Write("Parent", "Other = y\n", "Other = y\n");
    const Texts continuation = {"Value Missing not found, continuing in Parent"};

    HRESULT status = S_OK;
    EXPECT_EQ(Resource("Child", "Missing", &status), "unchanged");
    EXPECT_LT(status, 0);
    EXPECT_EQ(Records(), continuation);

    // The integer and message overloads walk the same chain and must also leave their outputs as
    // they were.
    int number = 7;
    EXPECT_EQ(GetHierarchicalValue("Child", "Missing", number), E_FAIL);
    EXPECT_EQ(number, 7);

    QORUnicodeString message("unchanged");
    EXPECT_EQ(GetHierarchicalValue("Child", "Missing", message, nullptr), E_FAIL);
    EXPECT_STREQ(message.ConvertToChar(), "unchanged");
    // Three lookups have run by now, each adding one continuation record. Parent names no further
    // catalog, so the final failure adds no record of its own.
    EXPECT_EQ(Records(), Texts(3, continuation[0]));
}

TEST_F(Configuration, MissingFirstCatalogFailsWithoutRecords)
{
    // No file was written, so there is neither a value nor a parent link to follow, and no step to
    // report.
    EXPECT_EQ(Resource("Nowhere", "Key"), "unchanged");
    EXPECT_EQ(Records(), Texts());
}

TEST_F(Configuration, EmptyMessageContinuesAndExtraReachesOnlyTheFirstCatalog)
{
    // Child does have the key Title, but with an empty text. The message lookup treats that as not
    // found and moves on to Parent.
    Write("Child", "InheritsFrom = Parent\n", "Title =\n");
    // The literal is split before the "e" because a hexadecimal escape takes as many hex digits as
    // follow: \x9Fe would be read as one escape, too large for a char.
    Write("Parent", "",
          "Title = Gr\xC3\xBC\xC3\x9F"
          "e\n");
    QORString extra("caller's");
    QORUnicodeString message;
    EXPECT_EQ(GetHierarchicalValue("Child", "Title", message, &extra), S_OK);
    EXPECT_STREQ(message.ConvertToChar(), "Gr\xC3\xBC\xC3\x9F"
                                          "e");
    EXPECT_STREQ(extra.ConvertToChar(), "caller's");
    EXPECT_EQ(Records(), Texts({"Value Title not found, continuing in Parent",
                                "Value Title found in Parent"}));
    // Addresses are compared, not texts. The first BuildMessage call must get the caller's own
    // object and the call for Parent a null pointer.
    std::vector<const void*> extras;
    for (const ServiceCallRecord& call : log_.Calls())
        if (call.call == ServiceCall::BuildMessage) extras.push_back(call.extra);
    EXPECT_EQ(extras, (std::vector<const void*>{&extra, nullptr}));
    // The parent is taken from the resource catalog, not the message catalog.
    EXPECT_EQ(Catalogs(ServiceCall::BuildResource, "InheritsFrom"), Texts({"Child"}));
}

TEST_F(Configuration, IntegerValueConvertsOrFails)
{
    // "Trailing" guards against a conversion that stops at the first letter and returns 42. "Huge"
    // is 99999999999, beyond the 2147483647 that a 32-bit int can hold. Inherited is absent here,
    // so it has to be converted from the text found in Base.
    Write("Numbers", "Answer = 42\nNegative = -3\nLetters = abc\nTrailing = 42abc\n"
                     "Huge = 99999999999\nInheritsFrom = Base\n");
    Write("Base", "Inherited = 8\n");
    struct Case {
        const char* key;
        HRESULT status;
        int value;
    };
    // The failing rows expect -1, the value the output starts with below, so they check that a
    // failed conversion leaves the number alone. Negative uses -3 to stay distinct from that start
    // value.
    const Case cases[] = {
        {"Answer", S_OK, 42},    {"Negative", S_OK, -3},   {"Inherited", S_OK, 8},
        {"Letters", E_FAIL, -1}, {"Trailing", E_FAIL, -1}, {"Huge", E_FAIL, -1},
        {"Missing", E_FAIL, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        int value = -1;
        EXPECT_EQ(GetHierarchicalValue("Numbers", c.key, value), c.status);
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(Configuration, TraceOffGivesTheSameResults)
{
    Write("Child", "Own = 1\nInheritsFrom = Parent\n", "Title =\n");
    Write("Parent", "Far = 2\n", "Title = T\n");
    // Each status is taken before the output is read: the lookup replaces it.
    auto lookUpAll = [] {
        // Everything a round produces goes into one string, so that two whole runs can be compared
        // at once. When its lookups succeed, the round for "Own" adds "01,0,1,0T;": status 0 and
        // text 1, status 0 and number 1, status 0 and message T.
        std::string results;
        for (const char* key : {"Own", "Far", "Missing"}) {
            QORString text("-");
            int number = -1;
            QORUnicodeString message("-");
            const HRESULT textStatus = GetHierarchicalValue("Child", key, text);
            const HRESULT numberStatus = GetHierarchicalValue("Child", key, number);
            // The message lookup uses Title in each round, whatever the key. Its text is empty in
            // Child, so this also covers the step to the parent.
            const HRESULT messageStatus = GetHierarchicalValue("Child", "Title", message, nullptr);
            results += std::to_string(textStatus) + text.ConvertToChar() + "," +
                       std::to_string(numberStatus) + "," + std::to_string(number) + "," +
                       std::to_string(messageStatus) + message.ConvertToChar() + ";";
        }
        return results;
    };
    const std::string withTrace = lookUpAll();
    // Shows that the first run really did trace. Without this check, the comparison below could be
    // between two untraced runs.
    EXPECT_FALSE(Records().empty());
    // A second capture, opened after the traced run, so that its emptiness speaks for the untraced
    // run alone.
    TraceCapture quiet;
    ScopedTraceMode off(TraceMode::AllOff);
    EXPECT_EQ(lookUpAll(), withTrace);
    EXPECT_TRUE(quiet.Records().empty());
}

TEST_F(Configuration, ReloadSeesEditedFilesEachNameBeforeItsParent)
{
    Write("Child", "InheritsFrom = Parent\n", "");
    Write("Parent", "Quality = old\n", "");
    // This lookup loads both resource catalogs, which is what makes the next edit invisible until
    // a reload.
    EXPECT_EQ(Resource("Child", "Quality"), "old");
    Write("Parent", "Quality = new\n", "");
    EXPECT_EQ(Resource("Child", "Quality"), "old"); // still the loaded copy

    const std::size_t recordsBefore = Records().size();
    // Drops the calls of the two lookups above, leaving the reload's calls to be compared from the
    // start.
    log_.Restart();
    EXPECT_EQ(HierarchicalReload("Child"), S_OK);
    EXPECT_EQ(Records().size(), recordsBefore); // a reload writes no record
    // Flattens each call to its kind as a number, then catalog, then key, so that one comparison
    // covers kinds, names and order together. Loads and unloads have an empty key.
    Texts sequence;
    for (const ServiceCallRecord& call : log_.Calls())
        sequence.push_back(std::to_string(static_cast<int>(call.call)) + call.catalog + call.key);
    const auto step = [](ServiceCall call, const char* text) {
        return std::to_string(static_cast<int>(call)) + text;
    };
    // The parent link is read before its catalog is unloaded, since afterwards it would come from
    // the new file. Messages are replaced before resources. Parent is asked for a link too, and
    // having none ends the walk.
    EXPECT_EQ(sequence, Texts({step(ServiceCall::BuildResource, "ChildInheritsFrom"),
                               step(ServiceCall::UnloadMsgCatalog, "Child"),
                               step(ServiceCall::LoadMsgCatalog, "Child"),
                               step(ServiceCall::UnloadRscCatalog, "Child"),
                               step(ServiceCall::LoadRscCatalog, "Child"),
                               step(ServiceCall::BuildResource, "ParentInheritsFrom"),
                               step(ServiceCall::UnloadMsgCatalog, "Parent"),
                               step(ServiceCall::LoadMsgCatalog, "Parent"),
                               step(ServiceCall::UnloadRscCatalog, "Parent"),
                               step(ServiceCall::LoadRscCatalog, "Parent")}));
    EXPECT_EQ(Resource("Child", "Quality"), "new");
}

TEST_F(Configuration, ReloadFailingResourcesStillReloadsParents)
{
    Write("Child", "InheritsFrom = Parent\n", "Title = T\n");
    Write("Parent", "Quality = old\n", "");
    EXPECT_EQ(Resource("Child", "Quality"), "old");
    // The parent link comes from the copy loaded before the reload.
    folder_.Remove("Child.rsc");
    Write("Parent", "Quality = new\n", "");

    // The failure in Child is remembered and returned at the end, although Parent reloads without
    // trouble.
    EXPECT_EQ(HierarchicalReload("Child"), E_FAIL);
    // The log was not restarted after the lookup above, so these lists also require that a
    // lookup's own loading is not logged as a load call.
    EXPECT_EQ(Catalogs(ServiceCall::LoadMsgCatalog), Texts({"Child", "Parent"}));
    EXPECT_EQ(Catalogs(ServiceCall::LoadRscCatalog), Texts({"Child", "Parent"}));
    EXPECT_EQ(Resource("Parent", "Quality"), "new");
}

TEST_F(Configuration, ReloadFailsWhenAParentIsMissing)
{
    Write("Child", "InheritsFrom = Gone\n", "");
    EXPECT_EQ(HierarchicalReload("Child"), E_FAIL);
    // The attempt to load Gone is logged although it has no file, and its failure becomes the
    // result of the whole reload.
    EXPECT_EQ(Catalogs(ServiceCall::LoadRscCatalog), Texts({"Child", "Gone"}));
}

TEST_F(Configuration, CycleEndsAtTheFirstNameMetTwice)
{
    struct Case {
        const char* name;
        Texts files; // each inherits from the next, the last from the first
        Texts records;
    };
    // The step back to a known name is still reported before the walk stops. From A the records
    // name B, C and then A again, and a catalog that inherits from itself gives one record.
    const Case cases[] = {
        {"self", {"Self"}, {"Value Missing not found, continuing in Self"}},
        {"three",
         {"A", "B", "C"},
         {"Value Missing not found, continuing in B", "Value Missing not found, continuing in C",
          "Value Missing not found, continuing in A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own capture, because the fixture's one still holds the records of
        // the case before.
        TraceCapture capture;
        // The index wraps around: with three files the last, i = 2, inherits from number (2 + 1) %
        // 3 = 0, and a single file inherits from itself.
        for (std::size_t i = 0; i < c.files.size(); ++i)
            Write(c.files[i], "InheritsFrom = " + c.files[(i + 1) % c.files.size()] + "\n",
                  "Other = o\n");
        const QORString first(c.files[0].c_str());

        QORString text("unchanged");
        EXPECT_EQ(GetHierarchicalValue(first, "Missing", text), E_FAIL);
        EXPECT_STREQ(text.ConvertToChar(), "unchanged");
        Texts records;
        for (const TraceRecord& record : capture.Records("QORMoxConfiguration"))
            records.push_back(record.text);
        EXPECT_EQ(records, c.records);

        QORUnicodeString message("unchanged");
        EXPECT_EQ(GetHierarchicalValue(first, "Missing", message, nullptr), E_FAIL);
        EXPECT_STREQ(message.ConvertToChar(), "unchanged");
        int number = 5;
        EXPECT_EQ(GetHierarchicalValue(first, "Missing", number), E_FAIL);
        EXPECT_EQ(number, 5);

        log_.Restart();
        // A cycle makes the reload fail even though each catalog in it was loaded.
        EXPECT_EQ(HierarchicalReload(first), E_FAIL);
        EXPECT_EQ(Catalogs(ServiceCall::LoadRscCatalog), c.files); // each distinct name once
        EXPECT_EQ(Catalogs(ServiceCall::LoadMsgCatalog), c.files);
    }
}

TEST_F(Configuration, KeyBeforeTheCycleIsStillFound)
{
    // The walk finds Quality in B before it would follow B's link back to A, so the cycle does not
    // matter.
    Write("A", "InheritsFrom = B\n");
    Write("B", "InheritsFrom = A\nQuality = b\n");
    HRESULT status = E_FAIL;
    EXPECT_EQ(Resource("A", "Quality", &status), "b");
    EXPECT_EQ(status, S_OK);
}

// No length cap: a chain of 10,000 catalogs is followed to its end by every
// walk, and a cycle far down such a chain still ends it at the first name met
// twice. The Windows builds run under Wine, whose file calls make 10,000
// catalog files take minutes: they walk 301, beyond any small fixed cap.
TEST_F(Configuration, LongChainIsFollowedToItsEnd)
{
#if defined(_WIN32)
    constexpr int kLength = 301;
#else
    constexpr int kLength = 10000;
#endif
    const auto name = [](int i) { return "Link" + std::to_string(i); };
    // The loop stops one short, because the last catalog holds the value instead of a link. With
    // 10,000 catalogs, Link0 to Link9998 point onward and Link9999 ends the chain.
    for (int i = 0; i + 1 < kLength; ++i)
        Write(name(i), "InheritsFrom = " + name(i + 1) + "\n", "");
    Write(name(kLength - 1), "Far = end\n", "Far = end\n");
    // The fixture turns tracing on, which would add a record for each step of these long walks.
    ScopedTraceMode off(TraceMode::AllOff);

    HRESULT status = E_FAIL;
    EXPECT_EQ(Resource("Link0", "Far", &status), "end");
    EXPECT_EQ(status, S_OK);
    QORUnicodeString message("unchanged");
    EXPECT_EQ(GetHierarchicalValue("Link0", "Far", message, nullptr), S_OK);
    EXPECT_STREQ(message.ConvertToChar(), "end");
    log_.Restart();
    EXPECT_EQ(HierarchicalReload("Link0"), S_OK);
    EXPECT_EQ(Catalogs(ServiceCall::LoadRscCatalog).size(), static_cast<std::size_t>(kLength));

    // The last catalog goes back to the middle of the chain.
    Write(name(kLength - 1), "InheritsFrom = " + name(kLength / 2) + "\n", "Far = end\n");
    // Without this the next lookup would still use the loaded copy of the last catalog, which has
    // the value and no link.
    UnloadAllCatalogs();
    // Far is now gone from the resource files. The walk runs to the last catalog, is sent back to
    // the middle, and fails there on a name it has already met.
    EXPECT_EQ(Resource("Link0", "Far", &status), "unchanged");
    EXPECT_EQ(status, E_FAIL);
    log_.Restart();
    EXPECT_EQ(HierarchicalReload("Link0"), E_FAIL);
    const Texts loaded = Catalogs(ServiceCall::LoadRscCatalog);
    // An assertion that stops the test, because back() below must not be called on an empty list.
    ASSERT_EQ(loaded.size(), static_cast<std::size_t>(kLength)); // each distinct name once
    EXPECT_EQ(loaded.back(), name(kLength - 1));
}

TEST_F(Configuration, HostExceptionPassesThroughWithOutputUntouched)
{
    Write("Child", "InheritsFrom = Parent\n");
    Write("Parent", "Quality = high\n");
    // Child is asked for Quality and then for InheritsFrom before Parent is asked for Quality, so
    // the walk is already under way when the exception comes.
    ThrowOnServiceCall(ServiceCall::BuildResource, 2); // the lookup in Parent
    QORString value("unchanged");
    EXPECT_THROW(GetHierarchicalValue("Child", "Quality", value), std::runtime_error);
    EXPECT_STREQ(value.ConvertToChar(), "unchanged");
    // The same lookup then succeeds, so the exception left nothing behind that blocks a later
    // walk.
    EXPECT_EQ(GetHierarchicalValue("Child", "Quality", value), S_OK);
}

TEST_F(Configuration, CatalogNameThatIsNotUtf8FailsWithARecord)
{
    // In UTF-8, 0xE9 opens a three-byte sequence. Here the name ends right after it, which makes
    // it invalid.
    Write("Bad\xE9", "Quality = high\n", "Title = T\n");
    HRESULT status = S_OK;
    EXPECT_NO_THROW(EXPECT_EQ(Resource("Bad\xE9", "Quality", &status), "unchanged"));
    EXPECT_EQ(status, E_FAIL);
    // The refusal is reported on the catalog trace, not on the one Records() reads.
    const std::vector<TraceRecord> records = capture_.Records("QORHostCatalog");
    // An empty list would let the loop below pass without checking a single record.
    ASSERT_FALSE(records.empty()); // the key's lookup, then the parent's
    for (const TraceRecord& record : records)
        EXPECT_NE(record.text.find("refused: not valid UTF-8"), std::string::npos) << record.text;
    QORUnicodeString message("unchanged");
    EXPECT_EQ(GetHierarchicalValue("Bad\xE9", "Title", message, nullptr), E_FAIL);
    EXPECT_STREQ(message.ConvertToChar(), "unchanged");
}
