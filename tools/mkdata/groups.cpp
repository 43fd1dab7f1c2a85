// The theater's group files: which model scripts make up each numbered group of the world.
#include "mkdata.h"

#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

struct group_line {
    int group;
    std::vector<std::string> names;
};

struct section {
    std::string title;
    std::vector<group_line> lines;
};

// The engine scripts sit with their exit 8 ft behind the origin. A fighter's jet pipe ends
// further back, so each fighter airframe gets its own copies moved to its tail and widened to its
// pipe: the flame then starts behind the nozzle instead of inside the rear fuselage.
struct engine_fit {
    const char* airframe;
    const char* prefix;
    float tail;    // ft behind the origin where the fuselage ends
    float width;   // the pipe's radius over the engine scripts' own
};
constexpr float ENGINE_SCRIPT_EXIT = 8.0f;
constexpr engine_fit engine_fits[] = {{"fighter", "f", 22.0f, 1.0f}, {"mig", "m", 24.0f, 1.3f}};
const char* const engine_scripts[] = {"nozzle", "burner1", "burner2"};

const engine_fit* engine_fit_of(const std::string& airframe) {
    for (const engine_fit& f : engine_fits)
        if (airframe == f.airframe) return &f;
    return nullptr;
}

// The shared script with the move to the tail put in front of its own transforms, so its
// materials and textures stay as they are.
std::string engine_script(const mkdata_context& ctx, const engine_fit& f, const std::string& engine) {
    const std::string source = read_source_file(ctx, "models/" + engine + ".rwx");
    const std::string begin = "clumpbegin";
    const size_t at = source.find(begin);
    if (at == std::string::npos) throw std::runtime_error("models/" + engine + ".rwx has no clump");
    const size_t line_end = source.find('\n', at);
    std::ostringstream out;
    out << "# The " << engine << " of the " << f.airframe << ", at the end of its jet pipe.\r\n";
    out << source.substr(at, line_end == std::string::npos ? std::string::npos : line_end + 1 - at);
    out << "  translate 0 0 " << f.tail - ENGINE_SCRIPT_EXIT << "\r\n";
    out << "  scale " << f.width << " " << f.width << " 1\r\n";
    if (line_end != std::string::npos) out << source.substr(line_end + 1);
    return out.str();
}

// Aircraft: the airframe, its wreck, the engine cold and lit (both in the light colours), the
// afterburner's flame and the gear.
group_line aircraft(int group, const std::string& model) {
    const engine_fit* fit = engine_fit_of(model);
    const std::string prefix = fit != nullptr ? fit->prefix : "";
    return {group, {model, "wreck", prefix + "nozzle", prefix + "burner1", prefix + "burner2", "gear"}};
}

// A store and its racks of two and three; the rack of three is read into the light colours, so
// it is painted in a colour they hold.
constexpr int RACK_LARGEST = 3;
std::string rack_name(const std::string& store, int n) { return store + std::to_string(n); }

std::string rack_script(const std::string& store, int n) {
    std::ostringstream out;
    out << "# " << n << " of " << store << " side by side on one rack.\r\n";
    out << "clumpbegin\r\n  surface 0.4 0.3 0\r\n";
    out << (n == RACK_LARGEST ? "  color 1 1 0.94\r\n" : "  color 0.75 0.75 0.72\r\n");
    for (int i = 0; i < n; ++i) {
        out << "  transformbegin\r\n    translate " << (i - (n - 1) / 2.0) * 1.4 << " 0 0\r\n";
        out << "    includegeometry " << store << ".rwx\r\n  transformend\r\n";
    }
    out << "clumpend\r\n";
    return out.str();
}

group_line store_group(int group, const std::string& store) {
    group_line l{group, {store}};
    for (int n = 2; n <= RACK_LARGEST; ++n) l.names.push_back(rack_name(store, n));
    return l;
}

const std::vector<std::pair<int, std::string>> store_models = {
    {200, "aim9"},  {201, "aim120"}, {202, "aim9"},    {203, "aim120"}, {204, "agm65"},  {205, "missile"},
    {206, "bomb"},  {207, "mk82"},   {208, "mk84"},    {209, "cluster"}, {210, "cluster"}, {211, "bomb"},
    {212, "flash"}, {213, "debris"}, {214, "fueltank"}, {215, "fueltank"},
};

std::vector<section> world_groups() {
    section air{"Aircraft", {}};
    for (int id : {1, 2, 3, 4, 6, 8, 9}) air.lines.push_back(aircraft(id, "fighter"));
    for (int id : {5, 7, 10, 11}) air.lines.push_back(aircraft(id, "bomber"));
    for (int id : {12, 13, 14, 15}) air.lines.push_back(aircraft(id, "transprt"));
    for (int id : {100, 101, 102, 103, 104, 105, 106, 107, 109}) air.lines.push_back(aircraft(id, "mig"));
    air.lines.push_back(aircraft(108, "bomber"));

    // Weapons in flight and on the stations: a rack of n is variant n - 1.
    section weapons{"Weapons", {}};
    for (const auto& [group, store] : store_models) weapons.lines.push_back(store_group(group, store));
    for (const group_line& l : std::vector<group_line>{{300, {"sam"}}, {301, {"missile"}}, {302, {"missile"}}})
        weapons.lines.push_back(l);

    // Ground entities: whole, then destroyed.
    section ground{"Ground forces and buildings", {}};
    auto site = [&](int id, const std::string& model, const std::string& ruin) { ground.lines.push_back({id, {model, ruin}}); };
    site(303, "aaagun", "wreck");
    for (int id : {401, 403, 414, 415, 418, 419, 420, 423, 426, 431, 432, 433, 434, 435}) site(id, "depot", "crater");
    for (int id : {402, 411, 412, 413, 428, 429, 430}) site(id, "bunker", "crater");
    for (int id : {404, 409, 421, 422, 427}) site(id, "tower", "crater");
    for (int id : {424, 425}) site(id, "hangar", "crater");
    site(405, "radar", "wreck");
    for (int id : {406, 454, 455}) site(id, "samsite", "wreck");
    site(436, "sam", "wreck");
    site(407, "aaagun", "wreck");
    for (int id : {408, 443, 444, 445, 448, 452, 453}) site(id, "truck", "wreck");
    for (int id : {437, 438, 439, 446, 447, 450}) site(id, "mbt", "wreck");
    for (int id : {440, 441, 442, 449, 451}) site(id, "apc", "wreck");
    // The ammunition dump throws burning debris while it stands.
    site(456, "bunker", "crater");
    for (int id : {416, 417}) site(id, "runway", "NULL");
    // The grid of ground lights is drawn as this group.
    ground.lines.push_back({410, {"gridlite"}});

    // What the weapons and the aircraft leave when they end: impacts by weapon (500 to 503), the
    // aircraft's and the ground kill's explosions (504, 505), the timed effect's fire and what
    // stays of it (506, 509), the flare and the chaff cloud (507, 508).
    section stores{"Impacts and explosions", {
        {500, {"explode"}}, {501, {"smoke"}}, {502, {"explode"}}, {503, {"smoke"}}, {504, {"explode"}},
        {505, {"explode"}}, {506, {"explode"}}, {507, {"flare"}}, {508, {"debris"}}, {509, {"crater"}},
    }};

    section effects{"Effects", {{600, {"tracer"}}, {601, {"explode"}}, {602, {"debris"}}, {603, {"flash"}},
                                {650, {"rwylight"}}, {702, {"smoke", "explode"}}, {800, {"fighterw"}},
                                {801, {"nozzle"}}}};
    // Each trail strip needs a model of its own, so the names begin with "_".
    for (int g : {700, 701}) effects.lines.push_back({g, std::vector<std::string>(10, "_trail")});

    section sky{"Sky", {{1000, {"cloud"}}, {1001, {"sky"}}, {1002, {"sun"}}}};
    section later{"Scenery loaded in flight", {{2000, {"crater"}}, {2001, {"explode"}}, {2002, {"wreck"}},
                                               {2003, {"smoke", "explode"}}}};
    // The terrain cells are generated with the theater; they are checked where they are made.
    section terrain{"Terrain", {}};
    for (const terrain_cell_group& g : terrain_cell_groups()) terrain.lines.push_back({g.group, g.names});
    return {air, weapons, ground, stores, effects, sky, later, terrain};
}

std::string group_file_text(const std::vector<section>& sections) {
    std::ostringstream out;
    out << "# Models of every group: variant 0 first. Loaded by the flight view.\r\n";
    for (const section& s : sections) {
        out << "*" << s.title << "\r\n";
        for (const group_line& l : s.lines) {
            out << l.group << " = ";
            for (size_t i = 0; i < l.names.size(); ++i) out << (i ? ", " : "") << l.names[i];
            out << "\r\n";
        }
    }
    out << "*\r\n";
    return out.str();
}

}  // namespace

void generate_group_files(const mkdata_context& ctx) {
    const std::vector<section> sections = world_groups();
    // Every name must be a model script that is shipped.
    const std::string listing = read_source_file(ctx, "models/models.lst");
    std::set<std::string> models{"NULL"};
    // The racks are written from their stores' scripts.
    for (const auto& [group, store] : store_models)
        for (int n = 2; n <= RACK_LARGEST; ++n) {
            write_data_file(ctx, "scripts/" + rack_name(store, n) + ".rwx", rack_script(store, n));
            models.insert(rack_name(store, n));
        }
    for (const engine_fit& f : engine_fits)
        for (const char* engine : engine_scripts) {
            const std::string name = f.prefix + std::string(engine);
            write_data_file(ctx, "scripts/" + name + ".rwx", engine_script(ctx, f, engine));
            models.insert(name);
        }
    std::istringstream lines(listing);
    for (std::string name; std::getline(lines, name);) {
        while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
        if (!name.empty() && name[0] != '#') models.insert(name);
    }
    for (const section& s : sections)
        for (const group_line& l : s.lines)
            if (s.title != "Terrain")
                for (const std::string& name : l.names)
                    if (!models.count(name)) throw std::runtime_error("group file names an unknown model: " + name);
    const std::string text = group_file_text(sections);
    for (int level = 0; level < 4; ++level)
        write_data_file(ctx, "theater/tvx/tiles" + std::to_string(level) + ".grp", text);
}
