// File helpers: locations, whole files, lines, backup names and text scanners.
#include "frame/misc.h"

#include "frame/error.h"
#include "frame/memstack.h"
#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

// Turns the program's "hd:" and "cd:" names into relative paths that stay inside the data tree,
// and opens streams through a table of OPEN_FILES_MAX slots so the program knows how many are open
// and can close them all at once. Kept files are written under a temporary name that carries the
// process id, flushed, and renamed over the target, with optional kill points for crash tests; a
// start-up sweep removes the temporary files of processes that have died. Whole-file reads go into
// one mmalloc block with a NUL after the data. The text scanners walk NUL-terminated buffers, and
// both next_identifier and resolve_path return static buffers that each call overwrites.
char* path_buffers[PATH_BUFFER_COUNT] = {};

namespace {

char g_resolved[RESOLVED_NAME_SIZE];
char g_identifier[IDENTIFIER_SIZE];
// One entry for each stream file_open returned; a null entry is a free slot.
std::array<FILE*, OPEN_FILES_MAX> g_open_files{};

// Only the name's side is lowered, so the prefix must be written in lower case. A name shorter
// than the prefix stops the loop at its NUL, which never equals a prefix character.
bool has_prefix(const char* name, const char* prefix) {
    for (int i = 0; prefix[i] != '\0'; ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
    return true;
}

bool dos_name_char(unsigned char c) {
    if (std::isalnum(c)) return true;
    // strchr also finds the string's own terminator, so without the extra test a NUL byte would
    // count as an allowed character.
    return std::strchr("_-.!#$%&'()@^`{}~", c) != nullptr && c != '\0';
}

// Writes `size` bytes to `name` through a temporary file in the same directory.
bool write_atomically(const char* resolved, const void* data, size_t size) {
    std::string temp = temp_file_name(resolved);
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) return false;
    file_write_point();
    // An empty write skips fwrite altogether. fclose runs even after a failed write, and its
    // result counts too, because buffered bytes are only written out there.
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    ok = (std::fclose(f) == 0) && ok;
    // On any failure the half-written temporary file is removed and the target is left as it was.
    if (!ok) {
        std::remove(temp.c_str());
        return false;
    }
    return commit_temp_file(temp, resolved);
}

// Opens the path only to fsync it. The result is true only when both the flush and the close
// succeed. O_CLOEXEC keeps the descriptor out of any child process.
bool sync_path(const char* path, int flags) {
    int fd = open(path, flags | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    return (close(fd) == 0) && ok;
}

// The process id a temporary name was made by, or 0 when the name is not one of ours.
pid_t temp_file_owner(const std::string& name) {
    const size_t suffix = std::strlen(TEMP_FILE_SUFFIX);
    if (name.size() <= suffix || name.compare(name.size() - suffix, suffix, TEMP_FILE_SUFFIX) != 0) return 0;
    const size_t end = name.size() - suffix;
    size_t start = end;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1]))) --start;
    // Example: "save.dat.1234.torvane-tmp" ends in the suffix and has the digits 1234 after a '.',
    // so the owner is 1234. No digits, digits at the very start of the name, no '.' before them,
    // or more than nine digits all give 0. The nine-digit bound keeps std::stol within range.
    if (start == end || start == 0 || name[start - 1] != '.' || end - start > 9) return 0;
    return static_cast<pid_t>(std::stol(name.substr(start, end - start)));
}

}  // namespace

const char* strip_location_prefix(const char* name) {
    // A null name gives "", which path_is_safe refuses. Each prefix is taken off at most once, hd:
    // before cd:, so "cd:hd:x" keeps its "hd:".
    if (name == nullptr) return "";
    if (has_prefix(name, "hd:")) name += 3;
    if (has_prefix(name, "cd:")) name += 3;
    return name;
}

bool path_is_safe(const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    if (name[0] == '/' || name[0] == '\\') return false;
    const char* component = name;
    for (const char* p = name;; ++p) {
        if (*p == '/' || *p == '\\' || *p == '\0') {
            // A component ends at either separator or at the NUL. Only a component that is exactly
            // ".." is refused, so "..x" or "a..b" pass.
            if (p - component == 2 && component[0] == '.' && component[1] == '.') return false;
            if (*p == '\0') break;
            component = p + 1;
            continue;
        }
        if (!dos_name_char(static_cast<unsigned char>(*p))) return false;
    }
    return true;
}

const char* resolve_path(const char* name) {
    const char* rest = strip_location_prefix(name);
    g_resolved[0] = '\0';
    // An unsafe or too long name leaves the empty result already stored.
    if (!path_is_safe(rest) || std::strlen(rest) >= RESOLVED_NAME_SIZE) return g_resolved;
    char matched[512];
    plat_match_path_case(rest, matched, sizeof matched);
    size_t length = std::strlen(matched);
    // Case matching goes into a larger buffer, and the result is copied only when it fits, so an
    // overlong match also resolves to "".
    if (length < RESOLVED_NAME_SIZE) std::memcpy(g_resolved, matched, length + 1);
    return g_resolved;
}

std::string temp_file_name(const std::string& resolved) {
    // Example: "saved/m1.dat" written by process 1234 becomes "saved/m1.dat.1234.torvane-tmp", the
    // form temp_file_owner reads back.
    return resolved + "." + std::to_string(getpid()) + TEMP_FILE_SUFFIX;
}

void file_write_point() {
    // The variable is read once per run. When it is unset, zero or negative, no point ever kills
    // the process.
    static const long crash_at = [] {
        const char* value = std::getenv("TORVANE_CRASH_AT");
        return value != nullptr ? std::strtol(value, nullptr, 10) : 0L;
    }();
    static long points = 0;
    // Every call counts, across all files, so the N-th point reached in the whole run is the one
    // that dies.
    if (crash_at > 0 && ++points == crash_at) raise(SIGKILL);
}

bool commit_temp_file(const std::string& temp, const std::string& resolved) {
    const bool synced = sync_path(temp.c_str(), O_RDONLY);
    // This point lies after the contents are on disc and before the rename, so a run killed here
    // must leave the old file whole.
    if (synced) file_write_point();
    // A failed flush skips the rename, so a target is never replaced by contents that may not yet
    // be on disc.
    if (!synced || std::rename(temp.c_str(), resolved.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    // The rename lives in the folder: without its flush a crash can bring the old name back.
    // Some file systems cannot flush a folder; the new contents are in place all the same.
    const std::filesystem::path folder = std::filesystem::path(resolved).parent_path();
    // A bare file name has an empty parent folder, which stands for the working directory.
    sync_path(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    return true;
}

namespace {

// The program writes no deeper than a theater's saved missions (theater\tvx\saved\): the
// bound keeps a start in the wrong, large folder quick. Entries straight under the root are at
// depth 0; folders deeper than the bound are not opened. The folder is read as it lies, names
// first: only a name the program could have made costs more than a look.
constexpr int STALE_DEPTH_MAX = 4;

// Depth example: the root is listed at depth 0, and subfolders are entered while the depth is
// below 4, so root/a/b/c/d is listed but folders inside d are not opened.
int remove_stale_in(const std::string& folder, int depth) {
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return 0;
    int removed = 0;
    while (const dirent* entry = readdir(listing)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        const std::string path = folder + "/" + name;
        unsigned char type = entry->d_type;
        // Where the file system leaves d_type unknown, lstat decides. Anything that is neither a
        // folder nor a regular file is treated as a link and skipped, so links are never followed.
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (lstat(path.c_str(), &st) != 0) continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_LNK;
        }
        if (type == DT_DIR) {
            if (depth < STALE_DEPTH_MAX) removed += remove_stale_in(path, depth + 1);
            continue;
        }
        if (type != DT_REG) continue;
        const pid_t owner = temp_file_owner(name);
        if (owner == 0) continue;
        // Another copy of the program may be writing in the same tree at this moment.
        if (owner != getpid() && (kill(owner, 0) == 0 || errno == EPERM)) continue;
        if (std::remove(path.c_str()) == 0) ++removed;
    }
    closedir(listing);
    return removed;
}

}  // namespace

int remove_stale_temp_files(const char* root) { return remove_stale_in(root, 0); }

std::string file_display_name(const char* name) {
    const char* resolved = resolve_path(name);
    return resolved[0] != '\0' ? std::string(resolved) : std::string(strip_location_prefix(name));
}

FILE* file_open(const char* name, const char* mode) {
    const char* path = resolve_path(name);
    // A refused name fails here, before any slot is taken.
    if (path[0] == '\0') return nullptr;
    for (auto& slot : g_open_files) {
        if (slot != nullptr) continue;
        // A failed fopen stores null, so the slot stays free and the caller gets the null.
        slot = std::fopen(path, mode);
        return slot;
    }
    // Reached only when every slot holds an open stream.
    raise_dorun_error("misc - too many open files, increase OPEN_FILES_MAX", name, ERR_GENERAL);
}

void file_close(FILE* stream) {
    if (stream == nullptr) return;
    for (auto& slot : g_open_files) {
        if (slot == stream) {
            std::fclose(slot);
            slot = nullptr;
            return;
        }
    }
    // A stream that file_open did not hand out is still closed, just not counted.
    std::fclose(stream);
}

int file_close_all() {
    int closed = 0;
    for (auto& slot : g_open_files) {
        if (slot == nullptr) continue;
        std::fclose(slot);
        slot = nullptr;
        ++closed;
    }
    return closed;
}

int file_open_count() {
    int n = 0;
    for (FILE* f : g_open_files) n += f != nullptr;
    return n;
}

char* read_whole_file(const char* name, int32_t* length) {
    FILE* f = file_open(name, "rb");
    if (f == nullptr) return nullptr;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    // The bound leaves room for the four extra bytes of the block and keeps the length within
    // int32_t.
    if (size < 0 || size > INT32_MAX - 64 || std::fseek(f, 0, SEEK_SET) != 0) {
        file_close(f);
        return nullptr;
    }
    auto* buffer = static_cast<char*>(mmalloc(static_cast<size_t>(size) + 4));
    size_t got = size > 0 ? std::fread(buffer, 1, static_cast<size_t>(size), f) : 0;
    file_close(f);
    // The NUL goes right after what was actually read, so a short read still gives terminated
    // text. An empty file gives a block holding only the NUL.
    buffer[got] = '\0';
    if (length != nullptr) *length = static_cast<int32_t>(got);
    return buffer;
}

int write_whole_file(const char* name, const void* data, int32_t size) {
    const char* path = resolve_path(name);
    if (path[0] == '\0' || size < 0) return 0;
    // Copied out of resolve_path's static buffer, so later calls to it cannot change the name in
    // use.
    std::string resolved = path;
    return write_atomically(resolved.c_str(), data, static_cast<size_t>(size)) ? 1 : 0;
}

int read_line(FILE* stream, char* buffer, int n) {
    // Below 2 there is no room for even the NUL, and the result is the same as at the end of the
    // stream.
    if (n < 2) return -1;
    int stored = 0;
    bool any = false;
    for (;;) {
        int c = std::fgetc(stream);
        if (c == EOF) {
            // A last line without its line end is still a line: dropping it would lose the data on it.
            if (!any) return -1;
            break;
        }
        any = true;
        if (c == '\n') break;
        // Example: with n = 5 at most three characters are kept. On "abcdef\n" the first call
        // gives "abc" and drops the 'd', and the next call gives "ef".
        if (stored == n - 2) {
            // The limit: this byte is dropped and the rest comes with the next call. A CR LF
            // pair here is still the line's own end, not the start of an empty line.
            if (c == '\r') {
                int after = std::fgetc(stream);
                if (after != '\n' && after != EOF) std::ungetc(after, stream);
            }
            break;
        }
        buffer[stored++] = static_cast<char>(c);
    }
    // A CR LF line end leaves the CR as the last stored byte, and it is dropped here.
    if (stored > 0 && buffer[stored - 1] == '\r') --stored;
    buffer[stored] = '\0';
    return 1;
}

bool backup_name(const char* name, char* out, int size) {
    const char* dot = std::strchr(name, '.');
    size_t stem = dot != nullptr ? static_cast<size_t>(dot - name) : std::strlen(name);
    // Five more bytes cover ".bak" and its NUL. Example: "save.dat" has a stem of 4 and needs 9
    // bytes, giving "save.bak"; "a.b.c" gives "a.bak".
    if (stem + 5 > static_cast<size_t>(size)) return false;
    std::memcpy(out, name, stem);
    std::memcpy(out + stem, ".bak", 5);
    return true;
}

void alloc_path_buffers() {
    for (auto& buffer : path_buffers)
        if (buffer == nullptr) buffer = static_cast<char*>(cmalloc(PATH_BUFFER_SIZE));
}

void free_path_buffers() {
    // mfree returns null, so every slot is emptied and alloc_path_buffers can fill them again.
    for (auto& buffer : path_buffers) buffer = mfree(buffer);
}

bool identifier_char(int c) {
    // ':' and '\\' count as identifier characters, so a name such as hd:saved\m1 reads as one
    // identifier.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ':' ||
           c == '\\' || c == '_';
}

const char* next_identifier(const char* text) {
    while (*text != '\0' && *text != '\r' && !identifier_char(static_cast<unsigned char>(*text))) ++text;
    if (*text == '\0' || *text == '\r') return nullptr;
    int n = 0;
    // Longer identifiers are cut to IDENTIFIER_SIZE - 1 characters.
    while (n < IDENTIFIER_SIZE - 1 && identifier_char(static_cast<unsigned char>(text[n]))) {
        g_identifier[n] = text[n];
        ++n;
    }
    g_identifier[n] = '\0';
    return g_identifier;
}

const char* scan_to_either(const char* text, char a, char b) {
    while (*text != '\0' && *text != a && *text != b) ++text;
    return text;
}

const char* next_line(const char* text) {
    while (*text != '\0' && *text != '\r' && *text != '\n') ++text;
    // CR LF, a lone CR and a lone LF each count as one line end. At the NUL the pointer stays
    // where it is.
    if (*text == '\r') ++text;
    if (*text == '\n') ++text;
    return text;
}

namespace {
const char* skip_past(const char* text, char c) {
    while (*text != '\0' && *text != c) ++text;
    // When c does not appear, the result is the terminating NUL, never a byte past it.
    return *text == c ? text + 1 : text;
}
}  // namespace

const char* skip_past_comma(const char* text) { return skip_past(text, ','); }
const char* skip_past_colon(const char* text) { return skip_past(text, ':'); }
const char* skip_past_equals(const char* text) { return skip_past(text, '='); }

const char* skip_blanks(const char* text) {
    while (*text == ' ') ++text;
    return text;
}

const char* next_data_line(const char* text) {
    text = skip_blanks(text);
    // Lines that start with '#' after any spaces are skipped, and so are empty lines. A '#' later
    // in a line does not count.
    while (*text == '#' || *text == '\r' || *text == '\n') {
        text = skip_blanks(next_line(text));
    }
    return *text == '\0' ? nullptr : text;
}
