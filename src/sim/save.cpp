// The mission save file: written to a temporary name and renamed, read section by section.
#include "sim/save.h"

#include "frame/error.h"
#include "frame/misc.h"
#include "frame/settings.h"
#include "sim/mission_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string g_final_name;
std::string g_temp_name;
FILE* g_file = nullptr;       // the temporary file while a save is being written
bool g_in_save = false;       // between save_file_begin and save_file_commit
bool g_write_failed = false;  // a write of this save failed: it is refused at the commit

std::string resolved_save_name() { return resolve_path(settings_text(settings_block.save_file_path).c_str()); }

// The save's name in messages: a name the file layer refuses is shown as written, not blank.
std::string shown_save_name() { return file_display_name(settings_text(settings_block.save_file_path).c_str()); }

[[noreturn]] void file_error(const char* tag, const char* what) { mission_file_error(tag, what, shown_save_name()); }

void write_bytes(const void* data, size_t size) {
    if (g_file == nullptr || g_write_failed) {
        g_write_failed = true;
        return;
    }
    if (size != 0 && std::fwrite(data, 1, size, g_file) != size) g_write_failed = true;
}

}  // namespace

void save_damaged(const char* tag) { file_error(tag, "Mission restore file is damaged"); }

void save_file_begin() {
    if (g_file != nullptr) std::fclose(g_file);
    g_file = nullptr;
    g_final_name = resolved_save_name();
    g_temp_name = g_final_name.empty() ? std::string() : temp_file_name(g_final_name);
    g_file = g_temp_name.empty() ? nullptr : std::fopen(g_temp_name.c_str(), "wb");
    g_write_failed = g_file == nullptr;
    g_in_save = true;
}

bool save_file_commit() {
    g_in_save = false;
    if (g_file == nullptr) return false;
    bool ok = !g_write_failed && std::fflush(g_file) == 0;
    ok = std::fclose(g_file) == 0 && ok;
    g_file = nullptr;
    // A save that did not go whole onto the disc is no save: the old file, if any, stays.
    if (!ok) {
        std::remove(g_temp_name.c_str());
        return false;
    }
    return commit_temp_file(g_temp_name, g_final_name);
}

void save_write_section(const char* tag, const char* section, std::initializer_list<save_block_out> blocks) {
    // A section written outside a save has no file to go to: a fault of the caller.
    if (!g_in_save) file_error(tag, "Could not open mission save file");
    file_write_point();
    write_bytes("\n", 1);
    write_bytes(section, std::strlen(section));
    write_bytes("\n", 1);
    for (const auto& b : blocks) write_bytes(b.data, b.size);
}

void save_write_header(const void* data, size_t size) {
    if (!g_in_save) file_error("TE", "Could not open mission save file");
    file_write_point();
    write_bytes(data, size);
}

bool save_header_reads() {
    // Three names, each ending in its NUL inside its settings field, the date and the clock,
    // then the executive's section line.
    constexpr size_t NAME_FIELD = 80;
    constexpr size_t DATE_AND_CLOCK = 16;
    constexpr char FIRST_SECTION[] = "\nTE_EXEC_SAVE\n";
    FILE* f = file_open(settings_text(settings_block.save_file_path).c_str(), "rb");
    if (f == nullptr) file_error("TE", "Could not open mission restore file");
    char head[3 * NAME_FIELD + DATE_AND_CLOCK + sizeof FIRST_SECTION];
    const size_t got = std::fread(head, 1, sizeof head, f);
    file_close(f);
    size_t at = 0;
    for (int name = 0; name < 3; ++name) {
        const size_t left = got > at ? got - at : 0;
        const void* end = std::memchr(head + at, '\0', std::min(left, NAME_FIELD));
        if (end == nullptr) return false;
        at = static_cast<size_t>(static_cast<const char*>(end) - head) + 1;
    }
    at += DATE_AND_CLOCK;
    const size_t line = sizeof FIRST_SECTION - 1;
    return got >= at + line && std::memcmp(head + at, FIRST_SECTION, line) == 0;
}

namespace {

// The save file opened and read up to the section's line; null (the file closed) without it.
FILE* open_at_section(const char* tag, const char* section) {
    FILE* f = file_open(settings_text(settings_block.save_file_path).c_str(), "rb");
    if (f == nullptr) file_error(tag, "Could not open mission restore file");
    char line[SAVE_LINE_SIZE];
    while (read_line(f, line, SAVE_LINE_SIZE) == 1)
        if (std::strcmp(line, section) == 0) return f;
    file_close(f);
    return nullptr;
}

}  // namespace

bool save_read_section_rest(const char* tag, const char* section, std::string& bytes) {
    bytes.clear();
    FILE* f = open_at_section(tag, section);
    if (f == nullptr) return false;
    char piece[4096];
    size_t n = 0;
    while ((n = std::fread(piece, 1, sizeof piece, f)) > 0) bytes.append(piece, n);
    const bool failed = std::ferror(f) != 0;
    file_close(f);
    if (failed) file_error(tag, "Mission restore file is damaged");
    return true;
}

bool save_read_section(const char* tag, const char* section, std::initializer_list<save_block> blocks) {
    FILE* f = open_at_section(tag, section);
    if (f == nullptr) return false;
    for (const auto& b : blocks) {
        if (b.size != 0 && std::fread(b.data, 1, b.size, f) != b.size) {
            file_close(f);
            file_error(tag, "Mission restore file is damaged");
        }
    }
    file_close(f);
    return true;
}
