// Display records at their busiest, shared by the benchmarks that draw them.
#pragma once

#include "sim/os_public.h"

// A busy scope: every contact, every strobe, every readout, the rings and the scales.
inline radar_record busy_radar() {
    radar_record r{};
    r.radar_mode = 2;
    r.range_scale = 40;
    r.range_up_allowed = r.range_down_allowed = 1;
    r.az_limits_shown = 1;
    r.scan_half_width = 0.5f;
    r.ground_width_shown = 1;
    r.ground_half_width_deg = 30;
    r.scan_labels_shown = 1;
    r.width_label = 6;
    r.bar_label = 4;
    r.ground_class = 1;
    r.az_caret_shown = r.el_caret_shown = 1;
    r.az_caret = 0.2f;
    r.el_caret = 0.6f;
    r.contact_count = RADAR_CONTACTS_MAX;
    for (int i = 0; i < RADAR_CONTACTS_MAX; ++i)
        r.contacts[i] = {static_cast<uint8_t>(i % 7), -0.95f + 0.047f * i, 0.05f + 0.023f * i, i, i % 8};
    r.strobe_count = RADAR_STROBES_MAX;
    for (int i = 0; i < RADAR_STROBES_MAX; ++i) r.strobes[i] = -0.9f + 0.2f * i;
    r.aspect_shown = r.closing_shown = r.altitude_shown = r.range_shown = r.heading_shown = r.speed_shown = 1;
    r.aspect_tens = 12;
    r.closing_kt = 450;
    r.altitude_kft = 21;
    r.range_nm = 31.5f;
    r.heading_deg = 275;
    r.speed_kt = 480;
    r.objective_flag = 1;
    r.cursor_mode = 1;
    r.cursor_x = 0.1f;
    r.cursor_y = 0.6f;
    r.cues_shown = 1;
    r.cue_max = 0.8f;
    r.cue_min = 0.2f;
    r.cue_opt = 0.6f;
    r.attitude_x = 0.05f;
    r.attitude_y = 0.5f;
    r.attitude_roll = 15.0f;
    r.steer_shown = 1;
    r.steer_x = -0.3f;
    r.steer_y = 0.4f;
    return r;
}

// Every station loaded, one selected, all to be jettisoned.
inline stores_record busy_stores() {
    stores_record stores{};
    stores.gun_rounds = 511;
    stores.selected_station = 3;
    stores.jettison_station = 9;
    for (int i = 0; i < OS_STATIONS; ++i) stores.stations[i] = {static_cast<uint8_t>(1 + i % 11), {}, 2};
    return stores;
}
