// The ownship's message handler: the fate gate and the dispatch of every request and event.
#include "ownship/os.h"
#include "ownship/os_internal.h"
#include "ownship/systems.h"

// Routes each message code to the ownship handler for its group. The groups are sensor controls,
// master mode and weapon choice, release and countermeasures, gear, speed brake, ejection, engine,
// autopilot, and navigation and display controls. Where one handler serves several codes, the code
// is passed on so the handler can tell them apart. Once the fate is anything but flying, only
// hits, collisions and IFF resets still get through, so the aircraft takes damage and reset events
// but ignores the pilot. Only the three event handlers receive the payload, and unknown codes do
// nothing.
void os_handle_message(uint32_t code, const void* payload) {
    // A non-flying fate drops every code but these three events, so any new event that must still
    // reach a lost aircraft has to be added to this test as well.
    if (os_public.os_fate != OS_FATE_FLYING && code != OS_MSG_HIT && code != OS_MSG_COLLISION &&
        code != OS_MSG_IFF_RESET)
        return;
    switch (code) {
    case OS_MSG_TOI_NEXT:
    case OS_MSG_TOI_PREV:
    case OS_MSG_SOI_MODE_NEXT:
    case OS_MSG_SOI_MODE_PREV:
    case OS_MSG_RANGE_UP:
    case OS_MSG_RANGE_DOWN:
    case OS_MSG_BARS_NEXT:
    case OS_MSG_BARS_PREV:
    case OS_MSG_WIDTH_NEXT:
    case OS_MSG_WIDTH_PREV:
    case OS_MSG_DESIGNATE:
    case OS_MSG_SLEW_UP:
    case OS_MSG_SLEW_DOWN:
    case OS_MSG_SLEW_RIGHT:
    case OS_MSG_SLEW_LEFT:
    case OS_MSG_BREAK_LOCK:
    case OS_MSG_SOI_NEXT:
    case OS_MSG_SOI_PREV:
    case OS_MSG_SLEW_CENTRE:
        // One sensor handler serves all these codes and tells the requests apart by the code it is
        // given.
        os_request_sensor(code);
        break;
    case OS_MSG_AA_WEAPON_NEXT:
    case OS_MSG_AA_WEAPON_PREV:
    case OS_MSG_AG_WEAPON_NEXT:
    case OS_MSG_AG_WEAPON_PREV:
    case OS_MSG_RADAR_POWER:
    case OS_MSG_MISSILE_OVERRIDE:
    case OS_MSG_DOGFIGHT:
    case OS_MSG_MASTER_MODE:
        os_request_master_mode(code);
        break;
    case OS_MSG_RELEASE:
    case OS_MSG_FLARE:
    case OS_MSG_CHAFF:
    case OS_MSG_GUN_FIRE:
    case OS_MSG_ECM:
    case OS_MSG_JETT_NEXT:
    case OS_MSG_JETT_PREV:
    case OS_MSG_JETTISON:
        os_request_weapons(code);
        break;
    case OS_MSG_GEAR:
        os_request_gear();
        break;
    case OS_MSG_SPEED_BRAKE:
    case OS_MSG_SPEED_BRAKE_OUT:
    case OS_MSG_SPEED_BRAKE_IN:
        os_request_speed_brake(code);
        break;
    case OS_MSG_EJECT:
        os_request_eject();
        break;
    case OS_MSG_ENGINE_RESTART:
        os_request_engine_restart();
        break;
    case OS_MSG_ENGINE_CUTOFF:
        os_request_engine_cutoff();
        break;
    case OS_MSG_AUTOPILOT:
        os_request_autopilot();
        break;
    case OS_MSG_TACAN:
    case OS_MSG_ILS:
    case OS_MSG_IFF:
    case OS_MSG_WAYPOINT_NEXT:
    case OS_MSG_WAYPOINT_PREV:
    case OS_MSG_ILS_SELECT:
    case OS_MSG_ILS_BASE_PREV:
    case OS_MSG_ILS_RUNWAY_NEXT:
    case OS_MSG_LEFT_MFD_NEXT:
    case OS_MSG_LEFT_MFD_PREV:
    case OS_MSG_RIGHT_MFD_NEXT:
    case OS_MSG_RIGHT_MFD_PREV:
    case OS_MSG_MAP_RANGE_UP:
    case OS_MSG_MAP_RANGE_DOWN:
    case OS_MSG_HUD_POWER:
    case OS_MSG_HUD_DECLUTTER:
    case OS_MSG_HUD_COLOUR_NEXT:
    case OS_MSG_HUD_COLOUR_PREV:
    case OS_MSG_MODEL_VIEW:
    case OS_MSG_MODEL_NEXT:
    case OS_MSG_MODEL_PREV:
    case OS_MSG_HUD_OPTION:
    case OS_MSG_HUD_LETTER:
    case OS_MSG_NEXT_VIEW_TARGET:
    case OS_MSG_INS:
        // The navigation, MFD page, map, HUD and model-view controls all share one handler, keyed
        // on the code.
        os_request_navigation(code);
        break;
    case OS_MSG_HIT:
        os_hit(payload);
        break;
    case OS_MSG_COLLISION:
        os_collision(payload);
        break;
    case OS_MSG_IFF_RESET:
        os_iff_reset(payload);
        break;
    default:
        break;
    }
}
