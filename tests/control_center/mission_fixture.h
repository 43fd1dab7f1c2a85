// Main mission files as the Control Center reads them, with the .own file a mission's loadout comes from.
#pragma once

#include "support.h"

#include <string>

namespace cc_test {

struct mission_desc {
    std::string title = "TITLE";
    char kind = 'T';
    std::string rank = "captain";
    std::string briefing = "Good morning.\r\nFly the mission.";
    std::string summary = "Fly it well.";
    std::string own = "m.own";
    std::string bmp1 = "b1.bmp";
    std::string bmp2 = "b2.bmp";
};

// The file's lines in CR LF: title, kind, rank, a note, the start time, two integers, the
// briefing to '^', the summary to "#", five file names and the ten labelled names.
inline std::string mission_text(const mission_desc& m) {
    std::string t = m.title + " and the rest of line 1\r\n";
    t += std::string(1, m.kind) + " - kind\r\n";
    t += m.rank + " Someone, somewhere\r\nA note.\r\n6 30 0\r\n0\r\n0\r\n";
    t += m.briefing + "\r\n^\r\n" + m.summary + "\r\n#\r\n";
    t += m.own + "\r\nm.acm\r\nm.sem\r\nm.abf\r\nm.vmd\r\n";
    t += m.bmp1 + "\r\n" + m.bmp2 + "\r\n";
    for (const char* g : {"g8", "r0", "g1", "r1", "g2", "r2", "g3", "r3"}) t += std::string(g) + ".grp\r\n";
    return t;
}

// The briefing map's symbols, which choosing a theater or a mission loads.
inline void copy_map_symbols(const temp_dir& dir) {
    write_file(dir.file("bmps/missicon.bmp"), read_file(std::string(TORVANE_GAME_DIR) + "/bmps/missicon.bmp"));
}

// A .own file that carries no stores, at the theater's corner, without route or objectives.
inline std::string empty_own() { return std::string(144, '\0'); }

// A mission file, its .own and its entity files, which hold no entities, in the folder.
inline void write_mission(const temp_dir& dir, const std::string& name, const mission_desc& m = {}) {
    write_file(dir.file(name), mission_text(m));
    write_file(dir.file(m.own), empty_own());
    write_file(dir.file("m.sem"), std::string(12, '\0'));
    write_file(dir.file("m.acm"), std::string(4, '\0'));
    write_file(dir.file("m.abf"), std::string(4, '\0'));
}

}  // namespace cc_test
