// File helpers: the "cd:" and "hd:" locations, whole-file reads and writes, lines and scanners.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

constexpr int RESOLVED_NAME_SIZE = 128;
constexpr int IDENTIFIER_SIZE = 81;
constexpr int PATH_BUFFER_COUNT = 9;
constexpr int PATH_BUFFER_SIZE = 80;
constexpr int BACKUP_NAME_SIZE = 80;
constexpr int OPEN_FILES_MAX = 32;

// The name without its "hd:" and then its "cd:" prefix (letter case ignored), pointing into
// the name itself.
const char* strip_location_prefix(const char* name);

// True for a name that stays inside the data tree: relative, without "..", and made only of
// the characters a DOS name could hold.
bool path_is_safe(const char* name);

// The name as the file system knows it, in a static buffer the next call overwrites. Both
// prefixes stand for the working directory; DOS separators become '/' and names match
// without regard to case. A name that would leave the data tree resolves to "", which
// no open accepts.
const char* resolve_path(const char* name);

// The name as messages show it: as resolve_path gives it, or, for a name it refuses, as
// written without its location prefix, so that a refused name is named, not left blank.
std::string file_display_name(const char* name);

// Opens and closes through the program's file layer, which knows what is still open.
FILE* file_open(const char* name, const char* mode);
void file_close(FILE* stream);
int file_close_all();   // closes what is still open; the result is how many
int file_open_count();

// Files the player would hate to lose are written under a temporary name beside the final one
// and renamed over it. The temporary name ends in TEMP_FILE_SUFFIX after the writer's process
// id, so that start-up knows its own leftovers from anything else in the tree.
constexpr const char* TEMP_FILE_SUFFIX = ".torvane-tmp";
std::string temp_file_name(const std::string& resolved);
// Flushes the written temporary file to disc, renames it over `resolved` and flushes the
// folder, so that after a crash either the old or the new contents are there, whole. On
// failure the temporary file is removed and the result is false.
bool commit_temp_file(const std::string& temp, const std::string& resolved);
// A point where a kept file is written or renamed. With TORVANE_CRASH_AT=N in the environment
// the N-th such point of the run kills the process on the spot, as a power cut would, so the
// crash-safety tests can stop a run at each of them.
void file_write_point();
// Removes the temporary files a run that was killed left in the data tree below `root` (those
// of a process still running are kept); the result is how many went.
int remove_stale_temp_files(const char* root = ".");

// The whole file in one mmalloc block with a NUL after it, or null when it cannot be opened.
char* read_whole_file(const char* name, int32_t* length = nullptr);
// Writes through a temporary name and a rename, so a crash never leaves half a file.
int write_whole_file(const char* name, const void* data, int32_t size);

// One text line without its line end (a carriage return before it is dropped too); 1 for a
// line, -1 at the end of the stream. At most n - 2 characters are kept.
int read_line(FILE* stream, char* buffer, int n);

// The backup's name: the name up to its first '.', then ".bak"; false when it does not fit.
bool backup_name(const char* name, char* out, int size);

extern char* path_buffers[PATH_BUFFER_COUNT];
void alloc_path_buffers();
void free_path_buffers();

// Scanners over NUL-terminated text held in memory.
bool identifier_char(int c);
const char* next_identifier(const char* text);
const char* scan_to_either(const char* text, char a, char b);
const char* next_line(const char* text);
const char* skip_past_comma(const char* text);
const char* skip_past_colon(const char* text);
const char* skip_past_equals(const char* text);
const char* skip_blanks(const char* text);
const char* next_data_line(const char* text);

// Mutable forms for code that cuts the text in place.
inline char* next_line(char* text) { return const_cast<char*>(next_line(static_cast<const char*>(text))); }
inline char* next_data_line(char* text) {
    return const_cast<char*>(next_data_line(static_cast<const char*>(text)));
}
inline char* skip_blanks(char* text) { return const_cast<char*>(skip_blanks(static_cast<const char*>(text))); }
