// The model script keywords: operand reading and what each keyword does.
#include "view/rwx.h"
#include "view/terrain_texture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reads the next option word of a line: 1 a word, 0 the line (or a comment) ends.
int next_word(FILE* f, char* word) {
    // The token limit of 24 leaves room for 23 characters. Any tokenizer result other than 1, or a
    // token that starts with '#', counts as the end of the line's options, so a trailing comment
    // ends option reading.
    if (rwx_read_token(f, word, RWX_WORD_LIMIT) != 1 || word[0] == '#') return 0;
    rwx_lowercase(word);
    return 1;
}

// Records the kit error number and yields RWX_FAIL, so a handler can report and give up in one
// statement.
int fail(int number) {
    rw_error_set(number);
    return RWX_FAIL;
}

// Stops at the first number that cannot be read and returns false. Entries before that point may
// already have been written.
bool read_floats(FILE* f, float* out, int n) {
    for (int i = 0; i < n; ++i)
        if (!rwx_read_float(f, &out[i])) return false;
    return true;
}

// A word of a fixed list: its value, or -1.
int choose(const char* word, const char* const* words, const int* values, int n) {
    // Exact, case-sensitive comparison. Callers lower-case the word first, so the listed words
    // must be lower case to ever match.
    for (int i = 0; i < n; ++i)
        if (std::strcmp(word, words[i]) == 0) return values[i];
    return -1;
}

// One word of a list, lower-cased; -1 when missing or not in the list.
int read_choice(FILE* f, const char* const* words, const int* values, int n) {
    // -1 marks both a missing word and an unlisted one, so callers report both with one error, and
    // no listed value may itself be -1.
    char word[RWX_WORD_LIMIT];
    if (!next_word(f, word)) return -1;
    return choose(word, words, values, n);
}

// Flag words: the OR of the words, or -1 with the error recorded.
int32_t read_flags(FILE* f, const rwx_flag_word* table, int missing_error, int word_error) {
    char word[RWX_WORD_LIMIT];
    // At least one word is required: an empty rest of line, or only a comment, records
    // missing_error.
    if (rwx_read_token(f, word, RWX_WORD_LIMIT) != 1 || word[0] == '#') {
        rw_error_set(missing_error);
        return -1;
    }
    rwx_lowercase(word);
    // "null" means no flags (0), but only when nothing follows it; "null lit" records word_error.
    if (std::strcmp(word, "null") == 0) {
        if (next_word(f, word)) {
            rw_error_set(word_error);
            return -1;
        }
        return 0;
    }
    int32_t value = 0;
    // Each word is looked up in the table and its bits are ORed in. For example, "lit filter" on
    // the texture-mode row gives RW_TEXTURE_LIT | RW_TEXTURE_FILTER, and a repeated word changes
    // nothing.
    do {
        const rwx_flag_word* e = table;
        while (e->word[0] != '\0' && std::strcmp(e->word, word) != 0) ++e;
        // Reaching the table's empty end word means the word is unknown; the whole keyword fails
        // even if earlier words matched.
        if (e->word[0] == '\0') {
            rw_error_set(word_error);
            return -1;
        }
        value |= e->value;
    } while (next_word(f, word));
    return value;
}

// Keywords that change a clump go through this helper, so all of them report error 39 alike when
// rwx_current_clump has no clump to give.
rw_clump* needs_clump() {
    rw_clump* c = rwx_current_clump();
    if (c == nullptr) rw_error_set(39);
    return c;
}

// Material keywords fetch the material to change through this call each time instead of holding a
// pointer across keywords.
rw_material* edit() { return rw_material_current_for_edit(); }

// These keywords take no operands; the operation alone decides whether the line fails, continues
// or completes the parse.
int kw_modelbegin(FILE*) { return rwx_model_begin(); }
int kw_clumpbegin(FILE*) { return rwx_clump_begin(); }
int kw_clumpend(FILE*) { return rwx_clump_end(); }
int kw_modelend(FILE*) { return rwx_model_end(); }
int kw_protoend(FILE*) { return rwx_proto_end(); }

int kw_protobegin(FILE* f) {
    char name[RWX_PROTO_NAME_SIZE];
    // The name may hold up to 31 characters, the buffer size less one.
    if (rwx_read_token(f, name, RWX_PROTO_NAME_SIZE) != 1) return fail(5);
    return rwx_proto_begin(name);
}

// Three coordinates, then optional "uv u v" and "normal x y z" in any order. A repeated option
// overwrites the earlier values. An unknown word is error 4 and missing numbers are error 5. An
// absent option is passed on as a null pointer.
int kw_vertex(FILE* f) {
    float p[3], uv[2], normal[3];
    bool has_uv = false, has_normal = false;
    if (!read_floats(f, p, 3)) return fail(5);
    char word[RWX_WORD_LIMIT];
    while (next_word(f, word)) {
        if (std::strcmp(word, "uv") == 0) {
            if (!read_floats(f, uv, 2)) return fail(5);
            has_uv = true;
        } else if (std::strcmp(word, "normal") == 0) {
            if (!read_floats(f, normal, 3)) return fail(5);
            has_normal = true;
        } else {
            return fail(4);
        }
    }
    return rwx_vertex(p[0], p[1], p[2], has_uv ? uv : nullptr, has_normal ? normal : nullptr);
}

// Reads count vertex numbers into a fixed array, so count must not exceed RW_POLYGON_VERTICES_MAX.
// Triangle and quad pass 3 and 4, and kw_polygon checks its count before calling. An optional "tag
// n" may follow; the last one wins and the default is 0.
int polygon_rest(FILE* f, int32_t count) {
    int32_t numbers[RW_POLYGON_VERTICES_MAX];
    for (int32_t i = 0; i < count; ++i) {
        long n;
        if (!rwx_read_long(f, &n)) return fail(5);
        numbers[i] = static_cast<int32_t>(n);
    }
    int32_t tag = 0;
    char word[RWX_WORD_LIMIT];
    while (next_word(f, word)) {
        if (std::strcmp(word, "tag") != 0) return fail(4);
        long t;
        if (!rwx_read_long(f, &t)) return fail(5);
        tag = static_cast<int32_t>(t);
    }
    return rwx_polygon(count, numbers, tag);
}

int kw_triangle(FILE* f) { return polygon_rest(f, 3); }
int kw_quad(FILE* f) { return polygon_rest(f, 4); }

int kw_polygon(FILE* f) {
    long n;
    // The vertex count comes first on the line, before the vertex numbers themselves.
    if (!rwx_read_long(f, &n)) return fail(5);
    // Polygon sizes out of range cost the line, not the file.
    if (n < 3) {
        rw_error_set(41);
        return RWX_CONTINUE;
    }
    if (n > RW_POLYGON_VERTICES_MAX) {
        rw_error_set(42);
        return RWX_CONTINUE;
    }
    return polygon_rest(f, static_cast<int32_t>(n));
}

// Width, height and depth, in that order.
int kw_block(FILE* f) {
    float v[3];
    if (!read_floats(f, v, 3)) return fail(5);
    return rwx_block(v[0], v[1], v[2]);
}

// The name may hold up to 511 characters. A missing name, or a '#' where the name should be, is
// error 5. The two include keywords differ only in the geometry flag passed on.
int include_file(FILE* f, bool geometry) {
    char name[RWX_FILE_NAME_SIZE];
    if (rwx_read_token(f, name, RWX_FILE_NAME_SIZE) != 1 || name[0] == '#') return fail(5);
    return rwx_include(name, geometry);
}
int kw_include(FILE* f) { return include_file(f, false); }
int kw_includegeometry(FILE* f) { return include_file(f, true); }

int instance(FILE* f, bool geometry) {
    char name[RWX_PROTO_NAME_SIZE];
    // The prototype-instance keywords likewise differ only in the geometry flag passed to
    // rwx_proto_instance.
    if (rwx_read_token(f, name, RWX_PROTO_NAME_SIZE) != 1) return fail(5);
    return rwx_proto_instance(name, geometry);
}
int kw_protoinstance(FILE* f) { return instance(f, false); }
int kw_protoinstancegeometry(FILE* f) { return instance(f, true); }

int kw_cylinder(FILE* f) {
    float v[3];
    long n;
    // Height, bottom and top, then an integer division count. Because of short-circuiting, the
    // count is not read once a float fails.
    if (!read_floats(f, v, 3) || !rwx_read_long(f, &n)) return fail(5);
    return rwx_cylinder(v[0], v[1], v[2], n);
}

int kw_cone(FILE* f) {
    float v[2];
    long n;
    if (!read_floats(f, v, 2) || !rwx_read_long(f, &n)) return fail(5);
    return rwx_cone(v[0], v[1], n);
}

int kw_disc(FILE* f) {
    float v[2];
    long n;
    if (!read_floats(f, v, 2) || !rwx_read_long(f, &n)) return fail(5);
    return rwx_disc(v[0], v[1], n);
}

// A radius, then an integer division count.
int kw_sphere(FILE* f) {
    float r;
    long n;
    if (!rwx_read_float(f, &r) || !rwx_read_long(f, &n)) return fail(5);
    return rwx_sphere(r, n);
}

int kw_hemisphere(FILE* f) {
    float r;
    long n;
    if (!rwx_read_float(f, &r) || !rwx_read_long(f, &n)) return fail(5);
    return rwx_hemisphere(r, n);
}

int kw_tag(FILE* f) {
    long t;
    // The tag number is read before the clump is checked, so a tag outside any clump still takes
    // its operand and then fails with 39.
    if (!rwx_read_long(f, &t)) return fail(5);
    rw_clump* c = needs_clump();
    if (c == nullptr) return RWX_FAIL;
    rw_clump_set_tag(c, static_cast<int32_t>(t));
    return RWX_CONTINUE;
}

int kw_trace(FILE* f) {
    // "on" becomes 2 and "off" becomes 1 for the device. Any other word, or none, is error 53.
    static const char* const words[] = {"on", "off"};
    static const int values[] = {2, 1};
    int v = read_choice(f, words, values, 2);
    if (v < 0) return fail(53);
    rw_device_set_trace(v);
    return RWX_CONTINUE;
}

int hints(FILE* f, int how) {
    // how selects the change: 0 sets, 1 adds, and any other value removes. The flags are read
    // before the clump check, so a bad word is reported first as error 54, or as 59 when words are
    // missing.
    int32_t v = read_flags(f, rwx_flag_table[RWX_FLAGS_HINTS], 59, 54);
    if (v < 0) return RWX_FAIL;
    rw_clump* c = needs_clump();
    if (c == nullptr) return RWX_FAIL;
    if (how == 0) rw_clump_set_hints(c, v);
    else if (how == 1) rw_clump_add_hints(c, v);
    else rw_clump_remove_hints(c, v);
    return RWX_CONTINUE;
}
int kw_hints(FILE* f) { return hints(f, 0); }
int kw_addhint(FILE* f) { return hints(f, 1); }
int kw_removehint(FILE* f) { return hints(f, 2); }

int kw_axisalignment(FILE* f) {
    // "null" and "none" both choose RW_ALIGN_NONE. Any other unlisted word is error 55.
    static const char* const words[] = {"null", "none", "zorientx", "zorienty", "xyz"};
    static const int values[] = {RW_ALIGN_NONE, RW_ALIGN_NONE, RW_ALIGN_ZORIENTX, RW_ALIGN_ZORIENTY, RW_ALIGN_XYZ};
    int v = read_choice(f, words, values, 5);
    if (v < 0) return fail(55);
    rw_clump* c = needs_clump();
    if (c == nullptr) return RWX_FAIL;
    rw_clump_set_alignment(c, v);
    return RWX_CONTINUE;
}

// A full material stack is reported as error 3. materialend pops without a check here and never
// fails.
int kw_materialbegin(FILE*) { return rw_material_push() ? RWX_CONTINUE : fail(3); }
int kw_materialend(FILE*) {
    rw_material_pop();
    return RWX_CONTINUE;
}

int kw_color(FILE* f) {
    float v[3];
    if (!read_floats(f, v, 3)) return fail(5);
    // Red, green and blue go to the material currently being edited.
    rw_material_set_color(edit(), v[0], v[1], v[2]);
    return RWX_CONTINUE;
}

// Shared by the four single-number material keywords; the caller chooses the setter.
int one_value(FILE* f, void (*set)(rw_material*, float)) {
    float v;
    if (!rwx_read_float(f, &v)) return fail(5);
    set(edit(), v);
    return RWX_CONTINUE;
}
int kw_ambient(FILE* f) { return one_value(f, rw_material_set_ambient); }
int kw_diffuse(FILE* f) { return one_value(f, rw_material_set_diffuse); }
int kw_specular(FILE* f) { return one_value(f, rw_material_set_specular); }
int kw_opacity(FILE* f) { return one_value(f, rw_material_set_opacity); }

int kw_surface(FILE* f) {
    char word[256];
    // The operand is either the exact word "Intrinsic", which leaves the material unchanged, or
    // three numbers.
    if (!rwx_read_word_skip_comments(f, word)) return fail(5);
    if (std::strcmp(word, "Intrinsic") == 0) return RWX_CONTINUE;
    char* end;
    // The first number was already read as a word, so it is converted here. No digits, or an
    // infinite or NaN value, is error 5. For example, "surface 0.2 0.7 0.1" gives ambient 0.2,
    // diffuse 0.7 and specular 0.1.
    float a = std::strtof(word, &end);
    float rest[2];
    if (end == word || !std::isfinite(a) || !read_floats(f, rest, 2)) return fail(5);
    rw_material* m = edit();
    rw_material_set_ambient(m, a);
    rw_material_set_diffuse(m, rest[0]);
    rw_material_set_specular(m, rest[1]);
    return RWX_CONTINUE;
}

int kw_geometrysampling(FILE* f) {
    static const char* const words[] = {"pointcloud", "wireframe", "solid"};
    static const int values[] = {RW_POINTCLOUD, RW_WIREFRAME, RW_SOLID};
    int v = read_choice(f, words, values, 3);
    if (v < 0) return fail(28);
    rw_material_set_geometry_sampling(edit(), v);
    return RWX_CONTINUE;
}

int kw_lightsampling(FILE* f) {
    static const char* const words[] = {"facet", "vertex"};
    static const int values[] = {RW_FACET, RW_VERTEX};
    int v = read_choice(f, words, values, 2);
    if (v < 0) return fail(30);
    rw_material_set_light_sampling(edit(), v);
    return RWX_CONTINUE;
}

int kw_texture(FILE* f) {
    static char name[RWX_TEXTURE_NAME_SIZE];
    static char mask_name[RWX_TEXTURE_NAME_SIZE];
    if (rwx_read_token(f, name, RWX_TEXTURE_NAME_SIZE) != 1 || name[0] == '#') return fail(5);
    char lower[5] = {};
    // Only a name of exactly four characters can equal "null" regardless of case, and lower is a
    // copy so name keeps its case. "NULL" clears the texture, while "nulls" leaves lower empty and
    // is read as a texture name.
    if (std::strlen(name) == 4) std::memcpy(lower, name, 4);
    rwx_lowercase(lower);
    if (std::strcmp(lower, "null") == 0) {
        rw_material_set_texture(edit(), nullptr);
        return RWX_CONTINUE;
    }
    bool has_mask = false;
    char word[RWX_WORD_LIMIT];
    // The only option is "mask name"; when it is repeated, the last name read is kept.
    while (next_word(f, word)) {
        if (std::strcmp(word, "mask") != 0) return fail(4);
        if (rwx_read_token(f, mask_name, RWX_TEXTURE_NAME_SIZE) != 1) return fail(5);
        has_mask = true;
    }
    image_record* mask = nullptr;
    // The mask is read before the texture. A mask that cannot be read is noted under its own name,
    // so the failure text blames the mask.
    if (has_mask && (mask = rw_raster_read_mask(mask_name)) == nullptr) {
        rwx_note_texture_failure(mask_name);
        return RWX_FAIL;
    }
    // The ground's many textures are read as the ground first shows them; a mask changes the
    // texels, so a masked texture is read now.
    const bool later = mask == nullptr && terrain_texture_read_when_drawn(name);
    // rw_texture_get_later is used only for ground textures without a mask; every other texture
    // comes from rw_texture_get.
    rw_texture* t = later ? rw_texture_get_later(name) : rw_texture_get(name);
    // A texture read when the ground first draws it is looked at now all the same: one that
    // cannot be read ends the program before the flight, naming the model that names it.
    if (t != nullptr && later && !rwx_image_readable(name)) t = nullptr;
    // The texture's name is noted for the failure text, and the mask read earlier is given back
    // before failing.
    if (t == nullptr) {
        rwx_note_texture_failure(name);
        rw_image_destroy(mask);
        return RWX_FAIL;
    }
    // The mask is destroyed whether or not applying it worked. A failed apply returns RWX_FAIL
    // without recording an error here.
    if (mask != nullptr) {
        bool ok = rw_texture_apply_mask(t, mask);
        rw_image_destroy(mask);
        if (!ok) return RWX_FAIL;
    }
    rw_material_set_texture(edit(), t);
    return RWX_CONTINUE;
}

int texture_modes(FILE* f, int how) {
    // Same pattern as the hints keywords. A missing word is error 60 and an unknown word is error
    // 58.
    int32_t v = read_flags(f, rwx_flag_table[RWX_FLAGS_TEXTURE_MODES], 60, 58);
    if (v < 0) return RWX_FAIL;
    if (how == 0) rw_material_set_texture_modes(edit(), v);
    else if (how == 1) rw_material_add_texture_modes(edit(), v);
    else rw_material_remove_texture_modes(edit(), v);
    return RWX_CONTINUE;
}
int kw_texturemode(FILE* f) { return texture_modes(f, 0); }
int kw_addtexturemode(FILE* f) { return texture_modes(f, 1); }
int kw_removetexturemode(FILE* f) { return texture_modes(f, 2); }

int material_modes(FILE* f, int how) {
    // The material-mode row lists only "double". A missing word is error 74 and an unknown word is
    // error 73.
    int32_t v = read_flags(f, rwx_flag_table[RWX_FLAGS_MATERIAL_MODES], 74, 73);
    if (v < 0) return RWX_FAIL;
    if (how == 0) rw_material_set_modes(edit(), v);
    else if (how == 1) rw_material_add_modes(edit(), v);
    else rw_material_remove_modes(edit(), v);
    return RWX_CONTINUE;
}
int kw_materialmode(FILE* f) { return material_modes(f, 0); }
int kw_addmaterialmode(FILE* f) { return material_modes(f, 1); }
int kw_removematerialmode(FILE* f) { return material_modes(f, 2); }

int kw_texturedithering(FILE* f) {
    // The numbering differs from trace's: here "on" is 1, "off" is 2 and "auto" is 3. Any other
    // word is error 68.
    static const char* const words[] = {"on", "off", "auto"};
    static const int values[] = {1, 2, 3};
    int v = read_choice(f, words, values, 3);
    if (v < 0) return fail(68);
    rw_texture_set_dithering(v);
    return RWX_CONTINUE;
}

int kw_texturegammacorrection(FILE* f) {
    static const char* const words[] = {"on", "off"};
    // "on" is 2 and "off" is 1, as for trace. Any other word is error 69.
    static const int values[] = {2, 1};
    int v = read_choice(f, words, values, 2);
    if (v < 0) return fail(69);
    rw_texture_set_gamma(v);
    return RWX_CONTINUE;
}

// A full transform stack is error 3. transformend pops and never fails here.
int kw_transformbegin(FILE*) { return rw_transform_push() ? RWX_CONTINUE : fail(3); }
int kw_transformend(FILE*) {
    rw_transform_pop();
    return RWX_CONTINUE;
}

int kw_translate(FILE* f) {
    float v[3];
    if (!read_floats(f, v, 3)) return fail(5);
    // The translation is combined with the current transform using RW_PRECONCAT, as scale and
    // rotate are below.
    rw_matrix_translate_raw(rw_transform_current(), {v[0], v[1], v[2]}, RW_PRECONCAT);
    return RWX_CONTINUE;
}

int kw_scale(FILE* f) {
    float v[3];
    if (!read_floats(f, v, 3)) return fail(5);
    rw_matrix_scale_raw(rw_transform_current(), {v[0], v[1], v[2]}, RW_PRECONCAT);
    return RWX_CONTINUE;
}

int rotate(FILE* f, rw_matrix* m) {
    float v[4];
    if (!read_floats(f, v, 4)) return fail(5);
    // An axis of zero length is error 32, and so is a NaN component, since the comparison is then
    // false. The axis is normalized, so "rotate 0 0 2 90" turns 90 about (0, 0, 1).
    if (!(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] > 0.0f)) return fail(32);
    rw_matrix_rotate_raw(m, rw_vector_normalize({v[0], v[1], v[2]}), v[3], RW_PRECONCAT);
    return RWX_CONTINUE;
}
int kw_rotate(FILE* f) { return rotate(f, rw_transform_current()); }
// Joint keywords act on the top of the joint matrix stack, not on the current transform.
int kw_rotatejoint(FILE* f) { return rotate(f, rw_matrix_stack_top(rwx_joint_stack())); }

int kw_identity(FILE*) {
    // Resets only the current transform; the joint matrix is left alone.
    rw_matrix_identity(rw_transform_current());
    return RWX_CONTINUE;
}
int kw_identityjoint(FILE*) {
    rw_matrix_identity(rw_matrix_stack_top(rwx_joint_stack()));
    return RWX_CONTINUE;
}

int matrix(FILE* f, rw_matrix* m) {
    float v[16];
    // All 16 numbers must be present. They are passed in file order, and rw_matrix_set decides how
    // they are laid out.
    if (!read_floats(f, v, 16)) return fail(5);
    rw_matrix_set(m, v);
    return RWX_CONTINUE;
}
int kw_transform(FILE* f) { return matrix(f, rw_transform_current()); }
int kw_transformjoint(FILE* f) { return matrix(f, rw_matrix_stack_top(rwx_joint_stack())); }

// A full joint stack is error 3. The joint end keyword pops and never fails here.
int kw_jointtransformbegin(FILE*) { return rw_matrix_stack_push(rwx_joint_stack()) ? RWX_CONTINUE : fail(3); }
int kw_jointtransformend(FILE*) {
    rw_matrix_stack_pop(rwx_joint_stack());
    return RWX_CONTINUE;
}

}  // namespace

// Rows are indexed by the RWX_FLAGS constants. read_flags scans each row up to its empty word, so
// a row holds at most three real words and unused slots stay empty.
const rwx_flag_word rwx_flag_table[3][RWX_FLAG_WORDS_MAX] = {
    {{"container", RW_HINT_CONTAINER}, {"hs", RW_HINT_HS}, {"editable", RW_HINT_EDITABLE}, {"", 0}},
    {{"lit", RW_TEXTURE_LIT}, {"foreshorten", RW_TEXTURE_FORESHORTEN}, {"filter", RW_TEXTURE_FILTER}, {"", 0}},
    {{"double", RW_MATERIAL_DOUBLE}, {"", 0}, {"", 0}, {"", 0}},
};

// Entries pair a keyword with its handler and end with an empty name and a null handler. Several
// spellings share one handler, for example "vertexext" and "vertex", and "texturemodes" and
// "texturemode".
const rwx_keyword rwx_keyword_table[RWX_KEYWORD_COUNT + 1] = {
    {"modelbegin", kw_modelbegin},
    {"clumpbegin", kw_clumpbegin},
    {"protobegin", kw_protobegin},
    {"vertex", kw_vertex},
    {"vertexext", kw_vertex},
    {"triangle", kw_triangle},
    {"triangleext", kw_triangle},
    {"quad", kw_quad},
    {"quadext", kw_quad},
    {"polygon", kw_polygon},
    {"polygonext", kw_polygon},
    {"block", kw_block},
    {"include", kw_include},
    {"includegeometry", kw_includegeometry},
    {"protoinstance", kw_protoinstance},
    {"protoinstancegeometry", kw_protoinstancegeometry},
    {"cylinder", kw_cylinder},
    {"cone", kw_cone},
    {"disc", kw_disc},
    {"sphere", kw_sphere},
    {"hemisphere", kw_hemisphere},
    {"tag", kw_tag},
    {"trace", kw_trace},
    {"hints", kw_hints},
    {"addhint", kw_addhint},
    {"removehint", kw_removehint},
    {"axisalignment", kw_axisalignment},
    {"materialbegin", kw_materialbegin},
    {"color", kw_color},
    {"ambient", kw_ambient},
    {"diffuse", kw_diffuse},
    {"specular", kw_specular},
    {"surface", kw_surface},
    {"geometrysampling", kw_geometrysampling},
    {"lightsampling", kw_lightsampling},
    {"texture", kw_texture},
    {"textureext", kw_texture},
    {"texturemode", kw_texturemode},
    {"texturemodes", kw_texturemode},
    {"addtexturemode", kw_addtexturemode},
    {"removetexturemode", kw_removetexturemode},
    {"materialmode", kw_materialmode},
    {"materialmodes", kw_materialmode},
    {"addmaterialmode", kw_addmaterialmode},
    {"removematerialmode", kw_removematerialmode},
    {"opacity", kw_opacity},
    {"texturedithering", kw_texturedithering},
    {"texturegammacorrection", kw_texturegammacorrection},
    {"materialend", kw_materialend},
    {"transformbegin", kw_transformbegin},
    {"translate", kw_translate},
    {"scale", kw_scale},
    {"rotate", kw_rotate},
    {"identity", kw_identity},
    {"transform", kw_transform},
    {"transformend", kw_transformend},
    {"jointtransformbegin", kw_jointtransformbegin},
    {"rotatejoint", kw_rotatejoint},
    {"identityjoint", kw_identityjoint},
    {"transformjoint", kw_transformjoint},
    {"jointtransformend", kw_jointtransformend},
    {"protoend", kw_protoend},
    {"clumpend", kw_clumpend},
    {"modelend", kw_modelend},
    {"", nullptr},
};
