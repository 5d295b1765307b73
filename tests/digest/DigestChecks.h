// The checks of the golden digest, shared by the GoogleTest program
// (digest_test.cpp) and the plain one of the Microsoft-ABI build
// (tests/plain/digest_test.cpp). Each returns its failures, one text each;
// none means the check holds.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Digest.h"

namespace digest {

// expected.txt, embedded at configure time so that no target has to find the
// source tree at run time (Wine and qemu see paths differently):
// function -> "<function> <values> <sha256>"; '#' starts a comment line.
const std::map<std::string, std::string>& ExpectedLines();

// SHA-256 over the standard's vectors, fed in uneven pieces so that blocks
// straddle the calls.
std::vector<std::string> Sha256Failures();

// The input stream itself is fixed (values checked against an independent
// implementation): if it changed, every digest would.
std::vector<std::string> InputStreamFailures();

// Every row has one line of expected.txt and every line one row.
std::vector<std::string> TableFailures();

// The row's line against expected.txt; sets actual to the line this target
// gives.
std::vector<std::string> RowFailures(const Row& row, std::string& actual);

// The batch functions' digests on every lane path this machine runs, not
// only on the one the dispatch chooses (which is restored after).
std::vector<std::string> BatchPathFailures();

} // namespace digest
