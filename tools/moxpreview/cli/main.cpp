// moxpreview: renders the library's textures into images, and the gallery of
// the shipped presets.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "moxpreview/cli/MoxPreview.h"
#include "moxpreview/cli/Progress.h"
#include "textures/Presets.h"
#include "textures/ValueText.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#endif

namespace {

// The folder of this program's own file, or an empty path when the system
// does not say.
std::filesystem::path ProgramFolder()
{
    std::error_code error;
#if defined(_WIN32)
    std::wstring name(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0 || length >= name.size()) return {};
    name.resize(length);
    const std::filesystem::path program(name);
#else
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
#endif
    return program.parent_path();
}

// The presets installed with the program: at a fixed path relative to its
// folder, in the build tree as in an installed prefix.
std::string DefaultPresetsFolder()
{
    const std::filesystem::path folder = ProgramFolder();
    if (folder.empty()) return {};
    return (folder / MOXPREVIEW_PRESETS_RELATIVE).lexically_normal().u8string();
}

} // namespace

int main(int argc, char** argv)
{
    moxpreview::Environment environment;
    environment.presetsFolder = DefaultPresetsFolder();
    environment.userPresetsFolder = moxpreview::UserPresetsFolder();
    environment.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    environment.progress = moxpreview::StandardErrorIsTerminal();
    environment.outputIsTerminal = moxpreview::StandardOutputIsTerminal();
#if defined(_WIN32)
    // -o - writes image bytes to standard output, untranslated.
    _setmode(_fileno(stdout), _O_BINARY);
#else
    // A pipe or FIFO whose reader has gone fails the write with a message,
    // rather than ending the process unannounced.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return moxpreview::RunMoxPreview(args, std::cout, std::cerr, environment);
    } catch (const std::exception& e) {
        // The text may quote a path: escaped as every other message is.
        std::cerr << "moxpreview: error: " << moxpreview::TerminalText(e.what()) << "\n";
        return moxpreview::kExitFailure;
    }
}
