// Test support for moxpreview: scratch folders, in-process runs of its
// commands and the shipped presets folder.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "moxpreview/cli/MoxPreview.h"

namespace tool_testing {

namespace fs = std::filesystem;

// A fresh folder for one test, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("moxpreview-") + info->test_suite_name() + "-" +
                           info->name() + "-" + std::to_string(std::random_device{}());
        path_ = fs::temp_directory_path() / name;
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

    // Every file name in the folder, sorted.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    void Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(path_ / name, std::ios::binary) << text;
    }

    // Every (name, text) of a table of files.
    void Write(std::initializer_list<std::pair<std::string, std::string>> files) const
    {
        for (const auto& [name, text] : files)
            Write(name, text);
    }

private:
    fs::path path_;
};

inline std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The shipped presets folder of the source tree.
inline std::string ShippedPresets()
{
    const char* source = std::getenv("QOR_TEST_SOURCE_DIR");
    return source != nullptr ? std::string(source) + "/presets" : std::string("presets");
}

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

// One command line, run in-process with `threads` threads by default and no
// progress bar.
inline RunResult RunTool(const std::vector<std::string>& args,
                         const std::string& presets = ShippedPresets(), int threads = 4)
{
    std::ostringstream out, err;
    moxpreview::Environment environment;
    environment.presetsFolder = presets;
    environment.threads = threads;
    environment.progress = false;
    const int status = moxpreview::RunMoxPreview(args, out, err, environment);
    return {status, out.str(), err.str()};
}

} // namespace tool_testing
