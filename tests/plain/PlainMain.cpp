// The main of every plain test program:
//   PROGRAM --list      prints the name of each case, one a line
//   PROGRAM [NAME...]   runs the cases named, or all; exit status 1 if one fails
#include <cstdio>
#include <cstring>
#include <exception>

#include "PlainTest.h"

namespace plain {

// Collects the registered cases and runs those chosen on the command line, judging each by whether
// the shared failure count grew. The list is a local static, built on first use, so registrations
// made during static initialization in other source files find it ready. Checks report through
// Fail, which prints the live traces, innermost first.
std::vector<Case>& Cases()
{
    static std::vector<Case> cases;
    return cases;
}

namespace {
int failures = 0;
bool skipped = false;
std::vector<std::string> traces;
} // namespace

void Skip(const std::string& why)
{
    skipped = true;
    std::printf("skipped: %s\n", why.c_str());
}

void Fail(const char* file, int line, const std::string& what)
{
    ++failures;
    std::printf("%s:%d: failed: %s\n", file, line, what.c_str());
    for (auto trace = traces.rbegin(); trace != traces.rend(); ++trace)
        std::printf("  %s\n", trace->c_str());
}

ScopedTrace::ScopedTrace(const char* file, int line, const std::string& text)
{
    traces.push_back(std::string(file) + ':' + std::to_string(line) + ": " + text);
}

ScopedTrace::~ScopedTrace() { traces.pop_back(); }

} // namespace plain

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const plain::Case& c : plain::Cases())
            std::printf("%s\n", c.name.c_str());
        return 0;
    }
    int passed = 0, failed = 0, found = 0;
    for (const plain::Case& c : plain::Cases()) {
        bool named = argc == 1;
        for (int i = 1; i < argc; ++i)
            named = named || c.name == argv[i];
        if (!named) continue;
        ++found;
        const int before = plain::failures;
        // Cleared for each case, or one skip would mark all later cases as skipped.
        plain::skipped = false;
        try {
            c.run(c.index);
        } catch (const std::exception& e) {
            // Unwinding has already removed the case's traces, so this failure prints without
            // them.
            plain::Fail(__FILE__, __LINE__, std::string("exception: ") + e.what());
        } catch (...) {
            plain::Fail(__FILE__, __LINE__, "unknown exception");
        }
        // A failure outweighs a skip, and a skipped case without failures counts as passed.
        const bool ok = plain::failures == before;
        std::printf("%s %s\n",
                    !ok              ? "[FAIL]"
                    : plain::skipped ? "[SKIP]"
                                     : "[ OK ]",
                    c.name.c_str());
        ++(ok ? passed : failed);
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    // Also reached without arguments when no case is registered, so an empty program does not
    // report success.
    if (found == 0) {
        std::printf("no case of that name\n");
        return 2;
    }
    return failed == 0 ? 0 : 1;
}
