/*
 * Turns counts of finished work into one line of text that is rewritten in place: the callback
 * from Function feeds Draw, and the destructor ends the line if Draw ever wrote one.
 */
#include "moxpreview/Progress.h"

#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace moxpreview {
namespace {

constexpr int kBarWidth = 40;

} // namespace

bool StandardErrorIsTerminal()
{
#if defined(_WIN32)
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

ProgressBar::ProgressBar(std::ostream& out, std::string label, bool enabled)
    : out_(out), label_(std::move(label)), enabled_(enabled)
{
}

ProgressBar::~ProgressBar()
{
    if (drawn_) out_ << "\n" << std::flush;
}

ProgressFunction ProgressBar::Function()
{
    if (!enabled_) return nullptr;
    // The callback holds a bare `this`, so the bar must outlive it.
    return [this](int done, int total) { Draw(done, total); };
}

void ProgressBar::Draw(int done, int total)
{
    // 100LL keeps the product from overflowing an int; 1 of 3 gives 33.
    const int percent = total > 0 ? static_cast<int>(100LL * done / total) : 100;
    // Redraw only when the figure moves, to keep the terminal quiet.
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    const int filled = percent * kBarWidth / 100;
    out_ << "\r" << label_ << " [" << std::string(static_cast<std::size_t>(filled), '#')
         << std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') << "] " << percent << "%"
         << std::flush;
    drawn_ = true;
}

} // namespace moxpreview
