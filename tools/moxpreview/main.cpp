// moxpreview: renders the library's textures into images, and the gallery of
// the shipped presets.
#include <iostream>
#include <stdexcept>
#include <thread>

#include "moxpreview/MoxPreview.h"
#include "moxpreview/Progress.h"

int main(int argc, char** argv)
{
    moxpreview::Environment environment;
    environment.presetsFolder = MOXPREVIEW_PRESETS_DIR;
    // hardware_concurrency may return 0 when the count is unknown; the floor of 1 keeps at least
    // one thread.
    environment.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    environment.progress = moxpreview::StandardErrorIsTerminal();
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return moxpreview::RunMoxPreview(args, std::cout, std::cerr, environment);
    } catch (const std::exception& e) {
        // Whatever a command throws ends here as one line on the error stream and kExitFailure, so
        // no exception leaves main.
        std::cerr << "moxpreview: error: " << e.what() << "\n";
        return moxpreview::kExitFailure;
    }
}
