// The memory of the catalogs, counted and failed by this program's own
// operator new: a load takes a small multiple of the file size and no
// allocation per line, and a failed allocation anywhere in a lookup fails it
// without an exception leaving the library.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "configuration/QORMoxConfiguration.h"
#include "host/QORCatalog.h"
#include "host/testing/QORHostTesting.h"

namespace fs = std::filesystem;
using namespace qorhost::testing;

namespace {

// Live bytes, their peak and the number of allocations of operator new.
std::atomic<long long> g_LiveBytes{0};
std::atomic<long long> g_PeakBytes{0};
std::atomic<long long> g_Allocations{0};
// The allocations to let through before one fails; negative: none fails.
std::atomic<long long> g_FailAfter{-1};

// Each block starts with its size, so that delete can count it back.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size)
{
    if (g_FailAfter.load() >= 0 && g_FailAfter-- == 0) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) return nullptr;
    *reinterpret_cast<std::size_t*>(block) = size;
    const long long live = g_LiveBytes += static_cast<long long>(size);
    long long peak = g_PeakBytes.load();
    while (live > peak && !g_PeakBytes.compare_exchange_weak(peak, live)) {
    }
    ++g_Allocations;
    return block + kHeader;
}

void Free(void* pointer)
{
    if (pointer == nullptr) return;
    unsigned char* block = static_cast<unsigned char*>(pointer) - kHeader;
    g_LiveBytes -= static_cast<long long>(*reinterpret_cast<std::size_t*>(block));
    std::free(block);
}

void* AllocateOrThrow(std::size_t size)
{
    void* pointer = Allocate(size);
    if (pointer == nullptr) throw std::bad_alloc();
    return pointer;
}

} // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* pointer) noexcept { Free(pointer); }
void operator delete[](void* pointer) noexcept { Free(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { Free(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Free(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { Free(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { Free(pointer); }

namespace {

// What the allocations did from its construction on.
class AllocationMeter {
public:
    AllocationMeter() : m_Base(g_LiveBytes.load()), m_Allocations(g_Allocations.load())
    {
        g_PeakBytes = m_Base;
    }
    long long PeakBytes() const { return g_PeakBytes.load() - m_Base; }
    long long LiveBytes() const { return g_LiveBytes.load() - m_Base; }
    long long Allocations() const { return g_Allocations.load() - m_Allocations; }

private:
    long long m_Base;
    long long m_Allocations;
};

// The text of about `bytes` bytes made of lines from `line(i)`.
template <class Line> std::string Lines(std::size_t bytes, Line line)
{
    std::string text;
    for (std::size_t i = 0; text.size() < bytes; ++i)
        text += line(i);
    return text;
}

class CatalogMemory : public ::testing::Test {
protected:
    CatalogMemory()
    {
        ResetServices();
        std::random_device random;
        do
            m_Folder = fs::temp_directory_path() / ("qor_memory_" + std::to_string(random()));
        while (!fs::create_directory(m_Folder));
        SetCatalogPath(m_Folder.u8string().c_str());
    }
    ~CatalogMemory() override
    {
        ResetServices();
        std::error_code ignored;
        fs::remove_all(m_Folder, ignored);
    }

    void SetUp() override
    {
        // On Windows the host DLL allocates through its own runtime, not
        // through this program's operator new.
        const AllocationMeter meter;
        QORRscCatalog::BuildResource("Absent", "Key", m_Probe, nullptr, 0, "probe");
        if (meter.Allocations() == 0)
            GTEST_SKIP() << "the host's allocations do not pass through this program";
    }

    void Write(const std::string& text, const char* name = "Load")
    {
        std::ofstream(m_Folder / (std::string(name) + ".rsc"), std::ios::binary) << text;
    }

    fs::path m_Folder;
    QORString m_Probe;
};

struct Case {
    const char* name;
    std::string text;
};

std::vector<Case> Cases()
{
    const std::size_t size = 1u << 20;
    const std::string value(200, 'v');
    return {
        {"skipped lines", Lines(size, [](std::size_t) { return "x\n"; })},
        {"repeated keys", Lines(size, [](std::size_t) { return "Key = value\n"; })},
        {"short entries",
         Lines(size, [](std::size_t i) { return "k" + std::to_string(i) + "=\n"; })},
        {"long values",
         Lines(size,
               [&](std::size_t i) { return "Key" + std::to_string(i) + " = " + value + "\n"; })},
    };
}

} // namespace

TEST_F(CatalogMemory, LoadStaysWithinAFewTimesTheFileSize)
{
    const ScopedTraceMode on(TraceMode::AllOn);
    const TraceCapture capture; // every diagnostic is built and kept
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Write(c.text);
        UnloadAllCatalogs();
        const long long file = static_cast<long long>(c.text.size());
        const AllocationMeter meter;
        ASSERT_NE(QORRscCatalog().LoadRscCatalog("Load", nullptr), 0);
        EXPECT_LE(meter.PeakBytes(), 6 * file + 64 * 1024) << "peak, file of " << file;
        EXPECT_LE(meter.LiveBytes(), 5 * file / 2 + 64 * 1024) << "loaded, file of " << file;
    }
}

TEST_F(CatalogMemory, AllocationsDoNotGrowWithTheLines)
{
    // With the trace off no record text is built; with it on, only the
    // limited records are. Either way a load allocates a few blocks, not
    // some for every line.
    for (const TraceMode mode : {TraceMode::AllOff, TraceMode::AllOn}) {
        const ScopedTraceMode trace(mode);
        const TraceCapture capture;
        for (const Case& c : Cases()) {
            SCOPED_TRACE(std::string(c.name) + (mode == TraceMode::AllOn ? ", traced" : ""));
            Write(c.text);
            UnloadAllCatalogs();
            const AllocationMeter meter;
            ASSERT_NE(QORRscCatalog().LoadRscCatalog("Load", nullptr), 0);
            EXPECT_LE(meter.Allocations(), mode == TraceMode::AllOn ? 200 : 50);
        }
    }
}

TEST_F(CatalogMemory, AllocationFailureAnywhereFailsTheLookupOrPassesOnAsBadAlloc)
{
    // Each run fails one more allocation of a lookup that loads two catalogs
    // and writes records, until a run has no allocation left to fail. Inside
    // the catalogs a failed allocation fails the call; one in a string copy
    // of the lookup's own passes on as std::bad_alloc, as host exceptions do.
    // Either way the output is untouched.
    Write("InheritsFrom = Parent\nbroken line\n", "Child");
    Write("Key = found\n", "Parent");
    const ScopedTraceMode on(TraceMode::AllOn);
    const TraceCapture capture;
    const QORString catalog("Child"), key("Key");
    bool failed = true;
    long long n = 0;
    for (; failed; ++n) {
        UnloadAllCatalogs();
        QORString value("unchanged");
        HRESULT status = S_OK;
        bool threw = false;
        g_FailAfter = n;
        try {
            status = QORMoxConfiguration::GetHierarchicalValue(catalog, key, value);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        failed = g_FailAfter.exchange(-1) < 0;
        SCOPED_TRACE(n);
        const std::string text = value.ConvertToChar();
        if (threw) {
            EXPECT_EQ(text, "unchanged");
        } else {
            EXPECT_TRUE((status == S_OK && text == "found") ||
                        (status == E_FAIL && text == "unchanged"))
                << status << " " << text;
        }
        if (!failed) {
            EXPECT_FALSE(threw);
            EXPECT_EQ(status, S_OK);
        }
    }
    EXPECT_GT(n, 20); // the lookup did allocate, and each allocation failed once
}
