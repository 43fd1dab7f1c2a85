// The model script reader: tokens, the main loop, parse and creation contexts, prototypes and includes.
#include "view/rwx.h"

#include "view/searchpath.h"
#include "view/teximage.h"

#include <stdio_ext.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

struct file_closer {
    void operator()(FILE* f) const { std::fclose(f); }
};

rw_freelist* g_parse_pool = nullptr;
rw_freelist* g_creation_pool = nullptr;
rw_freelist* g_proto_pool = nullptr;
rw_matrix_stack* g_joint = nullptr;
rwx_parse_context* g_first = nullptr;   // the base context
rwx_parse_context* g_current = nullptr;
int g_context_count = 0;

// The script files being read, one inside the other, by device and inode. A file met again
// inside itself is a cycle, which can only end when the parse contexts run out: it is refused at
// once instead, with the same error, before its geometry is built again at every level.
struct file_identity {
    dev_t device;
    ino_t inode;
};
std::vector<file_identity> g_reading_files;

struct reading_guard {
    explicit reading_guard(const file_identity& id) { g_reading_files.push_back(id); }
    ~reading_guard() { g_reading_files.pop_back(); }
    reading_guard(const reading_guard&) = delete;
    reading_guard& operator=(const reading_guard&) = delete;
};

// The scripts being read, outermost first, so a failure can name the script that named the file.
std::array<std::string, RWX_PARSE_CONTEXT_MAX + 2> g_reading;
int g_reading_depth = 0;
// Why the last rwx_read_file failed. The first failure of a read is kept: the innermost file at
// fault.
struct rwx_failure_record {
    char file[RWX_FILE_NAME_SIZE];       // the file at fault, as named; empty when nothing failed
    char found[RWX_FILE_NAME_SIZE];      // where the search found it; empty when it was not found
    char named_by[RWX_FILE_NAME_SIZE];   // the script that named it; empty for the script asked for
    int32_t named_at;                    // the line of named_by that names it (0 for none)
    int32_t failed_at;                   // the line of the script itself that failed (0 for none)
    int32_t kit_error;                   // the kit's error number at the failure
    bool texture;                        // a texture or mask, else a model script
};
rwx_failure_record g_failure{};
int32_t g_failed_line = 0;   // the line the last rwx_parse failed on

template <size_t N>
void copy_name(char (&out)[N], const char* in) {
    std::snprintf(out, N, "%s", in);
}

// The line of the script being read (0 outside any script).
int32_t reading_line() { return g_reading_depth > 0 && g_current != nullptr ? g_current->line_counter : 0; }

// A reading or a check asked for from outside any script starts with no failure kept and no
// error of the kit's that came before it, which is not its own to report.
bool begin_outer_reading(const char* name) {
    if (name == nullptr) {
        rw_error_set(1);
        return false;
    }
    if (g_reading_depth == 0) {
        g_failure = {};
        rw_error_get();
    }
    return true;
}

// Whether the file is one a script being read includes already: reading it again would not end.
bool being_read(const file_identity& id) {
    return std::any_of(g_reading_files.begin(), g_reading_files.end(),
                       [&](const file_identity& open) { return open.device == id.device && open.inode == id.inode; });
}

// One script deeper, named so a failure within can name the script that named its file.
void enter_script(const char* name) {
    if (g_reading_depth < static_cast<int>(g_reading.size())) g_reading[static_cast<size_t>(g_reading_depth)] = name;
    ++g_reading_depth;
}

// Keeps the first failure of a read: the innermost file at fault.
void note_failure(const char* file, const char* found, int32_t named_at, int32_t failed_at, bool texture) {
    if (g_failure.file[0] != '\0') return;
    copy_name(g_failure.file, file);
    copy_name(g_failure.found, found != nullptr ? searchpath_host_name(found) : "");
    const int by = std::min(g_reading_depth, static_cast<int>(g_reading.size())) - 1;
    copy_name(g_failure.named_by, by >= 0 ? g_reading[static_cast<size_t>(by)].c_str() : "");
    g_failure.named_at = named_at;
    g_failure.failed_at = failed_at;
    g_failure.kit_error = rw_error_last();
    g_failure.texture = texture;
}

// What the kit's error number means for the file at fault, in a player's words.
const char* failure_reason(const rwx_failure_record& f) {
    switch (f.kit_error) {
    case 3: return f.texture ? "out of memory" : "out of memory, or scripts included too deeply (an include cycle?)";
    case 4: return "unknown keyword";
    case 5: return "a keyword without its values, or the script ends early";
    case 10: return "damaged image: cut short, or of a compression that is not read";
    case 13: return "not found on the search path";
    case 14: return "cannot be opened";
    case 22: return "image not as wide as a texture";
    case 23: return "image not as high as a texture";
    case 43: return "not found on the search path";
    case 70: return "image of a kind that is not read";
    case 40: return "no clump in the script";
    case 0: return f.texture ? "not a BMP or Sun raster image" : "refused by the model reader";
    default: return "refused by the model reader";
    }
}

// One reader owns each script's stream, so characters come from its buffer without taking the
// stream's lock each time; the buffer is filled a block at a time (see the open below).
constexpr size_t RWX_READ_BLOCK = 16 * 1024;
inline int next_char(FILE* f) { return getc_unlocked(f); }

// Every character of every script is asked what it is: one look in a table answers.
constexpr uint8_t BLANK = 1, SPACE = 2;
constexpr std::array<uint8_t, 257> CHARACTER_KINDS = [] {
    std::array<uint8_t, 257> kinds{};   // from EOF (-1) on
    for (int c : {' ', '\r', '\t', '\v'}) kinds[static_cast<size_t>(c + 1)] |= BLANK;
    for (int c : {' ', '\t', '\n', '\v', '\f', '\r'}) kinds[static_cast<size_t>(c + 1)] |= SPACE;
    return kinds;
}();
bool is_blank(int c) { return CHARACTER_KINDS[static_cast<size_t>(c + 1)] & BLANK; }
bool is_space(int c) { return CHARACTER_KINDS[static_cast<size_t>(c + 1)] & SPACE; }

void skip_line(FILE* f) {
    int c;
    do c = next_char(f);
    while (c != '\n' && c != EOF);
}

void save_options(int32_t* out) {
    for (int i = 0; i < RWX_OPTION_COUNT; ++i) out[i] = rw_option_get(i);
}

void restore_options(const int32_t* saved) {
    for (int i = 0; i < RWX_OPTION_COUNT; ++i)
        if (saved[i] != 0) rw_option_set(i, saved[i]);
}

void free_prototypes(rwx_parse_context* ctx) {
    while (rwx_prototype* p = ctx->prototypes) {
        ctx->prototypes = p->next;
        rw_clump_destroy(p->clump);
        rw_freelist_free(g_proto_pool, p);
    }
}

void free_creation_context(rwx_creation_context* cc) {
    for (int32_t i = 0; i <= cc->last_part; ++i) rw_clump_destroy(cc->parts[i]);
    std::free(cc->parts);
    rw_transform_pop_to(cc->saved_transform);
    rw_matrix_stack_pop_to(g_joint, cc->saved_joint);
    rw_material_pop_to(cc->saved_material);
    rw_freelist_free(g_creation_pool, cc);
}

// Frees the open creation contexts, oldest first.
void free_creation_contexts(rwx_parse_context* ctx) {
    while (ctx->creation != nullptr) {
        rwx_creation_context** oldest = &ctx->creation;
        while ((*oldest)->enclosing != nullptr) oldest = &(*oldest)->enclosing;
        rwx_creation_context* cc = *oldest;
        *oldest = nullptr;
        free_creation_context(cc);
    }
}

void unwind(rwx_parse_context* ctx) {
    free_creation_contexts(ctx);
    free_prototypes(ctx);
    ctx->proto_open = 0;
    if (ctx->model_open) {
        rw_transform_pop_to(ctx->saved_transform);
        rw_matrix_stack_pop_to(g_joint, ctx->saved_joint);
        rw_material_pop_to(ctx->saved_material);
        ctx->model_open = 0;
    }
    rw_clump_destroy(ctx->result);
    ctx->result = nullptr;
    restore_options(ctx->options_at_start);
}

bool add_part(rwx_creation_context* cc, rw_clump* part) {
    if (cc->last_part + 1 >= cc->part_capacity) {
        int32_t capacity = cc->part_capacity + cc->part_capacity / 2;
        auto* grown = static_cast<rw_clump**>(std::realloc(cc->parts, sizeof(rw_clump*) * static_cast<size_t>(capacity)));
        if (grown == nullptr) {
            rw_error_set(3);
            return false;
        }
        cc->parts = grown;
        cc->part_capacity = capacity;
    }
    cc->parts[++cc->last_part] = part;
    return true;
}

bool set_material(rw_clump*, rw_polygon* p, void* data) {
    auto* m = static_cast<rw_material*>(data);
    rw_material_ref(m);
    rw_material_release(p->material);
    p->material = m;
    return true;
}

bool set_hierarchy_material(rw_clump* c, void* data) {
    return rw_clump_for_all_polygons(c, set_material, data);
}

bool finish_clump(rw_clump* c, void*) {
    if (!rw_clump_compact(c)) return false;
    rw_clump_set_flags(c, rw_clump_flags(c) & ~RW_CLUMP_BUILDING);
    return rw_clump_rebuild_ordering(c);
}

// Steps 6 to 9 of closing a clump: the parts merged into one clump, the context popped. None
// (error 3) when the parts hold more vertices than one clump can.
rw_clump* close_creation_context(rwx_parse_context* ctx) {
    rwx_creation_context* cc = ctx->creation;
    int32_t vertices = 0, polygons = 0;
    for (int32_t i = 0; i <= cc->last_part; ++i) {
        vertices += rw_clump_vertex_count(cc->parts[i]);
        polygons += rw_clump_polygon_count(cc->parts[i]);
    }
    rw_clump* result = rw_clump_create(vertices, polygons);
    rw_clump_set_flags(result, RW_CLUMP_BUILDING);
    bool merged = true;
    for (int32_t i = 0; i <= cc->last_part && merged; ++i) merged = rw_clump_merge(result, cc->parts[i]);
    if (!merged) {
        // More vertices than one clump holds: the parts go with the context, the model fails.
        rw_clump_destroy(result);
        ctx->creation = cc->enclosing;
        free_creation_context(cc);
        return nullptr;
    }
    rw_clump_transform(result, &cc->clump_matrix, RW_REPLACE);
    rw_clump_transform_joint(result, &cc->joint_matrix, RW_REPLACE);
    if (cc->last_part >= 0) {
        rw_clump* part0 = cc->parts[0];
        rw_clump_set_tag(result, rw_clump_tag(part0));
        rw_clump_set_data(result, rw_clump_data(part0));
        rw_clump_set_hints(result, rw_clump_hints(part0));
        rw_clump_set_alignment(result, rw_clump_alignment(part0));
    }
    for (int32_t i = 0; i <= cc->last_part; ++i) {
        rw_clump* part = cc->parts[i];
        while (rw_clump* child = rw_clump_first_child(part)) {
            rw_clump_transform(child, rw_clump_matrix(part), RW_POSTCONCAT);
            rw_clump_add_child(result, child);
        }
    }
    ctx->creation = cc->enclosing;
    free_creation_context(cc);
    return result;
}

}  // namespace

// ---- Tokenizer ---------------------------------------------------------------------------------

int rwx_read_token(FILE* f, char* buffer, int limit) {
    int c;
    do c = next_char(f);
    while (is_blank(c));
    int n = 0;
    buffer[0] = '\0';
    if (c == EOF) return -1;
    if (c == '"') {
        bool escaped = false;
        for (;;) {
            c = next_char(f);
            if (c == EOF) break;
            if (c == '\r' || c == '\n') {
                std::ungetc(c, f);
                break;
            }
            if (!escaped && c == '\\') {
                escaped = true;
                continue;
            }
            if (!escaped && c == '"') break;
            escaped = false;
            if (n < limit - 1) buffer[n++] = static_cast<char>(c);
        }
        buffer[n] = '\0';
        if (n > 0) return 1;
        return c == EOF ? -1 : 0;
    }
    while (c != EOF && !is_space(c)) {
        if (n < limit - 1) buffer[n++] = static_cast<char>(c);
        c = next_char(f);
    }
    // A blank after the token is dropped: whatever reads on skips blanks first, and putting it
    // back would cost a call of the library for nearly every value of every line. The end of a
    // line goes back, for the line's end to be found.
    if (c != EOF && !is_blank(c)) std::ungetc(c, f);
    buffer[n] = '\0';
    if (n > 0) return 1;
    return c == EOF ? -1 : 0;
}

bool rwx_read_long(FILE* f, long* out) {
    char token[RWX_VALUE_LIMIT];
    if (rwx_read_token(f, token, RWX_VALUE_LIMIT) != 1 || token[0] == '#') return false;
    // Plain decimal digits, the form every number of the scripts takes, are read directly;
    // anything else (signs, spaces, digits past what fits) as the run time reads it.
    long v = 0;
    int digits = 0;
    for (const char* p = token; *p >= '0' && *p <= '9' && digits < 18; ++p, ++digits) v = v * 10 + (*p - '0');
    if (digits == 0 || token[digits] != '\0') {
        char* end;
        v = std::strtol(token, &end, 10);
        if (end == token) return false;
    }
    *out = v;
    return true;
}

namespace {

// A decimal number with an optional minus and point, no exponent, at most fifteen digits and at
// most fifteen after the point: the form the scripts write. Its digits make a whole number and its
// point a power of ten that doubles hold exactly, so one division rounds it to the nearest double;
// that double rounds on to the nearest float unless it lies exactly halfway between two floats,
// which the run time's conversion is left to settle. The result is the run time's.
bool plain_decimal(const char* token, float* out) {
    static constexpr double POWERS[16] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = token;
    const bool minus = *p == '-';
    if (minus) ++p;
    int64_t whole = 0;
    int digits = 0, after = -1;
    for (;; ++p) {
        if (*p >= '0' && *p <= '9') {
            if (++digits > 15) return false;
            whole = whole * 10 + (*p - '0');
            if (after >= 0) ++after;
        } else if (*p == '.' && after < 0) {
            after = 0;
        } else {
            break;
        }
    }
    if (digits == 0 || *p != '\0') return false;
    const double d = static_cast<double>(whole) / POWERS[after < 0 ? 0 : after];
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    constexpr uint64_t BELOW_FLOAT = (uint64_t{1} << 29) - 1;   // the bits a float's significand lacks
    if ((bits & BELOW_FLOAT) == uint64_t{1} << 28) return false;
    const float v = static_cast<float>(d);
    *out = minus ? -v : v;
    return true;
}

}  // namespace

bool rwx_read_float(FILE* f, float* out) {
    char token[RWX_VALUE_LIMIT];
    if (rwx_read_token(f, token, RWX_VALUE_LIMIT) != 1 || token[0] == '#') return false;
    float v;
    if (!plain_decimal(token, &v)) {
        char* end;
        v = std::strtof(token, &end);
        // Infinities and NaN would poison every transform and drawing after them: no model needs them.
        if (end == token || !std::isfinite(v)) return false;
    }
    *out = v;
    return true;
}

int rwx_scan(FILE* f, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int items = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            rw_error_set(104);
            break;
        }
        char kind = p[1];
        if (kind != '\0') ++p;
        bool ok = false;
        if (kind == 'd' || kind == 'D') ok = rwx_read_long(f, va_arg(args, long*));
        else if (kind == 'f' || kind == 'F') ok = rwx_read_float(f, va_arg(args, float*));
        else if (kind == 's' || kind == 'S') ok = rwx_read_token(f, va_arg(args, char*), 100) == 1;
        else {
            rw_error_set(104);
            break;
        }
        if (!ok) break;
        ++items;
    }
    va_end(args);
    return items;
}

bool rwx_read_word_skip_comments(FILE* f, char* buffer) {
    for (;;) {
        if (std::fscanf(f, "%255s", buffer) != 1) return false;
        if (buffer[0] != '#') return true;
        skip_line(f);
    }
}

bool rwx_read_long_skip_comments(FILE* f, long* out) {
    char word[256];
    if (!rwx_read_word_skip_comments(f, word)) return false;
    char* end;
    *out = std::strtol(word, &end, 10);
    return end != word;
}

bool rwx_read_float_skip_comments(FILE* f, float* out) {
    char word[256];
    if (!rwx_read_word_skip_comments(f, word)) return false;
    char* end;
    *out = std::strtof(word, &end);
    return end != word && std::isfinite(*out);
}

void rwx_lowercase(char* text) {
    for (; *text; ++text)
        if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text + 32);
}

// ---- Contexts ---------------------------------------------------------------------------------

bool rwx_open() {
    if (g_parse_pool != nullptr) return true;
    rwx_forget_checked_images();
    g_joint = rw_matrix_stack_create(8);
    g_parse_pool = rw_freelist_create(sizeof(rwx_parse_context), RWX_PARSE_CONTEXT_MAX + 1);
    g_creation_pool = rw_freelist_create(sizeof(rwx_creation_context), 16);
    g_proto_pool = rw_freelist_create(sizeof(rwx_prototype), 16);
    rw_set_modelling(false);
    g_context_count = 0;
    g_first = g_current = nullptr;
    return rwx_push_parse_context() != nullptr;
}

void rwx_close() {
    rwx_forget_checked_images();
    if (g_parse_pool == nullptr) return;
    while (g_first != nullptr) {
        rwx_parse_context* ctx = g_first;
        g_first = ctx->next;
        unwind(ctx);
        rw_freelist_free(g_parse_pool, ctx);
    }
    g_current = nullptr;
    g_context_count = 0;
    rw_freelist_destroy(g_parse_pool);
    rw_freelist_destroy(g_creation_pool);
    rw_freelist_destroy(g_proto_pool);
    rw_matrix_stack_destroy(g_joint);
    g_parse_pool = g_creation_pool = g_proto_pool = nullptr;
    g_joint = nullptr;
}

rwx_parse_context* rwx_push_parse_context() {
    if (g_parse_pool == nullptr || g_context_count >= RWX_PARSE_CONTEXT_MAX + 1) {
        rw_error_set(3);
        return nullptr;
    }
    auto* ctx = static_cast<rwx_parse_context*>(rw_freelist_alloc(g_parse_pool));
    if (ctx == nullptr) return nullptr;
    ctx->saved_transform = ctx->saved_joint = ctx->saved_material = -1;
    save_options(ctx->options_at_start);
    ctx->previous = g_current;
    if (g_current != nullptr) g_current->next = ctx;
    else g_first = ctx;
    g_current = ctx;
    ++g_context_count;
    return ctx;
}

bool rwx_pop_parse_context() {
    rwx_parse_context* ctx = g_current;
    if (ctx == nullptr) {
        rw_error_set(34);
        return false;
    }
    g_current = ctx->previous;
    if (g_current != nullptr) g_current->next = nullptr;
    else g_first = nullptr;
    --g_context_count;
    unwind(ctx);
    rw_freelist_free(g_parse_pool, ctx);
    return true;
}

int rwx_parse_context_count() { return g_context_count; }
rw_matrix_stack* rwx_joint_stack() { return g_joint; }

// ---- Files and the main loop -------------------------------------------------------------------

rw_clump* rwx_read_file(const char* name) {
    if (!begin_outer_reading(name)) return nullptr;
    const int32_t named_at = reading_line();
    const char* found = searchpath_find(name);
    if (found == nullptr) {
        rw_error_set(13);
        note_failure(name, nullptr, named_at, 0, false);
        return nullptr;
    }
    const std::string found_name = found;
    // Whole scripts in a read or two: they are tens of kilobytes at most. The block is given: the
    // library takes a size without a block as a wish and reads a disc block at a time. Only this
    // reader uses the stream, so it takes no lock for each character read or put back.
    std::unique_ptr<char[]> block(new char[RWX_READ_BLOCK]);
    std::unique_ptr<FILE, file_closer> file(std::fopen(searchpath_host_name(found), "r"));
    if (file) {
        std::setvbuf(file.get(), block.get(), _IOFBF, RWX_READ_BLOCK);
        __fsetlocking(file.get(), FSETLOCKING_BYCALLER);
    }
    struct stat info {};
    // A folder opens as a stream that reads nothing: it is a script that cannot be read, not one
    // that ends early.
    if (!file || fstat(fileno(file.get()), &info) != 0 || S_ISDIR(info.st_mode)) {
        rw_error_set(14);
        note_failure(name, found_name.c_str(), named_at, 0, false);
        return nullptr;
    }
    const file_identity id{info.st_dev, info.st_ino};
    if (being_read(id)) {
        rw_error_set(3);
        note_failure(name, found_name.c_str(), named_at, 0, false);
        return nullptr;
    }
    reading_guard reading(id);
    enter_script(name);
    g_failed_line = 0;
    rw_clump* clump = rwx_parse(file.get());
    --g_reading_depth;
    if (clump == nullptr) note_failure(name, found_name.c_str(), named_at, g_failed_line, false);
    return clump;
}

void rwx_note_texture_failure(const char* name) {
    // The image reader leaves no trace of where it looked: look again, for the message only.
    note_failure(name, teximage_find_file(name), reading_line(), 0, true);
}

std::string rwx_texture_failure_text(const char* name) {
    if (g_reading_depth == 0) g_failure = {};
    rwx_note_texture_failure(name);
    return rwx_failure_text();
}

std::string rwx_failure_text() {
    const rwx_failure_record& f = g_failure;
    if (f.file[0] == '\0') return "";
    char text[2 * RWX_FILE_NAME_SIZE + 256];
    int n = std::snprintf(text, sizeof text, "%s %.80s", f.texture ? "texture" : "model script", f.file);
    auto add = [&](const char* format, auto... values) {
        if (n >= 0 && n < static_cast<int>(sizeof text)) n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), format, values...);
    };
    if (f.found[0] != '\0') add(" (%.80s)", f.found);
    if (f.failed_at > 0) add(" line %d", f.failed_at);
    if (f.named_by[0] != '\0') add(" %s %.80s", f.texture ? "named by" : "included by", f.named_by);
    if (f.named_by[0] != '\0' && f.named_at > 0) add(" line %d", f.named_at);
    add(": %s", failure_reason(f));
    if (f.kit_error != 0) add(" (kit error %d)", f.kit_error);
    return text;
}

namespace {

// The first keyword of the table with the name: every line of every script asks, so the table
// is looked up by a hash of its names rather than name by name.
const rwx_keyword* keyword_named(const char* name) {
    static const std::unordered_map<std::string_view, const rwx_keyword*> names = [] {
        std::unordered_map<std::string_view, const rwx_keyword*> out;
        for (const rwx_keyword* k = rwx_keyword_table; k->handler != nullptr; ++k) out.emplace(k->name, k);
        return out;
    }();
    // Most lines name the keyword of the line before: a model's vertices, then its triangles.
    static const rwx_keyword* last = nullptr;
    if (last != nullptr && std::strcmp(last->name, name) == 0) return last;
    const auto at = names.find(name);
    if (at == names.end()) return nullptr;
    last = at->second;
    return last;
}

}  // namespace

rw_clump* rwx_parse(FILE* f) {
    if (f == nullptr) {
        rw_error_set(1);
        return nullptr;
    }
    rwx_parse_context* ctx = rwx_push_parse_context();
    if (ctx == nullptr) return nullptr;
    int result = RWX_FAIL;
    for (;;) {
        ++ctx->line_counter;
        char token[RWX_TOKEN_LIMIT];
        int r = rwx_read_token(f, token, RWX_TOKEN_LIMIT);
        if (r == -1) {
            rw_error_set(5);
            result = RWX_FAIL;
            break;
        }
        if (r == 1 && token[0] != '#') {
            rwx_lowercase(token);
            const rwx_keyword* k = keyword_named(token);
            if (k == nullptr) {
                rw_error_set(4);
                result = RWX_FAIL;
                break;
            }
            result = k->handler(f);
            if (result != RWX_CONTINUE) break;
        }
        skip_line(f);
    }
    rw_clump* value = nullptr;
    if (result == RWX_FAIL) {
        g_failed_line = ctx->line_counter;
        unwind(ctx);
    } else {
        value = ctx->result;
        if (value == nullptr) rw_error_set(40);
    }
    ctx->result = nullptr;
    if (!rwx_pop_parse_context()) {
        rw_clump_destroy(value);
        return nullptr;
    }
    return value;
}

// ---- Looking at a texture's image before it is read ----------------------------------------------

namespace {

// The textures whose images a look found readable since the kit opened, by their name in lower
// case: each is looked at once.
std::unordered_set<std::string> g_images_checked;

}  // namespace

// Reads the image as the kit reads it when it makes the texture, as far as telling whether it
// reads (teximage_probe_file). A texture the kit holds read already is not read again. Matching
// the texels to the palette, most of the cost of making a texture, cannot fail and is left out.
bool rwx_image_readable(const char* name) {
    if (name == nullptr) return false;
    std::string key;
    for (const char* p = name; *p != '\0'; ++p) key += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    if (g_images_checked.count(key) != 0) return true;
    const rw_texture* held = rw_texture_find(name);
    if (held != nullptr && !rw_texture_waiting(held) && held->pixels != nullptr) {
        g_images_checked.insert(key);
        return true;
    }
    int32_t width = 0, height = 0;
    if (!teximage_probe_file(name, rw_option_get(RW_OPTION_READ_MODE), &width, &height)) return false;
    const int32_t size = rw_texture_size();
    if (width != size || height < size) {
        rw_error_set(width != size ? RW_ERROR_TEXTURE_WIDTH : RW_ERROR_TEXTURE_HEIGHT);
        return false;
    }
    g_images_checked.insert(key);
    return true;
}

void rwx_forget_checked_images() { g_images_checked.clear(); }

// ---- Models, clumps and prototypes -------------------------------------------------------------

int rwx_model_begin() {
    rwx_parse_context* ctx = g_current;
    if (ctx == nullptr) {
        rw_error_set(1);
        return RWX_FAIL;
    }
    if (ctx->model_open || ctx->creation != nullptr) {
        rw_error_set(33);
        return RWX_FAIL;
    }
    ctx->saved_transform = rw_transform_depth();
    rw_matrix_identity(rw_transform_push());
    ctx->saved_joint = rw_matrix_stack_depth(g_joint);
    rw_matrix_identity(rw_matrix_stack_push(g_joint));
    ctx->saved_material = rw_material_depth();
    rw_material_push();
    rw_material_reset();
    save_options(ctx->options_at_model);
    ctx->model_open = 1;
    free_prototypes(ctx);
    return RWX_CONTINUE;
}

int rwx_model_end() {
    rwx_parse_context* ctx = g_current;
    if (ctx == nullptr || !ctx->model_open) {
        rw_error_set(34);
        return RWX_FAIL;
    }
    if (ctx->creation != nullptr || ctx->proto_open) {
        unwind(ctx);
        rw_error_set(35);
        return RWX_FAIL;
    }
    ctx->model_open = 0;
    rw_transform_pop_to(ctx->saved_transform);
    rw_matrix_stack_pop_to(g_joint, ctx->saved_joint);
    rw_material_pop_to(ctx->saved_material);
    restore_options(ctx->options_at_model);
    free_prototypes(ctx);
    return RWX_COMPLETE;
}

int rwx_clump_begin() {
    rwx_parse_context* ctx = g_current;
    if (ctx == nullptr) {
        rw_error_set(1);
        return RWX_FAIL;
    }
    rw_set_modelling(true);
    auto* cc = static_cast<rwx_creation_context*>(rw_freelist_alloc(g_creation_pool));
    if (cc == nullptr) return RWX_FAIL;
    bool fresh = !ctx->model_open && ctx->creation == nullptr;
    cc->saved_material = rw_material_depth();
    rw_material_push();
    if (fresh) rw_material_reset();
    cc->saved_transform = rw_transform_depth();
    if (fresh) rw_matrix_identity(&cc->clump_matrix);
    else rw_matrix_copy(&cc->clump_matrix, rw_transform_current());
    rw_matrix_identity(rw_transform_push());
    cc->saved_joint = rw_matrix_stack_depth(g_joint);
    if (fresh) rw_matrix_identity(&cc->joint_matrix);
    else rw_matrix_copy(&cc->joint_matrix, rw_matrix_stack_top(g_joint));
    rw_matrix_identity(rw_matrix_stack_push(g_joint));
    cc->part_capacity = 8;
    cc->last_part = -1;
    cc->parts = static_cast<rw_clump**>(std::malloc(sizeof(rw_clump*) * 8));
    rw_clump* part0 = cc->parts != nullptr ? rw_clump_create(256, 8) : nullptr;
    if (part0 == nullptr) {
        rw_error_set(3);
        free_creation_context(cc);
        return RWX_FAIL;
    }
    rw_clump_set_flags(part0, RW_CLUMP_BUILDING);
    add_part(cc, part0);
    cc->enclosing = ctx->creation;
    ctx->creation = cc;
    return RWX_CONTINUE;
}

int rwx_clump_end() {
    rwx_parse_context* ctx = g_current;
    if (ctx == nullptr || ctx->creation == nullptr) {
        rw_error_set(34);
        return RWX_FAIL;
    }
    rw_clump* result = close_creation_context(ctx);
    if (result == nullptr) return RWX_FAIL;
    if (ctx->creation != nullptr) {
        rw_clump_add_child(ctx->creation->parts[0], result);
        return RWX_CONTINUE;
    }
    if (ctx->proto_open) {
        rw_clump_destroy(result);
        rw_error_set(35);
        return RWX_FAIL;
    }
    if (g_context_count <= 2) {
        rw_set_modelling(false);
        if (!rw_clump_for_all_in_hierarchy(result, finish_clump, nullptr)) {
            rw_clump_destroy(result);
            return RWX_FAIL;
        }
    }
    rw_clump_destroy(ctx->result);
    ctx->result = result;
    return ctx->model_open ? RWX_CONTINUE : RWX_COMPLETE;
}

int rwx_proto_begin(const char* name) {
    rwx_parse_context* ctx = g_current;
    if (ctx == nullptr || !ctx->model_open) {
        rw_error_set(37);
        return RWX_FAIL;
    }
    if (ctx->creation != nullptr) {
        rw_error_set(36);
        return RWX_FAIL;
    }
    auto* p = static_cast<rwx_prototype*>(rw_freelist_alloc(g_proto_pool));
    if (p == nullptr) return RWX_FAIL;
    std::snprintf(p->name, sizeof p->name, "%s", name);
    p->next = ctx->prototypes;
    ctx->prototypes = p;
    if (rwx_clump_begin() == RWX_FAIL) return RWX_FAIL;
    ctx->proto_open = 1;
    return RWX_CONTINUE;
}

int rwx_proto_end() {
    rwx_parse_context* ctx = g_current;
    if (ctx == nullptr || !ctx->model_open) {
        rw_error_set(37);
        return RWX_FAIL;
    }
    if (!ctx->proto_open || ctx->creation == nullptr) {
        rw_error_set(34);
        return RWX_FAIL;
    }
    if (ctx->creation->enclosing != nullptr) {
        // A clump opened inside the prototype is still open.
        rw_error_set(35);
        return RWX_FAIL;
    }
    rw_clump* result = close_creation_context(ctx);
    if (result == nullptr) return RWX_FAIL;
    ctx->prototypes->clump = result;
    ctx->proto_open = 0;
    return RWX_CONTINUE;
}

rw_clump* rwx_current_clump() {
    if (g_current == nullptr || g_current->creation == nullptr) return nullptr;
    return g_current->creation->parts[0];
}

int rwx_add_part(rw_clump* part, bool geometry) {
    if (rwx_current_clump() == nullptr) {
        rw_clump_destroy(part);
        rw_error_set(39);
        return RWX_FAIL;
    }
    rw_clump_transform(part, rw_transform_current(), RW_PRECONCAT);
    if (geometry) rw_clump_for_all_in_hierarchy(part, set_hierarchy_material, rw_material_current());
    if (!add_part(g_current->creation, part)) {
        rw_clump_destroy(part);
        return RWX_FAIL;
    }
    return RWX_CONTINUE;
}

int rwx_proto_instance(const char* name, bool geometry) {
    if (rwx_current_clump() == nullptr) {
        rw_error_set(39);
        return RWX_FAIL;
    }
    rwx_prototype* p = g_current->prototypes;
    while (p != nullptr && std::strcmp(p->name, name) != 0) p = p->next;
    if (p == nullptr) {
        rw_error_set(31);
        return RWX_FAIL;
    }
    if (p->clump == nullptr) {
        rw_error_set(38);
        return RWX_FAIL;
    }
    rw_clump* copy = rw_clump_duplicate(p->clump);
    if (copy == nullptr) return RWX_FAIL;
    return rwx_add_part(copy, geometry);
}

int rwx_include(const char* name, bool geometry) {
    if (rwx_current_clump() == nullptr) {
        rw_error_set(39);
        return RWX_FAIL;
    }
    rw_clump* clump = rwx_read_file(name);
    if (clump == nullptr) return RWX_FAIL;
    return rwx_add_part(clump, geometry);
}

int rwx_vertex(float x, float y, float z, const float* uv, const float* normal) {
    rw_clump* c = rwx_current_clump();
    if (c == nullptr) {
        rw_error_set(39);
        return RWX_FAIL;
    }
    rw_vec3 p = rw_matrix_transform_point(rw_transform_current(), {x, y, z});
    int32_t n = rw_clump_add_vertex(c, p.x, p.y, p.z);
    if (n == 0) return RWX_FAIL;
    if (uv != nullptr && !rw_clump_set_vertex_uv(c, n, uv[0], uv[1])) return RWX_FAIL;
    int32_t flags = rw_clump_vertex(c, n)->flags | RW_VERTEX_SCRIPT;
    if (normal != nullptr) {
        rw_vec3 nn = rw_matrix_transform_normal(rw_transform_current(), {normal[0], normal[1], normal[2]});
        if (!rw_clump_set_vertex_normal(c, n, nn)) return RWX_FAIL;
        flags |= RW_VERTEX_NORMAL;
    }
    rw_clump_set_vertex_flags(c, n, flags);
    return RWX_CONTINUE;
}

int rwx_polygon(int32_t count, const int32_t* numbers, int32_t tag) {
    rw_clump* c = rwx_current_clump();
    if (c == nullptr) {
        rw_error_set(39);
        return RWX_FAIL;
    }
    int32_t index = rw_clump_add_polygon(c, count, numbers);
    if (index < 0) return RWX_FAIL;
    if (!rw_polygon_set_material(c, index, rw_material_current())) return RWX_FAIL;
    if (!rw_polygon_set_tag(c, index, tag)) return RWX_FAIL;
    return RWX_CONTINUE;
}
