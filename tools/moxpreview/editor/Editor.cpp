#include "moxpreview/editor/Editor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "moxpreview/cli/CommandLine.h"
#include "moxpreview/editor/EditorAssets.h"
#include "moxpreview/images/ImageFiles.h"
#include "moxpreview/images/OutputFile.h"
#include "moxpreview/render/Objects.h"
#include "moxpreview/render/Render.h"
#include "moxpreview/render/Views.h"
#include "textures/ValueText.h"

#include <nlohmann/json.hpp>

namespace moxpreview {
namespace {

// Clients whose superseded renders are cancelled; beyond this many, a new
// client's renders simply run to the end.
constexpr std::size_t kMaxClients = 64;
constexpr std::size_t kMaxClientId = 32;
constexpr std::size_t kMaxDescription = 200;
constexpr std::size_t kMaxParams = 128;

EditorReply Text(int status, const std::string& text)
{
    EditorReply reply;
    reply.status = status;
    reply.body = text + "\n";
    return reply;
}

// Invalid UTF-8 (a name or line from a broken file) is replaced, never thrown on.
EditorReply Json(const nlohmann::json& body)
{
    EditorReply reply;
    reply.contentType = "application/json";
    reply.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return reply;
}

// The double whose shortest text is the float's own shortest text, so that
// 5/3 reaches the page as 1.6666666, as the tool writes it.
double JsonNumber(float value) { return std::strtod(FormatScalar(value).c_str(), nullptr); }

// Every texture and its options, from the texture table, for the page to
// build its controls from.
nlohmann::json TexturesJson()
{
    nlohmann::json textures = nlohmann::json::array();
    for (const TextureSpec& t : Textures()) {
        nlohmann::json options = nlohmann::json::array();
        for (const OptionSpec& o : t.options) {
            nlohmann::json option = {{"name", o.name},
                                     {"kind", KindName(o.kind)},
                                     {"default", o.defaultText},
                                     {"help", o.help},
                                     {"min", o.min},
                                     {"max", o.max}};
            if (o.kind == Kind::Scalar) {
                option["low"] = JsonNumber(o.range.low);
                option["high"] = JsonNumber(o.range.high);
                option["step"] = JsonNumber(o.range.step);
                option["note"] = o.range.note;
            }
            if (o.unread) option["unread"] = true;
            if (!o.pairedWith.empty()) option["pairedWith"] = o.pairedWith;
            options.push_back(std::move(option));
        }
        textures.push_back({{"name", t.name},
                            {"summary", t.summary},
                            {"width", t.defaultWidth},
                            {"height", t.defaultHeight},
                            {"scalar", t.scalar},
                            {"solid", IsSolidTexture(t)},
                            {"options", std::move(options)}});
    }
    return {{"maxPixels", kEditorMaxPixels}, {"textures", std::move(textures)}};
}

nlohmann::json ValuesJson(const TextureSpec& texture, const Values& values)
{
    nlohmann::json json = nlohmann::json::object();
    for (const OptionSpec& o : texture.options)
        json[o.name] = values.Get(o.name).text;
    return json;
}

// The one value of `key`, or nullopt when it is absent or given twice.
std::optional<std::string> Single(const EditorRequest& request, const std::string& key)
{
    if (request.params.count(key) != 1) return std::nullopt;
    return request.params.find(key)->second;
}

// The run options of a render that the page may set besides the texture's
// own: the start preset, the size and the views.
bool IsViewSetting(const std::string& key)
{
    // Objects are the shapes of --object; --mesh would name a file of this
    // machine, which a request must not.
    return key == "preset" || key == "size" || key == "ramp" || key == "normal-map" ||
           key == "levels" || key == "seamless-band" || key == "object" || key == "view" ||
           key == "light" || key == "bump";
}
bool IsViewSwitch(const std::string& key) { return key == "tile" || key == "seamless"; }
// And for an export, the file's format and depth.
bool IsExportSetting(const std::string& key) { return key == "format" || key == "depth"; }

// The values of a scalar image (its red channel) in kHistogramBins bins
// from min(0, least) to max(1, largest), how many are exactly 0 and 1 (the
// library's clamp), and how many levels from r.levelsLow to r.levelsHigh
// would clip to black or white.
constexpr int kHistogramBins = 128;

nlohmann::json HistogramJson(const Image& image, const RenderRequest& r)
{
    const std::size_t pixels = image.rgb.size() / 3;
    float least = 0.0f, largest = 1.0f;
    for (std::size_t k = 0; k < pixels; ++k)
        if (std::isfinite(image.rgb[3 * k])) {
            least = std::min(least, image.rgb[3 * k]);
            largest = std::max(largest, image.rgb[3 * k]);
        }
    std::vector<long> bins(kHistogramBins, 0);
    long zeros = 0, ones = 0, clipped = 0;
    const double width =
        (static_cast<double>(largest) - static_cast<double>(least)) / kHistogramBins;
    for (std::size_t k = 0; k < pixels; ++k) {
        const float v = image.rgb[3 * k];
        if (!std::isfinite(v)) continue;
        zeros += v == 0.0f;
        ones += v == 1.0f;
        const float low = r.levels ? r.levelsLow : 0.0f, high = r.levels ? r.levelsHigh : 1.0f;
        clipped += v <= low || v >= high;
        const double at = (static_cast<double>(v) - static_cast<double>(least)) / width;
        ++bins[static_cast<std::size_t>(std::min(kHistogramBins - 1.0, std::max(0.0, at)))];
    }
    return {{"pixels", pixels},
            {"least", JsonNumber(least)},
            {"largest", JsonNumber(largest)},
            {"bins", bins},
            {"zeros", zeros},
            {"ones", ones},
            {"clipped", clipped}};
}

const char* ContentTypeOf(FileFormat format)
{
    switch (format) {
    case FileFormat::Png: return "image/png";
    case FileFormat::Exr: return "image/x-exr";
    case FileFormat::Pfm: return "application/x-pfm";
    }
    return "application/octet-stream";
}

bool IsClientId(const std::string& id)
{
    return !id.empty() && id.size() <= kMaxClientId &&
           std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
           });
}

// A description fits on one catalog line that reads back as written, of at
// most kMaxDescription characters.
bool IsDescription(const std::string& text)
{
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); at += Utf8SequenceAt(text, at))
        ++characters;
    return characters <= kMaxDescription && CatalogValueProblem(text).empty();
}

// The names Windows keeps for devices, whatever the case and the extension:
// a catalog of such a name could never be opened there.
bool IsDeviceName(const std::string& name)
{
    std::string upper = name;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
    return upper.size() == 4 &&
           (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) &&
           upper[3] >= '0' && upper[3] <= '9';
}

std::string DurationText(std::chrono::milliseconds duration)
{
    const auto ms = duration.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

std::string Lowered(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string Trimmed(const std::string& text)
{
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// Counts a render for as long as it runs.
class RenderSlot {
public:
    explicit RenderSlot(std::atomic<int>& renders) : renders_(renders)
    {
        taken_ = renders_.fetch_add(1) < kEditorMaxRenders;
    }
    ~RenderSlot() { renders_.fetch_sub(1); }
    RenderSlot(const RenderSlot&) = delete;
    RenderSlot& operator=(const RenderSlot&) = delete;
    bool Taken() const { return taken_; }

private:
    std::atomic<int>& renders_;
    bool taken_;
};

} // namespace

Editor::Editor(const PresetCatalogs& catalogs, int threads, std::vector<std::string> hosts,
               std::chrono::milliseconds renderBudget)
    : catalogs_(catalogs), threads_(threads), hosts_(std::move(hosts)), renderBudget_(renderBudget),
      saveFolder_(OpenSaveFolder(catalogs))
{
}

EditorReply Editor::Respond(const EditorRequest& request)
{
    // One value each: with two, the server and a proxy or browser in front
    // of it could each read another.
    if (request.repeatedHeader)
        return Text(400, "a request names one Host, one Origin and one Sec-Fetch-Site");
    // A NUL would end the text where a C string is made of it.
    const auto holdsNul = [](const std::string& text) {
        return text.find('\0') != std::string::npos || text.find("%00") != std::string::npos;
    };
    if (holdsNul(request.path) || holdsNul(request.host) || holdsNul(request.origin))
        return Text(400, "a NUL in the path, Host or Origin");
    // A page of another site, or one reached through a name that resolves
    // here (DNS rebinding), names another Host or Origin.
    const bool ownHost = std::find(hosts_.begin(), hosts_.end(), request.host) != hosts_.end();
    const bool ownOrigin = !request.origin.empty() &&
                           std::any_of(hosts_.begin(), hosts_.end(), [&](const std::string& host) {
                               return request.origin == "http://" + host;
                           });
    if (!ownHost || (!request.origin.empty() && !ownOrigin))
        return Text(403, "refused: the Host or Origin of the request is not this server");
    // Browsers mark what another site's page sends: links, images, forms.
    if (!request.fetchSite.empty() && request.fetchSite != "same-origin" &&
        request.fetchSite != "none")
        return Text(403, "refused: a request from another site (Sec-Fetch-Site: " +
                             request.fetchSite + ")");
    // An <img> or a form of a foreign page carries neither mark: it could
    // otherwise make the server render, or learn which presets exist.
    const bool api = request.path.rfind("/api/", 0) == 0;
    if (api && !ownOrigin && request.fetchSite != "same-origin" && !request.pageHeader)
        return Text(403, std::string("refused: /api/ answers the editor's page only (this "
                                     "server's Origin, Sec-Fetch-Site: same-origin or ") +
                             kPageHeader + ": 1)");
    if (request.params.size() > kMaxParams) return Text(400, "too many parameters");
    // Files edited, added or removed since the last request are read afresh.
    if (request.path.compare(0, 12, "/api/presets") == 0 || request.path == "/api/render" ||
        request.path == "/api/export")
        catalogs_.Refresh();

    if (request.method == "POST") {
        if (request.path == "/api/presets") return Save(request);
        if (request.path == "/api/presets/rename") return Rename(request);
        if (request.path == "/api/presets/delete") return Delete(request);
        return Text(405, "only /api/presets, /api/presets/rename and /api/presets/delete take a "
                         "POST");
    }
    if (request.method != "GET") return Text(405, "method not allowed");
    if (request.path == "/api/textures") return Json(TexturesJson());
    if (request.path == "/api/presets") return PresetsJson();
    if (request.path == "/api/render") return Render(request, RenderKind::Shown);
    if (request.path == "/api/export") return Render(request, RenderKind::Export);
    if (request.path == "/api/histogram") return Render(request, RenderKind::Histogram);
    // The path holds no NUL, so its C string is all of it.
    if (const EditorAsset* asset = FindEditorAsset(request.path.c_str())) {
        EditorReply reply;
        reply.contentType = asset->contentType;
        reply.body.assign(reinterpret_cast<const char*>(asset->bytes), asset->size);
        return reply;
    }
    return Text(404, "not found");
}

EditorReply Editor::PresetsJson() const
{
    // Every preset with the family at the root of its chain and the folder
    // of its file; a preset that does not resolve is listed with its error.
    // Presets of the save folder are the artist's own, the others read-only.
    nlohmann::json presets = nlohmann::json::array();
    nlohmann::json families = nlohmann::json::object();
    for (const std::string& name : catalogs_.PresetNames()) {
        const std::string folder = catalogs_.File(name).parent_path().u8string();
        std::string error;
        const TextureSpec* texture = PresetTexture(catalogs_, name, error);
        const auto values =
            texture ? ResolveValues(*texture, {}, &catalogs_, name, error) : std::nullopt;
        if (!values) {
            presets.push_back({{"name", name}, {"error", error}, {"folder", folder}});
            continue;
        }
        const std::string root = catalogs_.Family(name);
        presets.push_back({{"name", name},
                           {"texture", texture->name},
                           {"parent", catalogs_.Parent(name).value_or("")},
                           {"family", root},
                           {"description", catalogs_.Lookup(name, kDescriptionKey).value_or("")},
                           {"folder", folder},
                           {"own", IsOwnPreset(name)},
                           {"values", ValuesJson(*texture, *values)}});
        if (families.contains(root)) continue;
        const auto rootValues = ResolveValues(*texture, {}, &catalogs_, root, error);
        if (!rootValues) continue;
        families[root] = {{"texture", texture->name},
                          {"values", ValuesJson(*texture, *rootValues)}};
    }
    // The command line names the folder only when --presets gave it: the
    // installed and per-user folders are searched without it.
    const std::string argument = catalogs_.UserFolder().empty() ? catalogs_.Folder() : "";
    return Json({{"presets", std::move(presets)},
                 {"families", std::move(families)},
                 {"saveFolder", catalogs_.SaveFolder()},
                 {"presetsArgument", argument}});
}

// The save folder, made if it is missing (the per-user folder before the
// first save), and opened once for every save of the server's life.
std::unique_ptr<FolderHandle> Editor::OpenSaveFolder(const PresetCatalogs& catalogs)
{
    std::error_code code;
    std::filesystem::create_directories(std::filesystem::u8path(catalogs.SaveFolder()), code);
    return std::make_unique<FolderHandle>(std::filesystem::u8path(catalogs.SaveFolder()));
}

bool Editor::IsOwnPreset(const std::string& name) const
{
    std::error_code code;
    const auto saveFolder =
        std::filesystem::absolute(std::filesystem::u8path(catalogs_.SaveFolder()), code);
    return !code && catalogs_.File(name).parent_path() == saveFolder;
}

std::shared_ptr<std::atomic<long>> Editor::Generation(const std::string& id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (const auto it = generations_.find(id); it != generations_.end()) return it->second;
    if (generations_.size() >= kMaxClients) {
        // Forget the clients with no render running.
        for (auto it = generations_.begin(); it != generations_.end();)
            it = it->second.use_count() == 1 ? generations_.erase(it) : std::next(it);
        if (generations_.size() >= kMaxClients) return nullptr;
    }
    return generations_[id] = std::make_shared<std::atomic<long>>(-1);
}

EditorReply Editor::Render(const EditorRequest& request, RenderKind kind)
{
    const bool exporting = kind == RenderKind::Export;
    const auto textureName = Single(request, "texture");
    const TextureSpec* texture = textureName ? FindTexture(*textureName) : nullptr;
    if (texture == nullptr) return Text(400, "render needs one known texture=NAME");

    // The request becomes a render command line, checked by the same parser
    // as the program's; only texture options, the preset, the size and the
    // views pass. The views' switches pass as "on".
    std::vector<std::string> args{"render", texture->name, "-o", kStandardOutput, "--quiet"};
    for (const auto& [key, value] : request.params) {
        if (request.params.count(key) != 1) return Text(400, key + " given twice");
        if (key == "texture" || key == "client" || key == "gen") continue;
        if (IsViewSwitch(key)) {
            if (value != "on") return Text(400, key + ": only 'on' switches it on");
            if (exporting && key == "tile")
                return Text(400, "an export is of the texture, not tiled");
            args.push_back("--" + key);
            continue;
        }
        if (!IsViewSetting(key) && !(exporting && IsExportSetting(key)) &&
            FindOption(*texture, key) == nullptr)
            return Text(400, "unknown parameter " + key + " for " + texture->name);
        args.push_back("--" + key + "=" + value);
    }
    auto parsed = ParseCommandLine(args, threads_, catalogs_.Folder());
    if (const auto* error = std::get_if<std::string>(&parsed)) return Text(400, *error);
    const RenderRequest& r = std::get<RenderRequest>(std::get<ParsedCommandLine>(parsed).request);
    const long maxPixels = exporting ? kEditorMaxExportPixels : kEditorMaxPixels;
    if (static_cast<long>(r.width) * r.height * (r.tile ? 4 : 1) > maxPixels)
        return Text(400, "the image is larger than " + std::to_string(maxPixels) + " pixels" +
                             (exporting ? "; write larger files with the command shown" : ""));
    std::string error;
    if (!r.preset.empty()) {
        const TextureSpec* presetTexture = PresetTexture(catalogs_, r.preset, error);
        if (presetTexture == nullptr) return Text(400, error);
        if (presetTexture != texture)
            return Text(400, "preset '" + r.preset + "' is a " + presetTexture->name + " preset");
    }
    const auto values = ResolveValues(*texture, r.overrides, &catalogs_, r.preset, error);
    if (!values) return Text(400, error);
    std::optional<Values> ramp;
    if (!r.ramp.empty()) {
        ramp = RampValues(catalogs_, r.ramp, error);
        if (!ramp) return Text(400, error);
    }

    // A later generation of the same client supersedes this render.
    std::shared_ptr<std::atomic<long>> latest;
    long mine = 0;
    const auto client = Single(request, "client");
    const auto gen = Single(request, "gen");
    if (client || gen) {
        const int number = ReadInteger(gen.value_or("")).value_or(-1);
        if (!client || !IsClientId(*client) || number < 0)
            return Text(400, "client=ID (1 to " + std::to_string(kMaxClientId) +
                                 " letters or digits) and gen=N (0 or more) go together");
        mine = number;
        latest = Generation(*client);
    }
    if (latest) {
        long seen = latest->load();
        while (seen < mine && !latest->compare_exchange_weak(seen, mine)) {
        }
        if (seen > mine) return Text(409, "superseded");
    }
    const RenderSlot slot(renders_);
    if (!slot.Taken()) return Text(503, "busy: too many renders at once");

    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + renderBudget_;
    const auto superseded = [&] {
        return latest && latest->load(std::memory_order_relaxed) != mine;
    };
    std::atomic<bool> overBudget{false};
    // Checked before each row: a superseded render, or one past its time,
    // fills its remaining rows with black at once, and its image is dropped.
    const auto running = [&] {
        if (!overBudget.load(std::memory_order_relaxed) &&
            std::chrono::steady_clock::now() > deadline)
            overBudget.store(true, std::memory_order_relaxed);
        return !superseded() && !overBudget.load(std::memory_order_relaxed);
    };
    // A histogram is of the texture's values before any levels, ramp or
    // normal map.
    RenderRequest plain = r;
    plain.levels = plain.normalMap = false;
    const Sampler texel = kind == RenderKind::Histogram
                              ? ViewSampler(plain, *values, nullptr)
                              : ViewSampler(r, *values, ramp ? &*ramp : nullptr);
    const Sampler sample = [&](const float* x, const float* y, int count, Text3DRGB* out) {
        if (running()) return texel(x, y, count, out);
        std::fill(out, out + count, Text3DRGB{0.0f, 0.0f, 0.0f});
    };
    const Region region = values->GetRegion(kRegionOption);
    // The texture on an object, when one is asked for.
    std::optional<ObjectScene> scene;
    if (r.onObject && kind != RenderKind::Histogram)
        scene =
            WhileRunning(MakeObjectScene(r, *values, ramp ? &*ramp : nullptr, nullptr), running);
    if (exporting) {
        // The file as `render` writes it, through the same streaming writer.
        const RowSource rows =
            scene ? ObjectRows(*scene)
                  : RowSource{r.width, r.height, [&](int row, float* rgb) {
                                  RenderRow(sample, region, r.width, r.height, false, row, rgb);
                              }};
        MemorySink sink;
        WriteImage(rows, OutputSettingsOf(r), r.threads, sink);
        if (superseded()) return Text(409, "superseded");
        if (overBudget.load())
            return Text(400, "the export took longer than " + DurationText(renderBudget_) +
                                 "; write it with the command shown");
        EditorReply reply;
        reply.contentType = ContentTypeOf(r.format);
        reply.body.assign(sink.bytes.begin(), sink.bytes.end());
        reply.headers["Content-Disposition"] =
            "attachment; filename=\"" + texture->name + "." + FormatName(r.format) + "\"";
        return reply;
    }
    if (kind == RenderKind::Histogram) {
        if (!texture->scalar) return Text(400, "a histogram is of a scalar texture");
        const Image flat = RenderImage(sample, region, r.width, r.height, r.threads);
        if (superseded()) return Text(409, "superseded");
        if (overBudget.load()) return Text(400, "the histogram took too long");
        return Json(HistogramJson(flat, r));
    }
    Image image = scene ? RenderObjectImage(*scene, r.threads)
                        : RenderImage(sample, region, r.width, r.height, r.threads);
    if (superseded()) return Text(409, "superseded");
    if (overBudget.load())
        return Text(400, "the render took longer than " + DurationText(renderBudget_) +
                             ", the most one may take; ask for fewer pixels or less detail");
    if (r.tile) image = Tiled2x2(image);
    EditorReply reply;
    reply.contentType = "image/png";
    const std::vector<unsigned char> png = EncodeImage(image, OutputSettingsOf(r), r.threads);
    reply.body.assign(png.begin(), png.end());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    reply.headers["X-Render-Milliseconds"] =
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    return reply;
}

// Why `name` cannot be given to a new preset, or an empty text: a bad name,
// a name held in any folder, or one that differs from a held one only in
// case, which would be the same file where names ignore case (Windows, macOS).
std::pair<int, std::string> Editor::NewNameProblem(const std::string& name) const
{
    if (!IsPresetName(name))
        return {400, "name: not a preset name (a letter, then up to 63 letters, digits, '_' "
                     "or '-')"};
    if (IsDeviceName(name))
        return {400, "name: " + name +
                         " is a device name on Windows (CON, PRN, AUX, NUL, COM0 to COM9, "
                         "LPT0 to LPT9), which no file can have there; choose another name"};
    const std::string fileName = catalogs_.File(name).filename().u8string();
    const std::string taken = "a catalog " + name + " exists already; choose another name";
    std::error_code code;
    // Anything at the path, a dangling link included, or a path that cannot
    // be checked, keeps the name taken.
    if (std::filesystem::symlink_status(catalogs_.File(name), code).type() !=
        std::filesystem::file_type::not_found)
        return {409, taken};
    for (const std::string& folder : catalogs_.Folders()) {
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::u8path(folder), code)) {
            const std::string other = entry.path().filename().u8string();
            if (Lowered(other) != Lowered(fileName)) continue;
            // The same name, appeared since the check above (a link planted
            // mid-save, say), is simply taken.
            if (other == fileName) return {409, taken};
            return {409, name + " differs only in case from " + other + " in the " +
                             (folder == catalogs_.UserFolder() ? "per-user" : "presets") +
                             " folder; choose another name"};
        }
        if (code) return {500, "cannot list " + folder + ": " + code.message()};
    }
    return {200, ""};
}

// Why the preset `name` may not be replaced, renamed or removed, or an empty
// text: only the artist's own presets, regular files of the save folder,
// that no other preset inherits from.
std::pair<int, std::string> Editor::OwnPresetProblem(const std::string& name) const
{
    if (!IsPresetName(name)) return {400, "name: not a preset name"};
    std::error_code code;
    const auto status = std::filesystem::symlink_status(catalogs_.File(name), code);
    if (status.type() == std::filesystem::file_type::not_found) return {404, "no preset " + name};
    if (!IsOwnPreset(name) || status.type() != std::filesystem::file_type::regular)
        return {403, name + " is an installed preset, which the editor keeps as it is; save "
                            "under a new name instead"};
    for (const std::string& other : catalogs_.PresetNames())
        if (catalogs_.Parent(other) == name)
            return {409, other + " inherits from " + name + "; change or remove it first"};
    return {200, ""};
}

// A save, rename or removal needs the save folder the server opened when it
// started, at its path still: a folder moved or removed since is never made
// again, and nothing is written elsewhere.
std::string Editor::SaveFolderProblem() const
{
    if (saveFolder_->Error() != 0)
        return "cannot open the presets folder " + catalogs_.SaveFolder() + ": " +
               std::generic_category().message(saveFolder_->Error()) + "; nothing was saved";
    if (!saveFolder_->StillAtItsPath())
        return "the presets folder " + catalogs_.SaveFolder() +
               " has gone (moved or removed since moxpreview serve started); nothing was "
               "saved: put it back or start the server again";
    return "";
}

EditorReply Editor::Save(const EditorRequest& request)
{
    const auto name = Single(request, "name");
    const auto from = Single(request, "from");
    const bool replace = Single(request, "replace").value_or("") == "on";
    if (!name || !IsPresetName(*name))
        return Text(400, "name: not a preset name (a letter, then up to 63 letters, digits, '_' "
                         "or '-')");
    if (!from) return Text(400, "from=PRESET: the preset the new one inherits from");
    const std::string description = Trimmed(Single(request, "description").value_or(""));
    if (!IsValidUtf8(description)) return Text(400, "description: not valid UTF-8");
    if (!IsDescription(description))
        return Text(400, "description: one line of at most " + std::to_string(kMaxDescription) +
                             " characters, without '\\'");

    // One save at a time, so that two cannot both find the name free.
    std::lock_guard<std::mutex> lock(mutex_);
    if (const std::string problem = SaveFolderProblem(); !problem.empty())
        return Text(500, problem);
    // A name found in any folder is taken; a new one goes to the save folder.
    // Replacing needs the artist's own preset of that name (which others
    // may inherit from: they keep doing so).
    const auto [status, problem] = replace ? OwnPresetProblem(*name) : NewNameProblem(*name);
    const bool inherited = replace && status == 409;
    if (!problem.empty() && !inherited) return Text(status, problem);
    const std::string fileName = catalogs_.File(*name).filename().u8string();
    const std::filesystem::path file = catalogs_.File(*name);
    std::string error;
    const TextureSpec* texture = PresetTexture(catalogs_, *from, error);
    if (texture == nullptr) return Text(400, error);
    const auto start = ResolveValues(*texture, {}, &catalogs_, *from, error);
    if (!start) return Text(400, error);
    // A replaced preset may not come to inherit from itself through `from`.
    for (auto at = std::optional<std::string>(*from); replace && at; at = catalogs_.Parent(*at))
        if (*at == *name) return Text(400, "a preset cannot inherit from itself");

    std::string catalog = "# Saved by moxpreview serve, starting from " + *from + ".\n" +
                          kInheritsFromKey + " = " + *from + "\n";
    if (!description.empty()) catalog += std::string(kDescriptionKey) + " = " + description + "\n";
    std::map<std::string, std::string> wanted;
    for (const auto& [key, raw] : request.params) {
        if (key == "name" || key == "from" || key == "description" || key == "replace") continue;
        const OptionSpec* option = FindOption(*texture, key);
        if (option == nullptr)
            return Text(400, "unknown parameter " + key + " for " + texture->name);
        if (request.params.count(key) != 1) return Text(400, key + " given twice");
        const std::string value = Trimmed(raw);
        if (!IsValidUtf8(value)) return Text(400, key + ": not valid UTF-8");
        if (!ConvertValue(*option, value))
            return Text(400, key + ": '" + value + "' is not " + ExpectedForm(*option));
        // A value that converts is written as one catalog line that reads
        // back as sent; checked as the catalog check reads it.
        if (const std::string valueProblem = CatalogValueProblem(value); !valueProblem.empty())
            return Text(400, key + ": " + valueProblem);
        wanted[key] = value;
        if (value != start->Get(key).text) catalog += CatalogKey(key) + " = " + value + "\n";
    }
    const std::vector<unsigned char> bytes(catalog.begin(), catalog.end());
    if (replace) {
        // The new file is written whole beside the old one, then renamed over it.
        if (const std::string failed = ReplaceFileIn(*saveFolder_, fileName, bytes);
            !failed.empty())
            return Text(500, failed);
    } else {
        // Created under its name only while nothing holds it: a link planted
        // in the meantime makes this a 409, never a write through the link.
        const NewFileResult created = CreateNewFile(*saveFolder_, fileName, bytes);
        if (created.taken)
            return Text(409, "a catalog " + *name + " exists already; choose another name");
        if (!created.error.empty()) return Text(500, created.error);
    }
    // The host may still hold an earlier file of this name.
    catalogs_.Forget(*name);

    // Read back as `render --preset` reads it: the same texts, or no file.
    const auto saved = PresetTexture(catalogs_, *name, error) == texture
                           ? ResolveValues(*texture, {}, &catalogs_, *name, error)
                           : std::nullopt;
    const bool same = saved && std::all_of(wanted.begin(), wanted.end(), [&](const auto& w) {
                          return saved->Get(w.first).text == w.second;
                      });
    if (!same) {
        RemoveFileIn(*saveFolder_, fileName);
        catalogs_.Forget(*name);
        return Text(500, "the saved preset did not read back as sent" +
                             (error.empty() ? "" : ": " + error));
    }
    return Json({{"name", *name}, {"file", file.u8string()}});
}

EditorReply Editor::Rename(const EditorRequest& request)
{
    const auto name = Single(request, "name");
    const auto to = Single(request, "to");
    if (!name || !to) return Text(400, "rename needs name=PRESET and to=NEW-NAME");
    std::lock_guard<std::mutex> lock(mutex_);
    if (const std::string problem = SaveFolderProblem(); !problem.empty())
        return Text(500, problem);
    if (const auto [status, problem] = OwnPresetProblem(*name); !problem.empty())
        return Text(status, problem);
    if (const auto [status, problem] = NewNameProblem(*to); !problem.empty())
        return Text(status, problem);
    const std::filesystem::path file = catalogs_.File(*name);
    const std::string newName = *to + file.extension().u8string();
    const NewFileResult renamed = RenameIn(*saveFolder_, file.filename().u8string(), newName);
    if (renamed.taken)
        return Text(409, "a catalog " + *to + " exists already; choose another name");
    if (!renamed.error.empty()) return Text(500, renamed.error);
    catalogs_.Forget(*name);
    catalogs_.Forget(*to);
    return Json({{"name", *to}, {"file", catalogs_.File(*to).u8string()}});
}

EditorReply Editor::Delete(const EditorRequest& request)
{
    const auto name = Single(request, "name");
    if (!name) return Text(400, "delete needs name=PRESET");
    std::lock_guard<std::mutex> lock(mutex_);
    if (const std::string problem = SaveFolderProblem(); !problem.empty())
        return Text(500, problem);
    if (const auto [status, problem] = OwnPresetProblem(*name); !problem.empty())
        return Text(status, problem);
    const std::filesystem::path file = catalogs_.File(*name);
    if (const std::string failed = RemoveFileIn(*saveFolder_, file.filename().u8string());
        !failed.empty())
        return Text(500, failed);
    catalogs_.Forget(*name);
    return Json({{"name", *name}, {"file", file.u8string()}});
}

} // namespace moxpreview
