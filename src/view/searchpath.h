// The search path of model scripts and texture images, and the file-name rules around it.
#pragma once

#include <cstdint>

constexpr int SEARCHPATH_SIZE = 1024;      // the path holds at most 1023 characters
constexpr int SEARCHPATH_FOUND_SIZE = 512;

// Mode 1 replaces the path, 2 puts the text in front, 3 appends it; 1 on success.
int searchpath_set(const char* text, int mode);
char* searchpath_get(char* buffer);   // buffer of SEARCHPATH_SIZE bytes
// The name to open (valid until the next search), or null.
const char* searchpath_find(const char* name);
int searchpath_lookup(const char* path, const char* name, char* out);
// 0 when the file exists and can be read (mode 2: written).
int searchpath_file_readable(const char* name, int mode);
bool searchpath_is_absolute(const char* name);
void searchpath_join(char* out, const char* directory, const char* name);
// out = name + extension, or null when the name already has an extension.
char* searchpath_add_extension(const char* name, const char* extension, char* out);
void searchpath_base_name(const char* path, char* out);
int searchpath_names_equal(const char* a, const char* b);
// The file-system name of a joined search name (separators and letter case settled).
const char* searchpath_host_name(const char* name);
