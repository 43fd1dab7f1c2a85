// Host services: disc space, installed memory, date and time, directory search, path case.
#include "platform/internal.h"
#include "platform/platform.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <ctime>
#include <array>
#include <string>
#include <vector>

using namespace plat_internal;

namespace {

// Virtual runs start on this date so their output repeats.
constexpr int VIRTUAL_YEAR = 1996, VIRTUAL_MONTH = 6, VIRTUAL_DAY = 15, VIRTUAL_HOUR = 12;

bool match_here(const char* p, const char* n) {
    for (; *p != '\0'; ++p, ++n) {
        if (*p == '*') {
            while (p[1] == '*') ++p;
            if (p[1] == '\0') return true;
            for (const char* s = n; *s != '\0'; ++s)
                if (match_here(p + 1, s)) return true;
            return match_here(p + 1, n + std::strlen(n));
        }
        if (*n == '\0') return false;
        if (*p != '?' && std::tolower(static_cast<unsigned char>(*p)) != std::tolower(static_cast<unsigned char>(*n)))
            return false;
    }
    return *n == '\0';
}

// The names of directories already read, so matching a path's case costs a stat of each
// directory instead of a read of it. A listing is read again when its directory's modification
// time changes or its path names another directory (another working directory, a folder renamed
// over it: two directories changed close together may bear the same time stamp to the
// nanosecond), and when a name is not in it and the listing was read so soon after that time
// that a file made within the time stamp's coarse resolution may be missing from it.
struct dir_listing {
    std::string path;
    timespec modified{};
    timespec read_at{};
    std::vector<std::string> names;
    uint64_t last_used = 0;
    dev_t device = 0;           // the directory's identity at its last look
    ino_t inode = 0;
    uint64_t looked_in_hold = 0;   // the hold its directory was last looked at in (0: none)
};
constexpr int DIR_LISTINGS_MAX = 64;
std::array<dir_listing, DIR_LISTINGS_MAX> g_listings;
uint64_t g_listing_uses = 0;
int64_t g_directory_reads = 0;
// While listings are held, a directory looked at once is taken as it was for the rest of the hold.
int g_hold_depth = 0;
uint64_t g_hold = 0;

bool read_listing(dir_listing& listing, const timespec& modified) {
    listing.names.clear();
    listing.modified = modified;
    DIR* dir = opendir(listing.path.c_str());
    if (dir == nullptr) {
        listing.path.clear();
        return false;
    }
    ++g_directory_reads;
    clock_gettime(CLOCK_REALTIME, &listing.read_at);
    while (dirent* entry = readdir(dir)) listing.names.emplace_back(entry->d_name);
    closedir(dir);
    return true;
}

// The listing of a directory, read now or earlier; nullptr when it cannot be read.
dir_listing* listing_of(const std::string& path) {
    dir_listing* known = nullptr;
    dir_listing* oldest = &g_listings[0];
    for (auto& l : g_listings) {
        if (!l.path.empty() && l.path == path) {
            known = &l;
            break;
        }
        if (l.last_used < oldest->last_used) oldest = &l;
    }
    if (known != nullptr && g_hold_depth > 0 && known->looked_in_hold == g_hold) {
        known->last_used = ++g_listing_uses;
        return known;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    dir_listing* l = known != nullptr ? known : oldest;
    l->last_used = ++g_listing_uses;
    if (known == nullptr || l->device != st.st_dev || l->inode != st.st_ino || l->modified.tv_sec != st.st_mtim.tv_sec ||
        l->modified.tv_nsec != st.st_mtim.tv_nsec) {
        l->path = path;
        if (!read_listing(*l, st.st_mtim)) return nullptr;
    }
    l->device = st.st_dev;
    l->inode = st.st_ino;
    l->looked_in_hold = g_hold_depth > 0 ? g_hold : 0;
    return l;
}

bool may_miss_recent_names(const dir_listing& listing) {
    constexpr int64_t STAMP_RESOLUTION_NS = 50'000'000;
    int64_t since = (static_cast<int64_t>(listing.read_at.tv_sec) - listing.modified.tv_sec) * 1'000'000'000 +
                    (listing.read_at.tv_nsec - listing.modified.tv_nsec);
    return since < STAMP_RESOLUTION_NS;
}

// The name in the listing that is `part` exactly, or else one that differs only in case.
const std::string* find_in(const dir_listing& listing, const std::string& part) {
    const std::string* found = nullptr;
    for (const auto& name : listing.names) {
        if (name == part) return &name;
        if (found == nullptr && strcasecmp(name.c_str(), part.c_str()) == 0) found = &name;
    }
    return found;
}

// The name `part` has in a listing, looked for again when a file made just before the listing was
// read may be missing from it; nullptr when it is not there.
const std::string* name_in(dir_listing& listing, const std::string& part) {
    const std::string* found = find_in(listing, part);
    if (found == nullptr && may_miss_recent_names(listing)) {
        timespec modified = listing.modified;
        if (read_listing(listing, modified)) found = find_in(listing, part);
    }
    return found;
}

// The folder a path's last name was matched in, as asked and as found, so the next name asked in
// the same folder (a search tries every name of a model in two or three) costs one look at that
// folder instead of one at the path, at the working directory and at each folder on the way. The
// folder found is known again by its device and inode: a folder renamed, or a path asked from
// another working directory, is walked afresh.
struct folder_match {
    std::string asked;   // the folder as asked, separators made '/', with a '/' at its end
    std::string found;   // as matched, the way the answer spells it
    std::string listed;  // as matched, the way its listing is kept
    dev_t device = 0;
    ino_t inode = 0;
    uint64_t last_used = 0;
};
constexpr int FOLDER_MATCHES_MAX = 16;
std::array<folder_match, FOLDER_MATCHES_MAX> g_folders;
uint64_t g_folder_uses = 0;

folder_match* folder_match_of(const std::string& asked) {
    for (auto& f : g_folders)
        if (f.last_used != 0 && f.asked == asked) {
            f.last_used = ++g_folder_uses;
            return &f;
        }
    return nullptr;
}

void remember_folder(const std::string& asked, const std::string& found, const dir_listing& listing) {
    folder_match* slot = folder_match_of(asked);
    if (slot == nullptr) {
        slot = &g_folders[0];
        for (auto& f : g_folders)
            if (f.last_used < slot->last_used) slot = &f;
    }
    *slot = {asked, found, listing.path, listing.device, listing.inode, ++g_folder_uses};
}

// A name not found is given in lower case, as the files of the data set are named.
void lower_case(std::string& name) {
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

void copy_string(char* out, size_t size, const std::string& s) {
    if (size == 0) return;
    size_t n = std::min(size - 1, s.size());
    std::memcpy(out, s.data(), n);
    out[n] = '\0';
}

}  // namespace

int64_t plat_disk_free_bytes(const char* directory) {
    struct statvfs info {};
    if (statvfs(directory, &info) != 0) return -1;
    return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

int64_t plat_memory_kb() {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return 0;
    return static_cast<int64_t>(info.totalram) * info.mem_unit / 1024;
}

void plat_get_date_time(plat_date_time* out) {
    if (plat_virtual_clock()) {
        int64_t units = plat_time_units();
        int64_t seconds = units / UNITS_PER_SECOND;
        std::tm t{};
        t.tm_year = VIRTUAL_YEAR - 1900;
        t.tm_mon = VIRTUAL_MONTH - 1;
        t.tm_mday = VIRTUAL_DAY;
        t.tm_hour = VIRTUAL_HOUR;
        t.tm_sec = static_cast<int>(seconds % 60);
        t.tm_min = static_cast<int>(seconds / 60 % 60);
        t.tm_hour += static_cast<int>(seconds / 3600 % 24);
        t.tm_mday += static_cast<int>(seconds / 86400);
        t.tm_isdst = 0;
        time_t stamp = timegm(&t);  // normalises the day and month
        std::tm n{};
        gmtime_r(&stamp, &n);
        *out = {n.tm_year + 1900, n.tm_mon + 1, n.tm_mday, n.tm_hour, n.tm_min, n.tm_sec,
                static_cast<int>(units % UNITS_PER_SECOND * 100 / UNITS_PER_SECOND)};
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm t{};
    localtime_r(&now.tv_sec, &t);
    *out = {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
            static_cast<int>(now.tv_nsec / 10000000)};
}

uint32_t plat_processor_clock() {
    if (plat_virtual_clock()) return static_cast<uint32_t>(plat_time_units());
    return static_cast<uint32_t>(std::clock());
}

bool plat_wildcard_match(const char* pattern, const char* name) { return match_here(pattern, name); }

bool plat_find_first(const char* path_pattern, plat_find_state* state) {
    std::string full = path_pattern;
    for (auto& c : full)
        if (c == '\\') c = '/';
    size_t slash = full.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : full.substr(0, slash);
    std::string pattern = slash == std::string::npos ? full : full.substr(slash + 1);
    if (dir.empty()) dir.assign(1, '/');
    char matched[260];
    plat_match_path_case(dir.c_str(), matched, sizeof matched);
    copy_string(state->directory, sizeof state->directory, matched);
    copy_string(state->pattern, sizeof state->pattern, pattern);
    state->name[0] = '\0';
    state->dir = opendir(state->directory);
    if (state->dir == nullptr) return false;
    if (plat_find_next(state)) return true;
    plat_find_close(state);
    return false;
}

bool plat_find_next(plat_find_state* state) {
    if (state->dir == nullptr) return false;
    while (dirent* entry = readdir(static_cast<DIR*>(state->dir))) {
        if (entry->d_name[0] == '.') continue;
        if (!plat_wildcard_match(state->pattern, entry->d_name)) continue;
        copy_string(state->name, sizeof state->name, entry->d_name);
        return true;
    }
    return false;
}

void plat_find_close(plat_find_state* state) {
    if (state->dir != nullptr) closedir(static_cast<DIR*>(state->dir));
    state->dir = nullptr;
}

bool plat_match_path_case(const char* path, char* out, size_t out_size) {
    std::string in = path;
    for (auto& c : in)
        if (c == '\\') c = '/';
    bool absolute = !in.empty() && in[0] == '/';
    std::vector<std::string> parts;
    size_t pos = absolute ? 1 : 0;
    while (pos <= in.size()) {
        size_t next = in.find('/', pos);
        if (next == std::string::npos) next = in.size();
        if (next > pos) parts.push_back(in.substr(pos, next - pos));
        pos = next + 1;
    }
    auto joined = [&](size_t count) {
        std::string s = absolute ? "/" : "";
        for (size_t i = 0; i < count; ++i) {
            if (i > 0) s.append("/");
            s.append(parts[i]);
        }
        return s;
    };
    // The folder as asked, ending in '/'; empty for a lone relative name, in the working directory.
    const bool in_folder = parts.size() >= 2 || (parts.size() == 1 && !absolute);
    const std::string asked_folder = parts.size() >= 2 ? joined(parts.size() - 1) + "/" : std::string();
    // A name in a folder matched before: that folder's listing alone answers.
    if (in_folder) {
        if (folder_match* f = folder_match_of(asked_folder)) {
            dir_listing* listing = listing_of(f->listed);
            if (listing != nullptr && listing->device == f->device && listing->inode == f->inode) {
                std::string name = parts.back();
                const std::string* found = name_in(*listing, name);
                if (found != nullptr) {
                    name = *found;
                } else {
                    lower_case(name);
                }
                copy_string(out, out_size, f->found.empty() ? name : f->found + "/" + name);
                return found != nullptr;
            }
        }
    }
    // A path that is there exactly as written is its own answer: every directory on the way
    // would give back the very name asked for. One look at the path, instead of one a part.
    {
        struct stat st {};
        const std::string direct = joined(parts.size());
        if (!parts.empty() && stat(direct.c_str(), &st) == 0) {
            copy_string(out, out_size, direct);
            return true;
        }
    }
    std::string base = absolute ? "/" : ".";
    bool exists = true, missing = false;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string& part = parts[i];
        bool matched = false;
        if (exists && part != "." && part != "..") {
            if (dir_listing* listing = listing_of(base)) {
                if (const std::string* found = name_in(*listing, part)) {
                    part = *found;
                    matched = true;
                } else {
                    missing = true;
                }
                if (i + 1 == parts.size() && in_folder) remember_folder(asked_folder, joined(i), *listing);
            }
        }
        if (!matched && part != "." && part != "..") {
            exists = false;
            if (i + 1 == parts.size())
                lower_case(part);
        }
        if (base != "/") base.append("/");
        base.append(part);
    }
    copy_string(out, out_size, joined(parts.size()));
    return !missing;
}

int64_t plat_directory_reads() { return g_directory_reads; }

void plat_hold_listings(bool hold) {
    if (hold) {
        if (g_hold_depth++ == 0) ++g_hold;
    } else if (g_hold_depth > 0) {
        --g_hold_depth;
    }
}
