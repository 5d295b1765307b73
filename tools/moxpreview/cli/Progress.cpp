/*
 * Draws a progress bar on a single line, returning to its start for each redraw. Progress calls
 * and Phase only store their state and then call Draw, which builds the text and prints it if it
 * has changed. The destructor completes the bar and ends the line, so other messages to the same
 * stream should wait until the bar is gone.
 */
#include "moxpreview/cli/Progress.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace moxpreview {
namespace {

constexpr int kBarWidth = 40;

// "0.4 s", "12.0 s", "2 min 05 s".
std::string Duration(double seconds)
{
    char text[32];
    // Written as a negation so that NaN becomes 0 too.
    if (!(seconds >= 0.0)) seconds = 0.0;
    if (seconds < 60.0) {
        std::snprintf(text, sizeof text, "%.1f s", seconds);
    } else {
        // Rounded before it is split, so the seconds never show as 60: 125.3 gives "2 min 05 s".
        // The cap keeps the value within a 32-bit long.
        const long whole = std::lround(std::min(seconds, 1e7));
        std::snprintf(text, sizeof text, "%ld min %02ld s", whole / 60, whole % 60);
    }
    return text;
}

bool IsTerminal(std::FILE* stream)
{
#if defined(_WIN32)
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

} // namespace

bool StandardErrorIsTerminal() { return IsTerminal(stderr); }

bool StandardOutputIsTerminal() { return IsTerminal(stdout); }

Clock SteadyClock()
{
    return [] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return std::chrono::duration<double>(now).count();
    };
}

ProgressBar::ProgressBar(std::ostream& out, std::string label, bool enabled, Clock clock)
    : out_(out), label_(std::move(label)), enabled_(enabled), clock_(std::move(clock)),
      start_(enabled_ ? clock_() : 0.0)
{
}

ProgressBar::~ProgressBar()
{
    if (shown_.empty()) return;
    phase_.clear();
    done_ = total_;
    Draw();
    out_ << "\n" << std::flush;
}

ProgressFunction ProgressBar::Function()
{
    if (!enabled_) return nullptr;
    // Holds `this`, so the bar must outlive the function it hands out.
    return [this](int done, int total) {
        done_ = done;
        total_ = total;
        Draw();
    };
}

void ProgressBar::Phase(const std::string& phase)
{
    if (!enabled_) return;
    phase_ = phase;
    Draw();
}

void ProgressBar::Draw()
{
    // Multiplied as long long, since 100 * done_ could overflow an int. A total of 0 counts as
    // complete.
    const int percent = total_ > 0 ? static_cast<int>(100LL * done_ / total_) : 100;
    const int filled = percent * kBarWidth / 100;
    const double elapsed = clock_() - start_;
    std::string text = label_ + " [" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') + "] " +
                       std::to_string(percent) + "% " + Duration(elapsed);
    if (!phase_.empty())
        text += ", " + phase_;
    else if (done_ > 0 && done_ < total_)
        text += ", " + Duration(elapsed * (total_ - done_) / done_) + " left";
    // Redraw only when the text changes, to keep the terminal quiet; blanks
    // cover the rest of a longer line before.
    if (text == shown_) return;
    // Measured before the padding, so that shown_ keeps the bare text; with the blanks in it, an
    // unchanged line would not compare equal.
    const std::size_t width = text.size();
    if (width < shown_.size()) text += std::string(shown_.size() - width, ' ');
    out_ << "\r" << text << std::flush;
    shown_ = text.substr(0, width);
}

} // namespace moxpreview
