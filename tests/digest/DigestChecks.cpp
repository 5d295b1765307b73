/*
 * Holds the golden digests in memory and checks this target against them, each check handing back
 * failure texts instead of asserting, so any test program can report them. The embedded text is
 * parsed once into a map that the table and row checks share. A row check builds the row's line
 * anew and compares it as a whole, so a changed value count fails as well as a changed hash. The
 * batch check reruns row checks under one lane path after another, through a process-wide setting
 * that it must put back.
 */
#include "DigestChecks.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "shaders/QORMoxBatch.h"
#include "support/BatchPaths.h"

namespace digest {

namespace {

// The included file supplies the initialiser itself, so it must expand to string literals and
// nothing else.
const char* const kExpected =
#include "ExpectedDigests.inc"
    ;

std::string Hex32(std::uint32_t v)
{
    // "0x", eight digits and the terminator take 11 of the 16 bytes.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(v));
    return text;
}

} // namespace

const std::map<std::string, std::string>& ExpectedLines()
{
    // A function-local static: parsed on the first call, once even with several threads, and the
    // returned reference stays valid until exit.
    static const std::map<std::string, std::string> lines = [] {
        std::map<std::string, std::string> parsed;
        const std::string text = kExpected;
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find('\n', start);
            // A last line without a newline ends at the text's end; start then becomes size + 1,
            // which ends the loop.
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            if (!line.empty() && line[0] != '#') parsed[line.substr(0, line.find(' '))] = line;
            start = end + 1;
        }
        return parsed;
    }();
    return lines;
}

std::vector<std::string> Sha256Failures()
{
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    std::vector<std::string> failures;
    for (const auto& c : cases) {
        Sha256 hash;
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.message.data());
        std::size_t done = 0;
        // Piece sizes run 1, 4, 13, 40, 24, 73 and so on, between 1 and 97, so the loop always
        // advances. The first four reach byte 58 and the fifth crosses the block boundary at 64.
        // The empty message gets no Update call at all.
        for (std::size_t piece = 1; done < c.message.size(); piece = piece * 3 % 97 + 1) {
            const std::size_t take = std::min(piece, c.message.size() - done);
            hash.Update(bytes + done, take);
            done += take;
        }
        const std::string actual = ToHex(hash.Finish());
        if (actual != c.digest)
            failures.push_back("SHA-256 of \"" + c.message.substr(0, 16) + "\" (" +
                               std::to_string(c.message.size()) + " bytes) is " + actual +
                               ", not " + c.digest);
    }
    return failures;
}

std::vector<std::string> InputStreamFailures()
{
    Inputs in("seed");
    const std::uint32_t expected[] = {0x04fc6ff1u, 0x265660b3u, 0x0bb3bb93u};
    std::vector<std::string> failures;
    for (std::uint32_t e : expected) {
        const std::uint32_t actual = in.Bits();
        if (actual != e) failures.push_back("input word " + Hex32(actual) + ", not " + Hex32(e));
    }
    return failures;
}

std::vector<std::string> TableFailures()
{
    std::vector<std::string> failures;
    std::map<std::string, int> rows;
    // Testing for exactly 2 reports a repeated name once, even if it has three rows.
    for (const Row& row : Rows())
        if (++rows[row.function] == 2)
            failures.push_back(std::string(row.function) + " has two rows");
    const auto& expected = ExpectedLines();
    for (const auto& entry : rows)
        if (expected.count(entry.first) == 0)
            failures.push_back(entry.first + " is not in expected.txt");
    for (const auto& entry : expected)
        if (rows.count(entry.first) == 0) failures.push_back(entry.first + " has no row");
    return failures;
}

std::vector<std::string> RowFailures(const Row& row, std::string& actual)
{
    // Set before any return, so the caller can print the line whether or not the check holds.
    actual = Line(row);
    const auto& expected = ExpectedLines();
    const auto it = expected.find(row.function);
    if (it == expected.end()) return {"no line in expected.txt; this target gives\n" + actual};
    if (actual != it->second)
        return {"expected.txt has\n" + it->second + "\nthis target gives\n" + actual};
    return {};
}

std::vector<std::string> BatchPathFailures()
{
    std::vector<std::string> failures;
    const QORBatchPath chosen = GetBatchPath();
    int paths = 0;
    for (QORBatchPath path : testing_support::AvailableBatchPaths()) {
        ++paths;
        // Must precede RowFailures, which evaluates the row on the path in force at that moment.
        SetBatchPath(path);
        for (const Row& row : Rows()) {
            const std::string name = row.function;
            // The length test comes first because size() - 5 would wrap around for a shorter name.
            if (name.size() < 5 || name.compare(name.size() - 5, 5, "Batch") != 0) continue;
            std::string actual;
            for (const std::string& f : RowFailures(row, actual))
                failures.push_back(std::string("on the ") + BatchPathName(path) + " path: " + f);
        }
    }
    SetBatchPath(chosen);
    // Also catches an empty list of paths, with which the loop would compare nothing and report
    // success.
    if (paths < 2) failures.push_back("fewer than two lane paths: every target has a SIMD one");
    return failures;
}

} // namespace digest
