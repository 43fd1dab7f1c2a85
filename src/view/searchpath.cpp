// The search path shared by model scripts and texture images.
#include "view/searchpath.h"

#include "kit3d/kit3d.h"
#include "platform/platform.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

char g_path[SEARCHPATH_SIZE] = "";
char g_found[SEARCHPATH_FOUND_SIZE];
char g_host[SEARCHPATH_FOUND_SIZE * 2];
std::string g_host_of;   // the name g_host answers; a file found is opened by it at once

bool separator(char c) { return c == '\\' || c == '/'; }

// Names that come from data files stay inside the tree the path names: no absolute names, no
// step up, and no control characters, which no file of ours has and a message would print.
bool name_is_safe(const char* name) {
    if (name[0] == '\0' || searchpath_is_absolute(name)) return false;
    const char* component = name;
    for (const char* p = name;; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if ((c != '\0' && c < 0x20) || c == 0x7f) return false;
        if (*p == '\0' || separator(*p)) {
            if (p - component == 2 && component[0] == '.' && component[1] == '.') return false;
            if (*p == '\0') break;
            component = p + 1;
        }
    }
    return true;
}

}  // namespace

int searchpath_set(const char* text, int mode) {
    if (text == nullptr) {
        rw_error_set(1);
        return 0;
    }
    if (mode < 1 || mode > 3) {
        rw_error_set(2);
        return 0;
    }
    size_t old_len = std::strlen(g_path), len = std::strlen(text);
    if (old_len == 0) mode = 1;
    if (mode == 1) {
        if (len >= SEARCHPATH_SIZE - 1) {
            rw_error_set(9);
            return 0;
        }
        std::memcpy(g_path, text, len + 1);
        return 1;
    }
    if (old_len + len + 1 >= SEARCHPATH_SIZE) {
        rw_error_set(9);
        return 0;
    }
    std::string old = g_path;
    std::snprintf(g_path, sizeof g_path, "%s;%s", mode == 2 ? text : old.c_str(), mode == 2 ? old.c_str() : text);
    return 1;
}

char* searchpath_get(char* buffer) {
    if (buffer == nullptr) {
        rw_error_set(1);
        return nullptr;
    }
    std::memcpy(buffer, g_path, SEARCHPATH_SIZE);
    return buffer;
}

bool searchpath_is_absolute(const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    if (separator(name[0])) return true;
    unsigned char c = static_cast<unsigned char>(name[0]);
    return ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && name[1] == ':';
}

void searchpath_join(char* out, const char* directory, const char* name) {
    std::snprintf(out, SEARCHPATH_FOUND_SIZE, "%s%c%s", directory, '\\', name);
}

namespace {

// The host's name of a path in g_host; false when its directory shows it is not there.
bool match_host_name(const char* name) {
    const char* n = name;
    if (n[0] == '.' && separator(n[1])) n += 2;   // the working directory
    g_host_of = name;
    return plat_match_path_case(n, g_host, sizeof g_host);
}

}  // namespace

const char* searchpath_host_name(const char* name) {
    if (g_host_of != name) match_host_name(name);
    return g_host;
}

int searchpath_file_readable(const char* name, int mode) {
    if (name == nullptr) return -1;
    // Most names a search tries are not there: their directory's names already tell.
    if (!match_host_name(name)) return -1;
    return access(g_host, mode == 2 ? W_OK : R_OK) == 0 ? 0 : -1;
}

int searchpath_lookup(const char* path, const char* name, char* out) {
    if (path == nullptr || name == nullptr || out == nullptr) return 0;
    const char* p = path;
    while (*p != '\0') {
        const char* end = std::strchr(p, ';');
        size_t n = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
        if (n == 0) return 0;   // an empty item ends the search
        std::string directory(p, n);
        if (directory.size() + std::strlen(name) + 2 <= SEARCHPATH_FOUND_SIZE) {
            char joined[SEARCHPATH_FOUND_SIZE];
            searchpath_join(joined, directory.c_str(), name);
            if (searchpath_file_readable(joined, 1) == 0) {
                std::memcpy(out, joined, std::strlen(joined) + 1);
                return 1;
            }
        }
        if (end == nullptr) break;
        p = end + 1;
    }
    return 0;
}

const char* searchpath_find(const char* name) {
    if (name == nullptr) {
        rw_error_set(1);
        return nullptr;
    }
    if (!name_is_safe(name)) return nullptr;
    if (searchpath_lookup(g_path, name, g_found)) return g_found;
    return nullptr;
}

char* searchpath_add_extension(const char* name, const char* extension, char* out) {
    const char* dot = std::strrchr(name, '.');
    const char* slash = std::strrchr(name, '\\');
    const char* slash2 = std::strrchr(name, '/');
    if (slash2 > slash) slash = slash2;
    if (dot != nullptr && (slash == nullptr || dot > slash)) return nullptr;
    std::snprintf(out, SEARCHPATH_FOUND_SIZE, "%s%s", name, extension);
    return out;
}

void searchpath_base_name(const char* path, char* out) {
    const char* start = path;
    for (const char* p = path; *p; ++p)
        if (separator(*p)) start = p + 1;
    if (start == path && std::strlen(path) > 1 && path[1] == ':') start = path + 2;
    const char* dot = std::strrchr(start, '.');
    size_t n = dot != nullptr && dot > start ? static_cast<size_t>(dot - start) : std::strlen(start);
    std::memcpy(out, start, n);
    out[n] = '\0';
}

int searchpath_names_equal(const char* a, const char* b) { return rw_names_equal(a, b) ? 1 : 0; }
