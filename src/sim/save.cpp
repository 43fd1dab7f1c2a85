// The mission save file: written to a temporary name and renamed, read section by section.
#include "sim/save.h"

#include "frame/error.h"
#include "frame/misc.h"
#include "frame/settings.h"
#include "sim/mission_file.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string g_final_name;
std::string g_temp_name;
bool g_writing = false;

std::string resolved_save_name() { return resolve_path(settings_text(settings_block.save_file_path).c_str()); }

// The save's name in messages: a name the file layer refuses is shown as written, not blank.
std::string shown_save_name() { return file_display_name(settings_text(settings_block.save_file_path).c_str()); }

[[noreturn]] void file_error(const char* tag, const char* what) { mission_file_error(tag, what, shown_save_name()); }

}  // namespace

void save_damaged(const char* tag) { file_error(tag, "Mission restore file is damaged"); }

const char* save_file_name() {
    g_final_name = resolved_save_name();
    return g_final_name.c_str();
}

void save_file_begin() {
    g_final_name = resolved_save_name();
    g_temp_name = g_final_name.empty() ? std::string() : temp_file_name(g_final_name);
    FILE* f = g_temp_name.empty() ? nullptr : std::fopen(g_temp_name.c_str(), "wb");
    if (f == nullptr) file_error("TE", "Could not open mission save file");
    std::fclose(f);
    g_writing = true;
}

void save_file_commit() {
    if (!g_writing) return;
    g_writing = false;
    if (!commit_temp_file(g_temp_name, g_final_name)) file_error("TE", "Could not open mission save file");
}

void save_write_section(const char* tag, const char* section, std::initializer_list<save_block_out> blocks) {
    FILE* f = g_writing ? std::fopen(g_temp_name.c_str(), "ab") : nullptr;
    if (f == nullptr) file_error(tag, "Could not open mission save file");
    bool ok = std::fputc('\n', f) != EOF && std::fputs(section, f) >= 0 && std::fputc('\n', f) != EOF;
    for (const auto& b : blocks) ok = ok && (b.size == 0 || std::fwrite(b.data, 1, b.size, f) == b.size);
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) file_error(tag, "Could not write mission save file");
}

void save_write_header(const void* data, size_t size) {
    FILE* f = g_writing ? std::fopen(g_temp_name.c_str(), "ab") : nullptr;
    if (f == nullptr) file_error("TE", "Could not open mission save file");
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) file_error("TE", "Could not write mission save file");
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
