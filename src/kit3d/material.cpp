// Materials, the current-material stack and textures with their frames and masks.
#include "kit3d/internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The current-material stack: the top entry is the current material, and each entry holds one
// reference. rw_material_push makes two entries share one material, and edits go through
// rw_material_current_for_edit, which copies a shared material first.
std::vector<rw_material*> g_material_stack;

// Every field is first set to its value-initialised state, then given a non-zero default: full
// opacity, lit texturing, solid geometry and facet lighting. The material starts with one
// reference, the caller's. The cached entry starts at -1, the same value rw_material_set_color
// starts its match with.
void set_defaults(rw_material* m) {
    *m = rw_material{};
    m->opacity = 1.0f;
    m->texture_modes = RW_TEXTURE_LIT;
    m->geometry = RW_SOLID;
    m->lighting = RW_FACET;
    m->refs = 1;
    m->cached_entry = -1;
}

// The base name the dictionary keeps: after the last separator or drive, before the extension.
void base_name(const char* path, char* out, size_t size) {
    // start moves past every '/' or '\\', so "C:\\tex\\wood.bmp" gives "wood". With no separator,
    // a drive letter is skipped: "C:wood.bmp" also gives "wood".
    const char* start = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') start = p + 1;
    if (start == path && std::strlen(path) > 1 && path[1] == ':') start = path + 2;
    const char* dot = std::strrchr(start, '.');
    // The extension is cut at the last dot after start, so "a.b.c" gives "a.b". A dot in first
    // place is not cut, so ".tga" is kept whole.
    size_t n = dot != nullptr && dot > start ? static_cast<size_t>(dot - start) : std::strlen(start);
    // Longer names are cut to size - 1 characters so the terminator still fits; size must be at
    // least 1.
    if (n >= size) n = size - 1;
    std::memcpy(out, start, n);
    out[n] = '\0';
}

}  // namespace

// ---- Materials -------------------------------------------------------------------------------

rw_material* rw_material_create() {
    auto* m = new rw_material;
    set_defaults(m);
    return m;
}

rw_material* rw_material_duplicate(const rw_material* from) {
    // Every field is copied, the texture pointer and the cached colour match included. refs goes
    // back to 1 because only the caller holds the new material.
    auto* m = new rw_material(*from);
    m->refs = 1;
    return m;
}

void rw_material_ref(rw_material* m) {
    if (m != nullptr) ++m->refs;
}

void rw_material_release(rw_material* m) {
    // The material is deleted once its count falls to zero or below.
    if (m != nullptr && --m->refs <= 0) delete m;
}

void rw_materials_free() {
    // One release per entry, matching the one reference each entry holds, so a material pushed
    // twice is released twice. The stack is left empty; the next rw_material_current refills it.
    for (rw_material* m : g_material_stack) rw_material_release(m);
    g_material_stack.clear();
}

void rw_materials_reset() {
    // Leaves exactly one entry, a fresh default material, at depth 0.
    rw_materials_free();
    g_material_stack.push_back(rw_material_create());
}

void rw_material_reset() {
    // On an empty stack a null entry is pushed so there is a top to replace. Only the top is
    // replaced; lower entries that shared the old material keep it.
    if (g_material_stack.empty()) g_material_stack.push_back(nullptr);
    rw_material_release(g_material_stack.back());
    g_material_stack.back() = rw_material_create();
}

bool rw_material_push() {
    // The new top shares the material below it and takes its own reference. Push never fails.
    if (g_material_stack.empty()) rw_materials_reset();
    rw_material* top = g_material_stack.back();
    rw_material_ref(top);
    g_material_stack.push_back(top);
    return true;
}

bool rw_material_pop() {
    // The bottom entry is never popped, so at depth 0 this returns false and leaves the stack as
    // it is.
    if (g_material_stack.size() <= 1) return false;
    rw_material_release(g_material_stack.back());
    g_material_stack.pop_back();
    return true;
}

rw_material* rw_material_current() {
    // The stack is created on first use. The material returned may be shared with lower entries,
    // so edits belong in rw_material_current_for_edit.
    if (g_material_stack.empty()) rw_materials_reset();
    return g_material_stack.back();
}

rw_material* rw_material_current_for_edit() {
    rw_material* m = rw_material_current();
    // Copy on write: a count above 1 means another holder, whether a lower entry or a reference
    // taken with rw_material_ref, still needs the old values. For example, after one push the
    // shared material has refs 2. The copy gets refs 1, the release leaves the old one at refs 1
    // for the entry below, and the top entry now points at the copy.
    if (m->refs > 1) {
        rw_material* copy = rw_material_duplicate(m);
        rw_material_release(m);
        g_material_stack.back() = copy;
        m = copy;
    }
    return m;
}

// 0 with one entry, -1 when the stack is empty.
int rw_material_depth() { return static_cast<int>(g_material_stack.size()) - 1; }

void rw_material_pop_to(int depth) {
    // A negative depth is ignored. A depth at or above the current depth changes nothing, and the
    // loop cannot go below depth 0 because rw_material_pop refuses the bottom entry.
    if (depth < 0) return;
    while (rw_material_depth() > depth) rw_material_pop();
}

void rw_material_set_color(rw_material* m, float r, float g, float b) {
    m->red = r, m->green = g, m->blue = b;
    // The colour is matched as soon as it is set. The entry and generation found are cached so
    // that rw_material_entry can hand them back later.
    rw_colour_match match{-1, 0};
    rw_colour_match_now(match, r, g, b);
    m->cached_entry = match.entry;
    m->cached_generation = match.generation;
}
void rw_material_set_ambient(rw_material* m, float v) { m->ambient = v; }
void rw_material_set_diffuse(rw_material* m, float v) { m->diffuse = v; }
void rw_material_set_specular(rw_material* m, float v) { m->specular = v; }
void rw_material_set_surface(rw_material* m, float a, float d, float s) {
    m->ambient = a, m->diffuse = d, m->specular = s;
}
// Clamped to [0, 1]: 1.5 becomes 1, -0.2 becomes 0. NaN fails the test and also becomes 0.
void rw_material_set_opacity(rw_material* m, float v) { m->opacity = v >= 0.0f ? std::min(v, 1.0f) : 0.0f; }
void rw_material_set_texture(rw_material* m, rw_texture* t) { m->texture = t; }
// Only the low three mode bits are kept. The remove form clears whatever bits are given.
void rw_material_set_texture_modes(rw_material* m, int32_t modes) { m->texture_modes = modes & 7; }
void rw_material_add_texture_modes(rw_material* m, int32_t modes) { m->texture_modes |= modes & 7; }
void rw_material_remove_texture_modes(rw_material* m, int32_t modes) { m->texture_modes &= ~modes; }
// RW_MATERIAL_DOUBLE is the only mode bit a material keeps.
void rw_material_set_modes(rw_material* m, int32_t modes) { m->modes = modes & RW_MATERIAL_DOUBLE; }
void rw_material_add_modes(rw_material* m, int32_t modes) { m->modes |= modes & RW_MATERIAL_DOUBLE; }
void rw_material_remove_modes(rw_material* m, int32_t modes) { m->modes &= ~modes; }
void rw_material_set_geometry_sampling(rw_material* m, int32_t v) { m->geometry = v; }
void rw_material_set_light_sampling(rw_material* m, int32_t v) { m->lighting = v; }
rw_texture* rw_material_texture(const rw_material* m) { return m->texture; }
int32_t rw_material_texture_modes(const rw_material* m) { return m->texture_modes; }
int32_t rw_material_modes(const rw_material* m) { return m->modes; }

uint8_t rw_material_entry(rw_material* m) {
    // The cached match is handed in, and whatever rw_colour_entry leaves in it is stored for the
    // next call.
    rw_colour_match match{m->cached_entry, m->cached_generation};
    uint8_t entry = rw_colour_entry(match, m->red, m->green, m->blue);
    m->cached_entry = match.entry;
    m->cached_generation = match.generation;
    return entry;
}

// ---- Textures --------------------------------------------------------------------------------

rw_texture* rw_texture_find(const char* name) {
    // A null name gives null without setting an error.
    if (name == nullptr) return nullptr;
    char base[RW_TEXTURE_NAME_SIZE];
    base_name(name, base, sizeof base);
    // Lookup is by base name, so "maps/wood.bmp" and "wood" find the same texture. Textures with
    // an empty name are never found.
    for (rw_texture* t : rw_kit.textures)
        if (t->name[0] != '\0' && rw_names_equal(t->name, base)) return t;
    return nullptr;
}

namespace {

constexpr int32_t MASK_READ_MODE = 4;   // resampled to the texture size

// A masked texture's model names one image for its mask and its texels: the image the mask was
// made from is kept for the texture asked for next, rather than read from the disc twice.
struct kept_image {
    // The name and options the kept image was read with; both must match exactly for the image to
    // be reused.
    std::string name;
    int32_t options = 0;
    // Owned by g_kept until read_image hands it out or drop_kept_image destroys it.
    image_record* image = nullptr;
};
kept_image g_kept;

void drop_kept_image() {
    rw_image_destroy(g_kept.image);
    g_kept = {};
}

image_record* read_image(const char* name, int32_t options) {
    // On a hit, ownership passes to the caller and g_kept is cleared so the image is not destroyed
    // twice. A texture read reuses a mask's image only when its read mode equals MASK_READ_MODE.
    if (g_kept.image != nullptr && g_kept.options == options && g_kept.name == name) {
        image_record* image = g_kept.image;
        g_kept = {};
        return image;
    }
    // On a miss the kept image is dropped, so it serves only the very next read.
    drop_kept_image();
    return rw_kit.hooks.read_image(name, options);
}

// The masks made, by the name they were read by: one glow's mask is named by several models.
std::vector<std::pair<std::string, image_record*>> g_masks;

image_record* copy_of(const image_record* from) {
    image_record* copy = rw_image_create();
    // On failure the partly made copy is destroyed and null is returned.
    if (copy == nullptr || !rw_image_allocate(copy, from->width, from->height, from->depth)) {
        rw_image_destroy(copy);
        return nullptr;
    }
    std::memcpy(copy->pixels, from->pixels, static_cast<size_t>(from->stride) * from->height);
    // The whole palette is copied: 768 bytes, 256 RGB triples.
    std::memcpy(copy->palette, from->palette, 768);
    return copy;
}

// What reading a texture's image meets: the options in force and the entries it is matched to.
struct reading_state {
    int32_t read_mode, read_flag, gamma, dithering;
};

reading_state current_reading() {
    // A snapshot of the four options that change how an image's texels are matched.
    return {rw_option_get(RW_OPTION_READ_MODE), rw_option_get(RW_OPTION_READ_FLAG), rw_option_get(RW_OPTION_GAMMA),
            rw_option_get(RW_OPTION_DITHERING)};
}

// The image's frames matched to the device's usable entries into a block of the caller's.
uint8_t* match_image(const image_record* image, const reading_state& state, int32_t* frames_out) {
    // Three checks fail with their own error codes: no image or pixels, a width other than the
    // kit's texture size, and a height shorter than one frame.
    if (image == nullptr || image->pixels == nullptr) {
        rw_error_set(RW_ERROR_NO_OBJECT);
        return nullptr;
    }
    const int32_t s = rw_kit.texture_size;
    if (image->width != s) {
        rw_error_set(RW_ERROR_TEXTURE_WIDTH);
        return nullptr;
    }
    if (image->height < s) {
        rw_error_set(RW_ERROR_TEXTURE_HEIGHT);
        return nullptr;
    }
    // Frames are stacked down the image, and leftover rows are ignored. With s = 64 and a height
    // of 200 there are 3 frames and the last 8 rows are dropped.
    int32_t frames = image->height / s;
    // The caller owns this block of s * s * frames bytes; rw_textures_free releases it with
    // std::free.
    auto* pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(s) * s * frames));
    if (pixels == nullptr) {
        rw_error_set(RW_ERROR_MEMORY);
        return nullptr;
    }
    // Texture colours are matched once, at reading; the device's gamma option brightens them.
    bool gamma = state.gamma == 2;
    int32_t dither_option = state.dithering;
    // Dithering option 1 always dithers; option 3 dithers only 24-bit images.
    bool dither = dither_option == 1 || (dither_option == 3 && image->depth == 24);
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    auto adjust = [&](int v, int x, int y) {
        // For example, with gamma on a channel of 128 becomes lround(255 * (128 / 255)^(1 / 1.4))
        // = 156.
        if (gamma) v = static_cast<int>(std::lround(255.0 * std::pow(v / 255.0, 1.0 / 1.4)));
        // The matrix holds 0 to 15, so the offset runs from (0 - 8) / 2 = -4 to (15 - 8) / 2 = 3.
        if (dither) v += (bayer[y & 3][x & 3] - 8) / 2;
        return v;
    };
    std::array<uint8_t, 256> index_map{};
    if (image->depth == 8) {
        // An 8-bit image's palette is matched once into index_map. Every entry is adjusted at cell
        // (0, 0), so when dithering, every channel takes the same offset of -4.
        for (int i = 0; i < 256; ++i) {
            const uint8_t* p = image->palette + 3 * i;
            index_map[static_cast<size_t>(i)] = rw_device_match(adjust(p[0], 0, 0), adjust(p[1], 0, 0), adjust(p[2], 0, 0));
        }
    }
    for (int32_t y = 0; y < s * frames; ++y) {
        const uint8_t* row = image->pixels + static_cast<size_t>(y) * image->stride;
        // The output rows are packed s bytes apart, while input rows are read at the image's
        // stride.
        uint8_t* out = pixels + static_cast<size_t>(y) * s;
        if (image->depth == 24 && !gamma && !dither) {
            // A 24-bit image with no gamma or dither is matched a whole row at a time.
            rw_device_match_run(row, s, out);
            continue;
        }
        for (int32_t x = 0; x < s; ++x) {
            if (image->depth == 8) out[x] = index_map[row[x]];
            else {
                const uint8_t* p = row + 3 * x;
                out[x] = rw_device_match(adjust(p[0], x, y), adjust(p[1], x, y), adjust(p[2], x, y));
            }
        }
    }
    *frames_out = frames;
    return pixels;
}

rw_texture* new_texture(const char* name, const reading_state& state) {
    auto* t = new rw_texture{};
    // The name is left empty for a null name or read flag 2, so rw_texture_find never returns such
    // a texture.
    if (name != nullptr && state.read_flag != 2) base_name(name, t->name, sizeof t->name);
    t->size = rw_kit.texture_size;
    t->frame_step = 1;
    // Every texture is owned by rw_kit.textures and freed only in rw_textures_free. frames and
    // pixels are filled in by the caller.
    rw_kit.textures.push_back(t);
    return t;
}

}  // namespace

// A texture to be read the first time it is drawn: its name, and the reading it waits for.
struct rw_texture_source {
    std::string name;
    reading_state state;
    // The device's palette and usable entries at the time of the request, put back in place while
    // the texture is matched.
    std::array<uint8_t, 768> palette;
    std::array<uint8_t, 256> usable;
};

// The image is not taken over, and the caller destroys it. On failure nothing is registered.
rw_texture* rw_texture_from_image(const char* name, const image_record* image) {
    const reading_state state = current_reading();
    int32_t frames = 0;
    uint8_t* pixels = match_image(image, state, &frames);
    if (pixels == nullptr) return nullptr;
    rw_texture* t = new_texture(name, state);
    t->frames = frames;
    t->pixels = pixels;
    return t;
}

rw_texture* rw_texture_get(const char* name) {
    if (name == nullptr) {
        rw_error_set(RW_ERROR_NO_OBJECT);
        return nullptr;
    }
    if (rw_texture* t = rw_texture_find(name)) {
        // A texture still waiting is read now. If that reading fails, the texture stays registered
        // with no pixels and null is returned.
        if (rw_texture_waiting(t)) rw_texture_read_waiting(t);
        return t->pixels != nullptr ? t : nullptr;
    }
    if (rw_kit.hooks.read_image == nullptr) {
        rw_error_set(RW_ERROR_NOT_FOUND);
        return nullptr;
    }
    // The image may be the one a mask was just made from, handed over by read_image.
    image_record* image = read_image(name, rw_option_get(RW_OPTION_READ_MODE));
    if (image == nullptr) return nullptr;
    rw_texture* t = rw_texture_from_image(name, image);
    rw_image_destroy(image);
    return t;
}

rw_texture* rw_texture_get_later(const char* name) {
    if (name == nullptr) {
        rw_error_set(RW_ERROR_NO_OBJECT);
        return nullptr;
    }
    // A texture already known is returned as it stands: it may still be waiting, already read, or
    // left without pixels by a failed read.
    if (rw_texture* t = rw_texture_find(name)) return t;
    if (rw_kit.hooks.read_image == nullptr) {
        rw_error_set(RW_ERROR_NOT_FOUND);
        return nullptr;
    }
    auto* source = new rw_texture_source{};
    source->name = name;
    source->state = current_reading();
    source->palette = rw_kit.palette;
    source->usable = rw_kit.usable;
    // Registered at once with no pixels; its reading waits in source until it is drawn or asked
    // for.
    rw_texture* t = new_texture(name, source->state);
    t->source = source;
    return t;
}

bool rw_texture_waiting(const rw_texture* t) { return t != nullptr && t->source != nullptr; }

bool rw_texture_read_now(rw_texture* t) {
    if (!rw_texture_waiting(t)) return t != nullptr;
    // source is taken into a unique_ptr and cleared first. That frees it on every return and means
    // a failed read is never retried.
    std::unique_ptr<rw_texture_source> source(t->source);
    t->source = nullptr;
    if (rw_kit.hooks.read_image == nullptr) {
        rw_error_set(RW_ERROR_NOT_FOUND);
        return false;
    }
    image_record* image = read_image(source->name.c_str(), source->state.read_mode);
    if (image == nullptr) return false;
    // Matched against what was in force when the texture was asked for, as if read then.
    rw_device_swap_matching(source->palette, source->usable);
    int32_t frames = 0;
    t->pixels = match_image(image, source->state, &frames);
    rw_device_swap_matching(source->palette, source->usable);
    rw_image_destroy(image);
    if (t->pixels == nullptr) return false;
    t->frames = frames;
    return true;
}

void rw_texture_read_waiting(rw_texture* t) {
    // A hook, if set, takes over the reading; nothing reports whether the texture got its pixels.
    if (rw_kit.hooks.read_waiting != nullptr) rw_kit.hooks.read_waiting(t);
    else rw_texture_read_now(t);
}

void rw_textures_free() {
    for (rw_texture* t : rw_kit.textures) {
        std::free(t->pixels);
        delete t->source;
        delete t;
    }
    rw_kit.textures.clear();
    // The kept image and the mask cache are emptied along with the textures.
    drop_kept_image();
    for (auto& [name, mask] : g_masks) rw_image_destroy(mask);
    g_masks.clear();
}

// A null texture counts as having 0 frames and frame 0.
int32_t rw_texture_frame_count(const rw_texture* t) { return t ? t->frames : 0; }
int32_t rw_texture_get_frame(const rw_texture* t) { return t ? t->frame : 0; }

void rw_texture_set_frame(rw_texture* t, int32_t frame) {
    // An out-of-range frame is ignored.
    if (t != nullptr && frame >= 0 && frame < t->frames) t->frame = frame;
}

void rw_texture_next_frame(rw_texture* t) {
    if (t == nullptr || t->frames <= 0) return;
    // The double modulo wraps negative steps too. With 5 frames, frame 1 and step -3: (1 - 3) % 5
    // = -2, and (-2 + 5) % 5 = 3.
    t->frame = ((t->frame + t->frame_step) % t->frames + t->frames) % t->frames;
}

// Any step is kept, including 0, which holds the frame, and negative steps, which run backwards.
void rw_texture_set_frame_step(rw_texture* t, int32_t step) {
    if (t != nullptr) t->frame_step = step;
}

image_record* rw_raster_read_mask(const char* name) {
    if (name == nullptr || rw_kit.hooks.read_image == nullptr) {
        // The error tells which is missing: the name or the reading hook.
        rw_error_set(name == nullptr ? RW_ERROR_NO_OBJECT : RW_ERROR_NOT_FOUND);
        return nullptr;
    }
    for (const auto& [made, mask] : g_masks)
        if (made == name) {
            image_record* copy = copy_of(mask);
            if (copy == nullptr) rw_error_set(RW_ERROR_MEMORY);
            return copy;
        }
    image_record* image = read_image(name, MASK_READ_MODE);
    if (image == nullptr) return nullptr;
    // Converted to the device's 8-bit depth: one byte a texel, 0 where the mask is black.
    int32_t w = image->width, h = image->height;
    image_record* mask = rw_image_create();
    // Only 8-bit and 24-bit images are accepted. An allocation failure is reported with the same
    // depth error.
    if (mask == nullptr || (image->depth != 24 && image->depth != 8) || !rw_image_allocate(mask, w, h, 8)) {
        rw_image_destroy(mask);
        rw_image_destroy(image);
        rw_error_set(RW_ERROR_MASK_DEPTH);
        return nullptr;
    }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // An image already of the texture size keeps its palette indices: look the colour up.
            const uint8_t* row = image->pixels + static_cast<size_t>(y) * image->stride;
            const uint8_t* p = image->depth == 24 ? row + 3 * x : image->palette + 3 * row[x];
            // A texel is kept where its channels sum to at least 96: (32, 32, 32) gives 1, and
            // (40, 30, 20), which sums to 90, gives 0.
            mask->pixels[static_cast<size_t>(y) * mask->stride + x] = (p[0] + p[1] + p[2]) >= 96 ? 1 : 0;
        }
    drop_kept_image();
    // The source image is kept for the next read_image with this name and MASK_READ_MODE.
    g_kept = {name, MASK_READ_MODE, image};
    // If the copy fails, the mask is still returned but not cached.
    if (image_record* kept = copy_of(mask)) g_masks.emplace_back(name, kept);
    return mask;
}

bool rw_texture_apply_mask(rw_texture* t, const image_record* mask) {
    // A mask changes the texels: they are read first.
    if (rw_texture_waiting(t)) rw_texture_read_waiting(t);
    // A waiting texture whose reading failed has no pixels and is refused here. The mask must be
    // 8-bit and exactly as wide as the texture.
    if (t == nullptr || t->pixels == nullptr || mask == nullptr || mask->depth != 8 || mask->width != t->size) {
        rw_error_set(RW_ERROR_NO_OBJECT);
        return false;
    }
    int32_t rows = t->size * t->frames;
    for (int32_t y = 0; y < rows; ++y) {
        // Mask rows wrap, so a mask one frame tall covers every frame. With size 64, texel row 130
        // uses mask row 2.
        const uint8_t* m = mask->pixels + static_cast<size_t>(y % mask->height) * mask->stride;
        uint8_t* row = t->pixels + static_cast<size_t>(y) * t->size;
        for (int32_t x = 0; x < t->size; ++x)
            if (m[x] == 0) row[x] = 0;
    }
    // Texels set to 0 above are skipped when a masked texture is drawn.
    t->masked = 1;
    return true;
}
