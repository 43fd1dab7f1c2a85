// Drawing clumps into the current camera: transform, cull, light, clip, sort and scan-convert.
#include "kit3d/internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

struct clip_vertex {
    float x, y, z;   // camera space
    float u, v;
    float level;
};

struct screen_vertex {
    float x, y;      // raster position
    float iz;        // 1 / distance (1 with affine texturing)
    float uz, vz;    // texel coordinates, divided by the distance when perspective-correct
    float level;
};

// A vertex's place on the raster and its texel coordinates, plain and divided by the distance,
// with whether they are finite numbers (without and with the division).
struct projected_vertex {
    float x, y, inv;
    float u, v, uz, vz;
    bool finite, finite_perspective;
};

struct draw_poly {
    float key;           // distance of the ordering point; drawn far to near
    int32_t first, count;
    rw_material* material;
    uint8_t entry;       // the lit colour for untextured polygons
    int32_t order;
};

using quad = float __attribute__((vector_size(16)));
using quad_mask = int32_t __attribute__((vector_size(16)));

struct render_state {
    rw_camera* camera;
    rw_matrix view;
    rw_vec3 light_dir[8];
    float light_bright[8];
    int light_count;
    float planes[6][4];   // a x + b y + c z + d >= 0 inside
    quad plane_a[2], plane_b[2], plane_c[2], plane_d[2];   // the same, four planes a quad; spare lanes 0
    std::vector<screen_vertex> verts;   // the first vert_count in use, the rest room kept
    size_t vert_count;
    std::vector<draw_poly> polys;
    std::vector<rw_vec3> cam;
    std::vector<uint8_t> outside;   // per vertex of the clump being gathered: a bit per plane
    std::vector<projected_vertex> projected;   // per vertex inside every plane: its place on the raster
    std::vector<float> vertex_level;
    std::vector<uint32_t> sort_keys, sort_index;   // the sort's keys and places, twice over
    std::vector<draw_poly> sorted_polys;
};

render_state g_render;
rw_material g_default_material{0.6f, 0.6f, 0.6f, 1.0f, 0.0f, 0.0f, 1.0f, nullptr, RW_TEXTURE_LIT, 0, RW_SOLID,
                               RW_FACET, 1 << 30, -1, 0};

constexpr int g_bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

void set_planes(const rw_camera* c) {
    const float ox = c->offset_x, oy = c->offset_y, ww = c->window_w, wh = c->window_h;
    float p[6][4] = {
        {0, 0, -1, -c->near_clip},        // near
        {0, 0, 1, c->far_clip},           // far
        {1, 0, ox - ww, 0},               // left
        {-1, 0, -(ox + ww), 0},           // right
        {0, 1, oy - wh, 0},               // bottom
        {0, -1, -(oy + wh), 0},           // top
    };
    std::memcpy(g_render.planes, p, sizeof p);
    for (int i = 0; i < 8; ++i) {
        const float* pl = i < 6 ? p[i] : nullptr;
        g_render.plane_a[i / 4][i % 4] = pl ? pl[0] : 0.0f;
        g_render.plane_b[i / 4][i % 4] = pl ? pl[1] : 0.0f;
        g_render.plane_c[i / 4][i % 4] = pl ? pl[2] : 0.0f;
        g_render.plane_d[i / 4][i % 4] = pl ? pl[3] : 0.0f;
    }
}

float plane_distance(const float* pl, float x, float y, float z) { return pl[0] * x + pl[1] * y + pl[2] * z + pl[3]; }

// Bit p set when the point lies outside plane p, by the test the clipping makes: each lane
// sums as plane_distance does, four planes at a time.
uint8_t outside_planes(const rw_vec3& v) {
    constexpr quad_mask weight[2] = {{1, 2, 4, 8}, {16, 32, 0, 0}};
    quad_mask bits = {0, 0, 0, 0};
    for (int k = 0; k < 2; ++k) {
        quad d = g_render.plane_a[k] * v.x + g_render.plane_b[k] * v.y + g_render.plane_c[k] * v.z + g_render.plane_d[k];
        bits |= (d < 0.0f) & weight[k];
    }
    return static_cast<uint8_t>(bits[0] | bits[1] | bits[2] | bits[3]);
}

// Where an edge whose ends lie at distances da and db from a plane meets it. Each value is
// weighed from both ends at once, (a db - b da) / (db - da): swapping the ends negates the top
// and the bottom of that, which leaves the quotient the same to the last bit, so polygons that
// share an edge, whichever way each runs along it, cut it at the same point and their cut edges
// meet. That holds only with each product rounded on its own: the build forbids fusing a
// multiply into the subtraction, which would round one product and not the other.
clip_vertex plane_crossing(const clip_vertex& a, float da, const clip_vertex& b, float db) {
    const float inv = 1.0f / (db - da);
    auto at = [&](float va, float vb) { return (va * db - vb * da) * inv; };
    return {at(a.x, b.x), at(a.y, b.y), at(a.z, b.z), at(a.u, b.u), at(a.v, b.v), at(a.level, b.level)};
}

// Sutherland-Hodgman against the six planes; the result replaces in.
int clip_polygon(clip_vertex* in, int n, clip_vertex* scratch) {
    clip_vertex* src = in;
    clip_vertex* dst = scratch;
    for (int p = 0; p < 6 && n >= 3; ++p) {
        const float* pl = g_render.planes[p];
        int m = 0;
        bool all_in = true;
        for (int i = 0; i < n; ++i)
            if (plane_distance(pl, src[i].x, src[i].y, src[i].z) < 0.0f) {
                all_in = false;
                break;
            }
        if (all_in) continue;
        for (int i = 0; i < n; ++i) {
            const clip_vertex& a = src[i];
            const clip_vertex& b = src[i + 1 < n ? i + 1 : 0];
            float da = plane_distance(pl, a.x, a.y, a.z), db = plane_distance(pl, b.x, b.y, b.z);
            if (da >= 0.0f) dst[m++] = a;
            if ((da >= 0.0f) != (db >= 0.0f)) dst[m++] = plane_crossing(a, da, b, db);
        }
        std::swap(src, dst);
        n = m;
    }
    if (src != in) std::memcpy(in, src, sizeof(clip_vertex) * static_cast<size_t>(std::max(n, 0)));
    return n;
}

// Kept inside [lo, hi] before any conversion to an integer; NaN goes to lo.
float bounded(float v, float lo, float hi) {
    v = v > lo ? v : lo;   // written so that it compiles to one max and one min
    return v < hi ? v : hi;
}

uint8_t level_of(float intensity) {
    int i = static_cast<int>(bounded(intensity * 4096.0f, 0.0f, RW_SHADING_TABLE_SIZE - 1));
    return rw_kit.draw_shading[i];
}

float intensity_of(const rw_material* m, rw_vec3 n) {
    float sum = 0.0f;
    for (int i = 0; i < g_render.light_count; ++i) {
        float d = -(n.x * g_render.light_dir[i].x + n.y * g_render.light_dir[i].y + n.z * g_render.light_dir[i].z);
        if (d > 0.0f) sum += d * g_render.light_bright[i];
    }
    return m->ambient + m->diffuse * sum;
}

// ---- Scan conversion -------------------------------------------------------------------------

struct span_edge {
    float x, iz, uz, vz, level;
};

struct fill_params {
    uint8_t* pixels;
    int32_t stride;
    int32_t x0, x1, y0, y1;     // viewport, half-open
    const uint8_t* texels;      // frame start, or null
    int32_t tex_size, tex_shift;
    bool masked, perspective, lit, filter;
    int32_t opacity16;          // 16 draws every pixel
    uint8_t entry;
    const uint8_t* colour;
    // The raster's parts that show (rw_camera_set_coverage), or null for all of it.
    const int32_t* cover_first;
    const int16_t* cover_spans;
};

// Whether runs of a row, met from left to right, touch a part of the row that shows.
struct shown_runs {
    const int16_t* at;    // the next interval that may still be met
    const int16_t* end;
    bool operator()(int32_t x, int32_t n) {
        while (at != end && at[1] <= x) at += 2;
        return at != end && at[0] < x + n;
    }
};

struct every_run {
    bool operator()(int32_t, int32_t) const { return true; }
};

// The entries a palette entry becomes when lit at the level nearest lv.
const uint8_t* shade_row(const fill_params& f, float lv) {
    int level = std::clamp(static_cast<int>(lv + 0.5f), 0, RW_SHADE_LEVELS - 1);
    return f.colour + level * 256;
}

// floor(q) without a library call: past 2^23 a float holds no fraction (NaN stays NaN).
float floor_of(float q) {
    if (!(std::fabs(q) < 8388608.0f)) return q;
    const float t = static_cast<float>(static_cast<int32_t>(q));   // toward zero
    return t > q ? t - 1.0f : t;
}

// ceil(q) as a whole number, for the raster's rows and columns: past 2^23 a float holds no
// fraction, and there (and for NaN) the library's answer is taken.
int32_t ceil_to_int(float q) {
    if (!(std::fabs(q) < 8388608.0f)) return static_cast<int32_t>(std::ceil(q));
    const int32_t t = static_cast<int32_t>(q);   // toward zero
    return static_cast<float>(t) < q ? t + 1 : t;
}

// A 16.16 texel position or step from its value times 65536; the bounds keep absurd coordinates
// of a broken model inside 32-bit steps (2^26 is a step of 1024 texels a pixel), and NaN goes to
// the lower one.
int32_t texel_fixed(float v) {
    constexpr float limit = 67108864.0f;
    v = v > -limit ? v : -limit;
    v = v < limit ? v : limit;
    return static_cast<int32_t>(v);
}

// A span's texel coordinates (divided by the distance when perspective-correct) at its first
// pixel, and their change per pixel.
struct texel_walk {
    float iz, uz, vz;
    float d_iz, d_uz, d_vz;
};

// Walks a span in runs of 16 pixels. Perspective-correct texturing divides once per run end and
// hands that division on to the next run; each run is drawn by draw(x, n, U, V, dU, dV) with
// affine 16.16 texel steps, the start wrapped near the origin so the steps keep their precision.
// Runs that do not show (shown(x, n) false) are stepped over, their walk kept as if drawn, so
// the runs that show get the texels they would have had.
template <bool Perspective, typename Shown, typename Draw>
void texel_runs(const fill_params& f, int32_t xs, int32_t xe, texel_walk w, Shown&& shown, Draw&& draw) {
    const float size = static_cast<float>(f.tex_size), inv_size = 1.0f / size;   // a power of two: exact
    float u0 = w.uz, v0 = w.vz;
    if constexpr (Perspective) {
        float z0 = 1.0f / w.iz;
        u0 = w.uz * z0, v0 = w.vz * z0;
    }
    bool stepped = false;   // u0 and v0 are behind: runs were stepped over since they were found
    for (int32_t x = xs; x < xe;) {
        const int32_t run = std::min<int32_t>(16, xe - x);
        const float n = static_cast<float>(run);
        if (!shown(x, run)) {
            w.iz += w.d_iz * n, w.uz += w.d_uz * n, w.vz += w.d_vz * n;
            stepped = true;
            x += run;
            continue;
        }
        if (stepped) {
            // Found again as the run before would have handed them on.
            u0 = w.uz, v0 = w.vz;
            if constexpr (Perspective) {
                float z0 = 1.0f / w.iz;
                u0 = w.uz * z0, v0 = w.vz * z0;
            }
            stepped = false;
        }
        w.iz += w.d_iz * n, w.uz += w.d_uz * n, w.vz += w.d_vz * n;
        float u1 = w.uz, v1 = w.vz;
        if constexpr (Perspective) {
            float z1 = 1.0f / w.iz;
            u1 = w.uz * z1, v1 = w.vz * z1;
        }
        // The start's wrap, then its fixed-point place and the steps, one value at a time: in
        // vector lanes they would take fewer instructions but longer, as moving values into lanes
        // and out again lengthens the chain each run waits on.
        const float wu = floor_of(u0 * inv_size) * size, wv = floor_of(v0 * inv_size) * size;
        draw(x, run, texel_fixed((u0 - wu) * 65536.0f), texel_fixed((v0 - wv) * 65536.0f), texel_fixed((u1 - u0) * 65536.0f / n),
             texel_fixed((v1 - v0) * 65536.0f / n));
        x += run;
        u0 = u1, v0 = v1;
    }
}

using lanes = uint32_t __attribute__((vector_size(16)));

// What every run of a span's texels shares, read once a span: the pixels a run writes are
// bytes, which the compiler must take to overwrite anything, the fill's settings included.
struct texel_source {
    const uint8_t* texels;
    const uint8_t* shade;
    uint32_t mask, row_mask;   // a texel column, and a texel row scaled by the row length
    int32_t shift;
    lanes nudge;               // filtering's moves across for the four lanes of the first run
    uint32_t nudge_down;       // and down
};

// Texels with nothing to decide per pixel: wholly opaque and, when Shade, under one light level
// whose shade row is given. Filtering moves every other texel position half a texel across, as
// the pixel's column and row alternate, and every odd row half a texel down. n is at most 16;
// runs start 16 pixels apart, so the columns' alternation is the same for each.
template <bool Shade, bool Masked, bool Filter>
[[gnu::always_inline]] inline void plain_texels(const texel_source& s, uint8_t* out, int32_t n, int32_t U, int32_t V,
                                                int32_t dU, int32_t dV) {
    // Only the texel bits of U and V count, and those survive arithmetic modulo 2^32, so each
    // pixel's position is the start plus i steps; V is kept scaled by the row length (at most
    // 2^8), so its texel row lands where the index needs it. The indices are worked out
    // together, four at a time.
    uint32_t u = static_cast<uint32_t>(U), v = static_cast<uint32_t>(V);
    lanes nudge = {0, 0, 0, 0};
    if constexpr (Filter) {
        nudge = s.nudge;
        v += s.nudge_down;
    }
    v <<= s.shift;
    const uint32_t du = static_cast<uint32_t>(dU), dv = static_cast<uint32_t>(dV) << s.shift;
    lanes uu = lanes{u, u + du, u + 2 * du, u + 3 * du} + nudge, vv = {v, v + dv, v + 2 * dv, v + 3 * dv};
    alignas(16) uint32_t index[16];
    auto find = [&](int32_t count) {   // the first count indices, rounded up to four
        for (int k = 0; k < count; k += 4, uu += 4 * du, vv += 4 * dv) {
            lanes i = ((vv >> 16) & s.row_mask) | ((uu >> 16) & s.mask);
            std::memcpy(index + k, &i, sizeof i);
        }
    };
    const uint8_t* texels = s.texels;
    auto put = [&](int32_t i) {
        uint8_t t = texels[index[i]];
        if constexpr (Masked) {
            if (t == 0) return;
        }
        if constexpr (Shade) t = s.shade[t];
        out[i] = t;
    };
    if (n == 16) {   // every run but a span's last: a fixed count the compiler lays out whole
        find(16);
        for (int32_t i = 0; i < 16; ++i) put(i);
    } else {
        find(n);
        for (int32_t i = 0; i < n; ++i) put(i);
    }
}

template <bool Perspective, bool Shade, bool Masked, bool Filter, typename Shown>
void plain_span(const fill_params& f, uint8_t* row, int32_t y, int32_t xs, int32_t xe, const texel_walk& w,
                const uint8_t* shade, Shown&& shown) {
    texel_source s;
    s.texels = f.texels;
    s.shade = shade;
    s.mask = static_cast<uint32_t>(f.tex_size - 1);
    s.shift = f.tex_shift;
    s.row_mask = s.mask << s.shift;
    const uint32_t first = static_cast<uint32_t>((xs ^ y) & 1) << 15, second = first ^ 0x8000u;
    s.nudge = lanes{first, second, first, second};
    s.nudge_down = static_cast<uint32_t>(y & 1) << 15;
    texel_runs<Perspective>(f, xs, xe, w, shown, [&](int32_t x, int32_t n, int32_t U, int32_t V, int32_t dU, int32_t dV) {
        plain_texels<Shade, Masked, Filter>(s, row + x, n, U, V, dU, dV);
    });
}

template <bool Perspective, bool Filter, typename Shown>
void plain_span_of(const fill_params& f, uint8_t* row, int32_t y, int32_t xs, int32_t xe, const texel_walk& w,
                   const uint8_t* shade, Shown&& shown) {
    if (f.lit && f.masked) plain_span<Perspective, true, true, Filter>(f, row, y, xs, xe, w, shade, shown);
    else if (f.lit) plain_span<Perspective, true, false, Filter>(f, row, y, xs, xe, w, shade, shown);
    else if (f.masked) plain_span<Perspective, false, true, Filter>(f, row, y, xs, xe, w, shade, shown);
    else plain_span<Perspective, false, false, Filter>(f, row, y, xs, xe, w, shade, shown);
}

template <bool Textured, bool Perspective>
void draw_span(const fill_params& f, int32_t y, const span_edge& l, const span_edge& r) {
    int32_t xs = ceil_to_int(l.x - 0.5f);
    int32_t xe = ceil_to_int(r.x - 0.5f);
    xs = std::max(xs, f.x0);
    xe = std::min(xe, f.x1);
    if (xs >= xe) return;
    float width = r.x - l.x;
    float inv = width > 1e-6f ? 1.0f / width : 0.0f;
    float t0 = (static_cast<float>(xs) + 0.5f - l.x);
    float d_iz = (r.iz - l.iz) * inv, d_uz = (r.uz - l.uz) * inv, d_vz = (r.vz - l.vz) * inv,
          d_lv = (r.level - l.level) * inv;
    float iz = l.iz + d_iz * t0, uz = l.uz + d_uz * t0, vz = l.vz + d_vz * t0, lv = l.level + d_lv * t0;
    uint8_t* row = f.pixels + static_cast<size_t>(y) * f.stride;
    const int* bayer = g_bayer[y & 3];
    const bool opaque = f.opacity16 >= 16;
    const bool even_light = d_lv == 0.0f;   // facet lighting: one shade row for the whole span
    // The row's parts that show: pixels worked out each on its own are drawn there only, and
    // texel runs that meet none of them are stepped over.
    const int16_t *shows = nullptr, *shows_end = nullptr;
    if (f.cover_first != nullptr) {
        shows = f.cover_spans + 2 * f.cover_first[y];
        shows_end = f.cover_spans + 2 * f.cover_first[y + 1];
        while (shows != shows_end && shows[1] <= xs) shows += 2;
        if (shows == shows_end || shows[0] >= xe) return;
        if (shows[0] <= xs && shows[1] >= xe) shows = shows_end = nullptr;   // all of the span shows
    }
    if constexpr (!Textured) {
        if (even_light) {
            const uint8_t c = shade_row(f, lv)[f.entry];
            auto fill = [&](int32_t from, int32_t to) {
                if (opaque) std::memset(row + from, c, static_cast<size_t>(to - from));
                else
                    for (int32_t x = from; x < to; ++x)
                        if (bayer[x & 3] < f.opacity16) row[x] = c;
            };
            if (shows == nullptr) fill(xs, xe);
            else
                for (const int16_t* s = shows; s != shows_end; s += 2)
                    if (std::max<int32_t>(s[0], xs) < std::min<int32_t>(s[1], xe))
                        fill(std::max<int32_t>(s[0], xs), std::min<int32_t>(s[1], xe));
            return;
        }
        for (int32_t x = xs; x < xe; ++x, lv += d_lv) {
            if (!opaque && bayer[x & 3] >= f.opacity16) continue;
            row[x] = shade_row(f, lv)[f.entry];
        }
        return;
    } else {
        const texel_walk w{iz, uz, vz, d_iz, d_uz, d_vz};
        if (opaque && (even_light || !f.lit)) {
            const uint8_t* shade = f.lit ? shade_row(f, lv) : nullptr;
            if (shows != nullptr) {
                if (f.filter) plain_span_of<Perspective, true>(f, row, y, xs, xe, w, shade, shown_runs{shows, shows_end});
                else plain_span_of<Perspective, false>(f, row, y, xs, xe, w, shade, shown_runs{shows, shows_end});
            } else if (f.filter) {
                plain_span_of<Perspective, true>(f, row, y, xs, xe, w, shade, every_run{});
            } else {
                plain_span_of<Perspective, false>(f, row, y, xs, xe, w, shade, every_run{});
            }
            return;
        }
        // Dithered opacity or light that changes along the span: decided pixel by pixel, the
        // light stepped from pixel to pixel, so all of the span is drawn.
        const int32_t mask = f.tex_size - 1;
        texel_runs<Perspective>(f, xs, xe, w, every_run{}, [&](int32_t x, int32_t n, int32_t U, int32_t V, int32_t dU, int32_t dV) {
            for (int32_t i = 0; i < n; ++i, ++x, U += dU, V += dV, lv += d_lv) {
                if (!opaque && bayer[x & 3] >= f.opacity16) continue;
                int32_t uu = U, vv = V;
                if (f.filter) {
                    uu += ((x ^ y) & 1) << 15;
                    vv += (y & 1) << 15;
                }
                uint8_t t = f.texels[(((vv >> 16) & mask) << f.tex_shift) + ((uu >> 16) & mask)];
                if (f.masked && t == 0) continue;
                if (f.lit) t = shade_row(f, lv)[t];
                row[x] = t;
            }
        });
    }
}

// Where an edge from its upper end a to its lower end b crosses a row's centre. Worked out from
// the upper end whichever way a polygon runs along the edge, the polygons on both sides of it
// find the same place to the last bit, so a pixel centre near it is filled by one of them and
// never left between the two.
template <bool Textured>
[[gnu::always_inline]] inline span_edge edge_crossing(const screen_vertex& a, const screen_vertex& b, float yc) {
    const float t = (yc - a.y) / (b.y - a.y);
    span_edge e{a.x + (b.x - a.x) * t, 0, 0, 0, a.level + (b.level - a.level) * t};
    if constexpr (Textured) e.iz = a.iz + (b.iz - a.iz) * t, e.uz = a.uz + (b.uz - a.uz) * t, e.vz = a.vz + (b.vz - a.vz) * t;
    return e;
}

// Whether p is an edge's upper end, q its lower: the ends of an edge in one order for every
// polygon that holds it.
[[gnu::always_inline]] inline bool upper_first(const screen_vertex& p, const screen_vertex& q) { return p.y <= q.y; }

template <bool Textured, bool Perspective>
void fill_polygon(const fill_params& f, const screen_vertex* v, int n) {
    float ymin = v[0].y, ymax = v[0].y;
    for (int i = 1; i < n; ++i) ymin = std::min(ymin, v[i].y), ymax = std::max(ymax, v[i].y);
    int32_t ys = std::max(ceil_to_int(ymin - 0.5f), f.y0);
    int32_t ye = std::min(ceil_to_int(ymax - 0.5f), f.y1);
    for (int32_t y = ys; y < ye; ++y) {
        if (f.cover_first != nullptr && f.cover_first[y] == f.cover_first[y + 1]) continue;   // the row shows nothing
        float yc = static_cast<float>(y) + 0.5f;
        span_edge l{1e30f, 0, 0, 0, 0}, r{-1e30f, 0, 0, 0, 0};
        for (int i = 0; i < n; ++i) {
            const screen_vertex& a = v[i];
            const screen_vertex& b = v[i + 1 < n ? i + 1 : 0];
            if ((a.y <= yc) == (b.y <= yc)) continue;   // the edge does not cross this row's centre
            const span_edge e = upper_first(a, b) ? edge_crossing<Textured>(a, b, yc) : edge_crossing<Textured>(b, a, yc);
            if (e.x < l.x) l = e;
            if (e.x > r.x) r = e;
        }
        if (l.x < r.x) draw_span<Textured, Perspective>(f, y, l, r);
    }
}

// A triangle as fill_polygon fills it, without its search for the edges a row crosses: a row
// through a triangle crosses two edges or none, told apart by the same tests, and the two meet
// in the same order, so every span is the one fill_polygon draws.
template <bool Textured, bool Perspective>
void fill_triangle(const fill_params& f, const screen_vertex* v) {
    float ymin = v[0].y, ymax = v[0].y;
    for (int i = 1; i < 3; ++i) ymin = std::min(ymin, v[i].y), ymax = std::max(ymax, v[i].y);
    int32_t ys = std::max(ceil_to_int(ymin - 0.5f), f.y0);
    int32_t ye = std::min(ceil_to_int(ymax - 0.5f), f.y1);
    // Edge i runs between v[i] and the next corner; its ends, upper first.
    const screen_vertex* upper[3];
    const screen_vertex* lower[3];
    for (int i = 0; i < 3; ++i) {
        const screen_vertex& p = v[i];
        const screen_vertex& q = v[i + 1 < 3 ? i + 1 : 0];
        const bool p_first = upper_first(p, q);
        upper[i] = p_first ? &p : &q;
        lower[i] = p_first ? &q : &p;
    }
    for (int32_t y = ys; y < ye; ++y) {
        if (f.cover_first != nullptr && f.cover_first[y] == f.cover_first[y + 1]) continue;   // the row shows nothing
        const float yc = static_cast<float>(y) + 0.5f;
        const bool below0 = v[0].y <= yc, below1 = v[1].y <= yc, below2 = v[2].y <= yc;
        int first, second;   // the crossed edges, edge i running from v[i] to the next corner
        if (below0 != below1) first = 0, second = below1 != below2 ? 1 : 2;
        else if (below1 != below2) first = 1, second = 2;
        else continue;
        const span_edge a = edge_crossing<Textured>(*upper[first], *lower[first], yc),
                        b = edge_crossing<Textured>(*upper[second], *lower[second], yc);
        if (b.x < a.x) draw_span<Textured, Perspective>(f, y, b, a);
        else if (a.x < b.x) draw_span<Textured, Perspective>(f, y, a, b);
    }
}

void put_pixel(const fill_params& f, int32_t x, int32_t y, uint8_t c) {
    if (x < f.x0 || x >= f.x1 || y < f.y0 || y >= f.y1) return;
    f.pixels[static_cast<size_t>(y) * f.stride + x] = c;
}

void draw_line(const fill_params& f, float ax, float ay, float bx, float by, uint8_t c) {
    float dx = bx - ax, dy = by - ay;
    int steps = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
    if (steps <= 0) steps = 1;
    if (steps > 8192) return;
    for (int i = 0; i <= steps; ++i) {
        float t = static_cast<float>(i) / steps;
        put_pixel(f, static_cast<int32_t>(std::floor(ax + dx * t)), static_cast<int32_t>(std::floor(ay + dy * t)), c);
    }
}

// ---- Gathering -------------------------------------------------------------------------------

void face_camera(rw_matrix& world, int32_t alignment, const rw_matrix& camera) {
    auto row = [&](int r) { return rw_vec3{world.m[r][0], world.m[r][1], world.m[r][2]}; };
    auto len = [](rw_vec3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); };
    auto cross = [](rw_vec3 a, rw_vec3 b) {
        return rw_vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    float sx = len(row(0)), sy = len(row(1)), sz = len(row(2));
    rw_vec3 x, y, z;
    if (alignment == RW_ALIGN_XYZ) {
        x = {camera.m[0][0], camera.m[0][1], camera.m[0][2]};
        y = {camera.m[1][0], camera.m[1][1], camera.m[1][2]};
        z = {camera.m[2][0], camera.m[2][1], camera.m[2][2]};
    } else {
        rw_vec3 to_eye{camera.m[3][0] - world.m[3][0], camera.m[3][1] - world.m[3][1], camera.m[3][2] - world.m[3][2]};
        if (alignment == RW_ALIGN_ZORIENTY) {
            y = rw_vector_normalize(row(1));
            x = rw_vector_normalize(cross(y, to_eye));
            if (len(x) == 0.0f) return;
            z = cross(x, y);
        } else {
            x = rw_vector_normalize(row(0));
            y = rw_vector_normalize(cross(to_eye, x));
            if (len(y) == 0.0f) return;
            z = cross(x, y);
        }
    }
    world.m[0][0] = x.x * sx, world.m[0][1] = x.y * sx, world.m[0][2] = x.z * sx;
    world.m[1][0] = y.x * sy, world.m[1][1] = y.y * sy, world.m[1][2] = y.z * sy;
    world.m[2][0] = z.x * sz, world.m[2][1] = z.y * sz, world.m[2][2] = z.z * sz;
}

bool box_outside(const rw_clump* c, const rw_matrix& mv, float scene_distance) {
    if (!c->box_valid) return true;
    bool beyond = scene_distance > 0.0f;
    int all_outside = 0x3f;   // planes every corner lies outside of
    for (int k = 0; k < 8; ++k) {
        rw_vec3 corner{(k & 1) ? c->box_hi.x : c->box_lo.x, (k & 2) ? c->box_hi.y : c->box_lo.y,
                       (k & 4) ? c->box_hi.z : c->box_lo.z};
        rw_vec3 p = rw_matrix_transform_point(&mv, corner);
        all_outside &= outside_planes(p);
        if (beyond && p.x * p.x + p.y * p.y + p.z * p.z <= scene_distance * scene_distance) beyond = false;
    }
    return beyond || all_outside != 0;
}

// Whether a solid polygon whose corners lie from raster row ymin to ymax puts a pixel down: some
// row centre between them inside the viewport, on a row that shows, as the filling finds them.
bool reaches_a_row(const rw_camera* cam, float ymin, float ymax) {
    if (!(std::isfinite(ymin) && std::isfinite(ymax))) return true;   // left to the later checks
    const int32_t ys = std::max(ceil_to_int(ymin - 0.5f), cam->vp_y);
    const int32_t ye = std::min(ceil_to_int(ymax - 0.5f), cam->vp_y + cam->vp_h);
    if (ys >= ye) return false;
    return !cam->covered || cam->cover_first[static_cast<size_t>(ys)] != cam->cover_first[static_cast<size_t>(ye)];
}

void gather_clump(rw_clump* c, const rw_matrix& parent_world, float scene_distance, int32_t& order) {
    rw_camera* cam = g_render.camera;
    rw_matrix world;
    rw_matrix_multiply(&world, &c->matrix, &parent_world);
    for (rw_clump* k = c->first_child; k != nullptr; k = k->next_sibling) gather_clump(k, world, scene_distance, order);
    if (c->alignment != RW_ALIGN_NONE && c->alignment != 0) face_camera(world, c->alignment, cam->orientation);
    rw_matrix mv;
    rw_matrix_multiply(&mv, &world, &g_render.view);
    clump_catch_up(c);
    if (c->polygons.empty() || box_outside(c, mv, scene_distance)) return;

    auto& camv = g_render.cam;
    auto& outside = g_render.outside;
    auto& projected = g_render.projected;
    const size_t vertex_count = c->vertices.size();
    camv.resize(vertex_count);
    outside.resize(vertex_count);
    projected.resize(vertex_count);
    const float size = static_cast<float>(rw_kit.texture_size);
    const float vp_x = static_cast<float>(cam->vp_x), vp_y = static_cast<float>(cam->vp_y);
    const float vp_w = static_cast<float>(cam->vp_w), vp_h = static_cast<float>(cam->vp_h);
    // A vertex inside every plane lands on the raster the same way in every polygon that holds
    // it, so it is projected once here; polygons that need clipping project their cut corners.
    auto project = [&](float x, float y, float z, float u, float v, projected_vertex& out) {
        const float inv = 1.0f / -z;
        out.x = vp_x + (1.0f + (x * inv - cam->offset_x) / cam->window_w) * 0.5f * vp_w;
        out.y = vp_y + (1.0f - (y * inv - cam->offset_y) / cam->window_h) * 0.5f * vp_h;
        out.inv = inv;
        out.u = u, out.v = v;
        out.uz = u * inv, out.vz = v * inv;
        out.finite = std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(u) && std::isfinite(v);
        out.finite_perspective = out.finite && std::isfinite(inv) && std::isfinite(out.uz) && std::isfinite(out.vz);
    };
    // A clump only moved, not turned or scaled, finds its vertices' places in the world first and
    // turns them into the view after: a vertex it shares with another such clump, at the same
    // place to the last bit, lands at the same place on the raster in both, and the edges the two
    // share meet without a crack between their pixels.
    const bool moved_only = world.m[0][0] == 1.0f && world.m[0][1] == 0.0f && world.m[0][2] == 0.0f && world.m[1][0] == 0.0f &&
                            world.m[1][1] == 1.0f && world.m[1][2] == 0.0f && world.m[2][0] == 0.0f && world.m[2][1] == 0.0f &&
                            world.m[2][2] == 1.0f;
    if (moved_only) {
        const rw_vec3 moved{world.m[3][0], world.m[3][1], world.m[3][2]};
        for (size_t i = 0; i < vertex_count; ++i) {
            const rw_vec3& p = c->vertices[i].position;
            camv[i] = rw_matrix_transform_point(&g_render.view, {p.x + moved.x, p.y + moved.y, p.z + moved.z});
        }
    } else {
        for (size_t i = 0; i < vertex_count; ++i) camv[i] = rw_matrix_transform_point(&mv, c->vertices[i].position);
    }
    for (size_t i = 0; i < vertex_count; ++i) {
        const rw_vertex& vx = c->vertices[i];
        outside[i] = outside_planes(camv[i]);
        if (outside[i] == 0) project(camv[i].x, camv[i].y, camv[i].z, vx.u * size, vx.v * size, projected[i]);
    }

    clip_vertex poly[RW_POLYGON_VERTICES_MAX + 8], scratch[RW_POLYGON_VERTICES_MAX + 8];
    // What a run of polygons of one material shares.
    const rw_material* last = nullptr;
    int32_t entry = -1;   // matched when a polygon of the run is first kept
    bool perspective = false, needs_level = true;
    for (rw_polygon& p : c->polygons) {
        rw_material* m = p.material != nullptr ? p.material : &g_default_material;
        if (m != last) {
            last = m;
            entry = -1;
            const rw_texture* t = m->texture;
            // A texture still to be read is read before anything of it is drawn.
            const bool textured = t != nullptr && ((t->pixels != nullptr && t->frames > 0) || t->source != nullptr);
            perspective = t != nullptr && (m->texture_modes & RW_TEXTURE_FORESHORTEN);
            // Texels drawn unlit never read the light level: it is not worked out for them.
            needs_level = !(textured && m->geometry == RW_SOLID && !(m->texture_modes & RW_TEXTURE_LIT));
        }
        const uint16_t* nums = &c->numbers[static_cast<size_t>(p.first)];
        // Clipping meets the planes in order: a polygon wholly outside the first plane it crosses
        // clips to nothing, and one inside every plane stays as it is.
        int any = 0, all = 0x3f;
        for (int32_t i = 0; i < p.count; ++i) {
            any |= outside[static_cast<size_t>(nums[i])];
            all &= outside[static_cast<size_t>(nums[i])];
        }
        const bool clip = p.count >= 3 && any != 0;
        if (clip && (all & any & -any) != 0) continue;
        // Facing: the polygon's camera-space normal against the eye at the origin.
        rw_vec3 n{0, 0, 0};
        for (int32_t i = 0; i < p.count; ++i) {
            const rw_vec3& a = camv[static_cast<size_t>(nums[i])];
            const rw_vec3& b = camv[static_cast<size_t>(nums[i + 1 < p.count ? i + 1 : 0])];
            n.x += (a.y - b.y) * (a.z + b.z);
            n.y += (a.z - b.z) * (a.x + b.x);
            n.z += (a.x - b.x) * (a.y + b.y);
        }
        const rw_vec3& v0 = camv[static_cast<size_t>(nums[0])];
        float facing = n.x * v0.x + n.y * v0.y + n.z * v0.z;
        bool front = facing < 0.0f;
        if (!front && !(m->modes & RW_MATERIAL_DOUBLE)) continue;

        // A solid polygon lying between two rows' centres, or on rows that show nothing, puts no
        // pixel down: it goes before its light and its place in the order are worked out.
        if (!clip && any == 0 && m->geometry == RW_SOLID && p.count >= 3) {
            float ymin = projected[static_cast<size_t>(nums[0])].y, ymax = ymin;
            for (int32_t i = 1; i < p.count; ++i) {
                const float yv = projected[static_cast<size_t>(nums[i])].y;
                ymin = std::min(ymin, yv), ymax = std::max(ymax, yv);
            }
            if (!reaches_a_row(cam, ymin, ymax)) continue;
        }

        const bool vertex_lit = needs_level && m->lighting == RW_VERTEX;
        float facet_level = 0.0f;
        if (needs_level && !vertex_lit) {
            rw_vec3 nn = rw_vector_normalize(n);
            if (!front) nn = {-nn.x, -nn.y, -nn.z};
            facet_level = level_of(intensity_of(m, nn));
        }
        auto vertex_level = [&](int32_t i) {
            if (!vertex_lit) return facet_level;
            if (c->normals.empty()) clump_vertex_normals(c);
            rw_vec3 vn = rw_matrix_transform_normal(&mv, c->normals[static_cast<size_t>(nums[i])]);
            if (!front) vn = {-vn.x, -vn.y, -vn.z};
            return static_cast<float>(level_of(intensity_of(m, vn)));
        };

        // The polygon's corners on the raster are written in place after those already kept.
        const size_t first = g_render.vert_count;
        auto room = [&](int32_t n) {
            if (g_render.verts.size() < first + static_cast<size_t>(n)) g_render.verts.resize(2 * (first + static_cast<size_t>(n)));
            return g_render.verts.data() + first;
        };
        int count = p.count;
        bool finite = true;
        if (!clip) {
            if (count < 1 || (count < 3 && m->geometry == RW_SOLID)) continue;
            screen_vertex* out = room(count);
            for (int32_t i = 0; i < count; ++i) {
                // Only points and lines go unclipped with a corner outside.
                projected_vertex outer;
                const projected_vertex* at = &projected[static_cast<size_t>(nums[i])];
                if (any != 0) {
                    const rw_vertex& vx = c->vertices[static_cast<size_t>(nums[i])];
                    const rw_vec3& cp = camv[static_cast<size_t>(nums[i])];
                    project(cp.x, cp.y, cp.z, vx.u * size, vx.v * size, outer);
                    at = &outer;
                }
                const projected_vertex& q = *at;
                const float level = vertex_level(i);
                finite = finite && (perspective ? q.finite_perspective : q.finite) && std::isfinite(level);
                if (perspective) out[i] = {q.x, q.y, q.inv, q.uz, q.vz, level};
                else out[i] = {q.x, q.y, 1.0f, q.u, q.v, level};
            }
        } else {
            for (int32_t i = 0; i < p.count; ++i) {
                const rw_vertex& vx = c->vertices[static_cast<size_t>(nums[i])];
                const rw_vec3& cp = camv[static_cast<size_t>(nums[i])];
                poly[i] = {cp.x, cp.y, cp.z, vx.u * size, vx.v * size, vertex_level(i)};
            }
            count = clip_polygon(poly, p.count, scratch);
            if (count < 1 || (count < 3 && m->geometry == RW_SOLID)) continue;
            screen_vertex* out = room(count);
            for (int i = 0; i < count; ++i) {
                projected_vertex q;
                project(poly[i].x, poly[i].y, poly[i].z, poly[i].u, poly[i].v, q);
                finite = finite && (perspective ? q.finite_perspective : q.finite) && std::isfinite(poly[i].level);
                if (perspective) out[i] = {q.x, q.y, q.inv, q.uz, q.vz, poly[i].level};
                else out[i] = {q.x, q.y, 1.0f, q.u, q.v, poly[i].level};
            }
        }
        if (!finite) continue;
        // The ordering point's distance: the depth of its place in the camera's space.
        const rw_vec3 centre = polygon_centre(c, p);
        const auto& a = mv.m;
        const float depth = centre.x * a[0][2] + centre.y * a[1][2] + centre.z * a[2][2] + a[3][2];
        draw_poly d;
        d.key = -depth;
        if (std::isnan(d.key)) continue;   // a broken model: no order can be given to it
        g_render.vert_count = first + static_cast<size_t>(count);
        d.first = static_cast<int32_t>(first);
        d.count = count;
        d.material = m;
        if (entry < 0) {
            if (m->texture != nullptr && m->texture->source != nullptr) rw_texture_read_waiting(m->texture);
            entry = rw_material_entry(m);
        }
        d.entry = static_cast<uint8_t>(entry);
        d.order = order++;
        g_render.polys.push_back(d);
    }
}

void draw_gathered() {
    rw_camera* cam = g_render.camera;
    fill_params f{};
    f.pixels = cam->raster.pixels;
    f.stride = cam->raster.stride;
    f.x0 = cam->vp_x, f.x1 = cam->vp_x + cam->vp_w, f.y0 = cam->vp_y, f.y1 = cam->vp_y + cam->vp_h;
    f.colour = rw_kit.draw_colour;
    if (cam->covered) f.cover_first = cam->cover_first.data(), f.cover_spans = cam->cover_spans.data();
    const rw_texture* shift_of = nullptr;
    int shift = 0;
    for (const draw_poly& d : g_render.polys) {
        const rw_material* m = d.material;
        const screen_vertex* v = &g_render.verts[static_cast<size_t>(d.first)];
        f.opacity16 = static_cast<int32_t>(m->opacity * 16.0f + 0.5f);
        if (f.opacity16 <= 0) continue;
        f.entry = d.entry;
        if (m->geometry == RW_POINTCLOUD || m->geometry == RW_WIREFRAME) {
            int level = std::clamp(static_cast<int>(v[0].level + 0.5f), 0, RW_SHADE_LEVELS - 1);
            uint8_t c = f.colour[level * 256 + d.entry];
            for (int i = 0; i < d.count; ++i) {
                if (m->geometry == RW_POINTCLOUD)
                    put_pixel(f, static_cast<int32_t>(std::floor(v[i].x)), static_cast<int32_t>(std::floor(v[i].y)), c);
                else if (d.count > 1)
                    draw_line(f, v[i].x, v[i].y, v[(i + 1) % d.count].x, v[(i + 1) % d.count].y, c);
            }
            continue;
        }
        const rw_texture* t = m->texture;
        if (t != nullptr && t->pixels != nullptr && t->frames > 0) {
            if (t != shift_of) {   // the texture's row length, found again only when it changes
                shift_of = t;
                shift = 0;
                while ((1 << shift) < t->size) ++shift;
            }
            f.texels = t->pixels + static_cast<size_t>(t->frame) * t->size * t->size;
            f.tex_size = t->size;
            f.tex_shift = shift;
            f.masked = t->masked != 0;
            f.lit = (m->texture_modes & RW_TEXTURE_LIT) != 0;
            f.filter = (m->texture_modes & RW_TEXTURE_FILTER) != 0;
            const bool perspective = m->texture_modes & RW_TEXTURE_FORESHORTEN;
            if (d.count == 3) {
                if (perspective) fill_triangle<true, true>(f, v);
                else fill_triangle<true, false>(f, v);
            } else if (perspective) {
                fill_polygon<true, true>(f, v, d.count);
            } else {
                fill_polygon<true, false>(f, v, d.count);
            }
        } else {
            if (d.count == 3) fill_triangle<false, false>(f, v);
            else fill_polygon<false, false>(f, v, d.count);
        }
    }
}

// Far to near, gathering order among equals. The polygons arrive in gathering order, so a
// stable sort by distance alone gives that order; a cell of the ground brings hundreds, which
// four passes over the distance's bytes sort without a comparison that the processor could
// mispredict. A few are sorted by comparison, the order numbers making it stable.
void sort_far_to_near(std::vector<draw_poly>& polys) {
    const size_t n = polys.size();
    if (n < 64) {
        std::sort(polys.begin(), polys.end(), [](const draw_poly& a, const draw_poly& b) {
            return a.key > b.key || (a.key == b.key && a.order < b.order);
        });
        return;
    }
    // A key whose unsigned order is the distance's, farthest first; both zeros are one.
    auto far_first = [](float key) {
        uint32_t bits;
        const float k = key + 0.0f;
        std::memcpy(&bits, &k, sizeof bits);
        const uint32_t ascending = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
        return ~ascending;
    };
    auto& keys = g_render.sort_keys;
    auto& index = g_render.sort_index;
    keys.resize(2 * n);
    index.resize(2 * n);
    uint32_t* key_in = keys.data();
    uint32_t* key_out = keys.data() + n;
    uint32_t* index_in = index.data();
    uint32_t* index_out = index.data() + n;
    uint32_t counts[4][256] = {};
    for (size_t i = 0; i < n; ++i) {
        const uint32_t k = far_first(polys[i].key);
        key_in[i] = k;
        index_in[i] = static_cast<uint32_t>(i);
        for (int b = 0; b < 4; ++b) ++counts[b][(k >> (8 * b)) & 0xff];
    }
    for (int b = 0; b < 4; ++b) {
        uint32_t* count = counts[b];
        if (count[key_in[0] >> (8 * b) & 0xff] == n) continue;   // every key has this byte
        uint32_t at = 0;
        for (int v = 0; v < 256; ++v) {
            const uint32_t here = count[v];
            count[v] = at;
            at += here;
        }
        for (size_t i = 0; i < n; ++i) {
            const uint32_t slot = count[(key_in[i] >> (8 * b)) & 0xff]++;
            key_out[slot] = key_in[i];
            index_out[slot] = index_in[i];
        }
        std::swap(key_in, key_out);
        std::swap(index_in, index_out);
    }
    auto& sorted = g_render.sorted_polys;
    sorted.resize(n);
    for (size_t i = 0; i < n; ++i) sorted[i] = polys[index_in[i]];
    polys.swap(sorted);
}

rw_scene* scene_of(const rw_clump* c) {
    while (c->parent != nullptr) c = c->parent;
    return c->scene != nullptr ? c->scene : rw_scene_default();
}

}  // namespace

bool rw_clump_render(rw_clump* c) {
    rw_camera* cam = rw_kit.current_camera;
    if (cam == nullptr) {
        rw_error_set(RW_ERROR_NO_CAMERA);
        return false;
    }
    if (c == nullptr) {
        rw_error_set(RW_ERROR_NO_OBJECT);
        return false;
    }
    if (rw_option_get(RW_OPTION_TRACE) == 2) ++rw_kit.trace_count;
    g_render.camera = cam;
    rw_matrix_invert(&g_render.view, &cam->orientation);
    set_planes(cam);
    rw_scene* scene = scene_of(c);
    g_render.light_count = 0;
    if (scene != nullptr)
        for (rw_light* l : scene->lights) {
            if (g_render.light_count == 8) break;
            g_render.light_dir[g_render.light_count] = rw_matrix_transform_normal(&g_render.view, l->direction);
            g_render.light_bright[g_render.light_count++] = l->brightness;
        }
    g_render.vert_count = 0;
    g_render.polys.clear();
    rw_matrix parent;
    rw_matrix_identity(&parent);
    if (c->parent != nullptr) rw_clump_world_matrix(c->parent, &parent);
    int32_t order = 0;
    gather_clump(c, parent, scene != nullptr ? scene->distance : 0.0f, order);
    bool sort = (scene != nullptr && (scene->mode & RW_SCENE_SORT)) || (c->hints & RW_HINT_HS);
    if (sort) sort_far_to_near(g_render.polys);
    draw_gathered();
    return true;
}

int32_t rw_clump_screen_rect(const rw_clump* c, rw_rect* out) {
    rw_rect r{0, 0, 0, 0};
    rw_camera* cam = rw_kit.current_camera;
    rw_vec3 lo, hi;
    if (out) *out = r;
    if (cam == nullptr || c == nullptr || !rw_clump_bounds(c, &lo, &hi)) return 0;
    rw_matrix view;
    rw_matrix_invert(&view, &cam->orientation);
    g_render.camera = cam;
    set_planes(cam);
    rw_vec3 p[8];
    int all_outside = 0x3f;
    for (int k = 0; k < 8; ++k) {
        p[k] = rw_matrix_transform_point(&view, {(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z});
        all_outside &= outside_planes(p[k]);
    }
    if (all_outside != 0) return 0;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    auto add = [&](rw_vec3 q) {
        float sx, sy;
        if (!rw_camera_project(cam, q, &sx, &sy)) return;
        x0 = std::min(x0, sx), y0 = std::min(y0, sy), x1 = std::max(x1, sx), y1 = std::max(y1, sy);
    };
    for (int k = 0; k < 8; ++k) add(p[k]);
    // Box edges that cross the near plane add their crossing points.
    for (int a = 0; a < 8; ++a)
        for (int bit = 1; bit < 8; bit <<= 1) {
            int b = a | bit;
            if (b == a) continue;
            float da = -p[a].z - cam->near_clip, db = -p[b].z - cam->near_clip;
            if ((da >= 0) == (db >= 0)) continue;
            float t = da / (da - db);
            add({p[a].x + (p[b].x - p[a].x) * t, p[a].y + (p[b].y - p[a].y) * t, -cam->near_clip});
        }
    if (x0 > x1) return 0;
    int32_t ix0 = std::max(cam->vp_x, static_cast<int32_t>(std::floor(std::max(x0, -1e6f))));
    int32_t iy0 = std::max(cam->vp_y, static_cast<int32_t>(std::floor(std::max(y0, -1e6f))));
    int32_t ix1 = std::min(cam->vp_x + cam->vp_w, static_cast<int32_t>(std::ceil(std::min(x1, 1e6f))));
    int32_t iy1 = std::min(cam->vp_y + cam->vp_h, static_cast<int32_t>(std::ceil(std::min(y1, 1e6f))));
    if (ix1 <= ix0 || iy1 <= iy0) return 0;
    r = {ix0, iy0, ix1 - ix0, iy1 - iy0};
    if (out) *out = r;
    return r.w * r.h;
}
