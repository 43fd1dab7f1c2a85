// Cameras with their own rasters: viewports, view windows, clipping distances and orientation.
#include "kit3d/internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Each side must be 1 to 4096, or the call fails with RW_ERROR_NO_OBJECT. The byte count is
// computed in size_t, so the largest raster, 4096 × 4096 = 16,777,216 bytes, cannot overflow int.
rw_camera* rw_camera_create(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        rw_error_set(RW_ERROR_NO_OBJECT);
        return nullptr;
    }
    auto* c = new rw_camera{};
    c->bg_match = {-1, 0};
    c->raster.width = width;
    c->raster.height = height;
    // One byte per pixel with rows packed: the clear and coverage code find row y at pixels + y ×
    // stride.
    c->raster.stride = width;
    // calloc zero-fills, so a new raster holds entry 0 everywhere until the first clear.
    c->raster.pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(width) * height, 1));
    if (c->raster.pixels == nullptr) {
        delete c;
        rw_error_set(RW_ERROR_MEMORY);
        return nullptr;
    }
    // The viewport starts as the whole raster. A window of 1 by 0.75 maps x/d from -1 to 1 across
    // the viewport's width and y/d from -0.75 to 0.75 down its height.
    c->vp_w = width, c->vp_h = height;
    c->window_w = 1.0f, c->window_h = 0.75f;
    c->near_clip = 0.1f, c->far_clip = 1000.0f;
    rw_matrix_identity(&c->orientation);
    return c;
}

void rw_camera_destroy(rw_camera* c) {
    if (c == nullptr) return;
    // Dropped as current so a later rw_camera_begin_update on another camera is not refused by a
    // freed pointer.
    if (rw_kit.current_camera == c) rw_kit.current_camera = nullptr;
    std::free(c->raster.pixels);
    delete c;
}

void rw_camera_set_far_clip(rw_camera* c, float d) { c->far_clip = d; }
// The floor keeps d in rw_camera_project at 1e-4 or more, so the divide there never reaches zero;
// the far distance is stored as given.
void rw_camera_set_near_clip(rw_camera* c, float d) { c->near_clip = d > 1e-4f ? d : 1e-4f; }
float rw_camera_far_clip(const rw_camera* c) { return c->far_clip; }

void rw_camera_set_background(rw_camera* c, float r, float g, float b) {
    c->background_set = true;
    c->bg_r = r, c->bg_g = g, c->bg_b = b;
    // The colour is matched once here; rw_camera_clear only looks up the entry through bg_match.
    rw_colour_match_now(c->bg_match, r, g, b);
}

void rw_camera_tilt(rw_camera* c, float degrees) {
    // About the camera's own x axis: acts first on camera-space directions.
    rw_matrix_rotate(&c->orientation, 1.0f, 0.0f, 0.0f, degrees, RW_PRECONCAT);
}

void rw_camera_reset(rw_camera* c) { rw_matrix_identity(&c->orientation); }

void rw_camera_set_viewport(rw_camera* c, int32_t x, int32_t y, int32_t w, int32_t h) {
    // Kept inside the raster, so drawing never leaves the camera's own pixels.
    x = std::clamp(x, 0, c->raster.width);
    // For example, on a 320 × 200 raster, (300, 10, 100, 50) keeps x = 300 and y = 10, while the
    // width is cut to 320 − 300 = 20.
    y = std::clamp(y, 0, c->raster.height);
    c->vp_x = x, c->vp_y = y;
    c->vp_w = std::clamp(w, 0, c->raster.width - x);
    c->vp_h = std::clamp(h, 0, c->raster.height - y);
}

void rw_camera_set_view_window(rw_camera* c, float w, float h) {
    c->window_w = w > 1e-6f ? w : 1e-6f;
    c->window_h = h > 1e-6f ? h : 1e-6f;
}

void rw_camera_set_view_offset(rw_camera* c, float x, float y) { c->offset_x = x, c->offset_y = y; }

void rw_camera_rotate(rw_camera* c, const rw_matrix* m) {
    rw_matrix r = *m;
    // Only the rotation of m is used. The camera's position is lifted out and put back, so the
    // camera turns in place instead of being swung about the world origin.
    r.m[3][0] = r.m[3][1] = r.m[3][2] = 0.0f;
    rw_vec3 position{c->orientation.m[3][0], c->orientation.m[3][1], c->orientation.m[3][2]};
    c->orientation.m[3][0] = c->orientation.m[3][1] = c->orientation.m[3][2] = 0.0f;
    rw_matrix_multiply(&c->orientation, &c->orientation, &r);
    c->orientation.m[3][0] = position.x, c->orientation.m[3][1] = position.y, c->orientation.m[3][2] = position.z;
}

void rw_camera_move(rw_camera* c, float x, float y, float z) {
    // Adds to the translation row, so the move is in world axes whatever the camera's rotation.
    c->orientation.m[3][0] += x, c->orientation.m[3][1] += y, c->orientation.m[3][2] += z;
}

const rw_matrix* rw_camera_matrix(const rw_camera* c) { return &c->orientation; }

// Only one camera may be updating at a time. Beginning again on the current camera succeeds, but
// any other camera is refused with RW_ERROR_NO_CAMERA until the current one ends.
bool rw_camera_begin_update(rw_camera* c) {
    if (c == nullptr || (rw_kit.current_camera != nullptr && rw_kit.current_camera != c)) {
        rw_error_set(RW_ERROR_NO_CAMERA);
        return false;
    }
    c->updating = true;
    rw_kit.current_camera = c;
    return true;
}

// Fails unless this camera is between a begin and an end; current is cleared only if it still
// points here.
bool rw_camera_end_update(rw_camera* c) {
    if (c == nullptr || !c->updating) {
        rw_error_set(RW_ERROR_NO_CAMERA);
        return false;
    }
    c->updating = false;
    if (rw_kit.current_camera == c) rw_kit.current_camera = nullptr;
    return true;
}

bool rw_camera_clear(rw_camera* c) {
    if (c == nullptr) {
        rw_error_set(RW_ERROR_NO_CAMERA);
        return false;
    }
    // Uses the camera's own background when one was set, and the kit's device colour otherwise.
    uint8_t entry = c->background_set
                        ? rw_colour_entry(c->bg_match, c->bg_r, c->bg_g, c->bg_b)
                        : rw_colour_entry(rw_kit.device_match, rw_kit.device_r, rw_kit.device_g, rw_kit.device_b);
    for (int32_t y = c->vp_y; y < c->vp_y + c->vp_h; ++y) {
        uint8_t* row = c->raster.pixels + static_cast<size_t>(y) * c->raster.stride;
        // Without coverage, the full width of the viewport in each row is filled.
        if (!c->covered) {
            std::memset(row + c->vp_x, entry, static_cast<size_t>(c->vp_w));
            continue;
        }
        // cover_first holds one more entry than there are raster rows, and the viewport lies
        // within the raster, so index y + 1 is always present.
        for (int32_t k = c->cover_first[static_cast<size_t>(y)]; k < c->cover_first[static_cast<size_t>(y) + 1]; ++k) {
            const int32_t from = std::max<int32_t>(c->cover_spans[static_cast<size_t>(2 * k)], c->vp_x);
            // Each span is cut to the viewport. For example, span [10, 300) with vp_x = 20 and
            // vp_w = 100 fills [20, 120).
            const int32_t to = std::min<int32_t>(c->cover_spans[static_cast<size_t>(2 * k + 1)], c->vp_x + c->vp_w);
            if (from < to) std::memset(row + from, entry, static_cast<size_t>(to - from));
        }
    }
    return true;
}

// row_first works like a compressed row index: row y's spans are k = row_first[y] to
// row_first[y+1] − 1, with span k being [spans[2k], spans[2k+1]). A null for either pointer turns
// coverage off, so clears fill the whole viewport again.
void rw_camera_set_coverage(rw_camera* c, const int32_t* row_first, const int16_t* spans, int32_t rows) {
    if (c == nullptr) return;
    c->covered = row_first != nullptr && spans != nullptr;
    c->cover_first.clear();
    c->cover_spans.clear();
    if (!c->covered) return;
    // Rows the caller did not describe show nothing; intervals are kept inside the raster.
    const int32_t height = c->raster.height, width = c->raster.width;
    c->cover_first.reserve(static_cast<size_t>(height) + 1);
    for (int32_t y = 0; y < height; ++y) {
        // This row's start is recorded before the rows test, so a row past `rows` gets an empty
        // range and is never cleared.
        c->cover_first.push_back(static_cast<int32_t>(c->cover_spans.size() / 2));
        if (y >= rows) continue;
        for (int32_t k = row_first[y]; k < row_first[y + 1]; ++k) {
            const int16_t from = static_cast<int16_t>(std::clamp<int32_t>(spans[2 * k], 0, width));
            const int16_t to = static_cast<int16_t>(std::clamp<int32_t>(spans[2 * k + 1], 0, width));
            if (from >= to) continue;
            // A span is joined only if it lies in the same row as the last kept span and starts at
            // or before that span's end. For example, with [10, 20) kept, [15, 30) gives [10, 30),
            // [20, 25) gives [10, 25), and [5, 8) gives [5, 20).
            if (!c->cover_spans.empty() && c->cover_first.back() < static_cast<int32_t>(c->cover_spans.size() / 2) &&
                from <= c->cover_spans.back()) {
                // Touching, overlapping or out of order: joined, which can only show more.
                int16_t& first = c->cover_spans[c->cover_spans.size() - 2];
                first = std::min(first, from);
                c->cover_spans.back() = std::max(c->cover_spans.back(), to);
                continue;
            }
            c->cover_spans.push_back(from);
            c->cover_spans.push_back(to);
        }
    }
    // This closing entry gives the last row its end, so cover_first ends up with height + 1
    // entries.
    c->cover_first.push_back(static_cast<int32_t>(c->cover_spans.size() / 2));
}

rw_camera* rw_camera_current() { return rw_kit.current_camera; }
rw_raster* rw_camera_raster(rw_camera* c) { return c ? &c->raster : nullptr; }
uint8_t* rw_raster_pixels(rw_raster* r) { return r ? r->pixels : nullptr; }

// The camera looks down −z. `!(d >= near_clip)` also rejects NaN, and nothing beyond the far
// distance is tested. For example, with a 320 × 200 viewport at 0,0, a 1 × 0.75 window, no offset
// and p = (0.5, 0, −1), sx = (1 + 0.5) × 0.5 × 320 = 240 and sy = 100.
bool rw_camera_project(const rw_camera* c, rw_vec3 p, float* sx, float* sy) {
    float d = -p.z;
    if (!(d >= c->near_clip)) return false;
    *sx = c->vp_x + (1.0f + (p.x / d - c->offset_x) / c->window_w) * 0.5f * c->vp_w;
    *sy = c->vp_y + (1.0f - (p.y / d - c->offset_y) / c->window_h) * 0.5f * c->vp_h;
    return std::isfinite(*sx) && std::isfinite(*sy);
}
