// The head-up display's frame on the generated pictures: do_hud in the navigation mode and in the
// air-to-air gun mode with every symbol the record can enable switched on.
#include "cockpit/hud/hud.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/screen.h"
#include "sim/te.h"
#include "view/view.h"
#include "view/vo.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

// Every enable byte of the record on, with values that keep each symbol inside the window.
void everything_on(hud_record& r, uint8_t mode) {
    // Zeroing the whole record first means every field not assigned below, and any enable byte
    // this list leaves out, starts at zero.
    std::memset(&r, 0, sizeof r);
    r.hud_on = 1;
    r.hud_mode = mode;
    r.speed_tape_on = r.speed_box_on = r.speed_cue_on = 1;
    r.true_airspeed = r.calibrated_airspeed = 420;
    r.speed_cue = 400;
    r.altitude_tape_on = r.altitude_box_on = r.height_box_on = r.ground_height_on = 1;
    r.altitude = 12345;
    r.height_above_ground = 11000;
    r.ground_height = 1345;
    r.vertical_speed_on = 1;
    r.vertical_speed = 1500;
    r.heading_tape_on = 1;
    r.heading_tape_place = 1;
    r.heading = 123.4f;
    r.steering_cue_on = 1;
    r.steering_heading = 130.0f;
    r.velocity_vector_on = r.pitch_ladder_on = r.bank_scale_on = r.breakaway_cue = r.boresight_cross_on = 1;
    r.velocity_vector_y = 0.1f;
    r.ladder_pitch = 7.3f;
    r.ladder_roll = 25.0f;
    r.warning_symbol = r.h_letter_on = r.time_compression_on = 1;
    r.compression_factor = 2;
    r.store_count_on = 1;
    r.store_name = 11;
    r.store_count = 510;
    r.mach_on = r.load_factor_on = r.mode_name_on = r.combat_label_on = 1;
    r.mach = 0.812f;
    r.load_factor = 3.4f;
    r.combat_label = 1;
    r.target_range_on = r.closure_on = 1;
    r.target_range = 0.9f;
    r.closure = 120;
    r.time_readout_on = 1;
    r.time_readout = 75;
    r.steer_point_on = 1;
    r.steer_range = 12;
    // The box value depends on the mode argument: 5 when mode is 4, otherwise 3.
    r.target_box = mode == 4 ? 5 : 3;
    r.target_box_x = 0.1f;
    r.target_box_y = 0.2f;
    r.launch_zone_on = r.no_escape_on = 1;
    r.launch_zone_scale = 10;
    r.launch_zone_max = 0.8f;
    r.launch_zone_min = 0.1f;
    r.launch_zone_target = 0.5f;
    r.missile_time = 12;
    r.no_escape_max = 0.6f;
    r.no_escape_min = 0.2f;
    r.ils_needles_on = r.aoa_bracket_on = r.srm_circle_on = r.mrm_circle_on = r.range_arc_on = 1;
    r.glide_slope_needle = -0.3864f;
    r.aspect_caret_on = r.seeker_diamond_on = 1;
    r.aspect_caret_angle = 30.0f;
    r.gun_funnel_on = 1;
    // Six points per side, mirrored about x = 0. For example, k = 0 gives (-0.05, -0.1) and (0.05,
    // -0.1), and k = 5 gives (-0.15, 0.30) and (0.15, 0.30). The sides widen as y rises.
    for (int k = 0; k < 6; ++k) {
        r.funnel_left[k] = {-0.05f - 0.02f * static_cast<float>(k), -0.1f + 0.08f * static_cast<float>(k)};
        r.funnel_right[k] = {0.05f + 0.02f * static_cast<float>(k), -0.1f + 0.08f * static_cast<float>(k)};
    }
    r.gun_no_target = 1;
    r.load_ticks_on = r.lead_cross_on = r.pipper_on = r.high_g_tick_on = r.impact_circle_on = 1;
    // Eight ticks from -0.20 (i = 0) to 0.15 (i = 7) in steps of 0.05.
    for (int i = 0; i < 8; ++i) r.load_ticks[i] = 0.05f * static_cast<float>(i - 4);
    r.lead_cross_y = r.pipper_y = r.high_g_y = r.impact_y = 0.15f;
    r.ccip_on = r.ccip_limited = r.strafe_in_range = r.ccrp_on = r.release_cue_on = 1;
    r.ccip_y = -0.4f;
    r.seeker_cross_on = r.emitter_bar = 1;
    r.aoa_fast = r.nose_wheel_steering = 1;
}

// Process-wide state for the benchmark. ok stays false when the game directory cannot be entered,
// and the benchmark then skips instead of drawing.
struct hud_setup {
    bool ok = false;
    hud_record record{};
    // One byte per pixel of camera 0. It is handed to camera_pixels_table[0] below, and it lives
    // as long as the static setup, so that pointer stays valid for every run.
    std::vector<uint8_t> picture = std::vector<uint8_t>(static_cast<size_t>(CAMERA0_WIDTH) * CAMERA0_HEIGHT);
    hud_setup() {
        // Returning here leaves nothing initialised and ok false.
        if (chdir(TORVANE_GAME_DIR) != 0) return;
        init_memstack();
        image_reset_slots();
        init_vesa();
        // everything_on later writes into this same member, so each run's settings reach the
        // display through this pointer without re-registering it.
        display_pointer_table.hud = &record;
        vo_view_mode = VIEW_COCKPIT;
        te_block.te_end_reason = 0;
        camera_pixels_table[0] = picture.data();
        hud_init();
        ok = true;
    }
};

// The function-local static builds the setup on first use, once per process. Both argument pairs
// share it, and they share its record.
hud_setup& setup() {
    static hud_setup s;
    return s;
}

void BM_DoHud(benchmark::State& state) {
    if (!setup().ok) {
        state.SkipWithError("no generated data");
        return;
    }
    // The record is rewritten at the start of every run, so settings left by one mode never carry
    // into the next. range(0) is 0 or 4.
    everything_on(setup().record, static_cast<uint8_t>(state.range(0)));
    vo_display_detail = static_cast<uint8_t>(state.range(1));
    panel_present_state = PANEL_COMPOSITE;
    for (auto _ : state) {
        do_hud();
        // Keeps the compiler from treating do_hud's memory writes as dead between iterations.
        benchmark::ClobberMemory();
    }
    vo_display_detail = 0;
}
// The product gives four cases: (0,0), (0,1), (4,0) and (4,1). Each case is repeated 5 times, and
// only the mean, median and spread are reported.
BENCHMARK(BM_DoHud)->ArgsProduct({{0, 4}, {0, 1}})->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace
