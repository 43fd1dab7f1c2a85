// Every fuzz target over its seed corpus: the generated data files of its kind and the broken
// files kept in fuzz/corpus/<target>/ (inputs that once crashed a reader among them).
#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One fuzz target with the place its seeds come from; an empty game_folder means no generated
// seeds, only kept files and any seed built in code.
struct corpus_case {
    const char* name;
    void (*entry)(const uint8_t*, size_t);
    const char* game_folder;                 // under the generated data set, searched whole
    std::vector<std::string> extensions;     // of the generated files that are seeds
};

// Lets gtest print a parameter by its target's name instead of its bytes.
std::ostream& operator<<(std::ostream& out, const corpus_case& c) { return out << c.name; }

// Built once on first call and kept for the process, so ValuesIn and every test share one table.
const std::vector<corpus_case>& cases() {
    static const std::vector<corpus_case> all = {
        {"image", fuzz_image, ".", {".bmp", ".lbm"}},
        {"bmp", fuzz_bmp, ".", {".bmp"}},
        {"screenshot", fuzz_screenshot, "shots", {".dat"}},
        {"font", fuzz_font, "bmps", {".dat"}},
        {"settings", fuzz_settings, ".", {"qm_exp.dat"}},
        {"misc", fuzz_misc, ".", {".ini", ".btn", ".thr", ".mis", ".rwx", ".inf"}},
        {"script", fuzz_script, "", {}},
        {"mission", fuzz_mission, "theater", {".mis"}},
        {"vmdb", fuzz_vmdb, "theater", {".vmd"}},
        {"terrain", fuzz_terrain, "theater", {".grp"}},
        {"save", fuzz_save, "", {}},
        {"theater", fuzz_theater, "theater", {".thr"}},
        {"own", fuzz_own, "theater", {".own"}},
        {"air_base", fuzz_air_base, "theater", {".abf"}},
        {"aircraft", fuzz_aircraft, "theater", {".acm"}},
        {"surface", fuzz_surface, "theater", {".sem"}},
        {"buttons", fuzz_buttons, ".", {".btn"}},
        {"teximage", fuzz_teximage, "textures", {".bmp"}},
        {"rwx", fuzz_rwx, "scripts", {".rwx"}},
        {"device", fuzz_device, ".", {".ini"}},
        {"sfx", fuzz_sfx, "sfx", {".sfx"}},
        {"roster", fuzz_roster, "pilots", {".lst"}},
        {"pilot_file", fuzz_pilot_file, "pilots", {".plt"}},
        {"skp_save", fuzz_skp_save, "", {}},
        {"group", fuzz_group, "theater", {".grp"}},
        {"chain", fuzz_chain, "", {}},
        {"cc_mission", fuzz_cc_mission, "theater", {".mis"}},
        {"saved_list", fuzz_saved_list, "pilots", {".pts"}},
        {"briefing", fuzz_briefing, "theater", {".sem", ".own", ".acm", ".abf"}},
        {"mask", fuzz_mask, "cockpit", {"m.bmp"}},
        {"object_list", fuzz_object_list, "theater", {".obj"}},
    };
    return all;
}

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Gathers the generated files of the target's kind, then its kept broken files, as one sorted list
// of paths.
std::vector<std::string> seed_files(const corpus_case& c) {
    std::vector<std::string> files;
    if (c.game_folder[0] != '\0') {
        // Without an error_code this iterator throws when the folder is missing, so a named
        // game_folder must exist in the generated data set.
        for (const auto& e : fs::recursive_directory_iterator(fs::path(TORVANE_GAME_DIR) / c.game_folder)) {
            if (!e.is_regular_file()) continue;
            std::string path = e.path().string();
            // Folders under the data set are named as the data set names them: match the file only.
            std::string file = e.path().filename().string();
            // A file is taken at most once: the break stops a second matching extension from
            // adding it again.
            for (const auto& ext : c.extensions)
                if (ends_with(file, ext)) {
                    files.push_back(path);
                    break;
                }
        }
    }
    // The kept-file folder is optional; a target without one relies on generated or built seeds
    // alone.
    fs::path own = fs::path(FUZZ_CORPUS_DIR) / c.name;
    if (fs::exists(own))
        for (const auto& e : fs::directory_iterator(own))
            if (e.is_regular_file()) files.push_back(e.path().string());
    // Sorting gives the same input order on every run, whatever order the file system lists
    // entries in.
    std::sort(files.begin(), files.end());
    return files;
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, which is
// still fed as an input.
std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Corpus : ::testing::TestWithParam<corpus_case> {};

TEST_P(Corpus, EverySeedEndsWithoutAFinding) {
    const corpus_case& c = GetParam();
    std::vector<std::string> files = seed_files(c);
    std::vector<std::string> inputs;
    for (const auto& f : files) inputs.push_back(bytes_of(f));
    // Built seeds are appended with a label pushed onto files, so files[i] keeps naming inputs[i]
    // for the trace below.
    if (std::string(c.name) == "save") {
        inputs.push_back(fuzz_save_seed());
        ASSERT_FALSE(inputs.back().empty());
        files.push_back("(a save of the fixture world)");
    }
    if (std::string(c.name) == "skp_save") {
        for (bool with_pilot : {true, false}) {
            inputs.push_back(fuzz_skp_save_seed(with_pilot));
            ASSERT_FALSE(inputs.back().empty());
            files.push_back(with_pilot ? "(a section with a pilot's copy)" : "(a section with a new pilot's copy)");
        }
    }
    if (std::string(c.name) == "chain") {
        inputs.push_back(fuzz_chain_seed());
        files.push_back("(a good chain)");
    }
    // Every target has seeds: generated files of its kind, kept broken files, or both.
    ASSERT_GE(inputs.size(), 2u);
    // A finding aborts the process, so the first input that triggers one stops the whole run.
    for (size_t i = 0; i < inputs.size(); ++i) {
        // Each failure report names the file or label of the input that was being read.
        SCOPED_TRACE(files[i]);
        // An empty input still gives a valid pointer with size 0; the explicit nullptr call below
        // covers the null case.
        c.entry(reinterpret_cast<const uint8_t*>(inputs[i].data()), inputs[i].size());
    }
    // Nothing at all is an input too.
    c.entry(nullptr, 0);
}

// Each instance is named after its target, so names must stay unique and usable as gtest test
// names.
INSTANTIATE_TEST_SUITE_P(Targets, Corpus, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<corpus_case>& info) { return std::string(info.param.name); });

}  // namespace
