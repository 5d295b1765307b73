/*
 * Turns one command line into output and an exit status. RunMoxPreview parses the arguments,
 * answers help and version at once, opens the preset catalogs only for commands that read them,
 * and hands over to the command. Single images, frames and gallery pictures all pass through
 * Produce, which joins a row source, a progress bar and a byte sink. Below the commands, a failure
 * travels as a message, with an empty string for success; Fail prints it and passes the status on.
 * Render and Gallery settle their usage errors before they write a first byte, so kExitUsage from
 * them means nothing was written.
 */
#include "moxpreview/cli/MoxPreview.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>

#include "moxpreview/cli/CommandLine.h"
#include "moxpreview/cli/Progress.h"
#include "moxpreview/editor/Serve.h"
#include "moxpreview/gallery/Gallery.h"
#include "moxpreview/images/ImageFiles.h"
#include "moxpreview/images/OutputFile.h"
#include "moxpreview/render/Render.h"
#include "moxpreview/render/Views.h"
#include "textures/Presets.h"
#include "textures/ValueText.h"

namespace moxpreview {
namespace {

// The lines of a message of several problems, one a line.
std::vector<std::string> Lines(const std::string& message)
{
    // The result holds at least one line: an empty message gives one empty string, and "a\nb"
    // gives "a" and "b". ListText relies on this when it takes element 0.
    std::vector<std::string> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = message.find('\n', start);
        // On the last line end is npos, so the count is far too large; substr cuts it to what is
        // left.
        lines.push_back(message.substr(start, end - start));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

// Returns the status it was given, so that a caller can report and leave in one statement.
int Fail(std::ostream& err, int status, const std::string& message)
{
    // The message may quote command-line or catalog text: one line, no
    // control character reaches the terminal.
    err << "moxpreview: error: " << TerminalText(message) << "\n";
    return status;
}

// The problems of a preset, one a line (each already escaped by the reader).
int FailEach(std::ostream& err, int status, const std::string& problems)
{
    // Split before Fail, which puts its whole message on one line behind a single "error:" prefix.
    for (const std::string& line : Lines(problems))
        Fail(err, status, line);
    return status;
}

// The textures, and the presets of the listed folders with their texture,
// or the first problem of a broken one.
std::string ListText(const PresetCatalogs& catalogs)
{
    std::string text = "Textures:\n";
    for (const TextureSpec& t : Textures())
        text += "  " + t.name + "\n";
    // By folder, in the order they are searched; a per-user folder only once
    // it exists.
    const auto names = catalogs.PresetNames();
    for (const std::string& folder : catalogs.ListedFolders()) {
        // Takes the error code form of is_directory, which does not throw; a folder that cannot be
        // examined counts as absent. The main presets folder is listed without this test.
        std::error_code error;
        if (folder != catalogs.Folder() &&
            !std::filesystem::is_directory(std::filesystem::u8path(folder), error))
            continue;
        text += "Presets in " + TerminalText(folder) + ":\n";
        for (const std::string& name : names) {
            // Paths are compared by their spelling, not by asking the file system, so
            // ListedFolders and File must spell a folder alike or its presets drop out of the
            // list.
            if (catalogs.File(name).parent_path() != std::filesystem::u8path(folder)) continue;
            const auto resolved = ResolvePreset(catalogs, name);
            const auto* preset = std::get_if<ResolvedPreset>(&resolved);
            // A broken preset does not end the listing: it is shown with the first line of its
            // problems.
            text += "  " + name + " (" +
                    (preset != nullptr
                         ? preset->texture->name
                         : "broken: " + TerminalText(Lines(std::get<std::string>(resolved))[0])) +
                    ")\n";
        }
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
        // Counts the bytes handed over since this sink was made, also when the write fails; the
        // failure shows in the returned value.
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
                        ReadOnlyTarget readOnly, std::ostream& out)
{
    if (output != kStandardOutput) return WriteFileAtomically(output, produce, readOnly);
    StreamSink sink(out);
    produce(sink);
    // Flushed before the stream is tested, so that an error met only when buffered bytes go out is
    // still reported. A failed stream stays failed, so one test at the end covers every write in
    // produce.
    out.flush();
    return out ? std::string() : std::string("cannot write to standard output");
}

// Renders, encodes and writes one image under one progress bar, band by band
// as the rows are done; the message of what failed, or an empty string.
std::string Produce(const Sampler& sample, const Region& region, int width, int height, int threads,
                    const OutputSettings& settings, bool tile, const std::string& output,
                    ReadOnlyTarget readOnly, std::ostream& out, std::ostream& err,
                    const std::string& label, bool progress)
{
    // Lives until this function returns: its destructor ends the bar's line before the caller
    // prints an error or starts the next bar.
    ProgressBar bar(err, label, progress);
    RowSource rows;
    // A tiled image is two copies wide and two high, so 512 x 256 is written as 1024 x 512.
    // RenderRow still gets the size of one copy, with the tile flag and a row counted over the
    // doubled height.
    rows.width = tile ? 2 * width : width;
    rows.height = tile ? 2 * height : height;
    rows.row = [&](int row, float* rgb) {
        RenderRow(sample, region, width, height, tile, row, rgb);
    };
    return WriteOutput(
        output, [&](ByteSink& sink) { WriteImage(rows, settings, threads, sink, bar.Function()); },
        readOnly, out);
}

// "out.png" with the frame number before the extension: "out.0007.png".
std::string FrameFileName(const std::string& output, int frame)
{
    // Four digits are a minimum, not a limit: frame 7 gives ".0007" and frame 12345 gives
    // ".12345". The longest int still fits the buffer.
    char number[16];
    std::snprintf(number, sizeof number, ".%04d", frame);
    const std::size_t dot = output.rfind('.');
    const std::size_t slash = output.find_last_of("/\\");
    // A dot counts only after the last slash: "v1.2/out" has no extension, and its frame 7 becomes
    // "v1.2/out.0007".
    const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return extension ? output.substr(0, dot) + number + output.substr(dot) : output + number;
}

// `catalogs` may be null only when the request names neither a preset nor a ramp; the two places
// that dereference it stand behind those tests. Everything that can be wrong with the request is
// checked before the first Produce.
int Render(const RenderRequest& r, const PresetCatalogs* catalogs, std::ostream& out,
           std::ostream& err, const Environment& environment)
{
    if (r.output == kStandardOutput && environment.outputIsTerminal)
        return Fail(err, kExitUsage,
                    "not writing binary image data to a terminal; use -o FILE or redirect");
    if (!r.preset.empty()) {
        std::string error;
        const TextureSpec* texture = PresetTexture(*catalogs, r.preset, error);
        if (texture == nullptr) return FailEach(err, kExitUsage, error);
        // Textures are compared by address, so both pointers have to lead to the same TextureSpec
        // object, not to equal copies.
        if (texture != r.texture)
            return Fail(err, kExitUsage,
                        "preset '" + r.preset + "' is a " + texture->name + " preset, not " +
                            r.texture->name);
    }
    std::string error;
    auto values = ResolveValues(*r.texture, r.overrides, catalogs, r.preset, error);
    if (!values) return FailEach(err, kExitUsage, error);
    std::optional<Values> ramp;
    if (!r.ramp.empty()) {
        ramp = RampValues(*catalogs, r.ramp, error);
        if (!ramp) return FailEach(err, kExitUsage, error);
    }
    const OutputSettings settings = OutputSettingsOf(r);
    const bool bar = environment.progress && !r.quiet;
    const ReadOnlyTarget readOnly =
        r.runOptions.count("force") != 0 ? ReadOnlyTarget::Replace : ReadOnlyTarget::Refuse;
    // No frames asked for means one image under the plain output name. A sequence of one frame
    // takes the path below and gets the number 0001.
    if (r.frames == 0) {
        error = Produce(ViewSampler(r, *values, ramp ? &*ramp : nullptr),
                        values->GetRegion(kRegionOption), r.width, r.height, r.threads, settings,
                        r.tile, r.output, readOnly, out, err, r.texture->name, bar);
        return error.empty() ? kExitSuccess : Fail(err, kExitFailure, error);
    }
    // Frame k samples the plane at z + k D, computed in double and rounded
    // once, so that no error builds up from frame to frame.
    const ResolvedValue z0 = values->Get("z");
    // z0 is a copy taken before the loop, so each frame starts from the original z and not from
    // the one set last. With z = 1 and a step of 0.25, k = 2 samples z = 1.5 and is written as
    // frame 3.
    for (int k = 0; k < r.frames; ++k) {
        const float z = static_cast<float>(static_cast<double>(std::get<float>(z0.value)) +
                                           k * static_cast<double>(r.zStep));
        // Text and number are replaced together so that they agree, and the origin stays that of
        // the original z. The sampler is built anew for each frame, after this change.
        values->Set("z", {FormatScalar(z), z, z0.origin});
        const std::string name = FrameFileName(r.output, k + 1);
        error = Produce(
            ViewSampler(r, *values, ramp ? &*ramp : nullptr), values->GetRegion(kRegionOption),
            r.width, r.height, r.threads, settings, r.tile, name, readOnly, out, err,
            r.texture->name + " " + std::to_string(k + 1) + "/" + std::to_string(r.frames), bar);
        // The first failure ends the sequence; frames already written stay in place.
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
            // Presets can share a problem, so a line is added only if it is not yet in the list.
            // The search is linear, over broken presets alone.
            for (std::string& line : Lines(*problem))
                if (std::find(problems.begin(), problems.end(), line) == problems.end())
                    problems.push_back(std::move(line));
            continue;
        }
        auto& preset = std::get<ResolvedPreset>(resolved);
        const TextureSpec* texture = preset.texture;
        // Multiplied before dividing, to keep the proportions in whole numbers: size 256 for a
        // 1024 x 512 texture gives height 128. The lower bound of 1 keeps a very wide texture from
        // rounding down to no rows.
        const int height = std::max(1, size * texture->defaultHeight / texture->defaultWidth);
        entries.push_back({name, catalogs.Parent(name).value_or(""),
                           catalogs.Lookup(name, kDescriptionKey).value_or(""), texture,
                           std::move(preset.values), size, height});
    }
    if (!problems.empty()) return problems;
    // In the order of the texture table, then by name.
    const auto rank = [](const GalleryEntry& e) { return e.texture - Textures().data(); };
    // Compares the texture's place in the table only. The order of names within a texture is the
    // one PresetNames gave, which the stable sort preserves; a plain sort could shuffle it.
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
        for (const std::string& problem : *problems)
            Fail(err, kExitUsage, problem);
        return kExitUsage;
    }
    auto& entries = std::get<std::vector<GalleryEntry>>(resolved);
    for (GalleryEntry& e : entries)
        e.seamless = g.seamless;
    // Tested before the folder is created, so a run without presets leaves no empty folder behind.
    if (entries.empty()) return Fail(err, kExitUsage, "no presets in " + catalogs.ListedText());

    std::error_code code;
    const auto folder = std::filesystem::u8path(g.folder);
    // The code decides, not the returned bool, which is also false when the folder exists already.
    std::filesystem::create_directories(folder, code);
    if (code) return Fail(err, kExitFailure, "cannot create " + g.folder + ": " + code.message());
    const ReadOnlyTarget readOnly = g.force ? ReadOnlyTarget::Replace : ReadOnlyTarget::Refuse;
    for (const GalleryEntry& e : entries) {
        const std::string path = (folder / (e.name + ".png")).u8string();
        const Region region = e.values.GetRegion(kRegionOption);
        Sampler sample = MakeSampler(*e.texture, e.values);
        // Wrapped over the same region that is rendered below, so the two must stay the same.
        if (e.seamless) sample = Seamless(std::move(sample), region);
        const std::string error =
            Produce(sample, region, e.width, e.height, g.threads,
                    {FileFormat::Png, 8, Encoding::Srgb, e.texture->scalar}, false, path, readOnly,
                    out, err, e.name, progress && !g.quiet);
        if (!error.empty()) return Fail(err, kExitFailure, error);
    }
    // Written last, once every image is in place: if an image fails, an earlier index.html is left
    // as it was, beside the images replaced so far.
    const std::string index = GalleryIndexHtml(entries);
    const std::string error = WriteFileAtomically((folder / "index.html").u8string(),
                                                  {index.begin(), index.end()}, readOnly);
    if (!error.empty()) return Fail(err, kExitFailure, error);
    out << "moxpreview: " << entries.size() << " presets rendered; open "
        << TerminalText((folder / "index.html").u8string()) << "\n";
    return kExitSuccess;
}

} // namespace

int RunMoxPreview(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  const Environment& environment)
{
    auto parsed = ParseCommandLine(args, environment.threads, environment.presetsFolder,
                                   environment.userPresetsFolder);
    if (auto* error = std::get_if<std::string>(&parsed)) return Fail(err, kExitUsage, *error);
    const ParsedCommandLine& command = std::get<ParsedCommandLine>(parsed);

    if (const auto* help = std::get_if<HelpRequest>(&command.request)) {
        // After a usage error the help text is the message itself, so it goes to `err` with the
        // usage status; help that was asked for goes to `out` and succeeds.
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
    auto opened = OpenPresetCatalogs(command.presetsFolder, command.userPresetsFolder,
                                     command.parentPresetsFolder);
    if (auto* error = std::get_if<std::string>(&opened)) return Fail(err, kExitUsage, *error);
    // A reference into `opened`, which therefore has to outlive the command that runs below.
    const PresetCatalogs& catalogs = std::get<PresetCatalogs>(opened);
    if (std::holds_alternative<ListRequest>(command.request)) {
        out << ListText(catalogs);
        return kExitSuccess;
    }
    if (render != nullptr) return Render(*render, &catalogs, out, err, environment);
    if (const auto* serve = std::get_if<ServeRequest>(&command.request))
        return Serve(*serve, catalogs, out, err);
    // Only a gallery request is expected to be left here. std::get throws for any other kind, so a
    // new request type needs its own branch above.
    return Gallery(std::get<GalleryRequest>(command.request), catalogs, out, err,
                   environment.progress);
}

} // namespace moxpreview
