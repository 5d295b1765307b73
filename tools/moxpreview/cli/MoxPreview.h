// The moxpreview commands: render, gallery, list, serve and help.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "moxpreview/cli/ExitStatus.h"

namespace moxpreview {

struct Environment {
    std::string presetsFolder; // used when --presets is not given
    // Searched after presetsFolder, and where serve saves, when --presets is
    // not given; empty: none.
    std::string userPresetsFolder;
    int threads = 1;       // used when --threads is not given
    bool progress = false; // draw progress bars on `err`
    // Standard output is a terminal: `-o -` is refused there.
    bool outputIsTerminal = false;
};

// Runs one command line (without the program name). Output goes to `out`,
// errors as one line "moxpreview: error: ..." and progress bars to `err`.
int RunMoxPreview(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  const Environment& environment);

} // namespace moxpreview
