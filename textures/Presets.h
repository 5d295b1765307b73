// Presets: texture parameters kept in the host's resource catalogs.
//
// A preset is a catalog that names its parent in "InheritsFrom"; at the root
// of each chain stands a family catalog (Marble, Rock, ...) that names the
// texture in "Texture". A parameter is found with the library's hierarchical
// lookup, QORMoxConfiguration::GetHierarchicalValue, under the catalog key of
// its option (fade-size: FadeSize), so a preset states only what it changes
// and inherits the rest from its family.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "textures/Options.h"
#include "textures/Textures.h"

namespace moxpreview {

// Catalog keys that are not texture options.
inline const char* const kTextureKey = "Texture";
inline const char* const kDescriptionKey = "Description";
inline const char* const kInheritsFromKey = "InheritsFrom";

// A preset name is also a catalog name and, in the gallery, a file name: a
// letter, then up to 63 letters, digits, '_' or '-'. Nothing else can leave
// the presets folder or the gallery folder.
bool IsPresetName(const std::string& name);

// The per-user presets folder: $XDG_DATA_HOME/QORMoxShaders/presets when
// `dataHome` is an absolute path, else `home`/.local/share/QORMoxShaders/presets;
// empty when neither is given. (On Windows the caller passes %LOCALAPPDATA% as
// `dataHome`.)
std::string UserPresetsFolder(const char* dataHome, const char* home);

class PresetCatalogs {
public:
    // Points the host's catalog search path (QOR_CATALOG_PATH) at `folder`,
    // then at `userFolder` when one is given, which need not exist yet: a
    // catalog is found in the first folder that holds it. Catalogs are
    // process-wide: one search path per process is what the host expects.
    // OpenPresetCatalogs checks the folders first.
    explicit PresetCatalogs(const std::string& folder, const std::string& userFolder = "");

    const std::string& Folder() const { return folder_; }
    // The per-user folder searched after Folder(); empty when there is none
    // (--presets DIR names the one folder).
    const std::string& UserFolder() const { return user_; }
    // Where new catalogs are written: the per-user folder, else Folder().
    const std::string& SaveFolder() const { return user_.empty() ? folder_ : user_; }
    // The folders in the order they are searched.
    std::vector<std::string> Folders() const;
    // "FOLDER" or "FOLDER, then USER FOLDER", for messages.
    std::string SearchedText() const;

    // The file of the catalog `catalog`: in the first folder that holds it,
    // else where a save would write it.
    std::filesystem::path File(const std::string& catalog) const;

    // The value of `key` in the chain of catalogs that starts at `preset`.
    std::optional<std::string> Lookup(const std::string& preset, const std::string& key) const;

    // The direct parent of `preset`, if it names one.
    std::optional<std::string> Parent(const std::string& preset) const;

    // Every preset of the folders: each catalog file whose catalog inherits
    // from another, by name, once. Family catalogs, the roots, are not
    // presets.
    std::vector<std::string> PresetNames() const;

private:
    std::string folder_;
    std::string user_;
};

// The catalogs of `folder` (and `userFolder`), or an error naming it: when
// it is not a folder, or when the search path cannot hold it as one entry
// (its path holds the search path's separator, ':' or ';' on Windows, and so
// does its path relative to the working folder). A user folder that is
// something other than a folder, or that the search path cannot hold, is
// left out.
std::variant<PresetCatalogs, std::string> OpenPresetCatalogs(const std::string& folder,
                                                             const std::string& userFolder = "");

// The texture named by the preset's chain, or an error message. The chain is
// checked first: each catalog a file of the folder, no cycle, and every line
// of every file a comment, a blank or "Key = Value" with a key of the
// texture (an option's catalog key, Texture, Description or InheritsFrom).
// Every problem of a file names it, and the line where there is one.
const TextureSpec* PresetTexture(const PresetCatalogs& catalogs, const std::string& preset,
                                 std::string& error);

// The value of every option of `texture`: the command-line text where one is
// given (already checked by the parser), otherwise the preset chain's value
// when a preset is given and its chain holds the key, otherwise the built-in
// default. Returns nullopt and sets `error` when a preset value does not
// convert.
std::optional<Values> ResolveValues(const TextureSpec& texture,
                                    const std::map<std::string, std::string>& cli,
                                    const PresetCatalogs* catalogs, const std::string& preset,
                                    std::string& error);

// A preset as `render --preset` reads it with nothing on the command line.
struct ResolvedPreset {
    const TextureSpec* texture;
    Values values;
};

// The preset `name` resolved (PresetTexture, then ResolveValues), or its
// first problem.
std::variant<ResolvedPreset, std::string> ResolvePreset(const PresetCatalogs& catalogs,
                                                        const std::string& name);

// ---- The catalog file format, as the host reads it ----------------------

// One line of a catalog file, read by the host's rules (host/README.md): a
// blank line or a '#' comment is ignored; an entry is "Key = Value", both
// trimmed of blanks, a key without blanks or backslashes, and the escapes
// \\ \n \t \s in the value. Every other line, also one holding a NUL byte
// or bytes that are not UTF-8, is refused: the host skips it, which would
// leave a default silently in force, so the tool reports it.
struct CatalogLine {
    enum class Kind { Ignored, Entry, Refused };
    Kind kind = Kind::Ignored;
    std::size_t number = 0; // 1 for the first line
    std::string key;        // an entry's key
    std::string value;      // an entry's value, unescaped, as a lookup returns it
    std::string problem;    // why a refused line is refused
};

// Every line of the text of a catalog file: a byte-order mark at the start
// is skipped, lines end at '\n', and a '\r' before it is dropped.
std::vector<CatalogLine> ReadCatalogLines(const std::string& text);

// The text of the catalog file `file`, or nullopt and `error` when it cannot
// be read or is larger than the host reads (the host's cap and message).
std::optional<std::string> ReadCatalogText(const std::filesystem::path& file, std::string& error);

// What keeps `value` from being saved as the value of one catalog line that
// reads back as exactly `value` (not UTF-8, a control character, a backslash,
// a blank at either end), or an empty string.
std::string CatalogValueProblem(const std::string& value);

} // namespace moxpreview
