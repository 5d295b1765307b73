// The host's catalog file reader on arbitrary file contents, through the
// catalog calls that read it: a load always succeeds (malformed lines are
// skipped, never fatal), every plainly written entry is found with its value
// (the later one of a repeated key), a key the file never mentions is not
// found, and a lookup under any other name finds nothing.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

#include "FuzzInput.h"
#include "host/QORCatalog.h"
#include "host/testing/ServicesTesting.h"

namespace {

std::string folder;

void RemoveFolder()
{
    std::remove((folder + "/F.rsc").c_str());
    std::remove((folder + "/F.msg").c_str());
    rmdir(folder.c_str());
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

bool IsKeyChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
}

bool IsPlain(char c) { return (c >= 0x20 && c <= 0x7e) || c == '\t'; }

// What a lookup of a key must give, from the lines that a reader cannot
// mistake: printable ASCII, a key of letters, digits, '_', '.' and '-', a value
// without escapes. A key that also appears on any other line is left out.
std::map<std::string, std::string> PlainEntries(std::string text)
{
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    std::map<std::string, std::string> plain;
    std::map<std::string, bool> doubtful;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = Trim(line.substr(0, equals));
        bool keyPlain = !key.empty();
        for (char c : key)
            keyPlain = keyPlain && IsKeyChar(c);
        if (!keyPlain) continue;
        bool linePlain = true;
        for (char c : line)
            linePlain = linePlain && IsPlain(c) && c != '\\';
        if (linePlain)
            plain[key] = Trim(line.substr(equals + 1));
        else
            doubtful[key] = true;
    }
    for (const auto& entry : doubtful)
        plain.erase(entry.first);
    return plain;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char name[] = "/tmp/qor-catalog-fuzz-XXXXXX";
    if (!mkdtemp(name)) std::abort();
    folder = name;
    std::atexit(RemoveFolder);
    qorhost::testing::SetCatalogPath(folder.c_str());
    // Every diagnostic of the reader is formatted, then dropped.
    qorhost::testing::SetTraceMode(qorhost::testing::TraceMode::AllOn);
    qorhost::testing::SetTraceSink([](const char*, const char*) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const bool messages = (in.Byte() & 1) != 0;
    const std::size_t nameLength = in.Byte() % 16u;
    std::string name;
    for (std::size_t i = 0; i < nameLength; ++i)
        name += static_cast<char>(in.Byte());
    const std::string text(reinterpret_cast<const char*>(in.Rest()), in.Remaining());

    const std::string path = folder + (messages ? "/F.msg" : "/F.rsc");
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    qorhost::testing::UnloadAllCatalogs();

    const QORString catalog("F");
    auto lookUp = [messages](const QORString& where, const std::string& key, std::string& value) {
        if (messages) {
            const QORUnicodeString message = QORMsgCatalog::BuildMessage(
                where, key.c_str(), nullptr, 0, QORUnicodeString(), nullptr);
            value = message.ConvertToChar();
            return message.GetLengthInChar() > 0;
        }
        QORString result;
        const bool found =
            QORRscCatalog::BuildResource(where, key.c_str(), result, nullptr, 0, QORString()) != 0;
        value = result.ConvertToChar();
        return found;
    };

    if (messages) {
        QORMsgCatalog loader;
        FUZZ_CHECK(loader.LoadMsgCatalog(catalog, nullptr, nullptr) != 0, "load failed");
    } else {
        QORRscCatalog loader;
        FUZZ_CHECK(loader.LoadRscCatalog(catalog, nullptr) != 0, "load failed");
    }

    std::string value;
    for (const auto& entry : PlainEntries(text)) {
        const bool found = lookUp(catalog, entry.first, value);
        // An empty message reads as missing; a resource is found whatever its value.
        FUZZ_CHECK((found || (messages && entry.second.empty())) && value == entry.second,
                   "key \"%s\": found %d, \"%s\" instead of \"%s\"", entry.first.c_str(), found,
                   value.c_str(), entry.second.c_str());
    }
    const std::string never = "never-in-the-file";
    if (text.find(never) == std::string::npos)
        FUZZ_CHECK(!lookUp(catalog, never, value) && value.empty(), "found \"%s\"", value.c_str());
    if (!name.empty() && std::string(name.c_str()) != "F") {
        for (const auto& entry : PlainEntries(text))
            FUZZ_CHECK(!lookUp(QORString(name.c_str()), entry.first, value), "catalog \"%s\" found",
                       name.c_str());
    }
    return 0;
}
