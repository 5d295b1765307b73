// Compares each function's digest with expected.txt. A differing digest means
// the function's results changed on this target: the failure shows both lines.
//   qor_digest --print        prints every line in the format of expected.txt
//   qor_digest --dump NAME    prints the bits of each result of one function
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Digest.h"
#include "DigestChecks.h"

namespace digest {
// GoogleTest names a row by its function.
void PrintTo(const Row& row, std::ostream* os) { *os << row.function; }
} // namespace digest

namespace {

void ExpectNone(const std::vector<std::string>& failures)
{
    for (const std::string& failure : failures)
        ADD_FAILURE() << failure;
}

TEST(Sha256, MatchesTheStandardsVectors) { ExpectNone(digest::Sha256Failures()); }

TEST(DigestInputs, StreamIsTheSameOnEveryTarget) { ExpectNone(digest::InputStreamFailures()); }

TEST(DigestTable, ExpectedListsEveryFunctionOnce) { ExpectNone(digest::TableFailures()); }

class Digest : public ::testing::TestWithParam<digest::Row> {};

TEST_P(Digest, MatchesExpected)
{
    std::string actual;
    const std::vector<std::string> failures = digest::RowFailures(GetParam(), actual);
    std::cout << actual << '\n';
    ExpectNone(failures);
}

TEST(DigestOnEveryPath, BatchRowsMatchExpected) { ExpectNone(digest::BatchPathFailures()); }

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
