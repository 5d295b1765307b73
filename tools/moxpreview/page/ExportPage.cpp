// moxpreview-page: writes the editor as a static page into a folder, to be
// opened from any static file server. The page's files are the live
// editor's own, its texture table and presets are bundled as the editor
// answers them (page-data.json), and its renderer is moxpage.wasm with the
// page's scripts, taken from the WebAssembly build's page folder.
//
//     moxpreview-page DIR PAGE_FILES [--presets PRESETS]
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "moxpreview/editor/Editor.h"
#include "moxpreview/editor/EditorAssets.h"
#include "textures/Options.h"
#include "textures/Presets.h"
#include "textures/Textures.h"

namespace {

namespace fs = std::filesystem;
using namespace moxpreview;

// What the live editor answers to its page's GET of `path`.
std::string Answer(Editor& editor, const std::string& path)
{
    EditorRequest request;
    request.method = "GET";
    request.path = path;
    request.host = "page";
    request.pageHeader = true;
    const EditorReply reply = editor.Respond(request);
    if (reply.status != 200) throw std::runtime_error(path + ": " + reply.body);
    return reply.body;
}

// Every option's catalog key, texture by texture: what a save writes.
std::string CatalogKeysJson()
{
    std::string json = "{";
    for (const TextureSpec& texture : Textures()) {
        std::string keys;
        for (const OptionSpec& option : texture.options)
            keys += (keys.empty() ? "" : ",") + JsonString(option.name) + ":" +
                    JsonString(CatalogKey(option.name));
        json += (json.size() > 1 ? "," : "") + JsonString(texture.name) + ":{" + keys + "}";
    }
    return json + "}";
}

// The editor's page with its paths made relative (the page may live in any
// folder of a server) and page.js loaded before every other script.
std::string StaticPage(std::string page)
{
    for (const std::string attribute : {"src=\"/", "href=\"/"})
        for (std::size_t at = page.find(attribute); at != std::string::npos;
             at = page.find(attribute, at))
            page.erase(at + attribute.size() - 1, 1);
    const std::size_t script = page.find("<script");
    page.insert(script == std::string::npos ? 0 : script, "<script src=\"page.js\"></script>\n");
    return page;
}

// The editor's files besides its page: the scripts and style sheets the
// page names (src="/NAME", href="/NAME"), and the 3D view its script loads.
std::vector<std::string> AssetPaths(const std::string& page)
{
    std::vector<std::string> paths{"/editor.js", "/editor.css", "/object.js"};
    for (const std::string attribute : {"src=\"/", "href=\"/"})
        for (std::size_t at = page.find(attribute); at != std::string::npos;
             at = page.find(attribute, at + 1)) {
            const std::size_t start = at + attribute.size() - 1;
            const std::string path = page.substr(start, page.find('"', start) - start);
            if (path.find_first_of(":?#") == std::string::npos && path.size() > 1)
                paths.push_back(path);
        }
    return paths;
}

void Write(const fs::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    if (!out.flush()) throw std::runtime_error("cannot write " + file.u8string());
}

std::string InstalledPresets(const char* program)
{
    const fs::path folder = fs::absolute(fs::path(program)).parent_path();
    return (folder / MOXPREVIEW_PRESETS_RELATIVE).lexically_normal().u8string();
}

int Export(const std::vector<std::string>& args, const char* program)
{
    if (!(args.size() == 2 || (args.size() == 4 && args[2] == "--presets"))) {
        std::cerr << "usage: moxpreview-page DIR PAGE_FILES [--presets PRESETS]\n";
        return 2;
    }
    const fs::path out = fs::u8path(args[0]);
    const std::string installed = InstalledPresets(program);
    auto opened = args.size() == 4 ? OpenPresetCatalogs(args[3], "", installed)
                                   : OpenPresetCatalogs(installed);
    if (const auto* error = std::get_if<std::string>(&opened)) {
        std::cerr << "moxpreview-page: " << *error << "\n";
        return 1;
    }
    Editor editor(std::get<PresetCatalogs>(opened), 1, {"page"});
    fs::create_directories(out);
    Write(out / "page-data.json", "{\"textures\":" + Answer(editor, "/api/textures") +
                                      ",\"presets\":" + Answer(editor, "/api/presets") +
                                      ",\"catalogKeys\":" + CatalogKeysJson() + "}\n");
    const EditorAsset* page = FindEditorAsset("/");
    const std::string html(reinterpret_cast<const char*>(page->bytes), page->size);
    Write(out / "index.html", StaticPage(html));
    for (const std::string& path : AssetPaths(html)) {
        const EditorAsset* asset = FindEditorAsset(path.c_str());
        if (asset != nullptr)
            Write(out / path.substr(1),
                  std::string(reinterpret_cast<const char*>(asset->bytes), asset->size));
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::u8path(args[1])))
        fs::copy_file(entry.path(), out / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return Export({argv + 1, argv + argc}, argv[0]);
    } catch (const std::exception& e) {
        std::cerr << "moxpreview-page: " << e.what() << "\n";
        return 1;
    }
}
