/*
 * Turns a parsed command line into output: help, a list of presets, a still or a run of frames, a
 * gallery folder, or a server. RunMoxPreview picks the branch and opens the preset catalogs only
 * for branches that read them, so Render may get a null catalog pointer. Render and Gallery settle
 * their values first and then hand samplers to Produce, which joins row rendering, encoding and
 * writing. Problems travel upwards as text until Fail prints them and hands back the exit status.
 */
#include "moxpreview/MoxPreview.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>

#include "moxpreview/CommandLine.h"
#include "moxpreview/Gallery.h"
#include "moxpreview/ImageFiles.h"
#include "moxpreview/OutputFile.h"
#include "moxpreview/Presets.h"
#include "moxpreview/Progress.h"
#include "moxpreview/Render.h"
#include "moxpreview/Serve.h"
#include "moxpreview/ValueText.h"

namespace moxpreview {
namespace {

int Fail(std::ostream& err, int status, const std::string& message)
{
    // The message may quote command-line or catalog text: one line, no
    // control character reaches the terminal.
    err << "moxpreview: error: " << TerminalText(message) << "\n";
    return status;
}

// The textures, and the presets with their texture, or the first problem of
// a broken one.
std::string ListText(const PresetCatalogs& catalogs)
{
    // A broken preset is listed with its problem and does not stop the list. Preset names go out
    // as they are, since PresetNames lets through only letters, digits, '_' and '-'.
    std::string text = "Textures:\n";
    for (const TextureSpec& t : Textures())
        text += "  " + t.name + "\n";
    text += "Presets in " + TerminalText(catalogs.Folder()) + ":\n";
    for (const std::string& name : catalogs.PresetNames()) {
        const auto resolved = ResolvePreset(catalogs, name);
        const auto* preset = std::get_if<ResolvedPreset>(&resolved);
        text += "  " + name + " (" +
                (preset != nullptr ? preset->texture->name
                                   : "broken: " + TerminalText(std::get<std::string>(resolved))) +
                ")\n";
    }
    return text;
}

// Standard output, which cannot seek.
class StreamSink : public ByteSink {
public:
    explicit StreamSink(std::ostream& out) : out_(out) {}
    bool Write(const void* data, std::size_t size) override
    {
        out_.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        at_ += size;
        return static_cast<bool>(out_);
    }
    std::uint64_t Position() const override { return at_; }

private:
    std::ostream& out_;
    std::uint64_t at_ = 0;
};

// Standard output takes the bytes as they come; a file is written
// atomically.
std::string WriteOutput(const std::string& output, const std::function<void(ByteSink&)>& produce,
                        std::ostream& out)
{
    if (output != kStandardOutput) return WriteFileAtomically(output, produce);
    StreamSink sink(out);
    produce(sink);
    // Flushed before the test, so that a failure to write buffered bytes still counts. The stream
    // keeps its error state, so a write that failed inside `produce` shows here too.
    out.flush();
    return out ? std::string() : std::string("cannot write to standard output");
}

// Renders, encodes and writes one image under one progress bar, band by band
// as the rows are done; the message of what failed, or an empty string.
std::string Produce(const Sampler& sample, const Region& region, int width, int height, int threads,
                    const OutputSettings& settings, bool tile, const std::string& output,
                    std::ostream& out, std::ostream& err, const std::string& label, bool progress)
{
    ProgressBar bar(err, label, progress);
    RowSource rows;
    // A tiled image is twice as wide and twice as high, while RenderRow still gets the size of one
    // tile: 512 by 256 gives 512 rows of 1024 pixels.
    rows.width = tile ? 2 * width : width;
    rows.height = tile ? 2 * height : height;
    // WritePng calls this from its band workers and asks for the row above a band a second time,
    // so a row must depend on its number alone, not on the order of calls.
    rows.row = [&](int row, float* rgb) {
        RenderRow(sample, region, width, height, tile, row, rgb);
    };
    return WriteOutput(
        output, [&](ByteSink& sink) { WriteImage(rows, settings, threads, sink, bar.Function()); },
        out);
}

// "out.png" with the frame number before the extension: "out.0007.png".
std::string FrameFileName(const std::string& output, int frame)
{
    // Room for the dot, the ten digits of the largest 32-bit int and the final NUL. Four digits
    // are a minimum: frame 12345 gives ".12345".
    char number[16];
    std::snprintf(number, sizeof number, ".%04d", frame);
    const std::size_t dot = output.rfind('.');
    const std::size_t slash = output.find_last_of("/\\");
    // A dot counts only in the last part of the path: "run.1/out" has no extension and becomes
    // "run.1/out.0007".
    const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return extension ? output.substr(0, dot) + number + output.substr(dot) : output + number;
}

// The sampler a render asks for: the texture's own, through a ramp, or as a
// normal map.
Sampler RenderSampler(const RenderRequest& r, const Values& values, const Values* ramp)
{
    Sampler sample = r.texture->makeSampler(values);
    // A ramp comes first: when one is given, the normalMap flag is not looked at.
    if (ramp != nullptr) return ThroughRamp(std::move(sample), *ramp);
    if (!r.normalMap) return sample;
    const Region region = values.GetRegion(kRegionOption);
    // The distance between neighbouring pixels in units of the region: 0 to 4 over 512 pixels
    // gives 0.0078125.
    const auto step = [](float a, float b, int pixels) {
        return static_cast<float>((static_cast<double>(b) - static_cast<double>(a)) / pixels);
    };
    return NormalMap(std::move(sample), r.normalStrength, step(region.x0, region.x1, r.width),
                     step(region.y0, region.y1, r.height));
}

// The values of the ramp preset `name`, or an error.
std::optional<Values> RampValues(const PresetCatalogs& catalogs, const std::string& name,
                                 std::string& error)
{
    const TextureSpec* texture = PresetTexture(catalogs, name, error);
    if (texture == nullptr) return std::nullopt;
    if (texture->name != "ramp") {
        error = "--ramp: '" + name + "' is a " + texture->name + " preset, not a ramp preset";
        return std::nullopt;
    }
    // The empty map keeps the command-line overrides out of the ramp; they belong to the rendered
    // texture.
    return ResolveValues(*texture, {}, &catalogs, name, error);
}

// `catalogs` may be null only if r.preset and r.ramp are both empty, as both are looked up through
// the pointer without a test. Bad presets and values are found before the first Produce and end in
// kExitUsage; a failure in Produce ends in kExitFailure.
int Render(const RenderRequest& r, const PresetCatalogs* catalogs, std::ostream& out,
           std::ostream& err, const Environment& environment)
{
    if (r.output == kStandardOutput && environment.outputIsTerminal)
        return Fail(err, kExitUsage,
                    "not writing binary image data to a terminal; use -o FILE or redirect");
    if (!r.preset.empty()) {
        std::string error;
        const TextureSpec* texture = PresetTexture(*catalogs, r.preset, error);
        if (texture == nullptr) return Fail(err, kExitUsage, error);
        // Specs are compared by address, so both pointers must lead into the same texture table.
        if (texture != r.texture)
            return Fail(err, kExitUsage,
                        "preset '" + r.preset + "' is a " + texture->name + " preset, not " +
                            r.texture->name);
    }
    std::string error;
    auto values = ResolveValues(*r.texture, r.overrides, catalogs, r.preset, error);
    if (!values) return Fail(err, kExitUsage, error);
    std::optional<Values> ramp;
    if (!r.ramp.empty()) {
        ramp = RampValues(*catalogs, r.ramp, error);
        if (!ramp) return Fail(err, kExitUsage, error);
    }
    const OutputSettings settings = OutputSettingsOf(r);
    const bool bar = environment.progress && !r.quiet;
    // Zero frames means a still, written to r.output as named; a run of one frame already gets a
    // number, as in out.0001.png.
    if (r.frames == 0) {
        error = Produce(RenderSampler(r, *values, ramp ? &*ramp : nullptr),
                        values->GetRegion(kRegionOption), r.width, r.height, r.threads, settings,
                        r.tile, r.output, out, err, r.texture->name, bar);
        return error.empty() ? kExitSuccess : Fail(err, kExitFailure, error);
    }
    // Frame k samples the plane at z + k D, computed in double and rounded
    // once, so that no error builds up from frame to frame.
    const ResolvedValue z0 = values->Get("z");
    // With z = 0.5 and a step of 0.25 the fourth frame, k = 3, samples at 1.25. z0 is a copy, so
    // the Set below does not shift the start of later frames. A failure ends the run and leaves
    // the frames already written.
    for (int k = 0; k < r.frames; ++k) {
        const float z = static_cast<float>(static_cast<double>(std::get<float>(z0.value)) +
                                           k * static_cast<double>(r.zStep));
        // Text and number are replaced together so that they agree, and the origin stays that of
        // the starting z. The sampler is made from these values, so it is built after this, once
        // per frame.
        values->Set("z", {FormatScalar(z), z, z0.origin});
        const std::string name = FrameFileName(r.output, k + 1);
        error = Produce(
            RenderSampler(r, *values, ramp ? &*ramp : nullptr), values->GetRegion(kRegionOption),
            r.width, r.height, r.threads, settings, r.tile, name, out, err,
            r.texture->name + " " + std::to_string(k + 1) + "/" + std::to_string(r.frames), bar);
        if (!error.empty()) return Fail(err, kExitFailure, error);
    }
    return kExitSuccess;
}

// Resolves every preset before anything is rendered, so a bad preset leaves
// the gallery folder as it was; the problems of every broken preset, each
// once, otherwise.
std::variant<std::vector<GalleryEntry>, std::vector<std::string>>
GalleryEntries(const PresetCatalogs& catalogs, int size)
{
    std::vector<GalleryEntry> entries;
    std::vector<std::string> problems;
    for (const std::string& name : catalogs.PresetNames()) {
        auto resolved = ResolvePreset(catalogs, name);
        if (auto* problem = std::get_if<std::string>(&resolved)) {
            // CheckCatalogFile names the file and line, not the preset, so children of one broken
            // parent can bring the same text.
            if (std::find(problems.begin(), problems.end(), *problem) == problems.end())
                problems.push_back(std::move(*problem));
            continue;
        }
        auto& preset = std::get<ResolvedPreset>(resolved);
        const TextureSpec* texture = preset.texture;
        // Keeps the shape of the texture's default size: size 256 with a default of 512 by 256
        // gives a height of 128. Multiplying first keeps the ratio from being cut to a whole
        // number, and a very wide texture still gets one row.
        const int height = std::max(1, size * texture->defaultHeight / texture->defaultWidth);
        entries.push_back({name, catalogs.Parent(name).value_or(""),
                           catalogs.Lookup(name, kDescriptionKey).value_or(""), texture,
                           std::move(preset.values), size, height});
    }
    if (!problems.empty()) return problems;
    // In the order of the texture table, then by name.
    const auto rank = [](const GalleryEntry& e) { return e.texture - Textures().data(); };
    // PresetNames is sorted, and a stable sort keeps that order within one texture. The rank is a
    // distance between pointers, so each entry's texture must be an element of Textures().
    std::stable_sort(
        entries.begin(), entries.end(),
        [&](const GalleryEntry& a, const GalleryEntry& b) { return rank(a) < rank(b); });
    return entries;
}

int Gallery(const GalleryRequest& g, const PresetCatalogs& catalogs, std::ostream& out,
            std::ostream& err, bool progress)
{
    auto resolved = GalleryEntries(catalogs, g.size);
    if (const auto* problems = std::get_if<std::vector<std::string>>(&resolved)) {
        // Fail is called for its printing alone, so that all problems are shown before the one
        // return.
        for (const std::string& problem : *problems)
            Fail(err, kExitUsage, problem);
        return kExitUsage;
    }
    const auto& entries = std::get<std::vector<GalleryEntry>>(resolved);
    if (entries.empty()) return Fail(err, kExitUsage, "no presets in " + catalogs.Folder());

    std::error_code code;
    const auto folder = std::filesystem::u8path(g.folder);
    std::filesystem::create_directories(folder, code);
    if (code) return Fail(err, kExitFailure, "cannot create " + g.folder + ": " + code.message());
    for (const GalleryEntry& e : entries) {
        const std::string path = (folder / (e.name + ".png")).u8string();
        const std::string error =
            Produce(e.texture->makeSampler(e.values), e.values.GetRegion(kRegionOption), e.width,
                    e.height, g.threads, {FileFormat::Png, 8, Encoding::Srgb, e.texture->scalar},
                    false, path, out, err, e.name, progress && !g.quiet);
        if (!error.empty()) return Fail(err, kExitFailure, error);
    }
    // The index goes last, so an existing one is not replaced when an image fails.
    const std::string index = GalleryIndexHtml(entries);
    const std::string error =
        WriteFileAtomically((folder / "index.html").u8string(), {index.begin(), index.end()});
    if (!error.empty()) return Fail(err, kExitFailure, error);
    out << "moxpreview: " << entries.size() << " presets rendered; open "
        << TerminalText((folder / "index.html").u8string()) << "\n";
    return kExitSuccess;
}

} // namespace

int RunMoxPreview(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  const Environment& environment)
{
    auto parsed = ParseCommandLine(args, environment.threads, environment.presetsFolder);
    if (auto* error = std::get_if<std::string>(&parsed)) return Fail(err, kExitUsage, *error);
    const ParsedCommandLine& command = std::get<ParsedCommandLine>(parsed);

    if (const auto* help = std::get_if<HelpRequest>(&command.request)) {
        if (help->usageError) {
            err << UsageText();
            return kExitUsage;
        }
        out << (help->texture != nullptr ? TextureHelpText(*help->texture) : UsageText());
        return kExitSuccess;
    }
    if (std::holds_alternative<VersionRequest>(command.request)) {
        out << "moxpreview " << MOXPREVIEW_VERSION << "\n";
        return kExitSuccess;
    }
    // The presets folder is needed, and checked, only where presets are read.
    const auto* render = std::get_if<RenderRequest>(&command.request);
    if (render != nullptr && render->preset.empty() && render->ramp.empty())
        return Render(*render, nullptr, out, err, environment);
    auto opened = OpenPresetCatalogs(command.presetsFolder);
    if (auto* error = std::get_if<std::string>(&opened)) return Fail(err, kExitUsage, *error);
    const PresetCatalogs& catalogs = std::get<PresetCatalogs>(opened);
    if (std::holds_alternative<ListRequest>(command.request)) {
        out << ListText(catalogs);
        return kExitSuccess;
    }
    if (render != nullptr) return Render(*render, &catalogs, out, err, environment);
    if (const auto* serve = std::get_if<ServeRequest>(&command.request))
        return Serve(*serve, catalogs, out, err);
    // What is left must be a gallery: std::get throws std::bad_variant_access for a request type
    // not handled above.
    return Gallery(std::get<GalleryRequest>(command.request), catalogs, out, err,
                   environment.progress);
}

} // namespace moxpreview
