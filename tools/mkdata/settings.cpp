// The settings file an installed copy starts with: the sample theater and mission chosen.
#include "mkdata.h"

#include "frame/settings.h"

#include <cstring>

namespace {

template <size_t N>
void set_text(char (&field)[N], const char* text) {
    std::strncpy(field, text, N - 1);
    field[N - 1] = '\0';
}

}  // namespace

void generate_settings(const mkdata_context& ctx) {
    settings_block_record s{};
    s.frame_dt = 1.0f / 18.4f;
    set_text(s.theater_file_name, "theater\\tvx.thr");
    set_text(s.main_mission_file_name, "cd:theater\\tvx\\train1.mis");
    set_text(s.save_file_path, "theater\\tvx\\saved\\save0001.sav");
    set_text(s.pilot_file_path, "hd:pilots\\tvnp0001.plt");
    set_text(s.replay_file_path, "replay.rpl");
    set_text(s.pilot_name, SAMPLE_PILOT_NAMES[0]);
    set_text(s.pilot_callsign, SAMPLE_CALLSIGNS[0]);
    s.mission_kind = 0;
    s.joystick_kind = 0;
    s.enemy_count_limit = 1;
    s.engine_sound = 1;
    s.voice_warnings = 1;
    s.cue_volume = 7;
    s.tone_volume = 6;
    s.master_volume = 8;
    s.panel_setting = 0;
    s.detail_level = -1;   // the machine's memory class decides
    s.typematic_rate = 15.0f;
    s.typematic_delay = 0.5f;
    s.draw_range_setting = 2;
    // Nothing else sets the theater's variant switch; the cloud layer of a mission needs it.
    s.overlay_switch = 1;
    s.flight_day = 15;
    s.flight_month = 6;
    s.flight_year = 96;
    for (auto& axis : s.joystick_calibration) axis = {1, 1001, 501, 5, 0, 1.0f};
    s.throttle_calibration = {1, 1, 700, 1001};
    std::string bytes(reinterpret_cast<const char*>(&s), sizeof s);
    write_player_file(ctx, "qm_exp.dat", bytes);
}
