/*
 * Scores each candidate against the given text with a table of edit distances and words the
 * closest one as a suggestion, or returns nothing when it is too far off.
 */
#include "textures/Spelling.h"

#include <algorithm>

namespace moxpreview {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The optimal string alignment distance between a and b, ignoring case.
std::size_t Distance(const std::string& a, const std::string& b)
{
    const std::size_t columns = b.size() + 1;
    // Cell (i, j) is the distance between the first i characters of a and the first j of b.
    std::vector<std::size_t> d((a.size() + 1) * columns);
    const auto at = [&](std::size_t i, std::size_t j) -> std::size_t& {
        return d[i * columns + j];
    };
    for (std::size_t i = 0; i <= a.size(); ++i)
        at(i, 0) = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        at(0, j) = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1;
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
            // A swap of neighbours counts once: "ab" against "ba" gives 1, not 2.
            if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) &&
                Lower(a[i - 2]) == Lower(b[j - 1]))
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
        }
    }
    return at(a.size(), b.size());
}

} // namespace

std::string DidYouMean(const std::string& given, const std::vector<std::string>& candidates)
{
    const std::string* best = nullptr;
    std::size_t bestDistance = 0;
    for (const std::string& candidate : candidates) {
        const std::size_t distance = Distance(given, candidate);
        // On a tie the earlier candidate stays.
        if (best == nullptr || distance < bestDistance) {
            best = &candidate;
            bestDistance = distance;
        }
    }
    // Multiplying avoids a rounded third: with a longer name of 6, distance 2 passes and 3 does
    // not.
    if (best == nullptr || bestDistance * 3 > std::max(given.size(), best->size())) return {};
    return " (did you mean '" + *best + "'?)";
}

} // namespace moxpreview
