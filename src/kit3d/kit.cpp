// The kit's open and close, its error state and options, record pools, images and the display device.
#include "kit3d/internal.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

rw_kit_state rw_kit{};

namespace {

int g_error = 0;

const char* const g_device_names[] = {"DOS"};

// The modes of the display device: every one offers double buffering.
const rw_device_mode_info g_modes[RW_DEVICE_MODES] = {
    {320, 200, 8, 320, 1}, {640, 400, 8, 640, 1}, {640, 480, 8, 640, 1},
    {800, 600, 8, 800, 1}, {1024, 768, 8, 1024, 1},
};

void build_shading_table() {
    for (int i = 0; i < RW_SHADING_TABLE_SIZE; ++i) {
        // Intensity 0.5 already shows a colour at full strength: lit faces reach it, the
        // unlit sides keep the material's ambient share.
        double f = std::min(1.0, 2.0 * i / 4096.0);
        if (rw_kit.gamma) f = std::sqrt(f);
        rw_kit.shading[i] = static_cast<uint8_t>(std::lround(f * (RW_SHADE_LEVELS - 1)));
    }
}

int colour_distance(const uint8_t* p, int r, int g, int b) {
    int dr = p[0] - r, dg = p[1] - g, db = p[2] - b;
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// The nearest of a set of palette entries to a colour, as a search of the whole set in entry order
// finds it (the lower entry among equally near ones), without weighing the whole set: a texture
// matches thousands of colours and a colour table five thousand. The set is kept in order of its
// green, the component weighed most, and the search walks out from the colour's green both ways
// until the green alone puts every further entry farther than the nearest found.
class colour_finder {
public:
    void build(const uint8_t* palette, const std::array<uint8_t, 256>& members) {
        entries_.clear();
        for (int e = 0; e < 256; ++e)
            if (members[static_cast<size_t>(e)])
                entries_.push_back({palette[3 * e], palette[3 * e + 1], palette[3 * e + 2], static_cast<uint8_t>(e)});
        std::stable_sort(entries_.begin(), entries_.end(), [](const entry& a, const entry& b) { return a.g < b.g; });
    }

    // The nearest member, or -1 when the set is empty.
    int nearest(int r, int g, int b) const {
        int best = -1, best_d = 1 << 30;
        auto weigh = [&](const entry& x) {
            const int d = colour_distance(&x.r, r, g, b);
            if (d < best_d || (d == best_d && x.e < best)) best_d = d, best = x.e;
        };
        const auto from = std::lower_bound(entries_.begin(), entries_.end(), g, [](const entry& x, int v) { return x.g < v; });
        for (auto at = from; at != entries_.end(); ++at) {
            const int dg = at->g - g;
            if (4 * dg * dg > best_d) break;
            weigh(*at);
        }
        for (auto at = from; at != entries_.begin();) {
            --at;
            const int dg = g - at->g;
            if (4 * dg * dg > best_d) break;
            weigh(*at);
        }
        return best;
    }

private:
    struct entry {
        uint8_t r, g, b, e;
    };
    std::vector<entry> entries_;
};

// Finders for the few sets in use: the usable entries switch back and forth between the two
// classes while models are read, and the colour tables take each class apart.
struct finder_slot {
    bool built = false;
    uint64_t stamp = 0;   // which building of the slot
    std::array<uint8_t, 768> palette{};
    std::array<uint8_t, 256> members{};
    colour_finder finder;
};
std::array<finder_slot, 4> g_finders;
size_t g_next_finder = 0;
uint64_t g_builds = 0;

const finder_slot& finder_for(const std::array<uint8_t, 256>& members) {
    for (const finder_slot& s : g_finders)
        if (s.built && s.members == members && s.palette == rw_kit.palette) return s;
    finder_slot& s = g_finders[g_next_finder];
    g_next_finder = (g_next_finder + 1) % g_finders.size();
    s.built = true;
    s.stamp = ++g_builds;
    s.palette = rw_kit.palette;
    s.members = members;
    s.finder.build(rw_kit.palette.data(), members);
    return s;
}

// The entry of [first, last] nearest to the colour (ties: the lower entry).
uint8_t nearest_in(int first, int last, int r, int g, int b) {
    std::array<uint8_t, 256> members{};
    for (int e = first; e <= last; ++e) members[static_cast<size_t>(e)] = 1;
    const int best = finder_for(members).finder.nearest(r, g, b);
    return static_cast<uint8_t>(best < 0 ? first : best);
}

// The finder of the usable entries, looked for again when the palette or the entries changed or
// its slot was built anew for another set.
const finder_slot* g_usable = nullptr;
uint64_t g_usable_stamp = 0;
// The colours matched to the usable entries since they last changed, one place per colour's
// hash: a texture's colours come back again and again, dithered or not.
constexpr size_t MATCHES_KEPT = 1 << 13;
std::array<uint32_t, MATCHES_KEPT> g_match_colour{};   // the colour plus 1 << 24, 0 for none
std::array<uint8_t, MATCHES_KEPT> g_match_entry{};

void forget_matches() {
    g_usable = nullptr;
    g_match_colour.fill(0);
}

}  // namespace

// ---- Errors ---------------------------------------------------------------------------------------

void rw_error_set(int number) {
    if (g_error == 0) g_error = number;
}

int rw_error_get() {
    int n = g_error;
    g_error = 0;
    return n > 95 ? 95 : n;
}

int rw_error_last() { return g_error; }

// ---- Options -------------------------------------------------------------------------------------

int32_t rw_option_get(int32_t option) {
    if (option < 0 || option >= RW_OPTION_COUNT) return 0;
    return rw_kit.options[option];
}

void rw_option_set(int32_t option, int32_t value) {
    if (option < 0 || option >= RW_OPTION_COUNT) return;
    rw_kit.options[option] = value;
}

void rw_device_set_trace(int32_t value) { rw_option_set(RW_OPTION_TRACE, value); }
void rw_texture_set_dithering(int32_t value) { rw_option_set(RW_OPTION_DITHERING, value); }
void rw_texture_set_gamma(int32_t value) { rw_option_set(RW_OPTION_GAMMA, value); }
void rw_set_modelling(bool on) { rw_kit.modelling = on; }
bool rw_modelling() { return rw_kit.modelling; }
int32_t rw_trace_count() { return rw_kit.trace_count; }

// ---- Record pools --------------------------------------------------------------------------------

rw_freelist* rw_freelist_create(size_t record_size, int records_per_block) {
    if (record_size == 0 || records_per_block <= 0) {
        rw_error_set(RW_ERROR_NO_OBJECT);
        return nullptr;
    }
    auto* list = new rw_freelist{};
    list->record_size = (record_size + 15) & ~size_t{15};
    list->records_per_block = records_per_block;
    return list;
}

void* rw_freelist_alloc(rw_freelist* list) {
    if (list == nullptr) {
        rw_error_set(RW_ERROR_NO_OBJECT);
        return nullptr;
    }
    if (list->free_records.empty()) {
        size_t bytes = list->record_size * static_cast<size_t>(list->records_per_block);
        auto* block = static_cast<uint8_t*>(std::malloc(bytes));
        if (block == nullptr) {
            rw_error_set(RW_ERROR_MEMORY);
            return nullptr;
        }
        list->blocks.push_back(block);
        for (int i = list->records_per_block - 1; i >= 0; --i)
            list->free_records.push_back(block + list->record_size * static_cast<size_t>(i));
    }
    void* record = list->free_records.back();
    list->free_records.pop_back();
    std::memset(record, 0, list->record_size);
    ++list->in_use;
    return record;
}

void rw_freelist_free(rw_freelist* list, void* record) {
    if (list == nullptr || record == nullptr) return;
    list->free_records.push_back(record);
    --list->in_use;
}

void rw_freelist_destroy(rw_freelist* list) {
    if (list == nullptr) return;
    for (uint8_t* block : list->blocks) std::free(block);
    delete list;
}

int rw_freelist_in_use(const rw_freelist* list) { return list ? list->in_use : 0; }

// ---- Images --------------------------------------------------------------------------------------

image_record* rw_image_create() {
    auto* image = static_cast<image_record*>(std::calloc(1, sizeof(image_record)));
    if (image == nullptr) {
        rw_error_set(RW_ERROR_MEMORY);
        return nullptr;
    }
    image->palette = static_cast<uint8_t*>(std::calloc(768, 1));
    if (image->palette == nullptr) {
        std::free(image);
        rw_error_set(RW_ERROR_MEMORY);
        return nullptr;
    }
    image->palette_size = 768;
    return image;
}

void rw_image_destroy(image_record* image) {
    if (image == nullptr) return;
    std::free(image->pixels);
    std::free(image->palette);
    std::free(image);
}

bool rw_image_allocate(image_record* image, int32_t width, int32_t height, int32_t depth) {
    if (image == nullptr || width <= 0 || height <= 0 || (depth != 8 && depth != 24)) return false;
    int64_t stride = ((static_cast<int64_t>(width) * (depth / 8)) + 3) & ~int64_t{3};
    int64_t bytes = stride * height;
    if (bytes > (int64_t{1} << 28)) return false;
    std::free(image->pixels);
    image->pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes), 1));
    if (image->pixels == nullptr) return false;
    image->width = width;
    image->height = height;
    image->depth = depth;
    image->stride = static_cast<int32_t>(stride);
    return true;
}

// ---- Kit -------------------------------------------------------------------------------------

void rw_kit_set_hooks(const rw_kit_hooks& hooks) { rw_kit.hooks = hooks; }

bool rw_kit_open() {
    if (rw_kit.open) return true;
    rw_kit_hooks hooks = rw_kit.hooks;
    rw_kit = rw_kit_state{};
    rw_kit.hooks = hooks;
    rw_kit.options = {1, 2, 1, 4, 1};
    rw_kit.device_opened = -1;
    rw_kit.texture_size = RW_TEXTURE_SIZE_DEFAULT;
    rw_kit.dac_size = 6;
    rw_kit.device_r = rw_kit.device_g = rw_kit.device_b = 0.0f;
    rw_kit.device_match = {-1, 0};
    rw_device_reset_state();
    rw_matrices_reset();
    rw_materials_reset();
    rw_scene_create();   // the default scene
    rw_kit.open = true;
    if (rw_kit.hooks.on_open != nullptr && !rw_kit.hooks.on_open()) {
        rw_kit_close();
        return false;
    }
    return true;
}

void rw_kit_close() {
    if (!rw_kit.open) return;
    if (rw_kit.hooks.on_close != nullptr) rw_kit.hooks.on_close();
    rw_scenes_free();
    rw_materials_free();
    rw_textures_free();
    for (rw_light* l : rw_kit.lights) delete l;
    rw_kit.lights.clear();
    rw_kit.open = false;
    rw_kit.current_camera = nullptr;
}

bool rw_kit_is_open() { return rw_kit.open; }

// ---- Device --------------------------------------------------------------------------------------

void rw_device_reset_state() {
    rw_kit.palette.fill(0);
    // Until a palette is installed the device shows a colour cube, so colours still mean something.
    for (int e = 1; e < 256; ++e) {
        int i = e - 1;
        rw_kit.palette[3 * e + 0] = static_cast<uint8_t>((i % 6) * 51);
        rw_kit.palette[3 * e + 1] = static_cast<uint8_t>(((i / 6) % 7) * 42);
        rw_kit.palette[3 * e + 2] = static_cast<uint8_t>(((i / 42) % 6) * 51);
    }
    rw_kit.usable.fill(1);
    rw_kit.usable[0] = 0;
    forget_matches();
    rw_kit.palette_generation = 1;
    rw_kit.colour_generation = 0;
    build_shading_table();
    rw_colour_table_refresh();
    rw_kit.draw_shading = rw_kit.shading.data();
    rw_kit.draw_colour = rw_kit.colour.data();
}

void rw_colour_table_refresh() {
    if (rw_kit.colour_generation == rw_kit.palette_generation) return;
    rw_kit.colour_generation = rw_kit.palette_generation;
    // A table costs a palette search per entry and level, and the same few palettes come back
    // (the colour cube at every opening, the flight's palettes at every start): the tables of
    // the last few are kept, and a palette met again takes its table from them.
    struct built_table {
        std::array<uint8_t, 768> palette;
        std::array<uint8_t, RW_COLOUR_TABLE_SIZE> colour;
    };
    static std::vector<built_table> built;
    static size_t next_replaced = 0;
    constexpr size_t TABLES_KEPT = 4;
    for (const built_table& b : built)
        if (b.palette == rw_kit.palette) {
            rw_kit.colour = b.colour;
            return;
        }
    for (int level = 0; level < RW_SHADE_LEVELS; ++level) {
        double f = static_cast<double>(level) / (RW_SHADE_LEVELS - 1);
        rw_kit.colour[level * 256] = 0;
        for (int e = 1; e < 256; ++e) {
            const uint8_t* p = &rw_kit.palette[3 * e];
            int r = static_cast<int>(p[0] * f + 0.5), g = static_cast<int>(p[1] * f + 0.5),
                b = static_cast<int>(p[2] * f + 0.5);
            // A colour keeps to its own class: world colours shade into world colours, lights
            // and glowing colours into their own entries.
            rw_kit.colour[level * 256 + e] = e <= 208 ? nearest_in(1, 208, r, g, b) : nearest_in(209, 255, r, g, b);
        }
    }
    if (built.size() < TABLES_KEPT) {
        built.push_back({rw_kit.palette, rw_kit.colour});
    } else {
        built[next_replaced] = {rw_kit.palette, rw_kit.colour};
        next_replaced = (next_replaced + 1) % TABLES_KEPT;
    }
}

namespace {

void find_usable() {
    if (g_usable == nullptr || g_usable->stamp != g_usable_stamp) {
        std::array<uint8_t, 256> members = rw_kit.usable;
        members[0] = 0;   // never drawn
        g_usable = &finder_for(members);
        g_usable_stamp = g_usable->stamp;
    }
}

// The match of a colour of components 0 to 255, the usable entries' finder found.
inline uint8_t match_found(int r, int g, int b) {
    const uint32_t colour = (1u << 24) | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
    const size_t place = ((colour * 0x9E3779B1u) >> 19) & (MATCHES_KEPT - 1);
    if (g_match_colour[place] == colour) return g_match_entry[place];
    const int best = g_usable->finder.nearest(r, g, b);
    g_match_colour[place] = colour;
    g_match_entry[place] = static_cast<uint8_t>(best < 0 ? 1 : best);
    return g_match_entry[place];
}

}  // namespace

uint8_t rw_device_match(int r, int g, int b) {
    r = std::clamp(r, 0, 255), g = std::clamp(g, 0, 255), b = std::clamp(b, 0, 255);
    find_usable();
    return match_found(r, g, b);
}

void rw_device_match_run(const uint8_t* rgb, int32_t count, uint8_t* out) {
    if (count <= 0) return;
    find_usable();
    // Neighbouring texels often share a colour: the last one's match is kept at hand.
    uint32_t last = ~0u;
    uint8_t last_entry = 0;
    for (int32_t i = 0; i < count; ++i, rgb += 3) {
        const uint32_t colour = (static_cast<uint32_t>(rgb[0]) << 16) | (static_cast<uint32_t>(rgb[1]) << 8) | rgb[2];
        if (colour != last) {
            last = colour;
            last_entry = match_found(rgb[0], rgb[1], rgb[2]);
        }
        out[i] = last_entry;
    }
}

rw_device_list rw_device_names() { return {1, g_device_names}; }

const char* rw_list_item(const rw_device_list& list, int32_t index) {
    if (index < 0 || index >= list.count) return nullptr;
    return list.names[index];
}

int32_t rw_device_choose(const rw_device_list& list, const rw_device_requirement& req, const char* name) {
    int32_t best = -1;
    for (int32_t i = 0; i < list.count; ++i) {
        if (name != nullptr && name[0] != '\0' && !rw_names_equal(name, list.names[i])) continue;
        if (req.depth != 0 && req.depth != 8) continue;   // the device draws 8-bit pixels only
        if ((req.flags & RW_REQUIRE_ZBUFFER) || req.zbuffer_depth != 0) continue;   // it sorts, it has no z-buffer
        if (req.texture_size != 0 && (req.texture_size < 3 || req.texture_size > 8)) continue;
        best = i;
        break;
    }
    if (best >= 0) rw_kit.texture_size = req.texture_size != 0 ? (1 << req.texture_size) : RW_TEXTURE_SIZE_DEFAULT;
    return best;
}

bool rw_device_open(int32_t index) {
    if (!rw_kit.open || index < 0 || index >= rw_device_names().count) {
        rw_error_set(RW_ERROR_NO_OBJECT);
        return false;
    }
    rw_kit.device_opened = index;
    rw_kit.mode = -1;
    return true;
}

bool rw_device_start(int32_t* status) {
    int32_t reason = 0;
    if (rw_kit.device_opened < 0) reason = 2;
    else if (rw_kit.mode < 0 || rw_kit.mode >= RW_DEVICE_MODES) reason = 1;
    if (status != nullptr) *status = reason;
    rw_kit.device_started = reason == 0;
    return rw_kit.device_started;
}

void rw_device_release() {
    rw_kit.device_opened = -1;
    rw_kit.device_started = false;
}

int32_t rw_device_query(int32_t number) {
    switch (number) {
    case RW_QUERY_HAS_PALETTE: return 1;
    case RW_QUERY_FIRST_ENTRY: return 0;
    case RW_QUERY_LAST_ENTRY: return 255;
    case RW_QUERY_SHADE_LEVELS: return RW_SHADE_LEVELS;
    case RW_QUERY_MODE_COUNT: return rw_kit.device_opened >= 0 ? RW_DEVICE_MODES : 0;
    case RW_QUERY_TEXTURE_SIZE: return rw_kit.texture_size;
    case RW_QUERY_WIDTH: return rw_kit.mode >= 0 ? g_modes[rw_kit.mode].width : 0;
    case RW_QUERY_HEIGHT: return rw_kit.mode >= 0 ? g_modes[rw_kit.mode].height : 0;
    default: return 0;
    }
}

int32_t rw_device_control(int32_t number, int32_t value, void* data) {
    switch (number) {
    case RW_CONTROL_GET_CELL:
    case RW_CONTROL_SET_CELL: {
        auto* cell = static_cast<rw_colour_cell*>(data);
        if (cell == nullptr || cell->level < 0 || cell->level >= RW_SHADE_LEVELS || cell->entry < 0 || cell->entry > 255)
            return 0;
        rw_colour_table_refresh();
        uint8_t& slot = rw_kit.colour[static_cast<size_t>(cell->level * 256 + cell->entry)];
        if (number == RW_CONTROL_GET_CELL) cell->value = slot;
        else slot = static_cast<uint8_t>(std::clamp(cell->value, 0, 255));
        return 1;
    }
    case RW_CONTROL_SET_MODE:
        if (rw_kit.device_opened < 0 || value < 0 || value >= RW_DEVICE_MODES) return 0;
        rw_kit.mode = value;
        return 1;
    case RW_CONTROL_MODE_INFO:
        if (rw_kit.device_opened < 0 || value < 0 || value >= RW_DEVICE_MODES || data == nullptr) return 0;
        *static_cast<rw_device_mode_info*>(data) = g_modes[value];
        return 1;
    case RW_CONTROL_GAMMA:
        rw_kit.gamma = value != 0;
        build_shading_table();
        return 1;
    case RW_CONTROL_DOUBLE: rw_kit.double_buffer = value != 0; return 1;
    case RW_CONTROL_REBUILD:
        forget_matches();
        rw_colour_table_refresh();
        return 1;
    case RW_CONTROL_USABLE: {
        auto* range = static_cast<rw_entry_range*>(data);
        if (range == nullptr) return 0;
        for (int e = std::max(1, range->first); e <= std::min(255, range->last); ++e)
            rw_kit.usable[static_cast<size_t>(e)] = range->usable != 0;
        forget_matches();
        return 1;
    }
    case RW_CONTROL_DAC_SIZE:
        if (value < 6 || value > 8) return 0;
        rw_kit.dac_size = value;
        return 1;
    default: return 0;
    }
}

void rw_device_set_palette(int32_t first, int32_t count, const uint8_t* rgb) {
    if (rgb == nullptr) return;
    for (int32_t i = 0; i < count; ++i) {
        int32_t e = first + i;
        if (e < 0 || e > 255) continue;
        std::memcpy(&rw_kit.palette[static_cast<size_t>(3 * e)], rgb + 3 * i, 3);
    }
    rw_kit.palette[0] = rw_kit.palette[1] = rw_kit.palette[2] = 0;
    forget_matches();
    ++rw_kit.palette_generation;
    rw_colour_table_refresh();
}

const uint8_t* rw_device_palette() { return rw_kit.palette.data(); }

void rw_device_swap_matching(std::array<uint8_t, 768>& palette, std::array<uint8_t, 256>& usable) {
    if (palette == rw_kit.palette && usable == rw_kit.usable) return;
    std::swap(palette, rw_kit.palette);
    std::swap(usable, rw_kit.usable);
    forget_matches();
}

void rw_device_set_color(float r, float g, float b) {
    rw_kit.device_r = r, rw_kit.device_g = g, rw_kit.device_b = b;
    rw_colour_match_now(rw_kit.device_match, r, g, b);
}

void rw_colour_match_now(rw_colour_match& match, float r, float g, float b) {
    auto to_byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    // A non-finite component matches as 0 rather than poisoning the conversion.
    auto safe = [&](float v) { return std::isfinite(v) ? to_byte(v) : 0; };
    match.entry = rw_device_match(safe(r), safe(g), safe(b));
    match.generation = rw_kit.palette_generation;
}

uint8_t rw_colour_entry(rw_colour_match& match, float r, float g, float b) {
    if (match.entry < 0 || match.generation != rw_kit.palette_generation) rw_colour_match_now(match, r, g, b);
    return static_cast<uint8_t>(match.entry);
}

void rw_device_shade_tables(uint8_t** shading, uint8_t** colour) {
    rw_colour_table_refresh();
    if (shading != nullptr) *shading = rw_kit.shading.data();
    if (colour != nullptr) *colour = rw_kit.colour.data();
}

void rw_device_use_shade_tables(const uint8_t* shading, const uint8_t* colour) {
    rw_kit.draw_shading = shading != nullptr ? shading : rw_kit.shading.data();
    rw_kit.draw_colour = colour != nullptr ? colour : rw_kit.colour.data();
}

const uint8_t* rw_device_drawing_colour_table() { return rw_kit.draw_colour; }

int32_t rw_texture_size() { return rw_kit.texture_size; }

bool rw_names_equal(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return false;
    for (;; ++a, ++b) {
        int ca = *a, cb = *b;
        if (ca >= 'A' && ca <= 'Z') ca += 32;
        if (cb >= 'A' && cb <= 'Z') cb += 32;
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}
