// A progress bar on standard error, drawn only when that is a terminal, so
// logs and pipes receive nothing but the messages.
#pragma once

#include <ostream>
#include <string>

#include "moxpreview/Render.h"

namespace moxpreview {

bool StandardErrorIsTerminal();

class ProgressBar {
public:
    // Draws nothing unless `enabled`.
    ProgressBar(std::ostream& out, std::string label, bool enabled);
    // Ends the bar's line, if one was drawn.
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // The function to hand to RenderImage; empty when the bar is disabled.
    ProgressFunction Function();

private:
    void Draw(int done, int total);

    std::ostream& out_;
    std::string label_;
    bool enabled_;
    bool drawn_ = false;
    int lastPercent_ = -1;
};

} // namespace moxpreview
