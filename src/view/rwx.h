// The model script reader: tokenizer, parse and creation contexts, prototypes, includes and keywords.
#pragma once

#include "kit3d/kit3d.h"

#include <cstdint>
#include <cstdio>
#include <string>

constexpr int RWX_KEYWORD_COUNT = 64;
constexpr int RWX_KEYWORD_SIZE = 28;
constexpr int RWX_TOKEN_LIMIT = 25;          // keywords hold at most 24 characters
constexpr int RWX_WORD_LIMIT = 24;           // option and flag words hold at most 23
constexpr int RWX_VALUE_LIMIT = 256;         // numbers hold at most 255
constexpr int RWX_PROTO_NAME_SIZE = 32;      // at most 31 characters
constexpr int RWX_FILE_NAME_SIZE = 512;      // at most 511 characters
constexpr int RWX_TEXTURE_NAME_SIZE = 1023;  // at most 1022 characters
// Nested files being read at once; an include cycle ends here with error 3.
constexpr int RWX_PARSE_CONTEXT_MAX = 16;
constexpr int RWX_OPTION_COUNT = 5;

// Handler results.
constexpr int RWX_FAIL = 0, RWX_CONTINUE = 1, RWX_COMPLETE = 2;

struct rwx_creation_context {
    rw_matrix clump_matrix;
    rw_matrix joint_matrix;
    int32_t saved_transform, saved_joint, saved_material;
    rw_clump** parts;
    int32_t part_capacity;
    int32_t last_part;   // -1 when empty
    rwx_creation_context* enclosing;
};

struct rwx_prototype {
    char name[RWX_PROTO_NAME_SIZE];
    rw_clump* clump;
    rwx_prototype* next;
};

struct rwx_parse_context {
    int32_t model_open;
    int32_t proto_open;
    int32_t saved_transform, saved_joint, saved_material;
    rwx_prototype* prototypes;
    rwx_creation_context* creation;
    rw_clump* result;
    int32_t line_counter;
    int32_t options_at_start[RWX_OPTION_COUNT];
    int32_t options_at_model[RWX_OPTION_COUNT];
    rwx_parse_context* previous;
    rwx_parse_context* next;
};

using rwx_handler = int (*)(FILE* file);
struct rwx_keyword {
    char name[RWX_KEYWORD_SIZE];
    rwx_handler handler;
};
extern const rwx_keyword rwx_keyword_table[RWX_KEYWORD_COUNT + 1];

struct rwx_flag_word {
    char word[RWX_KEYWORD_SIZE];
    int32_t value;
};
// The word tables of the flag keywords, each ended by an empty word.
constexpr int RWX_FLAGS_HINTS = 0, RWX_FLAGS_TEXTURE_MODES = 1, RWX_FLAGS_MATERIAL_MODES = 2;
constexpr int RWX_FLAG_WORDS_MAX = 4;
extern const rwx_flag_word rwx_flag_table[3][RWX_FLAG_WORDS_MAX];

// Opening and closing (called from the kit's own open and close).
bool rwx_open();
void rwx_close();

rw_clump* rwx_read_file(const char* name);
rw_clump* rwx_parse(FILE* file);
// Whether a texture's image reads as the kit reads it when it makes the texture, without making
// it; false with the kit's error recorded.
bool rwx_image_readable(const char* name);
// Forgets which images were found readable (when the kit opens and closes).
void rwx_forget_checked_images();

// Why the last rwx_read_file failed, on one line, for the message that ends the program: what
// failed, where it was found, who named it and why. A model that fails for a texture or an
// included script is not blamed alone: the innermost file at fault is named.
std::string rwx_failure_text();
// A texture or mask named by the script being read could not be had.
void rwx_note_texture_failure(const char* name);
// The failure of a texture read outside any script, worded as rwx_failure_text words it.
std::string rwx_texture_failure_text(const char* name);

// Tokenizer.
int rwx_read_token(FILE* file, char* buffer, int limit);
bool rwx_read_long(FILE* file, long* out);
bool rwx_read_float(FILE* file, float* out);
// Format of %d (long*), %f (float*) and %s (char[100]) items; the number of items read.
int rwx_scan(FILE* file, const char* format, ...);
bool rwx_read_word_skip_comments(FILE* file, char* buffer);   // buffer of 256 bytes
bool rwx_read_long_skip_comments(FILE* file, long* out);
bool rwx_read_float_skip_comments(FILE* file, float* out);
void rwx_lowercase(char* text);

rwx_parse_context* rwx_push_parse_context();
bool rwx_pop_parse_context();
int rwx_parse_context_count();   // the base one included
rw_matrix_stack* rwx_joint_stack();

// The keywords' effects as operations: each returns RWX_FAIL, RWX_CONTINUE or RWX_COMPLETE.
int rwx_model_begin();
int rwx_model_end();
int rwx_clump_begin();
int rwx_clump_end();
int rwx_proto_begin(const char* name);
int rwx_proto_end();
int rwx_proto_instance(const char* name, bool geometry);
int rwx_include(const char* name, bool geometry);
// The clump receiving vertices and polygons (part 0 of the newest clump), or null.
rw_clump* rwx_current_clump();
// Adds a finished clump as a part of the newest clump, placed by the current transform.
int rwx_add_part(rw_clump* part, bool geometry);
int rwx_vertex(float x, float y, float z, const float* uv, const float* normal);
int rwx_polygon(int32_t count, const int32_t* numbers, int32_t tag);

// Procedural primitives.
int rwx_block(float width, float height, float depth);
int rwx_cylinder(float height, float bottom, float top, long divisions);
int rwx_cone(float height, float radius, long divisions);
int rwx_disc(float height, float radius, long divisions);
int rwx_hemisphere(float radius, long divisions);
int rwx_sphere(float radius, long divisions);
