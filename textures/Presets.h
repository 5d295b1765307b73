// Presets: texture parameters kept in the host's resource catalogs.
//
// A preset is a catalog that names its parent in "InheritsFrom"; at the root
// of each chain stands a family catalog (Marble, Rock, ...) that names the
// texture in "Texture". A parameter is found as the library's hierarchical
// lookup (QORMoxConfiguration::GetHierarchicalValue) finds it, under the
// catalog key of its option (fade-size: FadeSize): the first catalog of the
// chain that holds the key gives it, so a preset states only what it changes
// and inherits the rest from its family. Each catalog's own answer is asked
// of the host once and kept, so that listing presets costs time in
// proportion to the total size of their chains.
//
// A front end reads a preset in one call: ReadPreset(name or file,
// installed folder, given folder) gives the texture and every value
// (ResolvedPreset), or the problems as moxpreview prints them. One that
// keeps its folders open (a server) makes a PresetCatalogs with
// OpenPresetCatalogs, calls Refresh() before each request and Forget(name)
// after writing a catalog, and asks PresetNames(), ResolvePreset(),
// Parent() and Family(); this layer alone loads and unloads the host's
// catalogs of presets.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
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

// The same from this process's environment (XDG_DATA_HOME and HOME, or
// LOCALAPPDATA on Windows).
std::string UserPresetsFolder();

// The presets of a front end, searched as moxpreview searches them:
//  - without a given folder, the installed folder, then the per-user folder
//    (a catalog is read from the first folder that holds it, so a per-user
//    preset may inherit from an installed one);
//  - with a given folder (--presets DIR, folder=), that folder, then the
//    installed one: a preset of the given folder may inherit from an
//    installed one, and the per-user folder is left out.
// The presets listed are those of every folder but the installed one when a
// folder is given.
//
// The host's catalogs are process-wide: the catalogs of one PresetCatalogs
// are the ones looked up until another is made, and every catalog the layer
// read under an earlier search path is dropped. A PresetCatalogs may be used
// from several threads at once.
class PresetCatalogs {
public:
    // `folder` searched first, then `userFolder` (which need not exist yet)
    // or `parentFolder` (the installed presets behind a given folder, not
    // listed). OpenPresetCatalogs checks the folders first.
    explicit PresetCatalogs(const std::string& folder, const std::string& userFolder = "",
                            const std::string& parentFolder = "");

    const std::string& Folder() const { return folder_; }
    // The per-user folder searched after Folder(); empty when there is none
    // (--presets DIR names the one folder).
    const std::string& UserFolder() const { return user_; }
    // Where new catalogs are written: the per-user folder, else Folder().
    const std::string& SaveFolder() const { return user_.empty() ? folder_ : user_; }
    // The folders in the order they are searched.
    std::vector<std::string> Folders() const;
    // The folders whose presets are listed (all but a given folder's parent).
    std::vector<std::string> ListedFolders() const;
    // "FOLDER" or "FOLDER, then OTHER FOLDER", for messages: the folders
    // searched, and those listed.
    std::string SearchedText() const;
    std::string ListedText() const;

    // The file of the catalog `catalog`: in the first folder that holds it,
    // else where a save would write it.
    std::filesystem::path File(const std::string& catalog) const;

    // The value of `key` in the chain of catalogs that starts at `preset`.
    std::optional<std::string> Lookup(const std::string& preset, const std::string& key) const;

    // The direct parent of `preset`, if it names one.
    std::optional<std::string> Parent(const std::string& preset) const;

    // The catalog at the root of the chain of `preset` (its family); the
    // preset itself when its chain is broken.
    std::string Family(const std::string& preset) const;

    // Every preset of the listed folders, by name, once: each catalog file
    // but the families, the roots of the chains (a catalog that reads
    // cleanly, names a Texture and inherits from none). A preset whose file
    // the host would skip a line of, or cannot read, is a preset: it is
    // listed as broken, never hidden.
    std::vector<std::string> PresetNames() const;

    // Drops what was read of the catalog `catalog` (by the host and by this
    // layer), so that the next lookup reads its file again: after a save.
    void Forget(const std::string& catalog) const;
    // Drops every catalog whose file changed, appeared or went since the
    // last call: before answering a request in a long-running front end.
    void Refresh() const;

    // The folder of the presets installed with the program, whose files are
    // not checked for their owner: the parent of a given folder, else
    // Folder(); empty when a given folder has none.
    const std::string& InstalledFolder() const { return given_ ? parent_ : folder_; }

    // What this layer has read of the catalogs, shared by the copies.
    struct State;
    State& Shared() const { return *state_; }

private:
    std::string folder_;
    std::string user_;
    std::string parent_;
    bool given_;
    std::shared_ptr<State> state_;
};

// The catalogs of `folder` (and `userFolder`, or `parentFolder`), or an error
// naming the folder: when it is not a folder; when the search path cannot
// hold it as one entry (its path holds the search path's separator, ':' or
// ';' on Windows, and so does its path relative to the working folder); and,
// for `folder` when a parent is given and for `userFolder`, when it or a
// folder on its path belongs to someone else than the user or root or may
// be written by group or others (a root-owned folder with the sticky bit,
// such as /tmp, may be). A user folder that is something other than a
// folder, or that the search path cannot hold, is left out.
std::variant<PresetCatalogs, std::string> OpenPresetCatalogs(const std::string& folder,
                                                             const std::string& userFolder = "",
                                                             const std::string& parentFolder = "");

// The texture named by the preset's chain, or every problem of it, one a
// line ("FILE:LINE: problem"), file by file along the chain and in line
// order within each. The chain is checked first: each catalog a file of the
// folders, no cycle, and every line of every file a comment, a blank or
// "Key = Value" with a key of the texture (an option's catalog key, Texture,
// Description or InheritsFrom) and a value of the option's kind. A message
// quotes at most 80 characters of a line, and nothing of a file that is
// refused as owned by another user or writable by others.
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
// problems.
std::variant<ResolvedPreset, std::string> ResolvePreset(const PresetCatalogs& catalogs,
                                                        const std::string& name);

// A preset read by a front end in one call, as moxpreview reads it: `preset`
// is a name, searched in `folder` then `installed` when a folder is given,
// else in `installed` then the per-user folder (UserPresetsFolder()); or the
// path of a catalog file (NAME.rsc, or any path holding a '/'), whose folder
// is then the given one. Returns the texture and every value, or the
// problems, worded as moxpreview prints them.
std::variant<ResolvedPreset, std::string>
ReadPreset(const std::string& preset, const std::string& installed, const std::string& folder = "");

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
// `owned`: the opened file must also belong to the user or root and not be
// writable by group or others.
std::optional<std::string> ReadCatalogText(const std::filesystem::path& file, std::string& error,
                                           bool owned = false);

// An empty string when `path` and every folder above it belong to the user
// or root and may be written by no one else (a root-owned folder with the
// sticky bit may be written by others); else the refusal, naming the first
// path that fails and the command that mends it.
std::string OwnershipProblem(const std::filesystem::path& path);

// Makes the folder `folder` and the folders above it where they are missing,
// each one the user's alone (0700, whatever the umask grants), so that the
// presets folder a save makes passes OwnershipProblem. An empty string, or
// the error naming the folder that could not be made.
std::string MakePresetsFolder(const std::filesystem::path& folder);

// What keeps `value` from being saved as the value of one catalog line that
// reads back as exactly `value` (not UTF-8, a control character, a backslash,
// a blank at either end), or an empty string.
std::string CatalogValueProblem(const std::string& value);

} // namespace moxpreview
