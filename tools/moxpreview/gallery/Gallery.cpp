/*
 * Builds the gallery page as one string. GalleryIndexHtml writes the head with the inline style
 * and opens the grid, Tile appends one figure per entry in the order given, and the closing tags
 * follow. Strings taken from an entry pass through EscapeHtml on their way into the markup. Images
 * are not embedded: a tile points at a PNG named after its preset, which has to lie beside the
 * page.
 */
#include "moxpreview/gallery/Gallery.h"

#include <sstream>

#include "moxpreview/images/ImageFiles.h"

namespace moxpreview {
namespace {

// Goes between the style tags unescaped, so it must not contain a closing style tag. The class
// names grid, texture, preset and swatch must match those written by the functions below.
constexpr const char* kStyle = R"(
body { font-family: system-ui, sans-serif; margin: 2em; background: #f4f3f0; color: #222; }
h1 { font-weight: 600; }
.grid { display: flex; flex-wrap: wrap; gap: 1.5em; }
figure { margin: 0; background: #fff; padding: 0.8em; border-radius: 6px; width: 300px;
         box-shadow: 0 1px 3px rgba(0,0,0,0.15); }
figure img { display: block; max-width: 100%; image-rendering: pixelated; }
figcaption h2 { font-size: 1.05em; margin: 0.6em 0 0.2em; }
.texture { color: #666; font-size: 0.85em; margin: 0 0 0.4em; }
table { font-size: 0.78em; border-collapse: collapse; width: 100%; }
th { text-align: left; font-weight: normal; color: #666; padding-right: 0.8em; }
td { font-family: ui-monospace, monospace; word-break: break-all; }
tr.preset th, tr.preset td { color: #000; font-weight: 600; }
.swatch { display: inline-block; width: 0.8em; height: 0.8em; margin-right: 0.4em;
          vertical-align: -0.1em; border: 1px solid #999; }
code { display: block; font-size: 0.72em; margin-top: 0.6em; color: #555; word-break: break-all; }
)";

// A small square of the colour as the images show it.
void Swatch(std::ostringstream& out, Text3DRGB c)
{
    // int{} makes the stream print a number; an unsigned char would go out as a raw character. A
    // linear 0.5 prints as 188.
    out << "<span class=\"swatch\" style=\"background:rgb(" << int{DisplayByte(c.r)} << ","
        << int{DisplayByte(c.g)} << "," << int{DisplayByte(c.b)} << ")\"></span>";
}

// e.texture must not be null. The table gets one row per option of the texture, in the texture's
// own order.
void Tile(std::ostringstream& out, const GalleryEntry& e)
{
    // Escaped once and reused for the id, the image path, the heading and the command.
    const std::string name = EscapeHtml(e.name);
    out << "<figure id=\"" << name << "\">\n"
        << "<img src=\"" << name << ".png\" width=\"" << e.width << "\" height=\"" << e.height
        << "\" alt=\"" << name << "\">\n"
        << "<figcaption>\n<h2>" << name << "</h2>\n";
    if (!e.description.empty()) out << "<p>" << EscapeHtml(e.description) << "</p>\n";
    out << "<p class=\"texture\">" << EscapeHtml(e.texture->name) << ", inherits from "
        << EscapeHtml(e.parent) << "</p>\n<table>\n";
    for (const OptionSpec& option : e.texture->options) {
        const ResolvedValue& v = e.values.Get(option.name);
        out << "<tr" << (v.origin == Origin::Preset ? " class=\"preset\"" : "") << "><th>"
            << EscapeHtml(CatalogKey(option.name)) << "</th><td>";
        // Only a value that holds a colour gets a square before its text.
        if (const auto* color = std::get_if<Text3DRGB>(&v.value)) Swatch(out, *color);
        out << EscapeHtml(v.text) << "</td></tr>\n";
    }
    // The command that writes this tile's image, at the tile's size.
    out << "</table>\n<code>moxpreview render " << EscapeHtml(e.texture->name) << " --preset "
        << name << " --size " << e.width << "x" << e.height << (e.seamless ? " --seamless" : "")
        << " -o " << name << ".png</code>\n</figcaption>\n</figure>\n";
}

} // namespace

// Both kinds of quote are replaced, so the result fits inside a quoted attribute as well as in
// text. Text that is already escaped gets escaped again.
std::string EscapeHtml(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        // Bytes of multi-byte UTF-8 characters match none of the cases and pass through whole.
        default: out += c;
        }
    }
    return out;
}

std::string GalleryIndexHtml(const std::vector<GalleryEntry>& entries)
{
    std::ostringstream out;
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        << "<title>QORMoxShaders texture gallery</title>\n<style>" << kStyle
        << "</style>\n</head>\n<body>\n<h1>QORMoxShaders texture gallery</h1>\n"
        << "<p>Every preset of <code style=\"display:inline\">presets/</code>, rendered by "
           "moxpreview. Bold parameters are set by the preset or its family; the others are "
           "the texture's defaults.</p>\n<div class=\"grid\">\n";
    // With no entries the page is still complete, with an empty grid.
    for (const GalleryEntry& e : entries)
        Tile(out, e);
    out << "</div>\n</body>\n</html>\n";
    return out.str();
}

} // namespace moxpreview
