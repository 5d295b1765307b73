// Compares each function's digest with expected.txt. A differing digest means
// the function's results changed on this target: the failure shows both lines.
//   qor_digest --print        prints every line in the format of expected.txt
//   qor_digest --dump NAME    prints the bits of each result of one function
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Digest.h"
#include "shaders/QORMoxBatch.h"

namespace digest {
// GoogleTest names a row by its function.
void PrintTo(const Row& row, std::ostream* os) { *os << row.function; }
} // namespace digest

namespace {

// expected.txt, embedded at configure time so that no target has to find the
// source tree at run time (Wine and qemu see paths differently).
const char* const kExpected =
#include "ExpectedDigests.inc"
    ;

// function -> "<function> <values> <sha256>"; '#' starts a comment line.
std::map<std::string, std::string> ExpectedLines()
{
    std::map<std::string, std::string> lines;
    std::istringstream text(kExpected);
    std::string line;
    while (std::getline(text, line)) {
        if (line.empty() || line[0] == '#') continue;
        lines[line.substr(0, line.find(' '))] = line;
    }
    return lines;
}

TEST(Sha256, MatchesTheStandardsVectors)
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
        SCOPED_TRACE(c.message.substr(0, 16));
        // Fed in uneven pieces, so that blocks straddle the calls.
        digest::Sha256 hash;
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.message.data());
        std::size_t done = 0;
        for (std::size_t piece = 1; done < c.message.size(); piece = piece * 3 % 97 + 1) {
            const std::size_t take = std::min(piece, c.message.size() - done);
            hash.Update(bytes + done, take);
            done += take;
        }
        EXPECT_EQ(digest::ToHex(hash.Finish()), c.digest);
    }
}

// The input stream itself is fixed (values checked against an independent
// implementation): if it changed, every digest would.
TEST(DigestInputs, StreamIsTheSameOnEveryTarget)
{
    digest::Inputs in("seed");
    const std::uint32_t first[] = {in.Bits(), in.Bits(), in.Bits()};
    EXPECT_EQ(first[0], 0x04fc6ff1u);
    EXPECT_EQ(first[1], 0x265660b3u);
    EXPECT_EQ(first[2], 0x0bb3bb93u);
}

TEST(DigestTable, ExpectedListsEveryFunctionOnce)
{
    std::map<std::string, int> rows;
    for (const digest::Row& row : digest::Rows())
        EXPECT_EQ(++rows[row.function], 1) << row.function << " has two rows";
    const auto expected = ExpectedLines();
    for (const auto& entry : rows)
        EXPECT_EQ(expected.count(entry.first), 1u) << entry.first << " is not in expected.txt";
    for (const auto& entry : expected)
        EXPECT_EQ(rows.count(entry.first), 1u) << entry.first << " has no row";
}

class Digest : public ::testing::TestWithParam<digest::Row> {};

TEST_P(Digest, MatchesExpected)
{
    const std::string actual = digest::Line(GetParam());
    std::cout << actual << '\n';
    const auto expected = ExpectedLines();
    const auto it = expected.find(GetParam().function);
    ASSERT_NE(it, expected.end()) << "no line in expected.txt; this target gives\n" << actual;
    EXPECT_EQ(actual, it->second);
}

// The batch functions' digests hold on every lane path this machine runs,
// not only on the one the dispatch chooses.
TEST(DigestOnEveryPath, BatchRowsMatchExpected)
{
    const auto expected = ExpectedLines();
    for (QORBatchPath path :
         {BatchPathPlain, BatchPathSSE2, BatchPathAVX2, BatchPathAVX512, BatchPathNEON}) {
        if (!IsBatchPathAvailable(path)) continue;
        SetBatchPath(path);
        for (const digest::Row& row : digest::Rows()) {
            const std::string name = row.function;
            if (name.size() < 5 || name.compare(name.size() - 5, 5, "Batch") != 0) continue;
            const auto it = expected.find(name);
            ASSERT_NE(it, expected.end()) << name;
            EXPECT_EQ(digest::Line(row), it->second) << "on the " << BatchPathName(path) << " path";
        }
    }
    SetBatchPath(BatchPathBest);
}

INSTANTIATE_TEST_SUITE_P(Functions, Digest, ::testing::ValuesIn(digest::Rows()),
                         [](const ::testing::TestParamInfo<digest::Row>& row) {
                             return std::string(row.param.function);
                         });

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--print") == 0) {
        for (const digest::Row& row : digest::Rows())
            std::cout << digest::Line(row) << '\n';
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--dump") == 0) {
        for (const digest::Row& row : digest::Rows()) {
            if (std::strcmp(row.function, argv[2]) != 0) continue;
            digest::Results out(stdout);
            row.evaluate(out);
            return 0;
        }
        std::cerr << "no function " << argv[2] << '\n';
        return 2;
    }
    return RUN_ALL_TESTS();
}
