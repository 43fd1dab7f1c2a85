// The mission save file's frame: sections introduced by their name on a line of their own.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

struct save_block {
    void* data;
    size_t size;
};
struct save_block_out {
    const void* data;
    size_t size;
};

constexpr int SAVE_LINE_SIZE = 120;

// The save is written whole to a temporary file and renamed over the old one once the last
// section is in, so a crash never leaves a torn save. A save whose file cannot be opened or
// written (a full disc) is refused: the commit removes what was written, leaves any old
// file as it was and gives false.
void save_file_begin();
bool save_file_commit();
// The file's first bytes, before any section.
void save_write_header(const void* data, size_t size);
// Appends "\n" + section + "\n" and the blocks. `tag` names the module; a write that fails
// is not fatal here but refuses the whole save at the commit.
void save_write_section(const char* tag, const char* section, std::initializer_list<save_block_out> blocks);
// Reads lines from the start of the file until one equals the section's name, then the
// blocks. False (nothing read) when the file has no such section; a section whose blocks
// are cut short is a damaged file and ends the program.
bool save_read_section(const char* tag, const char* section, std::initializer_list<save_block> blocks);
// Like save_read_section, for a section whose length its own records tell (it must be the
// file's last): every byte after the section's line, whole.
bool save_read_section_rest(const char* tag, const char* section, std::string& bytes);
// True when the file starts as a save does: the header, then the executive's section. A file
// that cannot be opened ends the program.
bool save_header_reads();
// A section whose blocks read in but hold values out of their tables: a damaged file.
[[noreturn]] void save_damaged(const char* tag);
