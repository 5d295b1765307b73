// The C functions of moxpage.wasm, the renderer of the editor as a static
// page: a render command line read by moxpreview's own parser, the tool's
// own views over the texture, and rows of display bytes as `moxpreview
// render` writes them into an 8-bit PNG. The page's Web Workers each render
// a band of rows through these, so the page shows the tool's pixels.
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "moxpreview/cli/CommandLine.h"
#include "moxpreview/images/ImageFiles.h"
#include "moxpreview/render/Render.h"
#include "moxpreview/render/Views.h"
#include "textures/Presets.h"
#include "textures/Textures.h"

namespace {

using namespace moxpreview;

// A render request read and bound: what every band of its image needs.
struct PageRender {
    RenderRequest request;
    Sampler sample;
    Region region;
    int width = 0; // of the image written, twice the request's when tiled
    int height = 0;
};

std::string lastError;

// `count` texts, each ended by a NUL, from `texts`.
std::vector<std::string> Texts(const char* texts, int count)
{
    std::vector<std::string> out;
    for (int k = 0; k < count; ++k) {
        out.emplace_back(texts);
        texts += out.back().size() + 1;
    }
    return out;
}

// "name=value" texts as a map of option values.
std::map<std::string, std::string> Settings(const std::vector<std::string>& texts)
{
    std::map<std::string, std::string> settings;
    for (const std::string& text : texts) {
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos) settings[text.substr(0, equals)] = text.substr(equals + 1);
    }
    return settings;
}

// The ramp's values from its option texts, as the page has them from the
// bundled presets (the texts `render --ramp NAME` resolves the preset to).
std::optional<Values> RampOf(const std::map<std::string, std::string>& texts, std::string& error)
{
    const TextureSpec* ramp = FindTexture("ramp");
    for (const auto& [name, text] : texts) {
        const OptionSpec* option = FindOption(*ramp, name);
        if (option == nullptr || !ConvertValue(*option, text)) {
            error = "--ramp: '" + text + "' is no value of " + name;
            return std::nullopt;
        }
    }
    return ResolveValues(*ramp, texts, nullptr, "", error);
}

PageRender* Prepare(const std::vector<std::string>& args, const std::vector<std::string>& rampTexts)
{
    auto parsed = ParseCommandLine(args, 1, "");
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        lastError = *error;
        return nullptr;
    }
    const auto* request = std::get_if<RenderRequest>(&std::get<ParsedCommandLine>(parsed).request);
    if (request == nullptr || !request->preset.empty() || request->frames != 0) {
        lastError = "the page renders one image of a texture from its values, without --preset";
        return nullptr;
    }
    auto page = std::make_unique<PageRender>();
    page->request = *request;
    const RenderRequest& r = page->request;
    std::string error;
    const auto values = ResolveValues(*r.texture, r.overrides, nullptr, "", error);
    std::optional<Values> ramp;
    if (values && !r.ramp.empty()) ramp = RampOf(Settings(rampTexts), error);
    if (!values || (!r.ramp.empty() && !ramp)) {
        lastError = error;
        return nullptr;
    }
    page->sample = ViewSampler(r, *values, ramp ? &*ramp : nullptr);
    page->region = values->GetRegion(kRegionOption);
    page->width = r.tile ? 2 * r.width : r.width;
    page->height = r.tile ? 2 * r.height : r.height;
    return page.release();
}

} // namespace

extern "C" {

// The request of the command line `args` (`count` NUL-ended texts, "render"
// first, as moxpreview's command line), with the ramp `--ramp` names given
// as `rampCount` NUL-ended "option=value" texts; or null, and the message
// in qor_page_error().
__attribute__((export_name("qor_page_prepare"))) PageRender*
QorPagePrepare(const char* args, int count, const char* ramp, int rampCount)
{
    return Prepare(Texts(args, count), Texts(ramp, rampCount));
}

__attribute__((export_name("qor_page_error"))) const char* QorPageError()
{
    return lastError.c_str();
}

__attribute__((export_name("qor_page_width"))) int QorPageWidth(const PageRender* page)
{
    return page->width;
}
__attribute__((export_name("qor_page_height"))) int QorPageHeight(const PageRender* page)
{
    return page->height;
}

// Rows `first` to `first + rows - 1` of the image as RGBA bytes: each channel
// the 8-bit code the PNG holds (a grey image's red one in all three), alpha
// 255.
__attribute__((export_name("qor_page_rows"))) void QorPageRows(const PageRender* page, int first,
                                                               int rows, unsigned char* rgba)
{
    const RenderRequest& r = page->request;
    const OutputSettings settings = OutputSettingsOf(r);
    std::vector<float> rgb(static_cast<std::size_t>(page->width) * 3);
    for (int row = first; row < first + rows; ++row) {
        RenderRow(page->sample, page->region, r.width, r.height, r.tile, row, rgb.data());
        for (int column = 0; column < page->width; ++column) {
            const float* c = rgb.data() + static_cast<std::size_t>(column) * 3;
            for (int k = 0; k < 3; ++k)
                *rgba++ = static_cast<unsigned char>(
                    DisplayCode(c[settings.grey ? 0 : k], 255, settings.encoding));
            *rgba++ = 255;
        }
    }
}

__attribute__((export_name("qor_page_release"))) void QorPageRelease(PageRender* page)
{
    delete page;
}

} // extern "C"
