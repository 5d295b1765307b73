// The digest cases of tests/digest/digest_test.cpp without GoogleTest, over
// the same checks (tests/digest/DigestChecks.h): each function's digest
// equals its line of expected.txt (one case per function), the batch rows do
// on every lane path, and the digest's own machinery is what every target
// shares.
#include <cstdio>
#include <string>
#include <vector>

#include "PlainTest.h"
#include "digest/DigestChecks.h"

namespace {

void CheckNone(const std::vector<std::string>& failures)
{
    for (const std::string& failure : failures)
        CHECK_EQ(failure, std::string());
}

PLAIN_TEST(Sha256, MatchesTheStandardsVectors) { CheckNone(digest::Sha256Failures()); }

PLAIN_TEST(DigestInputs, StreamIsTheSameOnEveryTarget) { CheckNone(digest::InputStreamFailures()); }

PLAIN_TEST(DigestTable, ExpectedListsEveryFunctionOnce) { CheckNone(digest::TableFailures()); }

PLAIN_TEST(DigestOnEveryPath, BatchRowsMatchExpected) { CheckNone(digest::BatchPathFailures()); }

void MatchesExpected(std::size_t index)
{
    std::string actual;
    const std::vector<std::string> failures = digest::RowFailures(digest::Rows()[index], actual);
    std::printf("%s\n", actual.c_str());
    CheckNone(failures);
}

// Digest.<function>: one case per row.
const bool registered = [] {
    for (std::size_t i = 0; i < digest::Rows().size(); ++i)
        plain::Cases().push_back(
            {std::string("Digest.") + digest::Rows()[i].function, MatchesExpected, i});
    return true;
}();

} // namespace
