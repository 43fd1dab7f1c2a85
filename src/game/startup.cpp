// Start-up and the top-level run.
#include "game/startup.h"

#include "cockpit/cockpit.h"
#include "cockpit/mfd.h"
#include "control_center/cc.h"
#include "control_center/skp.h"
#include "control_center/theater.h"
#include "frame/error.h"
#include "game/flight.h"
#include "game/menus.h"
#include "game/modules.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/mouse.h"
#include "frame/palette.h"
#include "frame/screen.h"
#include "frame/settings.h"
#include "platform/platform.h"
#include "sim/keyboard.h"
#include "sim/te.h"
#include "sim/terrain.h"
#include "sound/snd.h"
#include "view/render.h"
#include "view/view.h"

#include <strings.h>

#include <climits>
#include <cstdlib>
#include <cstring>

int32_t memory_class = 0;
char drive_prefix[2][3] = {"c:", "c:"};
int64_t free_disk_bytes = 0;
int32_t clock_hour = 0, clock_minute = 0;

namespace {

constexpr float OPENING_FADE_SECONDS = 0.6f;
constexpr int UNLOAD_ALL = 255;
constexpr int UNLOAD_ALL_BUT_PALETTE = 239;
constexpr int END_PICTURE_RETRACES = 350;
constexpr size_t FLIGHT_START_HEAP = 11 << 19;   // 5.5 MB, the least a flight's start takes

void on_window_closed() { exit_with_code(0); }

// A picture the player looks at until a key: the opening and the closing pictures.
void picture_until_key(const char* name) {
    flush_keys();
    int slot = show_picture(name);
    wait_for_key();
    fade_out(slot, OPENING_FADE_SECONDS);
    image_unload_image(slot, UNLOAD_ALL);
}

}  // namespace

void check_help_switch(const char* argument) {
    if (strcasecmp(argument, "-?") == 0 || strcasecmp(argument, "/?") == 0)
        raise_dorun_error("", "", ERR_HELP);
}

void set_drive_letter(const char*) { verbose_report_flag = 1; }

void check_disk() {
    free_disk_bytes = plat_disk_free_bytes(".");
    if (free_disk_bytes < 0) raise_dorun_error("error getting disk details", "", ERR_DISC_QUERY);
}

void check_swap_space() {
    if (REQUIRED_SWAP_SPACE == 0) return;
    FILE* swap = file_open(SWAP_FILE_NAME, "rb");
    if (swap == nullptr) return;
    file_close(swap);
    if (free_disk_bytes < REQUIRED_SWAP_SPACE) raise_dorun_error("Insufficient Hard Disc Space!", "", ERR_DISC_SPACE);
}

int32_t read_cmos_memory() {
    // The CMOS figure leaves out the 384 KB between 640 KB and 1 MB; the caller adds it back.
    int64_t kb = plat_memory_kb() - 384;
    if (kb > INT32_MAX - 384) kb = INT32_MAX - 384;
    return static_cast<int32_t>(kb < 0 ? 0 : kb);
}

int32_t memory_class_for(int32_t total_kb) {
    if (total_kb < 16384) return 0;
    if (total_kb < 24576) return 1;
    if (total_kb < 32768) return 2;
    return 3;
}

void check_memory(int32_t total_kb) {
    if (total_kb < MINIMUM_MEMORY_KB)
        raise_dorun_error("You have less than 8 meg!\nYou have no chance of running this!!", "", ERR_MEMORY_SIZE);
}

int read_clock() {
    plat_date_time now{};
    plat_get_date_time(&now);
    settings_block.flight_day = now.day;
    settings_block.flight_month = now.month;
    settings_block.flight_year = now.year;
    clock_hour = now.hour;
    clock_minute = now.minute;
    return now.second % 20;
}

const char* title_picture_for(int seconds_mod_20) {
    if (seconds_mod_20 == 0) return "cd:fmv\\title_2.bmp";
    if (seconds_mod_20 == 1) return "cd:fmv\\title_3.bmp";
    return "cd:fmv\\title_4.bmp";
}

void program_main(int argc, char** argv) {
    // The executive reaches the modules above it only through the entries handed down here.
    register_modules();
    // The frame's drawing and the flight view reach the cockpit and the maps only through what
    // the cockpit hands down (the sound layer hands the exit report its device when it starts).
    mfd_register_draw_hooks();
    cockpit_register_view_hooks();
    mfd_set_hooks({[] { return flight_state; }});
    // The help switch needs no display: it is answered before the platform looks for one.
    if (argc > 1) {
        check_help_switch(argv[1]);
        set_drive_letter(argv[1]);
    }
    plat_init();
    plat_set_close_handler(on_window_closed);
    // The break signals end the program the way closing its window does: without a window to
    // close (headless, or in a terminal), an ignored Ctrl+C would leave only killing it.
    plat_catch_break_signals();
    drive_prefix[0][0] = '\0';
    drive_prefix[1][0] = '\0';
    check_disk();
    check_swap_space();
    int32_t total_kb = read_cmos_memory() + 384;
    check_memory(total_kb);
    memory_class = memory_class_for(total_kb);
    run_program();
}

void run_program() {
    panel_present_state = 32;
    init_memstack();
    init_main_arena();
    int sound_present = snd_init();
    init_low_arena();
    mouse_register_exit_reset();
    // A run that was killed while writing left its temporary file beside the file it kept.
    remove_stale_temp_files();
    skp_remove_stale_temp_files();
    settings_load(memory_class);
    alloc_path_buffers();
    image_reset_slots();
    init_vesa();

    picture_until_key("hd:fmv\\mig29.bmp");
    picture_until_key("cd:fmv\\scene.bmp");

    int title = show_picture(title_picture_for(read_clock()));
    view_read_cockpit_views();
    palette_effect_counters[0] = palette_effect_counters[1] = 0;
    mouse_setup_gui(sound_present);
    theater_init_list();
    image_unload_image(title, UNLOAD_ALL);
    read_clock();

    int quit = cc_run_session();
    read_clock();
    int intro = -1;
    if (!quit) {
        intro = show_picture("cd:fmv\\intro.bmp");
        image_unload_image(intro, UNLOAD_ALL_BUT_PALETTE);
    }
    map_free();
    map_free_icons();
    settings_save();
    theater_free_list();

    if (quit) {
        // The mission's modules are built and scored even without a flight.
        sim_start();
        sim_end();
        exit_without_flight();
    }
    prepare_flight(intro);
    int result = fly_mission();
    snd_stop_effects();
    sim_end();
    if (result == 1) exit_after_flight();
    exit_without_flight();
}

void prepare_flight(int intro) {
    // Whatever the mission, its start takes at least FLIGHT_START_HEAP more of the heap (the
    // ground's cells, the models, their textures, the cockpit's masks), all of it kept through the
    // flight.
    memstack_populate_heap(FLIGHT_START_HEAP);
    effect_menu_flag = &flight_menu_open;
    effect_clear_all();
    mouse_setup_flight();
    sim_start();
    group_select_needed();
    snd_prepare_flight();
    InitQuo();
    panel_present_state = 32;
    fade_out(intro, OPENING_FADE_SECONDS);
    image_unload_image(intro, UNLOAD_ALL);
    render_init();
    set_vesa_mode();
    int info = show_picture("cd:fmv\\vqe_info.bmp");
    group_reset_tables();
    mouse_setup_flight();
    view_compile_cockpit_masks();
    view_open();
    sim_place_on_terrain();
    ground_lights_build();
    fade_out(info, OPENING_FADE_SECONDS);
    image_unload_image(info, UNLOAD_ALL);
    image_set_palette(flight_palette_slot);
    hud_reset_colours();
}

void exit_after_flight() {
    if (final_mission_selected) {
        if (te_block.skp_mission_success) show_end_picture(10);
        exit_with_code(11);
    }
    exit_with_code(3);
}

void exit_without_flight() {
    picture_until_key("hd:fmv\\retail.bmp");
    picture_until_key("cd:fmv\\team2.bmp");
    if (final_mission_selected) {
        if (te_block.skp_mission_success) show_end_picture(40);
        exit_with_code(41);
    }
    exit_with_code(0);
}

void show_end_picture(int code) {
    int slot = show_picture("cd:fmv\\mirel.lbm");
    snd_play_end_voice();
    flush_keys();
    for (int i = 0; i < END_PICTURE_RETRACES; ++i) wait_retrace();
    wait_for_key();
    fade_out(slot, OPENING_FADE_SECONDS);
    // This way out skips the report; the exit hooks still run.
    std::fflush(stdout);
    std::exit(code);
}
