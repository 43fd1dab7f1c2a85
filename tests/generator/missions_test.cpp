// The generated missions' own files: each main mission file names briefing pictures of its own,
// the aircraft of the final approach's picture has its gear down as its caption says, instant
// action's briefing says where the flight starts, the first solo asks for the flight its
// briefing describes, in the minutes it names, and every summary asks for the landing its
// mission checks, where it checks it.
#include "support.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// Every generated mission, with whether it must end on the ground and whether the caption of its
// second picture says the aircraft's gear is down.
struct mission_facts {
    const char* mission;
    bool must_land;
    bool gear_down;
};
const mission_facts MISSIONS[] = {{"solo", false, false},     {"train1", true, false},   {"train2", true, false},
                                  {"approach", true, true},   {"active1", true, false},  {"active2", true, false},
                                  {"hammer", true, false},    {"lastlight", true, false}, {"instant1", false, false}};

std::string game_path(const std::string& relative) { return std::string(TORVANE_GAME_DIR) + "/" + relative; }

// The two picture lines of a main mission file, as data-tree paths below the game folder.
std::vector<std::string> picture_lines(const std::string& mission) {
    std::vector<std::string> out;
    const std::string text = read_file(game_path("theater/tvx/" + mission + ".mis"));
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 7 && line.compare(0, 3, "cd:") == 0 && line.compare(line.size() - 4, 4, ".bmp") == 0) {
            std::string path = line.substr(3);
            for (char& c : path)
                if (c == '\\') c = '/';
            out.push_back(path);
        }
    }
    return out;
}

TEST(MissionPictures, EveryMissionNamesTwoPicturesOfItsOwn) {
    std::map<std::string, std::string> owner;         // picture path -> the mission naming it
    std::map<std::string, std::string> content_owner;  // picture bytes -> the mission naming them
    for (const mission_facts& m : MISSIONS) {
        const char* mission = m.mission;
        const std::vector<std::string> pictures = picture_lines(mission);
        ASSERT_EQ(pictures.size(), 2u) << mission;
        EXPECT_NE(pictures[0], pictures[1]) << mission;
        for (const std::string& p : pictures) {
            ASSERT_TRUE(file_exists(game_path(p))) << mission << ": " << p;
            const auto [at, fresh] = owner.emplace(p, mission);
            EXPECT_TRUE(fresh) << p << " is named by " << at->second << " and " << mission;
            const std::string bytes = read_file(game_path(p));
            EXPECT_EQ(bytes.compare(0, 2, "BM"), 0) << p;
            const auto [same, unique] = content_owner.emplace(bytes, mission);
            EXPECT_TRUE(unique) << p << " of " << mission << " is the same picture as one of " << same->second;
        }
    }
}

// The colours of an 8-bit BMP's pixels, the top row first.
struct rgb_picture {
    int width = 0, height = 0;
    std::vector<std::array<uint8_t, 3>> px;
    const std::array<uint8_t, 3>& at(int x, int y) const { return px[static_cast<size_t>(y * width + x)]; }
};

rgb_picture read_bmp8_colours(const std::string& path) {
    const std::string b = read_file(path);
    rgb_picture p;
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
        return v;
    };
    const uint32_t offset = u32(10), header = u32(14), width = u32(18), height = u32(22);
    const size_t row = (static_cast<size_t>(width) + 3) & ~size_t{3};
    const size_t palette = 14 + static_cast<size_t>(header);
    if (b.size() < 54 || width == 0 || width > 4096 || height == 0 || height > 4096 || palette + 1024 > offset ||
        b.size() < offset + row * height)
        return p;
    p.width = static_cast<int>(width);
    p.height = static_cast<int>(height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const auto index = static_cast<uint8_t>(b[offset + (height - 1 - y) * row + x]);
            const size_t entry = palette + 4u * index;   // blue, green, red, unused
            p.px.push_back({static_cast<uint8_t>(b[entry + 2]), static_cast<uint8_t>(b[entry + 1]),
                            static_cast<uint8_t>(b[entry])});
        }
    return p;
}

TEST(MissionPictures, TheAircraftShowsItsGearWhereTheCaptionSaysItIsDown) {
    // The second picture of every mission shows the aircraft on its way; the final approach's
    // caption reads "GEAR DOWN, TRIMMED", and its tyres hang black below the aircraft. The others
    // fly clean: nothing so dark around them.
    for (const mission_facts& m : MISSIONS) {
        const rgb_picture p = read_bmp8_colours(game_path(std::string("theater/tvx/") + m.mission + "2.bmp"));
        ASSERT_EQ(p.width, 320) << m.mission;
        ASSERT_EQ(p.height, 337) << m.mission;
        // Around the aircraft, which flies at (150, 170) some 140 pixels from nose to tail.
        int tyre = 0;
        for (int y = 140; y < 215; ++y)
            for (int x = 90; x < 210; ++x) {
                const auto& rgb = p.at(x, y);
                if (rgb[0] < 24 && rgb[1] < 24 && rgb[2] < 24) ++tyre;
            }
        if (m.gear_down)
            EXPECT_GE(tyre, 40) << m.mission << ": three tyres";
        else
            EXPECT_EQ(tyre, 0) << m.mission;
    }
}

double f64_at(const std::string& b, size_t at) {
    double v = 0.0;
    EXPECT_LE(at + 8, b.size());
    if (at + 8 <= b.size()) std::memcpy(&v, b.data() + at, 8);
    return v;
}

TEST(MissionPictures, InstantActionStartsWhereItsBriefingSays) {
    const std::string text = read_file(game_path("theater/tvx/instant1.mis"));
    EXPECT_NE(text.find("airborne eight miles north-west of Gullhaven"), std::string::npos);
    EXPECT_NE(text.find("Airborne start north-west of Gullhaven."), std::string::npos);
    EXPECT_EQ(text.find("bay"), std::string::npos);
    // The ownship's start (north and east after its model, side, airborne flag, speed and
    // altitude) and Gullhaven, the first base of the air base file (after the count and name).
    const std::string own = read_file(game_path("theater/tvx/instant1.own"));
    const std::string bases = read_file(game_path("theater/tvx/tvx.abf"));
    const double start_north = f64_at(own, 20), start_east = f64_at(own, 28);
    const double base_north = f64_at(bases, 22), base_east = f64_at(bases, 30);
    const double nm = std::hypot(start_north - base_north, start_east - base_east) / 6076.1;
    double bearing = std::atan2(start_east - base_east, start_north - base_north) * 57.29577951308232;
    if (bearing < 0.0) bearing += 360.0;
    EXPECT_NEAR(nm, 8.0, 1.0);
    EXPECT_GT(bearing, 292.5);
    EXPECT_LT(bearing, 337.5);
}

template <typename T>
T value_at(const std::string& b, size_t at) {
    T v{};
    EXPECT_LE(at + sizeof v, b.size());
    if (at + sizeof v <= b.size()) std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}

TEST(MissionObjectives, TheFirstSoloAsksForTheFlightOutToTheBuoyAndBack) {
    const std::string own = read_file(game_path("theater/tvx/solo.own"));
    ASSERT_GT(own.size(), 12u);
    // The start: speed and position after the model, side and airborne flag; the route after
    // the nine stations and the fuel; the file ends with the must-land flag, the hull threshold
    // and the minimum time.
    const float speed = value_at<float>(own, 12);
    double north = value_at<double>(own, 20), east = value_at<double>(own, 28);
    size_t at = 60 + 9 * 8 + 4;
    const int32_t points = value_at<int32_t>(own, at);
    ASSERT_EQ(points, 2) << "the buoy and the coast";
    double route = 0.0;
    for (int32_t i = 0; i < points; ++i) {
        const size_t point = at + 4 + static_cast<size_t>(i) * 24;
        const double n = value_at<double>(own, point + 4), e = value_at<double>(own, point + 12);
        route += std::hypot(n - north, e - east);
        north = n;
        east = e;
    }
    EXPECT_EQ(value_at<int32_t>(own, own.size() - 12), 0) << "it starts and ends over the water";
    const float minimum = value_at<float>(own, own.size() - 4);
    // 140000 ft at the start's 450 ft/s is 5.2 minutes: five of them are asked, so flying the
    // route at that pace completes the flight and turning for home at once does not.
    EXPECT_NEAR(route, 140000.0, 1.0);
    EXPECT_EQ(speed, 450.0f);
    EXPECT_EQ(minimum, 300.0f);
    EXPECT_LE(minimum, route / speed);
    // What the mission asks is what its briefing and the summary the Control Center shows say:
    // the five minutes complete it, the route is how to spend them.
    const std::string text = read_file(game_path("theater/tvx/solo.mis"));
    EXPECT_NE(text.find("Five minutes in the air\r\ncomplete the flight."), std::string::npos) << text;
    EXPECT_NE(text.find("Five minutes in the air complete it: fly out to the buoy and back toward the coast."),
              std::string::npos)
        << text;
}

// The names of the air bases of a side, as the generated air base file lists them.
std::vector<std::string> air_base_names(int32_t side) {
    const std::string b = read_file(game_path("theater/tvx/tvx.abf"));
    constexpr size_t NAME = 10, BASE = NAME + 4 + 4 + 8 + 8 + 4;   // name, unused, side, north, east, elevation
    constexpr size_t RUNWAY = 20 + 8 + 8 + 5 * 4 + 4 + 4;        // names, threshold, five sizes, ILS, spare
    std::vector<std::string> names;
    size_t at = 4;
    const int32_t count = value_at<int32_t>(b, 0);
    for (int32_t k = 0; k < count && at + BASE + 4 <= b.size(); ++k) {
        if (value_at<int32_t>(b, at + NAME + 4) == side) names.emplace_back(b.data() + at, strnlen(b.data() + at, NAME));
        at += BASE + 4 + static_cast<size_t>(value_at<int32_t>(b, at + BASE)) * RUNWAY;
    }
    return names;
}

TEST(MissionObjectives, EverySummaryAsksForTheLandingItsMissionChecks) {
    // The summary is what the mission page shows of a mission: a mission that must end on the
    // ground says so there, and names every field where the landing counts (within five miles of
    // any of our air bases, the one it flies from or another); one that need not never asks for a
    // landing.
    const std::regex land("\\b[Ll]and\\b");
    const std::vector<std::string> ours = air_base_names(1);
    ASSERT_GE(ours.size(), 2u) << "the home field and another";
    for (const mission_facts& m : MISSIONS) {
        // The .own file ends with the must-land flag, the hull threshold and the minimum time.
        const std::string own = read_file(game_path(std::string("theater/tvx/") + m.mission + ".own"));
        ASSERT_GT(own.size(), 12u) << m.mission;
        EXPECT_EQ(value_at<int32_t>(own, own.size() - 12), m.must_land ? 1 : 0) << m.mission;
        const std::string text = read_file(game_path(std::string("theater/tvx/") + m.mission + ".mis"));
        const size_t caret = text.find("^\r\n"), hash = text.find("\r\n#\r\n", caret);
        ASSERT_NE(hash, std::string::npos) << m.mission;
        const std::string summary = text.substr(caret + 3, hash - caret - 3);
        EXPECT_EQ(std::regex_search(summary, land), m.must_land) << m.mission << ": " << summary;
        EXPECT_EQ(summary.find("Land and stop"), std::string::npos) << m.mission << ": nothing checks the stop";
        std::smatch asked;
        if (!m.must_land || !std::regex_search(summary, asked, land)) continue;
        // The sentence's words from the landing on.
        std::string where = summary.substr(static_cast<size_t>(asked.position(0)));
        where = where.substr(0, where.find('.'));
        for (char& c : where) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (const std::string& field : ours)
            EXPECT_NE(where.find(field), std::string::npos) << m.mission << " leaves out " << field << ": " << summary;
    }
}

}  // namespace
