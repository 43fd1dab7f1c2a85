// The sky in flight view dumps: the palette entries it is drawn with, and the sky-coloured pixels
// inside the ground band, the part of the picture whose line of sight meets the ground within the
// view's reach.
#pragma once

#include "cockpit_panels.h"
#include "screen_dump.h"
#include "support.h"
#include "view/terrain_draw.h"

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

// The entries the sky is drawn with: the light blues of its texture and the camera's background
// as the kit matches it, and with `sun` the glowing colours the sun is drawn in (the head-up
// display's symbols take some of those too).
inline std::set<int> sky_entries(const std::string& game, bool sun = true) {
    std::set<int> s;
    for (int e = 47; e <= 64; ++e) s.insert(e);
    if (sun)
        for (int e = 209; e <= 255; ++e) s.insert(e);
    const std::string b = read_file(game + "/pally.bmp");
    uint32_t header;
    std::memcpy(&header, b.data() + 14, 4);
    const uint32_t palette_at = 14 + header;
    int best = 1, best_d = 1 << 30;
    for (int e = 1; e <= 208; ++e) {
        const int bl = static_cast<uint8_t>(b[palette_at + 4 * e]), g = static_cast<uint8_t>(b[palette_at + 4 * e + 1]),
                  r = static_cast<uint8_t>(b[palette_at + 4 * e + 2]);
        const int d = 3 * (r - 128) * (r - 128) + 4 * (g - 128) * (g - 128) + 2 * (bl - 223) * (bl - 223);
        if (d < best_d) best_d = d, best = e;
    }
    s.insert(best);
    return s;
}

// How far the flight view sees from an altitude (ft): the distance to the horizon over the
// earth's curve, held within the terrain's limits; its far clip, and the reach of the ground.
inline double view_reach(double altitude) {
    const terrain_visibility_limits& limits = terrain_visibility_table[0];
    const double r = altitude + TERRAIN_EARTH_RADIUS;
    const double horizon = altitude > 0.0 ? std::sqrt(r * r - TERRAIN_EARTH_RADIUS * TERRAIN_EARTH_RADIUS) : 0.0;
    return std::fmin(std::fmax(horizon, limits.minimum_visibility), limits.maximum_visibility);
}

// The eye of a dumped frame: its altitude (ft), pitch and roll (degrees).
struct view_eye {
    double altitude, pitch, roll;
};

struct sky_in_ground_band {
    long band = 0;                          // pixels of the ground band the panel shows
    std::vector<std::pair<int, int>> sky;   // those of them in the sky's colours
};

// The ground band of a dump through a panel: the pixels the panel shows the 3D picture in whose
// line of sight, through the pixel's centre, falls to sea level, the lowest the ground lies, no
// deeper before the eye than 98 hundredths of the view's reach. The ground lies on that line
// there or nearer, inside the far clip, so where every terrain cell around the eye is loaded the
// picture shows ground (or something on it) in every one of them; the sky drawn around the eye
// shows in none. 320 pixels a unit of tangent
// about the panel's boresight, as the view draws at zoom 1; the pitch and roll turn the line of
// sight as they turn the eye.
inline sky_in_ground_band sky_below_the_horizon(const screen_dump& d, const loaded_panel& panel, const std::set<int>& sky,
                                                const view_eye& eye) {
    constexpr double SCALE = 320.0, DEG = 3.14159265358979 / 180.0, SHARE = 0.98;
    const double column = panel.window.x + panel.window.width / 2.0;
    const double row = panel.window.y + panel.window.height / 2.0 + SCALE * panel.offset;
    const double sp = std::sin(eye.pitch * DEG), cp = std::cos(eye.pitch * DEG);
    const double sr = std::sin(eye.roll * DEG), cr = std::cos(eye.roll * DEG);
    const double deepest = SHARE * view_reach(eye.altitude);
    sky_in_ground_band out;
    for (int y = 0; y < screen_dump::H; ++y)
        for (int x = 0; x < screen_dump::W; ++x) {
            if (!panel.sees(x, y)) continue;
            const double right = (x + 0.5 - column) / SCALE, up = (row - (y + 0.5)) / SCALE;
            // The line of sight's climb for one foot ahead of the eye along its axis.
            const double climb = sp + cp * (up * cr - right * sr);
            if (!(climb < 0.0) || eye.altitude / -climb > deepest) continue;
            ++out.band;
            if (sky.count(d.at(x, y)) != 0) out.sky.emplace_back(x, y);
        }
    return out;
}
