// The pilot's sensor requests: the sensor of interest, target and mode stepping, range, scan
// pattern, designation, slewing and breaking a lock, for the radar, the seeker and the receiver.
#include "ownship/os_sensors.h"

#include "forces/ac.h"
#include "forces/se.h"
#include "ownship/constants.h"
#include "ownship/fm.h"
#include "ownship/os.h"
#include "ownship/os_internal.h"
#include "ownship/systems.h"
#include "sim/ao_records.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/os_public.h"
#include "sim/te.h"
#include "sim/terrain.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const RDR_MSG = "    RDR SYS MSG:   ";
const char* const WPN_MSG = "    WPN SYS MSG:   ";
const char* const RWR_MSG = "    RWR SYS MSG:   ";

// Refusals of invalid sensor operations are shown only at the most forgiving avionics level.
void refuse_invalid(const char* line1, const char* line2) {
    // Every caller returns straight after this call, so at any other avionics level an invalid
    // request does nothing and shows no message.
    if (os_avionics_level() == 0) os_refuse(line1, line2, REQ_DENIED);
}
void refuse_stby() { refuse_invalid(RDR_MSG, "     STBY MODE     "); }
void refuse_eo_ops() { refuse_invalid(WPN_MSG, "  INVALID EO OPS   "); }
void refuse_rwr_ops() { refuse_invalid(RWR_MSG, "  INVALID RWR OPS  "); }

// Shorthands for the shared state the requests work on: the internal radar state, the public radar
// record and the target of interest, where -1 means none.
os_radar_state& R() { return os_internal.radar; }
radar_record& rec() { return os_public.radar; }
int32_t& toi() { return os_internal.selection.os_toi; }

// Bounds-checks the slot, so a target of interest of -1 reads 0 and its contact gets a plain kind,
// not a site kind.
uint8_t site_state(int32_t e) { return e >= 0 && e < ENTITY_SLOTS ? se_site_state_table[e] : 0; }

// Seeker requests are accepted only when no launched weapon is being guided, the store is an
// AGM_65 or GBU_10, and either MFD shows page 6.
bool seeker_usable() {
    const os_seeker_state& s = os_internal.seeker;
    return s.seeker_guiding == 0 && (s.seeker_store_type == STORE_AGM_65 || s.seeker_store_type == STORE_GBU_10) &&
           (os_public.os_mfd_left_page == 6 || os_public.os_mfd_right_page == 6);
}

void post_tone() {
    // Sends the tone state, then the kind, as set by the last select_threat_tone call.
    const uint8_t payload[2] = {os_internal.rwr.rwr_tone_state, os_internal.rwr.rwr_tone_kind};
    msg_post(MODULE_AO, AO_MSG_THREAT_TONE, MSG_NOW, payload, 2);
}

void cursor_on_target() {
    os_radar_cursor_to_lock();
    // Marks the cursor as slaved; slew then leaves it in place until the scan edge passes it.
    R().radar_cursor_slaved = 1;
}

// Sensor 0 is the radar, 1 the seeker and 2 the receiver; stepping wraps, so NEXT from 2 gives 0
// and PREV from 0 gives 2.
void choose_sensor(uint32_t code) {
    uint8_t& soi = os_internal.selection.os_soi;
    rwr_record& rwr = os_public.rwr;
    // An out-of-range selection is reset to the radar without stepping.
    if (soi > 2) {
        soi = 0;
        rwr.rwr_is_soi = 0;
        return;
    }
    static const uint8_t NEXT[3] = {1, 2, 0}, PREV[3] = {2, 0, 1};
    soi = code == OS_MSG_SOI_NEXT ? NEXT[soi] : PREV[soi];
    // rwr_is_soi is cleared only on the step that leaves the receiver: PREV from 2 lands on 1 and
    // NEXT from 2 lands on 0.
    if (soi == 1) {
        if (code == OS_MSG_SOI_PREV) rwr.rwr_is_soi = 0;
    } else if (soi == 2) {
        rwr.rwr_is_soi = 1;
        // The selection still moves to a damaged sensor; only the refusal message is posted.
        if (os_public.damage.system[DMG_RWR]) os_refuse(RWR_MSG, "    BAD SOI SEL ", "   > RWR INOP <    ");
    } else {
        if (code == OS_MSG_SOI_NEXT) rwr.rwr_is_soi = 0;
        if (os_public.damage.system[DMG_RDR]) os_refuse(RDR_MSG, "    BAD SOI SEL ", "   > RDR INOP <    ");
    }
}

// position indexes rwr_order, which maps the display order to a threats slot; the caller keeps it
// within the threat count.
void select_threat_tone(int32_t position) {
    os_rwr_state& S = os_internal.rwr;
    rwr_record& r = os_public.rwr;
    rwr_threat_entry& t = S.threats[S.rwr_order[position]];
    // The primary threat is flagged as outer when the threat is not on the inner ring.
    r.primary_outer = t.inner == 0;
    r.primary_sector = t.sector;
    t.tone_selected = 1;
    S.rwr_tone_state = t.state;
    S.rwr_tone_kind = t.kind;
}

void step_target(uint32_t code) {
    const uint8_t soi = os_internal.selection.os_soi;
    if (soi == 0) {
        // Posted before any check, so even a refused or ignored step reports a target change.
        msg_post(MODULE_VO, VO_MSG_TARGET_CHANGED, MSG_NEXT_FRAME, nullptr, 0);
        if (toi() == -1) {
            refuse_invalid(RDR_MSG, "    NO TOI SEL     ");
            return;
        }
        const uint8_t mode = rec().radar_mode;
        // In SAM the target is not stepped; the cursor is only recentred on the lock.
        if (mode == RADAR_SAM) {
            cursor_on_target();
            return;
        }
        if (mode == RADAR_STT || mode == RADAR_ACM || mode == RADAR_FTT || mode == RADAR_GMTT) return;
        // With a single contact there is nothing to step to, so the cursor just returns to it.
        const int n = std::clamp(rec().contact_count, 0, RADAR_CONTACTS_MAX);
        if (n == 1) cursor_on_target();
        if (n <= 1) return;
        os_radar_find_designated();
        int32_t d = R().radar_designated;
        const bool ground = R().radar_class == 2;
        // Demotes the old designation: a track in TWS, plain in RWS, and on the ground a site or
        // plain by the site's state.
        if (d >= 0) {
            uint8_t& kind = rec().contacts[d].kind;
            if (mode == RADAR_TWS) kind = CONTACT_TRACK;
            else if (mode == RADAR_RWS) kind = CONTACT_PLAIN;
            else if (ground) kind = site_state(toi()) ? CONTACT_SITE : CONTACT_PLAIN;
        }
        // Wraps at both ends. With n = 3, NEXT from 2 gives 0 and PREV from 0 gives 2. With no
        // designation (d = -1), NEXT gives 0 and PREV gives n - 1.
        if (code == OS_MSG_TOI_NEXT) d = d + 1 >= n ? 0 : d + 1;
        else d = d - 1 < 0 ? n - 1 : d - 1;
        R().radar_designated = d;
        // Clears the launch cues of the old target before the new target of interest is taken from
        // the contact.
        os_radar_reset_lock();
        toi() = rec().contacts[d].entity;
        cursor_on_target();
        R().radar_designated = d;
        uint8_t& kind = rec().contacts[d].kind;
        // Promotes the new designation: a designated track in TWS or a designated contact in RWS,
        // with air contacts plain in other modes; on the ground, a designated site when the site
        // is not idle.
        if (R().radar_class == 1) kind = mode == RADAR_TWS ? CONTACT_DESIGNATED_TRACK : mode == RADAR_RWS ? CONTACT_DESIGNATED : CONTACT_PLAIN;
        else if (ground) kind = site_state(toi()) ? CONTACT_SITE_DESIGNATED : CONTACT_DESIGNATED;
        return;
    }
    if (soi == 2) {
        os_rwr_state& S = os_internal.rwr;
        // Threat stepping needs the tone mode on.
        if (os_public.rwr.tone_mode == 0) {
            refuse_rwr_ops();
            return;
        }
        const int n = std::clamp(S.rwr_threat_count, 0, RWR_THREATS_MAX);
        if (n <= 1 || S.rwr_selected < 0 || S.rwr_selected >= n) return;
        S.threats[S.rwr_order[S.rwr_selected]].tone_selected = 0;
        // NEXT moves toward lower indices, the opposite of the radar. With n = 3, NEXT from 0
        // gives 2 and PREV from 2 gives 0.
        if (code == OS_MSG_TOI_NEXT) S.rwr_selected = S.rwr_selected == 0 ? n - 1 : S.rwr_selected - 1;
        else S.rwr_selected = S.rwr_selected == n - 1 ? 0 : S.rwr_selected + 1;
        rwr_threat_entry& t = S.threats[S.rwr_order[S.rwr_selected]];
        select_threat_tone(S.rwr_selected);
        // The sector bound depends on the ring, so an out-of-range sector leaves both sector
        // tables untouched.
        const int limit = t.inner ? RWR_INNER_SECTORS : RWR_OUTER_SECTORS;
        if (t.sector >= 0 && t.sector < limit) {
            rwr_sector_entry& s = t.inner ? os_public.rwr.inner_sectors[t.sector] : os_public.rwr.outer_sectors[t.sector];
            s.symbol = t.kind;
            // Highlighted in state 3, or in state 4 only while blink_on is 1.
            s.highlight = t.state == 3 || (t.state == 4 && t.blink_on == 1);
        }
        post_tone();
        return;
    }
    // Any other sensor of interest, in practice the seeker, has no targets to step.
    refuse_eo_ops();
}

void acm_entry() {
    // Keeps the range to return to and caps ACM at 10.
    os_wpn().radar_acm_saved_range = rec().range_scale;
    if (rec().range_scale > 10) rec().range_scale = 10;
}
void acm_exit() {
    // Restores only a range the entry capped. A saved 40 comes back after ACM's 10; a saved 5
    // leaves whatever range was set during ACM.
    if (os_wpn().radar_acm_saved_range > 10) rec().range_scale = os_wpn().radar_acm_saved_range;
}

void step_radar_mode(uint32_t code) {
    radar_record& r = rec();
    const bool next = code == OS_MSG_SOI_MODE_NEXT;
    const bool strict = os_avionics_level() != 0;
    const bool target = toi() != -1;
    // The pending flag and the saved per-class mode are written before the class check, so they
    // change even when no mode change follows.
    R().radar_mode_change_pending = 1;
    if (R().radar_class == 1) R().radar_saved_aa_mode = r.radar_mode;
    else R().radar_saved_ag_mode = r.radar_mode;
    uint8_t& m = r.radar_mode;
    // Air modes run from RWS to ACM and ground modes from AGR to GMTT; a mode outside its class is
    // left alone.
    const bool in_class = R().radar_class == 1 ? m >= RADAR_RWS && m <= RADAR_ACM : m >= RADAR_AGR && m <= RADAR_GMTT;
    if (!in_class) return;
    // `to` drops the target when asked; ACM entry keeps the range scale to return to.
    auto to = [&m](uint8_t mode, bool drop = false) {
        m = mode;
        if (drop) toi() = -1;
    };
    auto to_acm = [&to] {
        acm_entry();
        to(RADAR_ACM);
    };
    auto stt_or_acm = [&] {
        if (target) to(RADAR_STT);
        else to_acm();
    };
    // At a nonzero avionics level NEXT cycles RWS, SAM, STT or ACM, then TWS and back to RWS,
    // dropping the target. At level 0, TWS goes on to STT or ACM instead.
    switch (m) {
    case RADAR_RWS: to(next ? RADAR_SAM : RADAR_TWS); break;
    case RADAR_TWS:
        if (!next) to_acm();
        else if (!strict) stt_or_acm();
        else to(RADAR_RWS, true);
        break;
    case RADAR_SAM:
        if (next) stt_or_acm();
        else to(RADAR_RWS, true);
        break;
    case RADAR_STT:
        if (next) to_acm();
        else to(strict ? RADAR_SAM : RADAR_TWS);
        break;
    case RADAR_ACM:
        acm_exit();
        if (next) to(RADAR_TWS);
        else to(target ? RADAR_STT : strict ? RADAR_SAM : RADAR_TWS);
        break;
    // The ground cycle reaches FTT or GMTT only with a target; the steps into GMTI or GM marked
    // true drop it.
    case RADAR_AGR: next ? to(RADAR_GM) : to(RADAR_GMTI, true); break;
    case RADAR_GM: next ? to(target ? RADAR_FTT : RADAR_GMTI) : to(RADAR_GMTI, true); break;
    case RADAR_FTT: next ? to(RADAR_GMTI, true) : to(RADAR_GM); break;
    case RADAR_GMTI: next ? to(target ? RADAR_GMTT : RADAR_GM) : to(RADAR_GM, true); break;
    case RADAR_GMTT: next ? to(RADAR_GM, true) : to(RADAR_GMTI); break;
    default: break;
    }
}

void step_mode(uint32_t code) {
    const uint8_t soi = os_internal.selection.os_soi;
    if (soi == 0) {
        // Class 0 is standby, and it refuses mode steps.
        if (R().radar_class == 0) refuse_stby();
        else step_radar_mode(code);
        return;
    }
    if (soi == 2) {
        os_rwr_state& S = os_internal.rwr;
        rwr_record& r = os_public.rwr;
        if (code == OS_MSG_SOI_MODE_PREV) {
            // PREV toggles the priority row between 0 and 1 and mirrors it into the public record.
            const uint8_t v = S.rwr_priority_row == 1 ? 0 : 1;
            S.rwr_priority_row = v;
            r.priority_mode = v;
            return;
        }
        // NEXT toggles the tone mode; turning it off also clears the threat flag and stops the
        // tone.
        if (r.tone_mode == 1) {
            r.tone_mode = 0;
            r.threat_present = 0;
            msg_post(MODULE_AO, AO_MSG_THREAT_OFF, MSG_NOW, nullptr, 0);
            return;
        }
        r.tone_mode = 1;
        // The tone can be turned on only with at least one threat whose first order entry is
        // valid; otherwise it reverts to off and is refused.
        if (S.rwr_threat_count > 0 && S.rwr_order[0] >= 0) {
            S.rwr_selected = 0;
            select_threat_tone(0);
            r.threat_present = 1;
            msg_post(MODULE_AO, AO_MSG_THREAT_ON, MSG_NOW, nullptr, 0);
            post_tone();
        } else {
            r.tone_mode = 0;
            r.threat_present = 0;
            refuse_rwr_ops();
        }
        return;
    }
    refuse_eo_ops();
}

void step_range(uint32_t code) {
    const uint8_t soi = os_internal.selection.os_soi;
    if (soi == 1) return refuse_eo_ops();
    if (soi == 2) return refuse_rwr_ops();
    radar_record& r = rec();
    const bool acm = r.radar_mode == RADAR_ACM;
    // ACM stays usable when the radar class is 0.
    if (R().radar_class == 0 && !acm) return refuse_stby();
    float factor;
    // The factor rescales display positions against the new range. Doubling halves them (0.5); a
    // wrap from 80 up to 5 multiplies them by 16. In ACM, 10 doubles past 11 and wraps to 5 with a
    // factor of 2.
    if (code == OS_MSG_RANGE_UP) {
        r.range_scale *= 2;
        factor = 0.5f;
        if (!acm && r.range_scale > 81) {
            r.range_scale = 5;
            factor = 16.0f;
        } else if (acm && r.range_scale > 11) {
            r.range_scale = 5;
            factor = 2.0f;
        }
    } else {
        // Halving doubles the positions. Any value below 4, such as half of 5, wraps to 80 with a
        // factor of 1/16, or to 10 in ACM with a factor of 0.5.
        r.range_scale /= 2;
        factor = 2.0f;
        if (r.range_scale < 4) {
            r.range_scale = acm ? 10 : 80;
            factor = acm ? 0.5f : 0.0625f;
        }
    }
    os_radar_rescale(factor);
}

void step_bars(uint32_t code) {
    const uint8_t soi = os_internal.selection.os_soi;
    if (soi == 1) return refuse_eo_ops();
    if (soi == 2) return refuse_rwr_ops();
    if (R().radar_class == 0) return refuse_stby();
    // Bars can be changed only in air RWS.
    if (R().radar_class != 1 || rec().radar_mode != RADAR_RWS) return;
    int32_t& b = R().radar_bars_index;
    // Adding 2 modulo 3 steps back, so PREV from 0 gives 2.
    b = code == OS_MSG_BARS_NEXT ? (b + 1) % 3 : (b + 2) % 3;
    const int w = std::clamp(R().radar_width_index, 0, 2);
    R().radar_elevation_sine = RADAR_BARS_SINE[b];
    // Bars index 0, 1 and 2 give bar settings 1, 2 and 4.
    R().radar_bar_setting = b + 1 > 2 ? 4 : b + 1;
    // The width index is clamped for the lookup, and the next frame is rescheduled from the
    // current time with the new scan.
    R().radar_next_frame_time = world_tables.sim_time + RADAR_RWS_FRAME_TIME[w][b];
}

void step_width(uint32_t code) {
    const uint8_t soi = os_internal.selection.os_soi;
    if (soi == 1) {
        // For the seeker, width toggles the wide field, which also sets the seeker slew step.
        os_public.seeker.wide_field = os_public.seeker.wide_field ? 0 : 1;
        return;
    }
    if (soi == 2) return refuse_rwr_ops();
    if (R().radar_class == 0) return refuse_stby();
    const bool next = code == OS_MSG_WIDTH_NEXT;
    const uint8_t mode = rec().radar_mode;
    // Air RWS also moves the azimuth limit and clamps the antenna into it. Ground GM and GMTI use
    // their own width index and a frame time that depends on the avionics level. Other modes
    // ignore width requests.
    if (R().radar_class == 1 && mode == RADAR_RWS) {
        int32_t& w = R().radar_width_index;
        w = next ? (w + 1) % 3 : (w + 2) % 3;
        const int b = std::clamp(R().radar_bars_index, 0, 2);
        R().radar_scan_cos = RADAR_WIDTH_TABLE[w].cos;
        R().radar_scan_half_width = RADAR_WIDTH_TABLE[w].half_width;
        R().radar_next_frame_time = world_tables.sim_time + RADAR_RWS_FRAME_TIME[w][b];
        R().radar_azimuth_limit = RADAR_WIDTH_TABLE[w].centre_limit;
        R().radar_antenna_azimuth = std::clamp(R().radar_antenna_azimuth, -R().radar_azimuth_limit, R().radar_azimuth_limit);
    } else if (R().radar_class == 2 && (mode == RADAR_GM || mode == RADAR_GMTI)) {
        int32_t& w = R().radar_ground_width_index;
        w = next ? (w + 1) % 3 : (w + 2) % 3;
        R().radar_scan_cos = RADAR_WIDTH_TABLE[w].cos;
        R().radar_scan_half_width = RADAR_WIDTH_TABLE[w].half_width;
        R().radar_next_frame_time = world_tables.sim_time + RADAR_GROUND_FRAME_TIME[os_avionics_level()][w];
    }
}

// Designation along the seeker's line of sight onto the ground, then onto an object near it.
void designate_eo() {
    os_seeker_state& s = os_internal.seeker;
    const os_flight_state& f = os_fs();
    const float* B = f.body_matrix;
    // The seeker's line of sight in body axes, with the down component negative for positive
    // elevation.
    const double b[3] = {s.azimuth_cos * s.elevation_cos, s.azimuth_sin * s.elevation_cos, -s.elevation_sin};
    double d[3];
    // Rotates that line into north, east and down using the columns of the body matrix.
    for (int k = 0; k < 3; ++k) d[k] = b[0] * B[k] + b[1] * B[3 + k] + b[2] * B[6 + k];
    const double h0 = terrain_ground_height(f.north, f.east);
    // Requires the line to point down by more than a threshold and the first intersection distance
    // to stay under a limit; the negated tests also reject NaN.
    const double t0 = d[2] > 0.00436331 ? (f.altitude - h0) / d[2] : 0.0;
    if (!(d[2] > 0.00436331) || !(t0 < 151900.0)) {
        refuse_invalid(WPN_MSG, "  INVALID EO GEOM  ");
        return;
    }
    // First guess: the line meets a flat plane at the ground height under the ownship.
    s.aim_north = f.north + t0 * d[0];
    s.aim_east = f.east + t0 * d[1];
    s.aim_down = static_cast<float>(-h0);
    double h = h0;
    double g = terrain_ground_height(s.aim_north, s.aim_east);
    double A = f.altitude - g;
    // Re-intersects at the height under the latest aim point, up to 10 times. The loop continues
    // only while the new ground lies more than 1 below the previous estimate.
    for (int i = 0; i < 10 && h - g > 1.0; ++i) {
        const double t = A / d[2];
        s.aim_north = f.north + t * d[0];
        s.aim_east = f.east + t * d[1];
        s.aim_down = static_cast<float>(-g);
        h = g;
        g = terrain_ground_height(s.aim_north, s.aim_east);
        A = f.altitude - g;
    }
    // The ground point counts as a lock even when no object is found near it.
    os_public.seeker.seeker_locked = 1;

    int32_t best = -1;
    double best_value = 0.0;
    auto consider = [&](int32_t e) {
        if (e < 0 || e >= ENTITY_SLOTS || !os_seeker_lock_range_ok(e)) return;
        const entity_position_record& p = world_tables.entity_position[e];
        // The entity offset is rotated into body axes with the rows of the body matrix, matching
        // the frame of b.
        const double rel[3] = {p.north - f.north, p.east - f.east, static_cast<double>(p.down - f.down)};
        double r[3];
        for (int k = 0; k < 3; ++k) r[k] = rel[0] * B[3 * k] + rel[1] * B[3 * k + 1] + rel[2] * B[3 * k + 2];
        const double p_along = b[0] * r[0] + b[1] * r[1] + b[2] * r[2];
        const double len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
        if (p_along < 0.0 || len <= 0.0) return;
        // v is the cosine of the angle between the line of sight and the entity; entities behind
        // the seeker, or at zero distance, are skipped.
        const double v = p_along / len;
        if (v > best_value) {
            best_value = v;
            best = e;
        }
    };
    // Counts are clamped to the table sizes; aircraft with airborne-table value 1 are excluded.
    for (int k = 0; k < std::clamp(se_list.count, 0, SE_MAX_ENTITIES); ++k) consider(se_list.entity[k]);
    for (int k = 0; k < std::clamp(ac_list.count, 0, AC_MAX_AIRCRAFT); ++k)
        if (ac_airborne_table[k] != 1) consider(ac_list.entity[k]);
    // Only an entity within the acceptance cosine replaces the ground aim point with its own
    // position.
    if (best >= 0 && best_value > 0.999961923) {
        s.seeker_target = best;
        const entity_position_record& p = world_tables.entity_position[best];
        s.aim_north = p.north;
        s.aim_east = p.east;
        s.aim_down = p.down;
    } else {
        s.seeker_target = -1;
    }
}

void designate_radar() {
    // Posted before the checks, as in target stepping.
    msg_post(MODULE_VO, VO_MSG_TARGET_CHANGED, MSG_NEXT_FRAME, nullptr, 0);
    const uint8_t cls = R().radar_class;
    const uint8_t mode = rec().radar_mode;
    if (cls == 0) return refuse_stby();
    os_radar_find_designated();
    // The old designation is trusted only while a target of interest exists.
    const int32_t old = toi() >= 0 ? R().radar_designated : -1;
    if (cls == 1 && mode == RADAR_SAM) {
        // In SAM, designating the current lock only recentres the cursor; any other pick is
        // ignored.
        if (toi() != -1 && os_radar_pick_contact() == old && old >= 0) cursor_on_target();
        return;
    }
    const bool ground = cls == 2 && (mode == RADAR_GM || mode == RADAR_GMTI);
    if (!(cls == 1 && (mode == RADAR_RWS || mode == RADAR_TWS)) && !ground) return;
    const int32_t c = os_radar_pick_contact();
    if (c < 0) return;
    radar_contact_entry* contacts = rec().contacts;
    if (ground) {
        if (old >= 0) contacts[old].kind = site_state(toi()) ? CONTACT_SITE : CONTACT_PLAIN;
        toi() = contacts[c].entity;
        R().radar_designated = c;
        contacts[c].kind = site_state(toi()) ? CONTACT_SITE_DESIGNATED : CONTACT_DESIGNATED;
        cursor_on_target();
        return;
    }
    // Picking the current target again only recentres the cursor.
    if (contacts[c].entity == toi()) return cursor_on_target();
    toi() = contacts[c].entity;
    if (mode == RADAR_RWS) {
        contacts[c].kind = CONTACT_DESIGNATED;
        if (old >= 0 && old != c) contacts[old].kind = CONTACT_PLAIN;
        R().radar_designated = c;
        cursor_on_target();
    } else {
        // In TWS the old designation returns to a track, and the new one clears the launch cues
        // and slaves the cursor.
        if (old >= 0 && old != c) contacts[old].kind = CONTACT_TRACK;
        R().radar_designated = c;
        contacts[c].kind = CONTACT_DESIGNATED_TRACK;
        os_radar_cursor_to_lock();
        os_radar_reset_lock();
        R().radar_cursor_slaved = 1;
    }
}

void designate() {
    const uint8_t soi = os_internal.selection.os_soi;
    if (soi == 0) return designate_radar();
    if (soi == 2) return refuse_rwr_ops();
    if (!seeker_usable()) return refuse_eo_ops();
    // When the seeker is already locked, designate acts as a toggle and posts the same break-lock
    // code that os_request_sensor handles.
    if (os_public.seeker.seeker_locked) {
        msg_post(MODULE_OS, OS_MSG_BREAK_LOCK, MSG_NOW, nullptr, 0);
        return;
    }
    designate_eo();
}

void slew(uint32_t code) {
    const uint8_t soi = os_internal.selection.os_soi;
    if (soi == 2) return refuse_rwr_ops();
    if (soi == 1) {
        os_seeker_state& s = os_internal.seeker;
        const seeker_gimbal_row* row = os_seeker_row(s.seeker_store_type);
        if (!seeker_usable() || os_public.seeker.seeker_locked || !row) return;
        // Steps are 2.5 in the wide field and 1 otherwise, clamped to the store's gimbal row.
        // Centring zeroes only the elevation.
        const float step = os_public.seeker.wide_field ? 2.5f : 1.0f;
        switch (code) {
        case OS_MSG_SLEW_RIGHT: s.azimuth = std::min(s.azimuth + step, row->azimuth_limit); break;
        case OS_MSG_SLEW_LEFT: s.azimuth = std::max(s.azimuth - step, -row->azimuth_limit); break;
        case OS_MSG_SLEW_UP: s.elevation = std::min(s.elevation + step, row->elevation_max); break;
        case OS_MSG_SLEW_DOWN: s.elevation = std::max(s.elevation - step, row->elevation_min); break;
        default: s.elevation = 0.0f; break;
        }
        // Refreshes the cosines and sines that designate_eo reads from the gimbal angles.
        os_seeker_angles_changed();
        return;
    }
    const uint8_t cls = R().radar_class;
    if (cls == 0) return refuse_stby();
    const uint8_t mode = rec().radar_mode;
    if (cls != 1 || (mode != RADAR_RWS && mode != RADAR_TWS)) return;
    os_radar_state& r = R();
    switch (code) {
    // Elevation moves in steps of 3 within ±55 in both RWS and TWS.
    case OS_MSG_SLEW_UP: r.radar_antenna_elevation = std::min(r.radar_antenna_elevation + 3.0f, 55.0f); return;
    case OS_MSG_SLEW_DOWN: r.radar_antenna_elevation = std::max(r.radar_antenna_elevation - 3.0f, -55.0f); return;
    case OS_MSG_SLEW_CENTRE: r.radar_antenna_elevation = 0.0f; return;
    default: break;
    }
    // RWS takes its limit from the width table; TWS uses the stored azimuth limit.
    const float limit =
        mode == RADAR_RWS ? RADAR_WIDTH_TABLE[std::clamp(r.radar_width_index, 0, 2)].centre_limit : r.radar_azimuth_limit;
    const bool right = code == OS_MSG_SLEW_RIGHT;
    r.radar_antenna_azimuth = std::clamp(r.radar_antenna_azimuth + (right ? 10.0f : -10.0f), -limit, limit);
    float& cx = rec().cursor_x;
    // A free cursor follows the antenna at azimuth/60. A slaved cursor is released and jumps only
    // when the trailing scan edge passes it. With the antenna moved right to 20, a half width of
    // 15 and the cursor at 0.05, 5 > 3, so the cursor moves to about 0.333.
    if (!r.radar_cursor_slaved) {
        cx = r.radar_antenna_azimuth / 60.0f;
    } else if ((right && r.radar_antenna_azimuth - r.radar_scan_half_width > cx * 60.0f) ||
               (!right && r.radar_antenna_azimuth + r.radar_scan_half_width < cx * 60.0f)) {
        r.radar_cursor_slaved = 0;
        cx = r.radar_antenna_azimuth / 60.0f;
    }
}

void break_lock() {
    const uint8_t soi = os_internal.selection.os_soi;
    if (soi == 0) {
        // On the radar only ACM reacts: it drops the target and flags a mode change; other modes
        // ignore the request.
        if (rec().radar_mode == RADAR_ACM) {
            R().radar_mode_change_pending = 1;
            toi() = -1;
        }
        return;
    }
    if (soi == 2) return refuse_rwr_ops();
    // The seeker lock is cleared only when the seeker is usable and locked.
    if (seeker_usable() && os_public.seeker.seeker_locked) os_seeker_clear_lock();
}

}  // namespace

void os_request_sensor(uint32_t code) {
    // Each pair of codes goes to one handler, which reads the direction from the code; unknown
    // codes are ignored.
    switch (code) {
    case OS_MSG_SOI_NEXT:
    case OS_MSG_SOI_PREV: choose_sensor(code); break;
    case OS_MSG_TOI_NEXT:
    case OS_MSG_TOI_PREV: step_target(code); break;
    case OS_MSG_SOI_MODE_NEXT:
    case OS_MSG_SOI_MODE_PREV: step_mode(code); break;
    case OS_MSG_RANGE_UP:
    case OS_MSG_RANGE_DOWN: step_range(code); break;
    case OS_MSG_BARS_NEXT:
    case OS_MSG_BARS_PREV: step_bars(code); break;
    case OS_MSG_WIDTH_NEXT:
    case OS_MSG_WIDTH_PREV: step_width(code); break;
    case OS_MSG_DESIGNATE: designate(); break;
    case OS_MSG_SLEW_UP:
    case OS_MSG_SLEW_DOWN:
    case OS_MSG_SLEW_RIGHT:
    case OS_MSG_SLEW_LEFT:
    case OS_MSG_SLEW_CENTRE: slew(code); break;
    case OS_MSG_BREAK_LOCK: break_lock(); break;
    default: break;
    }
}
