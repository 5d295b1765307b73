// The digest cases of tests/digest/digest_test.cpp without GoogleTest: each
// function's digest equals its line of expected.txt (one case per function),
// and the digest's own machinery is what every target shares.
#include <algorithm>
#include <map>
#include <string>

#include "PlainTest.h"
#include "digest/Digest.h"

namespace {

const char* const kExpected =
#include "ExpectedDigests.inc"
    ;

// function -> "<function> <values> <sha256>"; '#' starts a comment line.
std::map<std::string, std::string> ExpectedLines()
{
    std::map<std::string, std::string> lines;
    const std::string text = kExpected;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (!line.empty() && line[0] != '#') lines[line.substr(0, line.find(' '))] = line;
        start = end + 1;
    }
    return lines;
}

PLAIN_TEST(Sha256, MatchesTheStandardsVectors)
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
    for (const auto& c : cases) {
        // Fed in uneven pieces, so that blocks straddle the calls.
        digest::Sha256 hash;
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.message.data());
        std::size_t done = 0;
        for (std::size_t piece = 1; done < c.message.size(); piece = piece * 3 % 97 + 1) {
            const std::size_t take = std::min(piece, c.message.size() - done);
            hash.Update(bytes + done, take);
            done += take;
        }
        CHECK_EQ(digest::ToHex(hash.Finish()), std::string(c.digest));
    }
}

PLAIN_TEST(DigestInputs, StreamIsTheSameOnEveryTarget)
{
    digest::Inputs in("seed");
    const std::uint32_t first[] = {in.Bits(), in.Bits(), in.Bits()};
    CHECK_EQ(first[0], 0x04fc6ff1u);
    CHECK_EQ(first[1], 0x265660b3u);
    CHECK_EQ(first[2], 0x0bb3bb93u);
}

PLAIN_TEST(DigestTable, ExpectedListsEveryFunctionOnce)
{
    std::map<std::string, int> rows;
    for (const digest::Row& row : digest::Rows())
        CHECK_EQ(++rows[row.function], 1);
    const auto expected = ExpectedLines();
    for (const auto& entry : rows)
        CHECK_EQ(expected.count(entry.first), 1u);
    for (const auto& entry : expected)
        CHECK_EQ(rows.count(entry.first), 1u);
}

void MatchesExpected(std::size_t index)
{
    const digest::Row& row = digest::Rows()[index];
    const std::string actual = digest::Line(row);
    std::printf("%s\n", actual.c_str());
    const auto expected = ExpectedLines();
    const auto it = expected.find(row.function);
    CHECK(it != expected.end());
    if (it != expected.end()) CHECK_EQ(actual, it->second);
}

// Digest.<function>: one case per row.
const bool registered = [] {
    for (std::size_t i = 0; i < digest::Rows().size(); ++i)
        plain::Cases().push_back(
            {std::string("Digest.") + digest::Rows()[i].function, MatchesExpected, i});
    return true;
}();

} // namespace
