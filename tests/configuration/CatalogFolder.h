// A fresh folder under the system's temporary folder for the catalog files of
// one test, removed with its files at the end. On the Microsoft-ABI build,
// whose C++ library has no compiled filesystem or file streams, through the
// Win32 API and C stdio.
#pragma once

#include <string>

#if defined(_MSC_VER)
#include <cstdio>

#include <windows.h>
#else
#include <filesystem>
#include <fstream>
#include <random>
#endif

class CatalogFolder {
public:
    CatalogFolder() : path_(MakeFolder()) {}
    ~CatalogFolder() { RemoveAll(); }
    CatalogFolder(const CatalogFolder&) = delete;
    CatalogFolder& operator=(const CatalogFolder&) = delete;

    // The folder, in UTF-8.
    const std::string& Path() const { return path_; }

#if defined(_MSC_VER)
    // Writes the file `name` of the folder, its bytes as given.
    void Write(const std::string& name, const std::string& text) const
    {
        std::FILE* file = nullptr;
        if (fopen_s(&file, File(name).c_str(), "wb") != 0) return;
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    void Remove(const std::string& name) const { DeleteFileA(File(name).c_str()); }

private:
    std::string File(const std::string& name) const { return path_ + '\\' + name; }
    static std::string MakeFolder()
    {
        char temporary[MAX_PATH + 1];
        const DWORD length = GetTempPathA(static_cast<DWORD>(sizeof temporary), temporary);
        for (unsigned attempt = GetTickCount();; ++attempt) {
            const std::string folder = std::string(temporary, length) + "qor_configuration_" +
                                       std::to_string(GetCurrentProcessId()) + '_' +
                                       std::to_string(attempt);
            if (CreateDirectoryA(folder.c_str(), nullptr)) return folder;
        }
    }
    void RemoveAll() const
    {
        WIN32_FIND_DATAA entry;
        const HANDLE search = FindFirstFileA((path_ + "\\*").c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do
                DeleteFileA(File(entry.cFileName).c_str());
            while (FindNextFileA(search, &entry));
            FindClose(search);
        }
        RemoveDirectoryA(path_.c_str());
    }
#else
    // Writes the file `name` of the folder, its bytes as given.
    void Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(File(name), std::ios::binary) << text;
    }
    void Remove(const std::string& name) const { std::filesystem::remove(File(name)); }

private:
    std::filesystem::path File(const std::string& name) const
    {
        return std::filesystem::u8path(path_) / name;
    }
    static std::string MakeFolder()
    {
        namespace fs = std::filesystem;
        std::random_device random;
        fs::path folder;
        do
            folder = fs::temp_directory_path() / ("qor_configuration_" + std::to_string(random()));
        while (!fs::create_directory(folder));
        return folder.u8string();
    }
    void RemoveAll() const
    {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::u8path(path_), ignored);
    }
#endif

    std::string path_;
};
