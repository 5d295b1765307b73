// Where presets come from: who may own and write the folders and files they
// are read from, what a message may quote of them, the installed parents of
// a given folder's presets, and the one call a front end reads a preset by.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolTesting.h"
#include "textures/Presets.h"

namespace {

using namespace moxpreview;
using namespace tool_testing;
namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
const char* const kSecret = "TOP-SECRET-7f3a";

void Mode(const std::string& path, mode_t mode) { ASSERT_EQ(chmod(path.c_str(), mode), 0); }

// A folder or file that others may write, or that belongs to another user,
// is refused before anything of it is read: the message names the path and
// the fix, and quotes nothing of the file.
TEST(PresetFolders, AreReadOnlyWhenOwnedAsSshWantsIt)
{
    const bool root = geteuid() == 0;
    const struct {
        const char* what;
        const char* planted; // the path that is made unsafe, below the folder
        mode_t mode;
        bool chownToNobody;
        std::string complaint; // after "<path> "
    } cases[] = {
        {"the folder writable by others", "", 0777, false,
         "may be written by group or others, who could plant presets; chmod go-w "},
        {"the folder writable by its group", "", 0775, false,
         "may be written by group or others, who could plant presets; chmod go-w "},
        {"a folder above it writable by others", "..", 0757, false,
         "may be written by group or others, who could plant presets; chmod go-w "},
        {"the preset file writable by others", "Leak.rsc", 0646, false,
         "may be written by group or others, who could plant presets; chmod go-w "},
        {"the preset file of another user", "Leak.rsc", 0644, true,
         "belongs to another user (uid 65534); presets are read only from files and folders "
         "of your own or root's"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.chownToNobody && !root) continue; // no other user's file can be made
        TempFolder scratch;
        const std::string dir = scratch / "presets";
        fs::create_directories(dir);
        // The secret is also a parent's name, which a message would quote.
        std::ofstream(dir + "/Leak.rsc") << "InheritsFrom = " << kSecret << "\n" << kSecret << "\n";
        const std::string planted = fs::weakly_canonical(fs::path(dir) / c.planted).string();
        Mode(planted, c.mode);
        if (c.chownToNobody) {
            ASSERT_EQ(chown(planted.c_str(), kNobody, kNobody), 0);
        }
        const auto r = RunTool(
            {"render", "marble", "--preset", "Leak", "--presets", dir, "-o", scratch / "out.png"});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(planted + " " + c.complaint), std::string::npos) << r.err;
        if (c.complaint.back() == ' ') {
            EXPECT_NE(r.err.find("chmod go-w " + planted + "\n"), std::string::npos) << r.err;
        }
        EXPECT_EQ(r.err.find(kSecret), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(scratch / "out.png"));
        Mode(planted, 0755);
    }
}

// A link planted in the folder leads to a file of another user: its lines
// are never quoted, though this process could read them.
TEST(PresetFolders, ALinkToAnotherUsersFileQuotesNothing)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
    TempFolder scratch;
    const std::string dir = scratch / "presets";
    fs::create_directories(dir);
    const std::string secret = scratch / "secret";
    std::ofstream(secret) << "InheritsFrom = " << kSecret << "\n" << kSecret << "\n";
    ASSERT_EQ(chown(secret.c_str(), kNobody, kNobody), 0);
    Mode(secret, 0600);
    fs::create_symlink(secret, dir + "/Leak.rsc");
    for (const char* command : {"render", "list"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args{command};
        if (std::string(command) == "render")
            args.insert(args.end(), {"noise", "--preset", "Leak", "-o", scratch / "n.png"});
        args.insert(args.end(), {"--presets", dir});
        const auto r = RunTool(args);
        EXPECT_EQ(r.out.find(kSecret), std::string::npos);
        EXPECT_EQ(r.err.find(kSecret), std::string::npos);
        EXPECT_NE((r.out + r.err).find("belongs to another user"), std::string::npos)
            << r.out << r.err;
    }
}

// The per-user folder is checked as a given one; a root-owned sticky folder
// (the temporary folder) on the path is not a fault.
TEST(PresetFolders, ThePerUserFolderIsCheckedToo)
{
    ASSERT_EQ(OwnershipProblem(fs::temp_directory_path()), "");
    TempFolder scratch;
    const std::string user = scratch / "user";
    fs::create_directories(user);
    Mode(user, 0770);
    moxpreview::Environment environment;
    environment.presetsFolder = ShippedPresets();
    environment.userPresetsFolder = user;
    environment.threads = 1;
    std::ostringstream out, err;
    EXPECT_EQ(RunMoxPreview({"list"}, out, err, environment), 2);
    EXPECT_EQ(err.str(), "moxpreview: error: per-user presets folder " + user + ": " + user +
                             " may be written by group or others, who could plant presets; "
                             "chmod go-w " +
                             user + "\n");
    Mode(user, 0700);
    std::ostringstream out2, err2;
    EXPECT_EQ(RunMoxPreview({"list"}, out2, err2, environment), 0) << err2.str();
}

// Under a umask that lets the group write, the folders a save makes are
// still the user's alone, as the check wants them; the plain way is refused.
TEST(PresetFolders, AMadePresetsFolderPassesTheCheckWhateverTheUmask)
{
    TempFolder scratch;
    const mode_t before = umask(002);
    const std::string plain = scratch / "plain/QORMoxShaders/presets";
    fs::create_directories(plain);
    const std::string made = scratch / "made/QORMoxShaders/presets";
    const std::string error = MakePresetsFolder(made);
    umask(before);
    EXPECT_NE(OwnershipProblem(plain), "");
    EXPECT_EQ(error, "");
    EXPECT_EQ(OwnershipProblem(made), "");
    EXPECT_EQ(MakePresetsFolder(made), ""); // there already
    std::ofstream(scratch / "file") << "";
    EXPECT_NE(MakePresetsFolder(scratch / "file/presets").find("cannot create"), std::string::npos);
}

// A preset of a given folder may inherit from an installed one; the given
// folder's presets alone are listed, and its catalogs come first.
TEST(PresetFolders, AGivenFoldersPresetsInheritFromInstalledOnes)
{
    TempFolder folder;
    folder.Write("MyWhite.rsc", "InheritsFrom = WhiteMarble\nOctaves = 3\n");
    folder.Write("MyMarbleKin.rsc", "InheritsFrom = Marble\n");
    const std::string dir = folder.Path().string();
    const auto r = RunTool({"render", "marble", "--preset", "MyWhite", "--presets", dir, "--size",
                            "4", "-o", folder / "w.png"});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto list = RunTool({"list", "--presets", dir});
    EXPECT_EQ(list.out.substr(list.out.find("Presets in ")),
              "Presets in " + dir + ":\n  MyMarbleKin (marble)\n  MyWhite (marble)\n");

    const PresetCatalogs catalogs(dir, "", ShippedPresets());
    EXPECT_EQ(catalogs.Lookup("MyWhite", "Octaves"), "3");
    EXPECT_EQ(catalogs.Family("MyWhite"), "Marble");
    EXPECT_EQ(catalogs.File("WhiteMarble").parent_path(), fs::absolute(ShippedPresets()));
    // An unknown parent names both folders, in the order they are searched.
    folder.Write("Lost.rsc", "InheritsFrom = Marbel\n");
    const auto lost =
        RunTool({"render", "marble", "--preset", "Lost", "--presets", dir, "-o", folder / "l.png"});
    EXPECT_EQ(lost.err, "moxpreview: error: " + (folder / "Lost.rsc") +
                            ":1: inherits from 'Marbel', which is not a catalog in " + dir +
                            ", then " + fs::absolute(ShippedPresets()).lexically_normal().string() +
                            " (did you mean 'Marble'?)\n");
}

// A front end's one call: a name in the installed then the per-user folder,
// a name in a given folder, or a file; problems worded as moxpreview's.
TEST(ReadPreset, FindsWhatMoxpreviewFindsAndRefusesWhatItRefuses)
{
    TempFolder folder;
    const std::string user = folder / "data/QORMoxShaders/presets";
    fs::create_directories(user);
    std::ofstream(user + "/Rosy.rsc") << "InheritsFrom = Marble\nColor0 = 1,0.5,0.5\n";
    std::ofstream(user + "/Typo.rsc") << "InheritsFrom = Rock\nFadeSise = 3\n";
    const char* before = std::getenv("XDG_DATA_HOME");
    const std::string saved = before != nullptr ? before : "";
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);

    const auto rosy = ReadPreset("Rosy", ShippedPresets());
    ASSERT_TRUE(std::holds_alternative<ResolvedPreset>(rosy)) << std::get<std::string>(rosy);
    EXPECT_EQ(std::get<ResolvedPreset>(rosy).texture->name, "marble");
    EXPECT_EQ(std::get<ResolvedPreset>(rosy).values.Get("color0").text, "1,0.5,0.5");
    const auto typo = ReadPreset("Typo", ShippedPresets());
    ASSERT_TRUE(std::holds_alternative<std::string>(typo));
    EXPECT_EQ(std::get<std::string>(typo),
              user + "/Typo.rsc:2: unknown key 'FadeSise' (did you mean 'FadeSize'?) (a rock "
                     "catalog)");
    const auto file = ReadPreset(user + "/Rosy.rsc", ShippedPresets());
    ASSERT_TRUE(std::holds_alternative<ResolvedPreset>(file));
    const auto given = ReadPreset("WhiteMarble", ShippedPresets(), user);
    ASSERT_TRUE(std::holds_alternative<ResolvedPreset>(given));
    const auto missing = ReadPreset("Rosy", ShippedPresets(), folder.Path().string());
    ASSERT_TRUE(std::holds_alternative<std::string>(missing));
    EXPECT_EQ(std::get<std::string>(missing).rfind("unknown preset 'Rosy'", 0), 0u);

    if (before != nullptr)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

} // namespace
