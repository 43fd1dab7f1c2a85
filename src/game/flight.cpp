// The flight loop: a state machine of flying, the menus, saving, restarting and leaving.
#include "game/flight.h"

#include "cockpit/hud/hud.h"
#include "cockpit/mfd.h"
#include "control_center/cc.h"
#include "control_center/skp.h"
#include "frame/bmp.h"
#include "frame/error.h"
#include "game/menus.h"
#include "game/startup.h"
#include "frame/mouse.h"
#include "frame/palette.h"
#include "platform/platform.h"
#include "sim/bkp.h"
#include "sim/keyboard.h"
#include "sim/te.h"
#include "sound/snd.h"
#include "view/view.h"
#include "view/vo.h"

#include <cmath>
#include <cstdio>

// Shared with the head-up display through hud_menus; fly_mission keeps calling flight_pass until a
// state step sets it back to FLIGHT_END.
int32_t flight_state = FLIGHT_END;

namespace {

constexpr int MENU_TEXT_COLOUR = 223;
constexpr int MFD_TEXT_COLOUR = 210;
constexpr int32_t RESUME_TICKS = 10;   // the tick count of the 0.1 s frame after a resume or a screenshot

// A refused screenshot sets g_notice_until to plat_time_units() plus these 5400 units, and
// flight_pass drops the notice once the clock reaches it.
constexpr int64_t NOTICE_UNITS = 3 * 1800;   // how long a refused screenshot is told, in clock units

// 1 unless the last leave went through FLIGHT_TO_DOS; flight_enter resets it, and fly_mission and
// flight_result read it.
uint8_t g_result = 1;
int64_t g_notice_until = 0;
// Counted before the step, so the first traced line of a flight carries pass 1.
int64_t g_pass = 0;
// Opened in append mode on the first pass that has a trace name, then kept open for the rest of
// the run.
FILE* g_trace = nullptr;

// Radians to degrees, 180 divided by pi.
constexpr double DEGREES = 57.29577951308232;

// One line per pass for tests and checks: what the flight did, read back from the file.
void trace_pass() {
    // With no trace name from the platform hook, nothing is opened or written.
    const char* name = plat_hook_trace();
    if (name == nullptr) return;
    if (g_trace == nullptr) g_trace = std::fopen(name, "a");
    if (g_trace == nullptr) return;
    const auto& w = world_tables;
    const auto& p = w.entity_position[0];
    const float* v = w.entity_velocity[0];
    const float* a = w.entity_attitude[0];
    // The length of the player's velocity vector: a velocity of (3, 4, 0) gives 5.000.
    double speed = std::sqrt(static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1] +
                             static_cast<double>(v[2]) * v[2]);
    // Down is negated to print height: a down of -120.5 prints 120.500.
    std::fprintf(g_trace, "%lld %lld %d %d %d %d %.3f %.3f %.3f %.3f %.3f %.3f %.3f",
                 static_cast<long long>(g_pass), static_cast<long long>(plat_ticks()), flight_state,
                 te_block.te_end_reason, te_block.te_flight_over, w.entity_state[0], p.north, p.east,
                 0.0 - static_cast<double>(p.down), speed, a[0] * DEGREES, a[1] * DEGREES, a[2] * DEGREES);
    // Each traced slot adds its class, side, state, vm id, position and speed to the same line.
    const int* slots = plat_hook_trace_slots();
    for (int i = 0; i < plat_hook_trace_slot_count(); ++i) {
        int s = slots[i];
        const auto& sp = w.entity_position[s];
        const float* sv = w.entity_velocity[s];
        double sspeed = std::sqrt(static_cast<double>(sv[0]) * sv[0] + static_cast<double>(sv[1]) * sv[1] +
                                  static_cast<double>(sv[2]) * sv[2]);
        std::fprintf(g_trace, " %d %d %d %d %.3f %.3f %.3f %.3f", w.entity_class[s], w.entity_side[s], w.entity_state[s],
                     w.entity_vm_id[s], sp.north, sp.east, 0.0 - static_cast<double>(sp.down), sspeed);
    }
    std::fputc('\n', g_trace);
    std::fflush(g_trace);
}

// The time spent before (the flight's start, a pause, a screenshot) is not simulated.
void restart_frame_time() {
    // The next frame takes this fixed tick count instead of the time spent away, so a long pause
    // does not become one huge simulated step.
    frame_ticks = RESUME_TICKS;
    sim_restart_frame_clock();
}

void resume_flying() {
    restart_frame_time();
    // Both pause flags must be cleared: a te_paused left set would send the next FLYING pass
    // straight back to FLIGHT_PAUSE_REQUESTED.
    effects_paused = 0;
    te_block.te_paused = 0;
    close_flight_menu();
    flight_state = FLIGHT_FLYING;
    snd_resume_cues();
    palette_request_update();
}

bool front_cockpit_view_exact() { return vo_view_mode == 0 && vo_look_azimuth == 0.0f && panel_present_state == 0; }

// The dead menu accepts any azimuth that truncates to 0: 0.7 passes here, while the pause menu's
// exact test needs 0.0.
bool front_cockpit_view_near() {
    return vo_view_mode == 0 && std::trunc(vo_look_azimuth) == 0.0f && panel_present_state == 0;
}

}  // namespace

uint8_t flight_result() { return g_result; }

void flight_enter() {
    // The head-up display shows the loop's menus in its window.
    hud_menus = {&flight_state, &flight_menu_pause_shown, &flight_menu_dead_shown, &menu_cursor,
                 pause_menu_list,  dead_menu_list,          eject_menu_list, nullptr};
    flight_state = FLIGHT_FLYING;
    flush_keys();
    restart_frame_time();
    effects_paused = 0;
    te_block.te_paused = 0;
    panel_present_state = 3;
    snd_resume_cues();
    g_result = 1;
    g_pass = 0;
}

void flight_state_step(int key) {
    switch (flight_state) {
    case FLIGHT_RESUME:
    case FLIGHT_RESUME_AFTER_RESTART:
        resume_flying();
        break;
    case FLIGHT_FLYING:
        sim_step();
        // The end reason is checked first, so a flight that ends this way on the same pass as a
        // pause or a death goes to FLIGHT_EJECTED.
        if (te_block.te_end_reason != 0) {
            open_flight_menu();
            flight_state = FLIGHT_EJECTED;
        } else if (te_block.te_flight_over) {
            open_flight_menu();
            snd_suspend_cues();
            flight_state = FLIGHT_DEAD;
            vo_g_effect_level = -100;
        } else if (te_block.te_paused) {
            open_flight_menu();
            snd_suspend_cues();
            flight_state = FLIGHT_PAUSE_REQUESTED;
        }
        break;
    case FLIGHT_PAUSE_REQUESTED:
        // Only ESC opens the pause menu; any other last key resumes on the next pass.
        if (te_block.te_last_key != KEY_WORD_ESC) {
            flight_state = FLIGHT_RESUME;
            break;
        }
        // The wait for the front view begins only once panel_present_state is 0; until then this
        // state repeats each pass.
        if (panel_present_state == 0) flight_state = FLIGHT_PAUSE_WAIT_VIEW;
        palette_keep_colour(MENU_TEXT_COLOUR);
        break;
    case FLIGHT_PAUSE_WAIT_VIEW:
        if (front_cockpit_view_exact()) {
            flight_state = FLIGHT_PAUSE_MENU;
            snd_clear_cues();
            write_mfd_text(te_block.skp_completion_text, 0);
        }
        palette_keep_colour(MENU_TEXT_COLOUR);
        break;
    case FLIGHT_PAUSE_MENU:
        // The menu returns the next state: 5 keeps the pause menu while no choice is entered, and
        // a restart choice also adds the restarting line.
        flight_state = pause_menu_key(key);
        palette_keep_colour(MENU_TEXT_COLOUR);
        break;
    case FLIGHT_DEAD:
        if (panel_present_state == 0) {
            palette_keep_colour(MENU_TEXT_COLOUR);
            flight_state = FLIGHT_DEAD_WAIT_VIEW;
            snd_clear_cues();
        }
        break;
    case FLIGHT_DEAD_WAIT_VIEW:
        if (front_cockpit_view_near()) {
            flight_state = FLIGHT_DEAD_MENU;
            snd_clear_cues();
        }
        palette_keep_colour(MENU_TEXT_COLOUR);
        break;
    case FLIGHT_DEAD_MENU:
        flight_state = dead_menu_key(key);
        palette_keep_colour(MENU_TEXT_COLOUR);
        break;
    case FLIGHT_SAVE_CHOSEN:
        flight_state = FLIGHT_SAVE;
        palette_keep_colour(MENU_TEXT_COLOUR);
        palette_keep_colour(MFD_TEXT_COLOUR);
        break;
    case FLIGHT_SAVE:
        // After the save, the pause menu comes back through the view wait, which rewrites the
        // display's completion text.
        flight_state = FLIGHT_PAUSE_WAIT_VIEW;
        // A save the pilot's list cannot name, or the disc cannot take, is refused, the pause
        // menu says why, and the flight goes on.
        if (std::string why; !missions_add_saved_entry(clock_hour, clock_minute, &why)) menu_show_save_refused(why);
        else menu_hide_save_refused();
        palette_keep_colour(MENU_TEXT_COLOUR);
        palette_keep_colour(MFD_TEXT_COLOUR);
        break;
    // Each way out takes two passes before FLIGHT_END, and g_result is set on the second: 1 for
    // the Control Center, 0 for DOS.
    case FLIGHT_END_CHOSEN:
        flight_state = FLIGHT_TO_CONTROL_CENTER;
        break;
    case FLIGHT_TO_CONTROL_CENTER:
        flight_state = FLIGHT_END;
        g_result = 1;
        break;
    case FLIGHT_EXIT_CHOSEN:
        flight_state = FLIGHT_TO_DOS;
        break;
    case FLIGHT_TO_DOS:
        flight_state = FLIGHT_END;
        g_result = 0;
        break;
    case FLIGHT_EJECTED:
        // Unlike the pause and dead menus, the ejection states keep stepping the simulation under
        // the menu.
        sim_step();
        if (panel_present_state == 0) flight_state = FLIGHT_EJECT_MENU;
        palette_keep_colour(MENU_TEXT_COLOUR);
        break;
    case FLIGHT_EJECT_MENU:
        sim_step();
        flight_state = eject_menu_key(key);
        palette_keep_colour(MENU_TEXT_COLOUR);
        break;
    case FLIGHT_RESTART:
        // The following pass resumes through resume_flying, which closes the menu and clears both
        // pause flags.
        restart_flight();
        flight_state = FLIGHT_RESUME;
        break;
    default:
        break;
    }
}

void flight_pass() {
    ++g_pass;
    // Keys are read only outside FLIGHT_FLYING; a flying pass hands 0 to the step.
    int key = flight_state != FLIGHT_FLYING ? read_key() : 0;
    flight_state_step(key);
    snd_follow_time_compression();
    snd_play_cockpit_cues();
    if (hud_menus.notice != nullptr && plat_time_units() >= g_notice_until) hud_menus.notice = nullptr;
    view_render_frame();
    if (vo_screenshot_request) {
        // Cleared before the save, so a failing save is not tried again on every pass.
        vo_screenshot_request = 0;
        // A picture the disc cannot take is told on the head-up display, as a refused save is
        // in the pause menu, and the flight goes on.
        if (!save_screenshot()) {
            hud_menus.notice = screenshot_refused_line;
            g_notice_until = plat_time_units() + NOTICE_UNITS;
        }
        // The time the picture took is not simulated, as after a pause.
        restart_frame_time();
    }
    // Traced after the step and the render, so the line shows the state this pass ended in.
    trace_pass();
    plat_pass_hook();
}

int fly_mission() {
    flight_flown = 1;
    skp_flight_begins();
    flight_enter();
    // At least one pass runs; the loop ends only when a step sets FLIGHT_END.
    do {
        flight_pass();
    } while (flight_state != FLIGHT_END);
    return g_result;
}

void restart_flight() {
    // Cleared first: a set end reason or flight-over flag would reopen a menu on the first FLYING
    // pass after the restart.
    te_block.te_flight_over = 0;
    te_block.skp_mission_success = 0;
    te_block.te_end_reason = 0;
    mfd_free_workspaces();
    object_clear_all();
    effect_clear_all();
    mouse_setup_flight();
    sim_start();
    // The rebuilt world stands on the terrain the flight view already holds, as at the start.
    sim_place_on_terrain();
    check_files_closed();
    InitQuo();
    check_files_closed();
    mouse_setup_flight();
    palette_effect_counters[0] = palette_effect_counters[1] = 0;
    fade_out(-1, 0.0f);
}
