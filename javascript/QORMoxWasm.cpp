// The C functions that qormox.mjs calls in qormox.wasm: the texture
// description as JSON, a texture bound to values given as numbers (checked
// by the description's own rules), its batch and grid-window forms, and the
// lane paths. Every texture, parameter, default and limit comes from the
// texture description (textures/), none is written here.
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "shaders/QORMoxBatch.h"
#include "textures/Textures.h"

namespace {

using moxpreview::BatchCall;
using moxpreview::Kind;
using moxpreview::OptionSpec;
using moxpreview::TextureSpec;
using moxpreview::Value;

// ---- The description as JSON ---------------------------------------------

std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Nine significant digits: the float back exactly once rounded (Math.fround).
std::string Number(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

// The parameters of a texture: its options but the sampled plane, which the
// points replace.
std::vector<const OptionSpec*> Parameters(const TextureSpec& texture)
{
    std::vector<const OptionSpec*> parameters;
    for (const OptionSpec& option : texture.options)
        if (!option.view) parameters.push_back(&option);
    return parameters;
}

std::string DefaultJson(const OptionSpec& option, const Value& value)
{
    if (option.kind == Kind::Color) {
        const Text3DRGB c = std::get<Text3DRGB>(value);
        return "[" + Number(c.r) + "," + Number(c.g) + "," + Number(c.b) + "]";
    }
    if (option.kind == Kind::Scalar) return Number(std::get<float>(value));
    return std::to_string(std::get<int>(value));
}

std::string ParameterJson(const OptionSpec& option, const Value& value)
{
    std::string json = "{\"name\":" + Quoted(moxpreview::Identifier(option.name)) +
                       ",\"option\":" + Quoted(option.name) + ",\"kind\":\"" +
                       KindName(option.kind) + "\",\"default\":" + DefaultJson(option, value) +
                       ",\"help\":" + Quoted(option.help);
    if (option.kind == Kind::Integer)
        json += ",\"min\":" + std::to_string(option.min) + ",\"max\":" + std::to_string(option.max);
    return json + "}";
}

std::string TextureJson(const TextureSpec& texture)
{
    const moxpreview::Values defaults = moxpreview::DefaultValues(texture);
    std::string parameters;
    for (const OptionSpec* option : Parameters(texture)) {
        if (!parameters.empty()) parameters += ",";
        parameters += ParameterJson(*option, defaults.Get(option->name).value);
    }
    return "{\"name\":" + Quoted(texture.identifier) + ",\"summary\":" + Quoted(texture.summary) +
           ",\"channels\":" + std::to_string(moxpreview::Bind(texture, defaults).channels) +
           ",\"readsZ\":" + (moxpreview::ReadsZ(texture) ? "true" : "false") + ",\"parameters\":[" +
           parameters + "]}";
}

std::string DescriptionJson()
{
    std::string json = "[";
    for (const TextureSpec* texture : moxpreview::BatchTextures()) {
        if (json.size() > 1) json += ",";
        json += TextureJson(*texture);
    }
    return json + "]";
}

// ---- Bound textures -----------------------------------------------------------

// The value of one parameter from its numbers (one, or three for a colour).
Value ValueOf(const OptionSpec& option, const float* numbers)
{
    switch (option.kind) {
    case Kind::Scalar: return numbers[0];
    case Kind::Color: return Text3DRGB{numbers[0], numbers[1], numbers[2]};
    default:
        // A whole number in int's range, else one no rule takes: the check
        // refuses it, and no conversion is undefined.
        return numbers[0] >= -2147483648.0f && numbers[0] < 2147483648.0f
                   ? static_cast<int>(numbers[0])
                   : INT_MIN;
    }
}

int NumberCount(const OptionSpec& option) { return option.kind == Kind::Color ? 3 : 1; }

std::string lastError;

} // namespace

extern "C" {

// The description: a JSON array of the textures, each with its parameters.
__attribute__((export_name("qor_description"))) const char* QorDescription()
{
    static const std::string json = DescriptionJson();
    return json.c_str();
}

// The message of the last refused bind.
__attribute__((export_name("qor_last_error"))) const char* QorLastError()
{
    return lastError.c_str();
}

// Texture `index` of the description bound to its parameters' numbers, in
// the description's order (integers, switches and directions as whole
// numbers, colours as three). Returns the bound texture, or null where a
// value breaks its parameter's rule: then qor_last_error names the rule and
// *refused the parameter's index.
__attribute__((export_name("qor_bind"))) BatchCall* QorBind(int index, const float* numbers,
                                                            int* refused)
{
    const auto& textures = moxpreview::BatchTextures();
    if (index < 0 || index >= static_cast<int>(textures.size())) return nullptr;
    const TextureSpec& texture = *textures[static_cast<std::size_t>(index)];
    moxpreview::Values values = moxpreview::DefaultValues(texture);
    int k = 0;
    for (const OptionSpec* option : Parameters(texture)) {
        const Value value = ValueOf(*option, numbers);
        const std::string problem = moxpreview::CheckValue(*option, value);
        if (!problem.empty()) {
            lastError = problem;
            *refused = k;
            return nullptr;
        }
        values.Set(option->name,
                   {moxpreview::ValueText(*option, value), value, moxpreview::Origin::CommandLine});
        numbers += NumberCount(*option);
        ++k;
    }
    return new BatchCall(moxpreview::Bind(texture, values));
}

__attribute__((export_name("qor_release"))) void QorRelease(BatchCall* call) { delete call; }

// The points (x[k], y[k], z[k]), k < count, channels floats a point to out.
__attribute__((export_name("qor_points"))) void QorPoints(const BatchCall* call, const float* x,
                                                          const float* y, const float* z, int count,
                                                          float* out)
{
    call->points(x, y, z, count, out);
}

// The window (column, row, width, height) of the grid (x0, y0, z0, dx, dy).
__attribute__((export_name("qor_window"))) void QorWindow(const BatchCall* call, const float* grid,
                                                          int column, int row, int width,
                                                          int height, float* out)
{
    const QORBatchGrid g{grid[0], grid[1], grid[2], grid[3], grid[4], 0, 0};
    call->window(g, {column, row, width, height}, out);
}

// The lane paths, by the library's functions.
__attribute__((export_name("qor_batch_paths"))) int QorBatchPaths(int* paths, int capacity)
{
    return BatchPaths(reinterpret_cast<QORBatchPath*>(paths), capacity);
}
__attribute__((export_name("qor_path_available"))) int QorPathAvailable(int path)
{
    return IsBatchPathAvailable(static_cast<QORBatchPath>(path)) ? 1 : 0;
}
__attribute__((export_name("qor_set_path"))) int QorSetPath(int path)
{
    return SetBatchPath(static_cast<QORBatchPath>(path));
}
__attribute__((export_name("qor_path"))) int QorPath() { return GetBatchPath(); }
__attribute__((export_name("qor_path_name"))) const char* QorPathName(int path)
{
    return BatchPathName(static_cast<QORBatchPath>(path));
}

} // extern "C"
