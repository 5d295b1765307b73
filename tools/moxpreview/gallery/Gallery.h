// The gallery's index page: one tile a preset, with its image, its chain and
// its parameters. A single self-contained HTML file that opens from disk with
// no server.
#pragma once

#include <string>
#include <vector>

#include "textures/Options.h"
#include "textures/Textures.h"

namespace moxpreview {

struct GalleryEntry {
    std::string name; // the preset, also the stem of its image file
    std::string parent;
    std::string description;
    const TextureSpec* texture;
    Values values;
    int width;
    int height;
    bool seamless = false; // rendered with --seamless
};

std::string GalleryIndexHtml(const std::vector<GalleryEntry>& entries);

// `text` with &, <, >, " and ' replaced by their entities.
std::string EscapeHtml(const std::string& text);

} // namespace moxpreview
