// A progress bar on standard error, drawn only when that is a terminal, so
// logs and pipes receive nothing but the messages.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "moxpreview/render/Render.h"

namespace moxpreview {

bool StandardErrorIsTerminal();
bool StandardOutputIsTerminal();

// Seconds since some fixed moment; the bar reads it for elapsed and
// remaining times.
using Clock = std::function<double()>;
Clock SteadyClock();

class ProgressBar {
public:
    // Draws nothing unless `enabled`.
    ProgressBar(std::ostream& out, std::string label, bool enabled, Clock clock = SteadyClock());
    // Ends the bar's line with the total time, if one was drawn.
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // The function to hand to RenderImage; empty when the bar is disabled.
    ProgressFunction Function();

    // Names the step after rendering ("encoding PNG", "writing"), shown in
    // place of the remaining time.
    void Phase(const std::string& phase);

private:
    void Draw();

    std::ostream& out_;
    std::string label_;
    bool enabled_;
    Clock clock_;
    double start_;
    int done_ = 0;
    int total_ = 0;
    std::string phase_;
    std::string shown_; // the text on the line now
};

} // namespace moxpreview
