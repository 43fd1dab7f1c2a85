// The pilots an installed copy starts with: the callsign list, the roster and each pilot's saved-missions list.
#include "mkdata.h"

#include <array>

const char* const SAMPLE_PILOT_NAMES[SAMPLE_PILOTS] = {"Mira Holt", "Tomas Varga"};
const char* const SAMPLE_CALLSIGNS[SAMPLE_CALLSIGN_COUNT] = {
    "Anvil",    "Brimstone", "Cinder",    "Drifter", "Ember",  "Falchion", "Gannet", "Hexer",  "Ironside", "Jackdaw",
    "Kingfisher", "Longbow", "Magpie",    "Nightjar", "Osprey", "Piper",    "Quarry", "Rook",   "Sabre",    "Tempest"};

void generate_pilots(const mkdata_context& ctx) {
    make_directory(ctx, "pilots");
    std::string callsigns;
    for (const char* c : SAMPLE_CALLSIGNS) callsigns += std::string(c) + "\r\n";
    write_player_file(ctx, "pilots/callsign.lst", callsigns + "#");
    std::string roster = "0002\r\n";
    for (int i = 0; i < SAMPLE_PILOTS; ++i) {
        const std::string number = "000" + std::to_string(i + 1);
        roster += std::string(SAMPLE_PILOT_NAMES[i]) + "@tvnp" + number + ".plt@hd:pilots\\pilot" + std::to_string(i + 1) +
                  ".bmp\r\n";
        // A pilot who has saved no flight yet.
        write_player_file(ctx, "pilots/tvnp" + number + ".pts", "0000\r\n#");
    }
    write_player_file(ctx, "pilots/pilots.lst", roster + "#");
}
