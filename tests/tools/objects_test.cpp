// Textures on objects: the same bytes for any thread count, the library's
// own value at each surface point, a texture fixed to the object when the
// view turns, and OBJ files read or refused with their file and line.
#include <cmath>
#include <cstring>

#include "ToolTesting.h"
#include "moxpreview/cli/CommandLine.h"
#include "moxpreview/editor/Editor.h"
#include "moxpreview/editor/Serve.h"
#include "moxpreview/images/ImageFiles.h"
#include "moxpreview/render/Objects.h"
#include "shaders/QORMoxShading.h"
#include "textures/Presets.h"

namespace {

using namespace tool_testing;
using namespace moxpreview;

// An octahedron, one face a quad, with a comment and blank lines.
const char* const kOctahedron = "# an octahedron\n"
                                "v 1 0 0\nv -1 0 0\nv 0 1 0\nv 0 -1 0\nv 0 0 1\nv 0 0 -1\n\n"
                                "f 1 3 5\nf 3 2 5\nf 2 4 5\nf 4 1 5\n"
                                "f 3 1 6\nf 2 3 6\nf 4 2 6\nf 1 4 6\n";

// The scene of a render command line, with its values.
struct Scene {
    RenderRequest request;
    Values values;
    ObjectScene scene;
};

// Turns the arguments after "render" into a scene by the steps of parsing, resolving the values
// and building the scene, without running the tool. Tests can then trace single rays through the
// same scene they render.
Scene SceneOf(std::vector<std::string> args)
{
    args.insert(args.begin(), "render");
    // The output name completes the command line; this helper parses it but writes no image.
    args.insert(args.end(), {"-o", "unused.png"});
    auto parsed = ParseCommandLine(args, 1, ShippedPresets());
    const auto* command = std::get_if<ParsedCommandLine>(&parsed);
    // The streamed text is evaluated only when the check fails, which is when the variant holds an
    // error string. On success std::get<std::string> would throw.
    EXPECT_NE(command, nullptr) << std::get<std::string>(parsed);
    const RenderRequest r = std::get<RenderRequest>(command->request);
    std::string error;
    auto values = ResolveValues(*r.texture, r.overrides, nullptr, "", error);
    EXPECT_TRUE(values) << error;
    // The scene member starts empty because it is built in the next statement from the request and
    // values already stored in s.
    Scene s{r, *values, {}};
    s.scene = MakeObjectScene(s.request, s.values, nullptr, nullptr);
    return s;
}

// Compares floats by representation rather than by value. 0.0f and -0.0f are equal under ==, but
// their bits are 0 and 0x80000000, so a changed sign of zero shows up. Copying with memcpy avoids
// reading a float through a pointer to another type.
std::uint32_t Bits(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

TEST(Objects, BytesAreTheSameForAnyThreadCount)
{
    TempFolder folder;
    folder.Write("octahedron.obj", kOctahedron);
    // Small bands, so that threads share out the rows of one image.
    SetBandPixelsForTesting(200);
    // Together the cases cover PNG, PFM and EXR output, four built-in objects and a mesh, and the
    // view, bump, light and levels options.
    const std::vector<std::vector<std::string>> cases = {
        {"marble", "--object", "sphere", "--view", "10,40,2.5"},
        {"fbm", "--object", "torus", "--bump", "0.2", "--light", "120,20"},
        {"chessboard", "--object", "cube", "--format", "pfm"},
        {"rock", "--object", "cylinder", "--view", "0,-90", "--format", "exr"},
        {"noise", "--mesh", folder / "octahedron.obj", "--levels", "0.2,0.8"},
    };
    for (const auto& args : cases) {
        std::string first;
        for (const char* threads : {"1", "3", "8"}) {
            std::vector<std::string> run{"render"};
            run.insert(run.end(), args.begin(), args.end());
            // At 40x28 the image has 1120 pixels, well above the band size of 200 set above, so
            // there is more than one band to share out. The output name "-" sends the image to the
            // tool's output, where it is compared.
            run.insert(run.end(), {"--size", "40x28", "--threads", threads, "-o", "-"});
            // Output to "-" has no file extension to tell the format, so cases that don't choose
            // one get PNG.
            if (std::find(args.begin(), args.end(), "--format") == args.end())
                run.insert(run.end(), {"--format", "png"});
            const RunResult result = RunTool(run);
            ASSERT_EQ(result.status, 0) << args[0] << ": " << result.err;
            // The run with one thread comes first and becomes the reference for the runs with 3
            // and 8.
            if (first.empty()) first = result.out;
            EXPECT_EQ(result.out, first) << args[0] << " " << args[2] << " at " << threads;
        }
    }
    SetBandPixelsForTesting(0);
}

TEST(Objects, EachSurfacePointHasTheLibrarysValueThere)
{
    // Every ray that meets the object: on its surface, and the texture's
    // colour there the single-point call's, bit for bit.
    struct Case {
        std::vector<std::string> args;
        float radius; // the distance of the surface points from the centre; 0: not checked
    };
    // Only the sphere has a single distance from its centre, 1. Points on a torus or a cube lie at
    // varying distances, so those cases pass 0 and skip that check.
    const Case cases[] = {{{"marble", "--object", "sphere", "--size", "24"}, 1.0f},
                          {{"fbm", "--object", "torus", "--size", "24", "--view", "40,60"}, 0.0f},
                          {{"chessboard", "--object", "cube", "--size", "24"}, 0.0f}};
    for (const Case& c : cases) {
        const Scene s = SceneOf(c.args);
        const Values& v = s.values;
        // Calculates the expected colour by calling the library directly for one point, with the
        // same resolved values the scene uses. The texture name picks the call, and any name other
        // than fbm and chessboard falls through to marble, so a new case needs its own branch.
        const auto single = [&](float x, float y, float z) {
            if (c.args[0] == "fbm") {
                const float f = Fbm(v.Integer("dimension"), x, y, z, v.Scalar("octaves"),
                                    v.Scalar("lacunarity"), v.Scalar("gain"));
                // Fbm gives one number, so it is repeated in all three channels to compare with
                // the renderer's colour.
                return Text3DRGB{f, f, f};
            }
            if (c.args[0] == "chessboard") {
                const auto k = [&](int n) { return std::to_string(n); };
                // The chessboard takes x and y alone; z plays no part in its expected value. Its
                // tile parameters are numbered from 1 to 4, while marble's colours below run from
                // 0 to 4.
                return Chessboard(x, y, v.Scalar("tile-size-x"), v.Scalar("tile-size-y"),
                                  v.Scalar("edge-size-x"), v.Scalar("edge-size-y"),
                                  v.Scalar("row-shift"), v.Scalar("blur"), v.Color("edge-color"),
                                  v.Color("tile-color" + k(1)), v.Scalar("tile-position" + k(1)),
                                  v.Color("tile-color" + k(2)), v.Scalar("tile-position" + k(2)),
                                  v.Color("tile-color" + k(3)), v.Scalar("tile-position" + k(3)),
                                  v.Color("tile-color" + k(4)), v.Scalar("tile-position" + k(4)));
            }
            const auto colour = [&](int n) { return v.Color("color" + std::to_string(n)); };
            const auto position = [&](int n) { return v.Scalar("position" + std::to_string(n)); };
            const unsigned char turbulence = static_cast<unsigned char>(v.Integer("turbulence"));
            return MarbleShader(v.Integer("dimension"), x, y, z, turbulence, v.Scalar("octaves"),
                                v.Scalar("lacunarity"), v.Scalar("gain"), v.Scalar("fade-size"),
                                colour(0), position(0), colour(1), position(1), colour(2),
                                position(2), colour(3), position(3), colour(4), position(4));
        };
        int hits = 0;
        for (int row = 0; row < s.scene.height; ++row) {
            std::vector<float> rgb(static_cast<std::size_t>(s.scene.width) * 3);
            std::vector<Text3DRGB> colours;
            // Besides the pixels, the row hands back the texture colours its rays found, before a
            // pixel's samples are combined. That lets each ray be checked by itself.
            RenderObjectRow(s.scene, row, rgb.data(), &colours);
            // Position in the list of colours, which holds one entry for each ray that hits, by
            // column and then by sample. The loops below must keep that order, or colours would be
            // compared with the wrong points.
            std::size_t next = 0;
            for (int column = 0; column < s.scene.width; ++column)
                for (int sample = 0; sample < kObjectSamples; ++sample) {
                    const SurfaceSample hit = TraceSample(s.scene, column, row, sample);
                    // A ray that misses has no entry in the list, so next must stay where it is.
                    if (!hit.hit) continue;
                    // Checked before the list is indexed, so a row that returned too few colours
                    // ends the test instead of reading past the end.
                    ASSERT_LT(next, colours.size());
                    if (c.radius > 0.0f) {
                        const double r =
                            std::sqrt(hit.point.x * hit.point.x + hit.point.y * hit.point.y +
                                      hit.point.z * hit.point.z);
                        // The tolerance is far below float precision, which is about 1e-7 near 1,
                        // so the hit point has to be worked out in double.
                        EXPECT_NEAR(r, c.radius, 1e-12);
                    }
                    // The texture is evaluated at hit.x, hit.y and hit.z, its own coordinates, and
                    // not at hit.point, the place on the object used for the radius.
                    const Text3DRGB want = single(hit.x, hit.y, hit.z);
                    const Text3DRGB got = colours[next++];
                    EXPECT_EQ(Bits(got.r), Bits(want.r))
                        << c.args[0] << " " << column << "," << row;
                    EXPECT_EQ(Bits(got.g), Bits(want.g));
                    EXPECT_EQ(Bits(got.b), Bits(want.b));
                    ++hits;
                }
            // The reverse of the check inside the loop: the row must not return more colours than
            // there were hits.
            EXPECT_EQ(next, colours.size());
        }
        // Keeps the test from passing on an empty picture. More than 576 hits in a 24x24 image
        // means over one hit per pixel on average.
        EXPECT_GT(hits, 24 * 24) << c.args[0];
    }
}

TEST(Objects, ThePlaneSeenFromAboveSamplesTheRegionAtItsHeight)
{
    // The plane object is the texture's own plane: every point at z, inside
    // the region.
    const Scene s = SceneOf({"noise", "--region", "2,3,6,5", "--z", "0.75", "--object", "plane",
                             "--view", "0,90,2.5", "--size", "16"});
    // Steps of 5 visit 0, 5, 10 and 15, which takes in the first and last rows and columns, where
    // a ray would first leave the plane.
    for (int row = 0; row < 16; row += 5)
        for (int column = 0; column < 16; column += 5) {
            const SurfaceSample hit = TraceSample(s.scene, column, row, 0);
            ASSERT_TRUE(hit.hit);
            // Exact equality is fair here because 0.75 has an exact binary form and the height
            // should arrive unchanged.
            EXPECT_EQ(hit.z, 0.75f);
            EXPECT_TRUE(hit.x >= 2.0f && hit.x <= 6.0f && hit.y >= 3.0f && hit.y <= 5.0f)
                << hit.x << "," << hit.y;
        }
}

TEST(Objects, ASurfacePointKeepsItsColourWhenTheViewTurns)
{
    // A smooth texture, so that a pixel's four rays see nearly one value;
    // the light stays put. Points of the sphere seen from both views.
    const std::vector<std::string> base = {"noise",    "--region", "0,0,1.2,1.2",
                                           "--object", "sphere",   "--size",
                                           "96",       "--light",  "40,30"};
    auto a = base, b = base;
    // The two scenes differ in their view alone, so any change of colour at a point comes from
    // turning it.
    a.insert(a.end(), {"--view", "10,20"});
    b.insert(b.end(), {"--view", "70,35"});
    const Scene sa = SceneOf(a), sb = SceneOf(b);
    const Image ia = RenderObjectImage(sa.scene, 2), ib = RenderObjectImage(sb.scene, 2);
    // Drops the fractions to find the pixel that holds the position, then reads its first channel.
    // In an image 96 wide, position (10.7, 2.3) is column 10 of row 2, at index (2 * 96 + 10) * 3
    // = 606.
    const auto at = [](const Image& image, const std::pair<double, double>& pixel) {
        const auto column = static_cast<std::size_t>(pixel.first);
        const auto row = static_cast<std::size_t>(pixel.second);
        return image.rgb[(row * static_cast<std::size_t>(image.width) + column) * 3];
    };
    // Started at opposite ends of the 0 to 1 range, so the first colour read replaces both.
    float lowest = 1.0f, highest = 0.0f;
    // Four azimuths and three elevations give twelve points. The views look from azimuths 10 and
    // 70, so each point is at most 45 degrees of azimuth from either and faces both.
    for (double azimuth = 25.0; azimuth <= 55.0; azimuth += 10.0)
        for (double elevation = 0.0; elevation <= 40.0; elevation += 20.0) {
            const double a0 = azimuth * 3.14159265358979 / 180.0;
            const double e0 = elevation * 3.14159265358979 / 180.0;
            // A point on the sphere of radius 1, with z up and azimuth turning from x towards y.
            // Azimuth 45 at elevation 0 gives about (0.707, 0.707, 0).
            const Vec3 p{std::cos(e0) * std::cos(a0), std::cos(e0) * std::sin(a0), std::sin(e0)};
            const auto pa = ProjectPoint(sa.scene, p), pb = ProjectPoint(sb.scene, p);
            // A projection may come back empty, so both are checked before they are dereferenced.
            ASSERT_TRUE(pa && pb);
            const float ca = at(ia, *pa), cb = at(ib, *pb);
            EXPECT_NEAR(ca, cb, 0.01f) << azimuth << "," << elevation;
            lowest = std::min(lowest, ca);
            highest = std::max(highest, ca);
        }
    // The points differ among themselves far more than the views do.
    EXPECT_GT(highest - lowest, 0.1f);
}

TEST(Objects, ObjFilesAreReadOrRefusedWithFileAndLine)
{
    TempFolder folder;
    struct Case {
        const char* text;
        const char* message; // after the file name; null: read
    };
    const Case cases[] = {
        {kOctahedron, nullptr},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//2\n",
         ":5: the face names normal 2, but the file has 1"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\n\nf 1 2 9\n",
         ":5: the face names vertex 9, but the file has 3"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 -7\n", ":4: the face names a vertex before the first"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//-3\n",
         ":5: the face names a normal before the first"},
        {"v 0 0 0\nv 1 0 0\nf 1 2\n", ":3: a face needs three corners or more"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 x\n", ":4: 'x' is not a face corner"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 99999999999\n",
         ":4: '99999999999' is not a face corner"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 0 2\n", ":4: '0' is not a face corner"},
        {"v 0 0 0\nv 1e999 0 0\nv 0 1 0\nf 1 2 3\n", ":2: '1e999' is not a finite number"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1e-2147483648\nf 1 2 3\n",
         ":4: '1e-2147483648' is not"},
        {"v 0 0 0\nv 1 zero 0\nv 0 1 0\nf 1 2 3\n", ":2: 'zero' is not a finite number"},
        {"v 0 0 0\nv 1 0\nv 0 1 0\nf 1 2 3\n", ":2: a vertex is x y z"},
        {"v 0 0 0\nv 1 0 0\n", ": no faces"},
        {"v 1 1 1\nv 1 1 1\nv 1 1 1\nf 1 2 3\n", ": the mesh has no extent"},
    };
    for (const Case& c : cases) {
        const std::string file = folder / "mesh.obj";
        // Each case overwrites the same file, so the path in the expected errors stays the same.
        folder.Write("mesh.obj", c.text);
        const RunResult result =
            RunTool({"render", "fbm", "--mesh", file, "--size", "8", "-o", folder / "out.png"});
        // An accepted file has no message to look for, so the checks for a refusal are skipped.
        if (c.message == nullptr) {
            EXPECT_EQ(result.status, 0) << result.err;
            continue;
        }
        EXPECT_EQ(result.status, 2) << c.text;
        // The message is searched for as part of the error output, so a case can give just its
        // beginning, as the one with the huge negative exponent does.
        EXPECT_NE(result.err.find("error: " + file + c.message), std::string::npos)
            << c.text << " gave " << result.err;
    }
    const RunResult missing =
        RunTool({"render", "fbm", "--mesh", folder / "none.obj", "-o", folder / "out.png"});
    EXPECT_EQ(missing.status, 2);
    // The reason after the last colon is left out of the check, since its wording can differ
    // between systems.
    EXPECT_NE(missing.err.find("cannot read " + folder / "none.obj" + ": "), std::string::npos)
        << missing.err;
}

TEST(Objects, TheEditorRendersTheCommandsBytesAndNamesNoFile)
{
    TempFolder folder;
    const PresetCatalogs catalogs(ShippedPresets());
    Editor editor(catalogs, 3, OwnHosts("127.0.0.1", 8080));
    const auto get = [&](std::multimap<std::string, std::string> params) {
        return editor.Respond(
            {"GET", "/api/render", "127.0.0.1:8080", "", std::move(params), "same-origin"});
    };
    // Each pair states one picture twice, as the page's parameters and as command-line arguments.
    // A value changed on one side must be changed on the other, or the bytes will differ.
    const std::pair<std::multimap<std::string, std::string>, std::vector<std::string>> cases[] = {
        {{{"texture", "fbm"},
          {"object", "sphere"},
          {"bump", "0.2"},
          {"ramp", "HeatRamp"},
          {"levels", "0.1,0.9"},
          {"view", "40,-30,2.5"},
          {"light", "10,80"},
          {"size", "36x30"}},
         {"fbm", "--object", "sphere", "--bump", "0.2", "--ramp", "HeatRamp", "--levels", "0.1,0.9",
          "--view=40,-30,2.5", "--light", "10,80", "--size", "36x30"}},
        {{{"texture", "marble"}, {"preset", "WhiteMarble"}, {"object", "torus"}, {"size", "40"}},
         {"marble", "--preset", "WhiteMarble", "--object", "torus", "--size", "40"}},
    };
    for (const auto& [params, args] : cases) {
        const EditorReply reply = get(params);
        ASSERT_EQ(reply.status, 200) << reply.body;
        std::vector<std::string> run{"render"};
        run.insert(run.end(), args.begin(), args.end());
        run.insert(run.end(), {"-o", folder / "cli.png"});
        ASSERT_EQ(RunTool(run).status, 0);
        // The reply's body must equal the PNG file from the command line byte for byte, so both
        // ways of asking have to resolve defaults and presets alike.
        EXPECT_EQ(reply.body, ReadFile(folder / "cli.png")) << args[0];
    }
    // A mesh would be a file of the server's machine, named by a page.
    folder.Write("mesh.obj", kOctahedron);
    // The file exists and is a valid mesh, so the refusal has to come from the parameter's name
    // and not from a failed read.
    const EditorReply mesh = get({{"texture", "fbm"}, {"mesh", folder / "mesh.obj"}});
    EXPECT_EQ(mesh.status, 400);
    EXPECT_NE(mesh.body.find("unknown parameter mesh"), std::string::npos) << mesh.body;
}

TEST(Objects, CommandLinesThatCannotShowAnObjectAreRefused)
{
    // Each message is a fragment that must appear somewhere in the error output. Some cases sit at
    // or just past a limit: an elevation of 90 is accepted in an earlier test while 95 is refused
    // here, and a distance of exactly 1 is refused because it must be above 1. The others combine
    // options that exclude each other, or leave out one that another needs.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"fbm", "--view", "0,10"}, "--view needs --object or --mesh"},
        {{"fbm", "--bump", "0.1"}, "--bump needs --object or --mesh"},
        {{"ramp", "--object", "sphere"}, "--object shows a solid texture; ramp varies"},
        {{"fbm", "--object", "sphere", "--tile"}, "--object and --tile exclude each other"},
        {{"fbm", "--object", "cone"}, "--object: 'cone' is not"},
        {{"fbm", "--object", "sphere", "--view", "0,95"}, "--view: '0,95' is not AZIMUTH"},
        {{"fbm", "--object", "sphere", "--view", "0,0,1"}, "DISTANCE above 1"},
        {{"marble", "--object", "sphere", "--bump", "1"}, "--bump takes a scalar texture"},
        {{"fbm", "--object", "sphere", "--mesh", "a.obj"}, "--mesh and --object exclude"},
    };
    for (const auto& [args, message] : cases) {
        std::vector<std::string> run{"render"};
        run.insert(run.end(), args.begin(), args.end());
        // The output name completes the command. Each run is expected to be refused with status 2,
        // so no temporary folder is set up for an image.
        run.insert(run.end(), {"-o", "unused.png"});
        const RunResult result = RunTool(run);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
    }
}

} // namespace
