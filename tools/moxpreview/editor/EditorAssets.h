// The live editor's page, style sheet and script, compiled into the program
// from tools/moxpreview/assets (EmbedAssets.cmake writes the definition).
#pragma once

#include <cstddef>

namespace moxpreview {

struct EditorAsset {
    const char* path; // the URL path it is served at, as "/" or "/editor.js"
    const char* contentType;
    const unsigned char* bytes;
    std::size_t size;
};

// The asset served at `path`, or null.
const EditorAsset* FindEditorAsset(const char* path);

} // namespace moxpreview
