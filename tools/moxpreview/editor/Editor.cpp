#include "moxpreview/editor/Editor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "moxpreview/cli/CommandLine.h"
#include "moxpreview/editor/EditorAssets.h"
#include "moxpreview/images/ImageFiles.h"
#include "moxpreview/images/OutputFile.h"
#include "moxpreview/render/Render.h"
#include "moxpreview/render/Views.h"
#include "textures/ValueText.h"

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

EditorReply Json(std::string body)
{
    EditorReply reply;
    reply.contentType = "application/json";
    reply.body = std::move(body);
    return reply;
}

std::string JsonNumber(float value) { return FormatScalar(value); }

// Every texture and its options, from the texture table, for the page to
// build its controls from.
std::string TexturesJson()
{
    std::string json = "{\"maxPixels\":" + std::to_string(kEditorMaxPixels) + ",\"textures\":[";
    for (const TextureSpec& t : Textures()) {
        if (&t != Textures().data()) json += ",";
        json += "{\"name\":" + JsonString(t.name) + ",\"summary\":" + JsonString(t.summary) +
                ",\"width\":" + std::to_string(t.defaultWidth) +
                ",\"height\":" + std::to_string(t.defaultHeight) +
                ",\"scalar\":" + (t.scalar ? "true" : "false") + ",\"options\":[";
        for (const OptionSpec& o : t.options) {
            if (&o != t.options.data()) json += ",";
            json += "{\"name\":" + JsonString(o.name) + ",\"kind\":\"" + KindName(o.kind) +
                    "\",\"default\":" + JsonString(o.defaultText) +
                    ",\"help\":" + JsonString(o.help) + ",\"min\":" + std::to_string(o.min) +
                    ",\"max\":" + std::to_string(o.max);
            if (o.kind == Kind::Scalar)
                json += ",\"low\":" + JsonNumber(o.range.low) +
                        ",\"high\":" + JsonNumber(o.range.high) +
                        ",\"step\":" + JsonNumber(o.range.step) +
                        ",\"note\":" + JsonString(o.range.note);
            json += "}";
        }
        json += "]}";
    }
    return json + "]}";
}

std::string ValuesJson(const TextureSpec& texture, const Values& values)
{
    std::string json = "{";
    for (const OptionSpec& o : texture.options)
        json += (json.size() > 1 ? "," : "") + JsonString(o.name) + ":" +
                JsonString(values.Get(o.name).text);
    return json + "}";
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
    return key == "preset" || key == "size" || key == "ramp" || key == "normal-map" ||
           key == "levels";
}
bool IsViewSwitch(const std::string& key) { return key == "tile" || key == "seamless"; }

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

std::string JsonString(const std::string& text)
{
    std::string json = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            json += escape;
        } else {
            json += c;
        }
    }
    return json + "\"";
}

Editor::Editor(const PresetCatalogs& catalogs, int threads, std::vector<std::string> hosts,
               std::chrono::milliseconds renderBudget)
    : catalogs_(catalogs), threads_(threads), hosts_(std::move(hosts)), renderBudget_(renderBudget)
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
    if (request.path == "/api/presets" || request.path == "/api/render") catalogs_.Refresh();

    if (request.method == "POST") {
        if (request.path == "/api/presets") return Save(request);
        return Text(405, "only /api/presets takes a POST");
    }
    if (request.method != "GET") return Text(405, "method not allowed");
    if (request.path == "/api/textures") return Json(TexturesJson());
    if (request.path == "/api/presets") return PresetsJson();
    if (request.path == "/api/render") return Render(request);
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
    // Every preset with the family at the root of its chain; a preset that
    // does not resolve is listed with its error.
    std::string presets, families;
    std::vector<std::string> familyNames;
    for (const std::string& name : catalogs_.PresetNames()) {
        std::string error;
        const TextureSpec* texture = PresetTexture(catalogs_, name, error);
        const auto values =
            texture ? ResolveValues(*texture, {}, &catalogs_, name, error) : std::nullopt;
        presets += presets.empty() ? "" : ",";
        if (!values) {
            presets += "{\"name\":" + JsonString(name) + ",\"error\":" + JsonString(error) + "}";
            continue;
        }
        const std::string root = catalogs_.Family(name);
        presets += "{\"name\":" + JsonString(name) + ",\"texture\":" + JsonString(texture->name) +
                   ",\"parent\":" + JsonString(catalogs_.Parent(name).value_or("")) +
                   ",\"family\":" + JsonString(root) + ",\"description\":" +
                   JsonString(catalogs_.Lookup(name, kDescriptionKey).value_or("")) +
                   ",\"values\":" + ValuesJson(*texture, *values) + "}";
        if (std::find(familyNames.begin(), familyNames.end(), root) != familyNames.end()) continue;
        familyNames.push_back(root);
        const auto rootValues = ResolveValues(*texture, {}, &catalogs_, root, error);
        if (!rootValues) continue;
        families += (families.empty() ? "{" : ",") + JsonString(root) +
                    ":{\"texture\":" + JsonString(texture->name) +
                    ",\"values\":" + ValuesJson(*texture, *rootValues) + "}";
    }
    // The command line names the folder only when --presets gave it: the
    // installed and per-user folders are searched without it.
    const std::string argument = catalogs_.UserFolder().empty() ? catalogs_.Folder() : "";
    return Json("{\"presets\":[" + presets +
                "],\"families\":" + (families.empty() ? "{" : families) +
                "},\"saveFolder\":" + JsonString(catalogs_.SaveFolder()) +
                ",\"presetsArgument\":" + JsonString(argument) + "}");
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

EditorReply Editor::Render(const EditorRequest& request)
{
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
            args.push_back("--" + key);
            continue;
        }
        if (!IsViewSetting(key) && FindOption(*texture, key) == nullptr)
            return Text(400, "unknown parameter " + key + " for " + texture->name);
        args.push_back("--" + key + "=" + value);
    }
    auto parsed = ParseCommandLine(args, threads_, catalogs_.Folder());
    if (const auto* error = std::get_if<std::string>(&parsed)) return Text(400, *error);
    const RenderRequest& r = std::get<RenderRequest>(std::get<ParsedCommandLine>(parsed).request);
    if (static_cast<long>(r.width) * r.height * (r.tile ? 4 : 1) > kEditorMaxPixels)
        return Text(400,
                    "the image is larger than " + std::to_string(kEditorMaxPixels) + " pixels");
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
    const Sampler texel = ViewSampler(r, *values, ramp ? &*ramp : nullptr);
    const Sampler sample = [&](const float* x, const float* y, int count, Text3DRGB* out) {
        if (!overBudget.load(std::memory_order_relaxed) &&
            std::chrono::steady_clock::now() > deadline)
            overBudget.store(true, std::memory_order_relaxed);
        if (!superseded() && !overBudget.load(std::memory_order_relaxed))
            return texel(x, y, count, out);
        std::fill(out, out + count, Text3DRGB{0.0f, 0.0f, 0.0f});
    };
    Image image =
        RenderImage(sample, values->GetRegion(kRegionOption), r.width, r.height, r.threads);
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

EditorReply Editor::Save(const EditorRequest& request)
{
    const auto name = Single(request, "name");
    const auto from = Single(request, "from");
    if (!name || !IsPresetName(*name))
        return Text(400, "name: not a preset name (a letter, then up to 63 letters, digits, '_' "
                         "or '-')");
    if (IsDeviceName(*name))
        return Text(400, "name: " + *name +
                             " is a device name on Windows (CON, PRN, AUX, NUL, COM0 to COM9, "
                             "LPT0 to LPT9), which no file can have there; choose another name");
    if (!from) return Text(400, "from=PRESET: the preset the new one inherits from");
    const std::string description = Trimmed(Single(request, "description").value_or(""));
    if (!IsValidUtf8(description)) return Text(400, "description: not valid UTF-8");
    if (!IsDescription(description))
        return Text(400, "description: one line of at most " + std::to_string(kMaxDescription) +
                             " characters, without '\\'");

    // One save at a time, so that two cannot both find the name free.
    std::lock_guard<std::mutex> lock(mutex_);
    std::error_code code;
    // A name found in any folder is taken; a new one goes to the save folder.
    const std::string fileName = catalogs_.File(*name).filename().u8string();
    const std::filesystem::path file = catalogs_.File(*name);
    const std::string taken = "a catalog " + *name + " exists already; choose another name";
    // Anything at the path, a dangling link included, or a path that cannot
    // be checked, keeps the name taken.
    if (std::filesystem::symlink_status(file, code).type() != std::filesystem::file_type::not_found)
        return Text(409, taken);
    // A name that differs only in case would be the same file where file
    // names ignore case (Windows, macOS), and is refused everywhere.
    for (const std::string& folder : catalogs_.Folders()) {
        // The per-user folder is made on the first save.
        if (folder == catalogs_.UserFolder() &&
            !std::filesystem::exists(std::filesystem::u8path(folder), code) && !code)
            continue;
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::u8path(folder), code)) {
            const std::string other = entry.path().filename().u8string();
            if (Lowered(other) == Lowered(fileName))
                return Text(409, *name + " differs only in case from " + other + " in the " +
                                     (folder == catalogs_.Folder() ? "presets" : "per-user") +
                                     " folder; choose another name");
        }
        if (code) return Text(500, "cannot list " + folder + ": " + code.message());
    }
    std::string error;
    const TextureSpec* texture = PresetTexture(catalogs_, *from, error);
    if (texture == nullptr) return Text(400, error);
    const auto start = ResolveValues(*texture, {}, &catalogs_, *from, error);
    if (!start) return Text(400, error);

    std::string catalog = "# Saved by moxpreview serve, starting from " + *from + ".\n" +
                          kInheritsFromKey + " = " + *from + "\n";
    if (!description.empty()) catalog += std::string(kDescriptionKey) + " = " + description + "\n";
    std::map<std::string, std::string> wanted;
    for (const auto& [key, raw] : request.params) {
        if (key == "name" || key == "from" || key == "description") continue;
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
        if (const std::string problem = CatalogValueProblem(value); !problem.empty())
            return Text(400, key + ": " + problem);
        wanted[key] = value;
        if (value != start->Get(key).text) catalog += CatalogKey(key) + " = " + value + "\n";
    }
    // Created under its name only while nothing holds it: a link planted in
    // the meantime makes this a 409, never a write through the link.
    std::filesystem::create_directories(std::filesystem::u8path(catalogs_.SaveFolder()), code);
    if (code) return Text(500, "cannot create " + catalogs_.SaveFolder() + ": " + code.message());
    const NewFileResult created =
        CreateNewFile(catalogs_.SaveFolder(), fileName, {catalog.begin(), catalog.end()});
    if (created.taken) return Text(409, taken);
    if (!created.error.empty()) return Text(500, created.error);
    // The host may still hold an earlier file of this name, since removed.
    catalogs_.Forget(*name);

    // Read back as `render --preset` reads it: the same texts, or no file.
    const auto saved = PresetTexture(catalogs_, *name, error) == texture
                           ? ResolveValues(*texture, {}, &catalogs_, *name, error)
                           : std::nullopt;
    const bool same = saved && std::all_of(wanted.begin(), wanted.end(), [&](const auto& w) {
                          return saved->Get(w.first).text == w.second;
                      });
    if (!same) {
        std::filesystem::remove(file, code);
        catalogs_.Forget(*name);
        return Text(500, "the saved preset did not read back as sent" +
                             (error.empty() ? "" : ": " + error));
    }
    return Json("{\"name\":" + JsonString(*name) + ",\"file\":" + JsonString(file.u8string()) +
                "}");
}

} // namespace moxpreview
