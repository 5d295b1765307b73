// Suggestions for a mistyped name: the nearest known name, if one is near.
#pragma once

#include <string>
#include <vector>

namespace moxpreview {

// " (did you mean 'NAME'?)" for the candidate nearest to `given` in edit
// distance (insertions, deletions, substitutions and swaps of neighbours,
// ignoring case), when it is at most a third of the longer name away;
// otherwise an empty string.
std::string DidYouMean(const std::string& given, const std::vector<std::string>& candidates);

} // namespace moxpreview
