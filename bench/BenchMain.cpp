// The benchmark program: runs the suite, then prints one table of our
// functions beside the peers that do the same job, from the medians of the
// repetitions (ratios of one run hold on a noisy machine where absolute
// figures do not).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "shaders/QORMoxBatch.h"

namespace {

// One line of the table: our benchmark, and where something does the same
// job, the benchmark it is compared with and the ratio we aim for (0: none).
// A row marked every path is followed by one row per lane path the library
// lists ("<label> <path>", benchmark "<ours>/<path>"), compared with the same
// peer, with that path's target from PathTargets.
struct Row {
    // Labels may repeat: GNoise 3D has three rows, one for each peer it is set against.
    const char* label;
    // Must equal the registered benchmark name, including one set through Name(). A name that
    // matches no result drops the row from the table without a message.
    const char* ours;
    const char* peerLabel;
    // Null prints our figure alone. A name without a result prints the peer as missing instead.
    const char* peer;
    // An upper limit on our time divided by the peer's, so 0.75 asks for at most three quarters of
    // the peer's time. With 0 the ratio is printed without a verdict.
    double target;
    // The default lets most rows stop after the target.
    bool everyPath = false;
};

// What each path aims for against the single-point call; 0: no aim.
struct PathTarget {
    const char* ours;
    // Has to match the text BatchPathName returns, since the lookup compares strings.
    const char* path;
    double target;
};

// Holds entries for the noise and the Fbm only, so the path rows of the chessboard batch show a
// ratio and no verdict.
const PathTarget PathTargets[] = {
    {"GNoise3DBatch", "plain", 1.0},       {"GNoise3DBatch", "sse2", 0.55},
    {"GNoise3DBatch", "avx2", 0.35},       {"GNoise3DBatch", "avx512", 0.22},
    {"GNoise3DBatch", "avx512vbmi", 0.22}, {"Fbm8Batch", "plain", 1.0},
    {"Fbm8Batch", "sse2", 0.50},           {"Fbm8Batch", "avx2", 0.30},
    {"Fbm8Batch", "avx512", 0.19},         {"Fbm8Batch", "avx512vbmi", 0.19},
};

// The std::string parameters make the comparisons go by content; two const char pointers would be
// compared by address. A pair not listed gives 0, which PrintRow treats as no target.
double PathTargetOf(const std::string& ours, const std::string& path)
{
    for (const PathTarget& t : PathTargets)
        if (ours == t.ours && path == t.path) return t.target;
    return 0;
}

// clang-format off
const Row Rows[] = {
    {"GNoise 1D",                 "GNoise1D",        nullptr, nullptr, 0},
    {"GNoise 2D",                 "GNoise2D",        nullptr, nullptr, 0},
    {"GNoise 3D",                 "GNoise3D",        "stb_perlin_noise3",           "StbPerlinNoise3",      0.75},
    {"GNoise 3D",                 "GNoise3D",        "libnoise gradient 3D",        "LibnoiseGradient3D",   0},
    {"GNoise 3D",                 "GNoise3D",        "libnoise Perlin 1 oct",       "LibnoisePerlin1",      0},
    {"GNoise 3D one lane",        "GNoise3DOneLane", "GNoise 3D corner lanes",      "GNoise3DCorners",      0},
    {"Fbm 8 oct",                 "Fbm8",            "stb_perlin_fbm_noise3 8",     "StbPerlinFbm8",        1.0},
    {"Fbm 1 oct",                 "Fbm1",            "our GNoise 3D",               "GNoise3D",             1.35},
    {"Fbm 8 oct",                 "Fbm8",            "libnoise Perlin 8 oct",       "LibnoisePerlin8",      0.5},
    {"Turbulence 8 oct",          "Turbulence8",     "stb_perlin_turbulence 8",     "StbPerlinTurbulence8", 1.0},
    {"Turbulence 8 oct",          "Turbulence8",     "libnoise Perlin 8 oct",       "LibnoisePerlin8",      0.5},
    {"MarbleShader (Fbm)",        "MarbleShader",    "our Fbm 8 oct",               "Fbm8",                 1.1},
    {"Rock (Fbm)",                "Rock",            "our Fbm 8 oct",               "Fbm8",                 0},
    {"VeinPattern (Fbm)",         "VeinPattern",     "our Fbm 8 oct",               "Fbm8",                 1.1},
    {"VeinAlternateColorPattern", "VeinAlternate",   "our Fbm 8 oct",               "Fbm8",                 0},
    {"GNoise 3D batch",           "GNoise3DBatch",   "our GNoise 3D",               "GNoise3D",             0.35, true},
    {"GNoise 3D grid",            "GNoise3DGrid",    "our GNoise 3D",               "GNoise3D",             0.20},
    {"NormalizeGNoise 3D batch",  "NormalizeGNoise3DBatch", "our GNoise 3D",        "GNoise3D",             0},
    {"Fbm 8 oct batch",           "Fbm8Batch",       "our Fbm 8 oct",               "Fbm8",                 0.33, true},
    {"Fbm 8 oct grid",            "Fbm8Grid",        "our Fbm 8 oct",               "Fbm8",                 0.15},
    {"Turbulence 8 oct batch",    "Turbulence8Batch", "our Turbulence 8 oct",       "Turbulence8",          0},
    {"MarbleShader batch",        "MarbleShaderBatch", "our Fbm 8 oct batch",       "Fbm8Batch",            1.1},
    {"MarbleShader batch",        "MarbleShaderBatch", "our MarbleShader",          "MarbleShader",         0},
    {"Rock batch",                "RockBatch",       "our Rock",                    "Rock",                 0},
    {"VeinPattern batch",         "VeinPatternBatch", "our Fbm 8 oct batch",        "Fbm8Batch",            1.1},
    {"VeinPattern batch",         "VeinPatternBatch", "our VeinPattern",            "VeinPattern",          0},
    {"VeinAlternate batch",       "VeinAlternateBatch", "our VeinAlternate",        "VeinAlternate",        0},
    {"Chessboard",                "Chessboard",      "our Fbm 8 oct",               "Fbm8",                 0.29},
    {"Chessboard batch",          "ChessboardBatch", "our Chessboard",              "Chessboard",           0.40, true},
    {"Chessboard filtered",       "ChessboardBlur",  nullptr, nullptr, 0},
    {"ComputeRampColor",          "ComputeRampColor", nullptr, nullptr, 0},
    {"SplineFloat 8 knots",       "SplineFloat",     nullptr, nullptr, 0},
    {"SplineRGB 8 knots",         "SplineRGB",       nullptr, nullptr, 0},
    {"SplineUInt 8 knots",        "SplineUInt",      nullptr, nullptr, 0},
    {"RGBtoHLS",                  "RGBtoHLS",        nullptr, nullptr, 0},
    {"HLStoRGB",                  "HLStoRGB",        nullptr, nullptr, 0},
    {"RGBtoHSV",                  "RGBtoHSV",        nullptr, nullptr, 0},
    {"HSVtoRGB",                  "HSVtoRGB",        nullptr, nullptr, 0},
    {"sscanfVector",              "sscanfVector",    "bare sscanf \"%f %f %f\"",    "BareSscanf3",          2.0},
    {"notification Clone",        "NotificationClone", nullptr, nullptr, 0},
    {"lookup 3 catalogs deep",    "HierarchicalLookup", nullptr, nullptr, 0},
};
// clang-format on

// The console report as usual, and beside it the median nanoseconds per sample
// of every benchmark (the single run's figure when there is one repetition).
class TableReporter : public benchmark::ConsoleReporter {
public:
    // The library calls this as results come in, possibly many times, so the figures are gathered
    // here and printed only at the end by PrintTable.
    void ReportRuns(const std::vector<Run>& reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            // A run ended by SkipWithError has no usable figure. Leaving it out of the map is what
            // keeps paths this machine lacks out of the table.
            if (run.error_occurred) continue;
            // With several repetitions the library adds aggregate runs such as mean, median and
            // standard deviation; only the median is kept.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // A single repetition yields no aggregates, so its own run stands in. With more
            // repetitions the individual runs fail this test and cannot overwrite the median.
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!median && !single) continue;
            const auto rate = run.counters.find("items_per_second");
            // Benchmarks that never call SetItemsProcessed have no such counter, and a rate of
            // zero would make the division below meaningless.
            if (rate == run.counters.end() || rate->second.value <= 0) continue;
            // The run name carries no aggregate suffix, so a median and a single run land under
            // the same key, the one Rows uses. A rate of 2.5e8 samples per second is stored as 4
            // ns.
            m_NsPerSample[run.run_name.str()] = 1e9 / rate->second.value;
        }
    }

    void PrintTable() const
    {
        std::printf("\nnanoseconds per sample (medians)\n");
        // The column widths repeat those in PrintRow's formats; change them together to keep the
        // table aligned.
        std::printf("%-26s %9s   %-26s %9s %7s  %s\n", "function", "ours", "compared with", "ns",
                    "ratio", "target");
        for (const Row& row : Rows) {
            PrintRow(row.label, row.ours, row.peerLabel, row.peer, row.target);
            // The path rows come straight after the dispatch's own row, so a reader sees the
            // chosen path first and then each one by name.
            if (row.everyPath) PrintPathRows(row);
        }
        // Correct only because PerBatch puts BatchPathBest back after each run.
        std::printf("\nbatch rows on the %s path (the dispatch's choice)\n",
                    BatchPathName(GetBatchPath()));
#ifdef QOR_BENCH_MISSING_PEERS
        // The macro has to expand to a string, as it is passed for the %s.
        std::printf("\npeers missing from this build: %s\n", QOR_BENCH_MISSING_PEERS);
#endif
    }

private:
    // Returns a pointer so that null can mean not measured. It points into the map, which does not
    // change while the table is printed.
    const double* Find(const char* name) const
    {
        // The map's key is a std::string, which must not be built from a null pointer.
        if (name == nullptr) return nullptr;
        const auto it = m_NsPerSample.find(name);
        return it == m_NsPerSample.end() ? nullptr : &it->second;
    }

    void PrintPathRows(const Row& row) const
    {
        // The first call asks for the count, the second fills a buffer of exactly that size.
        std::vector<QORBatchPath> paths(static_cast<std::size_t>(BatchPaths(nullptr, 0)));
        BatchPaths(paths.data(), static_cast<int>(paths.size()));
        for (QORBatchPath path : paths) {
            const std::string name = BatchPathName(path);
            // For avx2 this turns GNoise 3D batch into the label "GNoise 3D batch avx2" and the
            // key GNoise3DBatch/avx2. The peer stays the same, so the ratios of all paths share
            // one divisor and can be compared with each other.
            PrintRow(std::string(row.label) + " " + name, std::string(row.ours) + "/" + name,
                     row.peerLabel, row.peer, PathTargetOf(row.ours, name));
        }
    }

    void PrintRow(const std::string& label, const std::string& oursName, const char* peerLabel,
                  const char* peerName, double target) const
    {
        const double* ours = Find(oursName.c_str());
        if (ours == nullptr) return; // filtered out, or not built
        std::printf("%-26s %9.2f", label.c_str(), *ours);
        // Rows without a peer end here, before any lookup or ratio.
        if (peerName == nullptr) {
            std::printf("\n");
            return;
        }
        const double* peer = Find(peerName);
        // Happens when the peer was filtered out on the command line, failed, or was not built.
        // Our own figure is still worth showing, so the row stays.
        if (peer == nullptr) {
            std::printf("   %-26s %9s\n", peerLabel, "missing");
            return;
        }
        // Below 1 means ours is faster: 3.00 ns against 4.00 ns gives 0.750, which just meets a
        // target of 0.75.
        const double ratio = *ours / *peer;
        std::printf("   %-26s %9.2f %7.3f", peerLabel, *peer, ratio);
        // The verdict uses the unrounded ratio, so 0.7504 is printed as 0.750 and still counts as
        // MISSED against 0.75.
        if (target > 0) std::printf("  <= %.2f %s", target, ratio <= target ? "met" : "MISSED");
        std::printf("\n");
    }

    // Nanoseconds per sample by benchmark name. A later report for the same name replaces the
    // earlier figure.
    std::map<std::string, double> m_NsPerSample;
};

} // namespace

int main(int argc, char** argv)
{
    // Takes the library's own flags out of argv, so whatever remains for the next check is a
    // mistyped or unknown argument, and the program stops before any timing.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    // Passing a reporter replaces the library's default display. The usual console lines still
    // appear because TableReporter forwards them to its base class.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Has to follow the run, since the map is empty until then.
    reporter.PrintTable();
    benchmark::Shutdown();
    // A MISSED target does not affect the exit status; it shows only in the printed table.
    return 0;
}
