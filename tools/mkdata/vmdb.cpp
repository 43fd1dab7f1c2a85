// The visual-model database: sizes, gear, radar signature, stations and vulnerability of every model.
#include "formats/mission_files.h"
#include "mkdata.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

using station = vm_station_desc;
using model = vm_model_desc;

// Damage factors by weapon: missiles 0-6, bombs 7-11, more missiles 12-14, guns 15-16.
std::array<float, 17> profile(float missiles, float bombs, float guns) {
    std::array<float, 17> v{};
    for (int i = 0; i <= 6; ++i) v[static_cast<size_t>(i)] = missiles;
    for (int i = 7; i <= 11; ++i) v[static_cast<size_t>(i)] = bombs;
    for (int i = 12; i <= 14; ++i) v[static_cast<size_t>(i)] = missiles;
    v[15] = guns;
    v[16] = guns;
    return v;
}

const auto AIRFRAME = profile(1.0f, 0.6f, 0.06f);
const auto SOFT = profile(1.0f, 1.0f, 0.08f);
const auto ARMOUR = profile(0.8f, 0.7f, 0.02f);
const auto BUILDING = profile(0.5f, 0.8f, 0.0f);
const auto HARDENED = profile(0.25f, 0.45f, 0.0f);
const auto SITE = profile(1.0f, 1.0f, 0.06f);
const auto STORE = profile(1.0f, 1.0f, 1.0f);

// The ownship's nine stations: 0 to 3 from the right wing tip inward, 4 under the centre line,
// 5 to 8 their mirror images on the left. The full-load roll inertia is the sum of the signed
// positions of 0 to 3 and 4, so it is positive only with these signs. Each lies on the fighter
// model (fighter.rwx), whose wings span the record's width: the tip stations on the wingtip
// rails at the tip's leading edge, the wing stations at the feet of their pylons, each about a
// third of the way back along the swept wing's chord there, and the centre line under the
// fuselage behind the intake.
std::vector<station> fighter_nine(float span) {
    float s = span * 0.5f;
    return {{-7.0f, s, 0.0f},           {-6.0f, s * 0.72f, 1.2f},  {-4.5f, s * 0.50f, 1.4f},
            {-2.0f, s * 0.27f, 1.5f},   {-8.5f, 0.0f, 2.2f},       {-2.0f, -s * 0.27f, 1.5f},
            {-4.5f, -s * 0.50f, 1.4f},  {-6.0f, -s * 0.72f, 1.2f}, {-7.0f, -s, 0.0f}};
}

// Five stations for the computer-flown types.
std::vector<station> fighter_five(float span) {
    float s = span * 0.5f;
    return {{1.0f, -s * 0.9f, 0.6f}, {0.5f, -s * 0.45f, 1.3f}, {1.5f, 0.0f, 2.0f}, {0.5f, s * 0.45f, 1.3f},
            {1.0f, s * 0.9f, 0.6f}};
}

// An aircraft's cross-section factor becomes the range in feet at which the ground map sees it
// parked (the air-to-air radar sizes aircraft by their flight-model class instead).
model aircraft(int32_t id, const char* name, float length, float span, float height, float rcs_factor, int32_t emitter) {
    float gear = height * 0.33f;
    float rcs = rcs_factor * 40000.0f;
    return {id,   name,         length, span, height, gear * 0.95f, -length * 0.05f, span * 0.12f + 1.5f,
            gear, length * 0.3f, rcs,   emitter, fighter_five(span), AIRFRAME};
}

model store(int32_t id, const char* name, float length, float diameter) {
    return {id, name, length, diameter, diameter, diameter * 0.5f, 0, 0, 0, 0, 0.05f, 0, {}, STORE};
}

// The radar cross-section is written as the range in feet at which a ground-mapping radar sees
// the object: larger objects further, a small vehicle still at about 2.5 nautical miles.
float ground_detection_range(float length, float width, float height) {
    return std::clamp(std::max({length, width, height}) * 600.0f, 15000.0f, 200000.0f);
}

model ground(int32_t id, const char* name, float length, float width, float height, const std::array<float, 17>& v,
             int32_t emitter = 0, float gear = 0.0f) {
    return {id, name, length, width, height, 0.0f, 0, 0, gear, 0, ground_detection_range(length, width, height),
            emitter, {}, v};
}

std::vector<model> models() {
    std::vector<model> m;
    // Record 0: nothing, harmless to everything.
    m.push_back({0, "NOTGT", 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, {}, profile(0, 0, 0)});
    // The ownship.
    m.push_back({1, "F16", 49.3f, 32.7f, 16.7f, 5.2f, -1.8f, 3.9f, 5.6f, 13.2f, 0.9f, 1, fighter_nine(32.7f),
                 AIRFRAME});
    // Own-side and hostile types flown by the computer.
    const struct {
        int32_t id;
        const char* name;
        float length, span, height, rcs;
        int32_t emitter;
    } types[] = {
        {2, "F5", 47.4f, 26.7f, 13.3f, 0.7f, 2},    {3, "F15", 63.8f, 42.8f, 18.5f, 1.6f, 11},
        {4, "F18", 56.0f, 40.4f, 15.3f, 1.3f, 11},   {5, "F111", 73.5f, 63.0f, 17.1f, 2.4f, 10},
        {6, "F117", 65.9f, 43.3f, 12.4f, 0.05f, 0}, {7, "TNDO", 54.8f, 45.6f, 19.5f, 1.5f, 2},
        {8, "A4", 40.3f, 26.5f, 15.0f, 0.8f, 0},    {9, "A10", 53.3f, 57.5f, 14.7f, 2.0f, 0},
        {10, "B1", 146.0f, 137.0f, 34.0f, 1.2f, 3}, {11, "B52", 159.3f, 185.0f, 40.7f, 6.0f, 3},
        {12, "E2C", 57.6f, 80.6f, 18.3f, 3.0f, 3},  {13, "E3", 152.9f, 145.8f, 41.8f, 6.0f, 3},
        {14, "KC10", 181.6f, 165.4f, 58.1f, 6.0f, 0}, {15, "C130", 97.8f, 132.6f, 38.3f, 4.5f, 0},
        {100, "MIG21", 51.7f, 23.5f, 13.5f, 0.8f, 2}, {101, "MIG23", 54.8f, 45.8f, 15.8f, 1.2f, 2},
        {102, "MIG25", 64.8f, 45.8f, 20.0f, 2.2f, 3}, {103, "MIG29", 56.8f, 37.3f, 15.5f, 1.2f, 11},
        {104, "SU22", 62.4f, 45.3f, 16.4f, 1.3f, 2},  {105, "SU25", 50.9f, 47.1f, 15.8f, 1.4f, 0},
        {106, "SU24", 80.6f, 57.8f, 20.3f, 2.3f, 10},  {107, "SU27", 71.9f, 48.2f, 19.4f, 1.8f, 11},
        {108, "TU16", 114.2f, 108.0f, 34.2f, 5.0f, 3}, {109, "MIRAG", 50.3f, 29.5f, 17.0f, 1.0f, 2},
    };
    for (const auto& t : types) m.push_back(aircraft(t.id, t.name, t.length, t.span, t.height, t.rcs, t.emitter));
    // Stores 200 to 215: missiles, bombs, pod and tank.
    const struct {
        int32_t id;
        const char* name;
        float length, diameter;
    } stores[] = {
        {200, "AIM9", 9.4f, 0.42f},   {201, "AIM120", 12.0f, 0.58f}, {202, "AA8", 6.8f, 0.42f},
        {203, "AA10", 13.1f, 0.75f},  {204, "AGM65", 8.2f, 1.0f},    {205, "AGM88", 13.7f, 0.83f},
        {206, "GBU10", 14.2f, 1.5f},  {207, "MK82", 7.3f, 0.90f},    {208, "MK84", 10.8f, 1.5f},
        {209, "MK20", 7.6f, 1.1f},    {210, "CBU72", 7.4f, 1.2f},    {211, "B61", 11.8f, 1.1f},
        {212, "FLARE", 1.0f, 0.3f},   {213, "CHAFF", 1.0f, 0.3f},    {214, "ECM_POD", 9.5f, 1.2f},
        {215, "FUEL", 14.5f, 2.0f},
    };
    for (const auto& s : stores) m.push_back(store(s.id, s.name, s.length, s.diameter));
    // Surface-to-air missiles.
    m.push_back(store(300, "SA6", 19.0f, 1.1f));
    m.push_back(store(301, "SA8", 10.4f, 0.7f));
    m.push_back(store(302, "SA9", 5.9f, 0.4f));
    // Ground targets, defence sites and moving units.
    const struct {
        int32_t id;
        const char* name;
        float length, width, height;
        const std::array<float, 17>* v;
        int32_t emitter;
        float gear;
    } things[] = {
        {303, "ZU23", 15.0f, 8.0f, 6.0f, &SITE, 8, 0},
        {401, "BARAC", 80, 30, 18, &BUILDING, 0, 0},     {402, "HQ", 60, 45, 24, &HARDENED, 0, 0},
        {403, "COMMB", 40, 30, 16, &BUILDING, 0, 0},     {404, "COMMT", 12, 12, 120, &BUILDING, 0, 0},
        {405, "EW", 20, 20, 40, &SITE, 4, 0},            {406, "SA6", 22, 11, 12, &SITE, 7, 0},
        {407, "AAA", 15, 8, 6, &SITE, 8, 0},             {408, "TTGT", 20, 20, 6, &SOFT, 0, 0},
        {409, "CTOWR", 20, 20, 60, &BUILDING, 0, 0},     {410, "HNGR", 120, 100, 40, &BUILDING, 0, 0},
        {411, "ACSHL", 90, 70, 30, &HARDENED, 0, 0},     {412, "ACSHL", 90, 70, 30, &HARDENED, 0, 0},
        {413, "AMMOB", 40, 30, 14, &BUILDING, 0, 0},     {414, "SBLDG", 30, 20, 15, &BUILDING, 0, 0},
        {415, "SBLDG", 30, 20, 25, &BUILDING, 0, 0},     {416, "AIRBASE", 9000, 9000, 2, &HARDENED, 0, 0},
        {417, "RUNWAY", 9000, 150, 1, &HARDENED, 0, 0},  {418, "STANK", 40, 40, 30, &BUILDING, 0, 0},
        {419, "STANK", 60, 60, 40, &BUILDING, 0, 0},     {420, "CRCKT", 100, 80, 60, &BUILDING, 0, 0},
        {421, "CHIMN", 15, 15, 150, &BUILDING, 0, 0},    {422, "COOLT", 120, 120, 200, &HARDENED, 0, 0},
        {423, "PIPEW", 200, 60, 20, &BUILDING, 0, 0},    {424, "FCTRY", 150, 100, 40, &BUILDING, 0, 0},
        {425, "FCTRY", 200, 120, 50, &BUILDING, 0, 0},   {426, "OILD", 80, 80, 40, &BUILDING, 0, 0},
        {427, "OILP", 30, 20, 60, &BUILDING, 0, 0},      {428, "JBRDG", 300, 30, 40, &HARDENED, 0, 0},
        {429, "CBRDG", 400, 40, 60, &HARDENED, 0, 0},    {430, "MBRDG", 250, 30, 40, &HARDENED, 0, 0},
        {431, "CBLDG", 40, 40, 30, &BUILDING, 0, 0},     {432, "CBLDG", 50, 40, 45, &BUILDING, 0, 0},
        {433, "VILAG", 300, 300, 25, &BUILDING, 0, 0},   {434, "MBLDG", 60, 40, 30, &BUILDING, 0, 0},
        {435, "MBLDG", 80, 50, 40, &BUILDING, 0, 0},     {436, "SPAL", 40, 30, 10, &SOFT, 0, 0},
        {437, "T62", 21.8f, 10.8f, 7.9f, &ARMOUR, 0, 0}, {438, "T69", 20.5f, 10.7f, 9.2f, &ARMOUR, 0, 0},
        {439, "T72", 22.8f, 11.8f, 7.2f, &ARMOUR, 0, 0}, {440, "APC", 18.5f, 9.4f, 7.5f, &ARMOUR, 0, 0},
        {441, "IFV", 22.1f, 10.2f, 6.8f, &ARMOUR, 0, 0}, {442, "ADV", 20.0f, 9.0f, 8.0f, &ARMOUR, 0, 0},
        {443, "TTRK", 24, 8, 10, &SOFT, 0, 0},           {444, "SCUD", 37, 10, 11, &SOFT, 0, 0},
        {445, "STRK", 20, 8, 9, &SOFT, 0, 0},            {446, "ARTL", 25, 9, 8, &ARMOUR, 0, 0},
        {447, "ARTL", 22, 8, 7, &SOFT, 0, 0},            {448, "FRGHT", 60, 10, 14, &SOFT, 0, 0},
        {449, "PBOAT", 120, 25, 30, &SOFT, 5, 0},       {450, "M1", 32.3f, 12.0f, 8.0f, &ARMOUR, 0, 0},
        {451, "M2", 21.5f, 10.5f, 9.8f, &ARMOUR, 0, 0},  {452, "HUMV", 15.0f, 7.1f, 6.0f, &SOFT, 0, 0},
        {453, "LROVR", 14.5f, 6.0f, 6.5f, &SOFT, 0, 0},  {454, "SA8", 30.0f, 9.5f, 13.0f, &SITE, 6, 0},
        {455, "SA9", 19.5f, 9.3f, 7.5f, &SITE, 0, 0},    {456, "AMMOD", 60, 40, 12, &BUILDING, 0, 0},
    };
    for (const auto& t : things) m.push_back(ground(t.id, t.name, t.length, t.width, t.height, *t.v, t.emitter, t.gear));
    return m;
}

}  // namespace

void generate_vm_database(const mkdata_context& ctx) {
    write_data_file(ctx, "theater/tvx/tvx.vmd", vm_database_bytes(models()));
}
