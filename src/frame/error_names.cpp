// Where the names the program opens came from, and the file being worked on, for the player's line.
#include "frame/error.h"

#include "frame/misc.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Records fill from the first; an empty one has none after it.
struct name_origin_record {
    uint32_t hash;
    uint32_t sequence;   // 0: empty
    char name[NAME_ORIGIN_NAME_SIZE];     // as compared: see comparable()
    char holder[NAME_ORIGIN_NAME_SIZE];   // as the holder was opened
};

std::array<name_origin_record, NAME_ORIGIN_MAX> g_origins{};
uint32_t g_sequence = 0;
const char* g_scope_file = nullptr;

// Text as names are compared in it: separators as '/', lower case, since names match the disc
// without regard to case.
std::string lowered(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A name as it can appear in a line: without its location prefix.
std::string comparable(const char* name) { return lowered(strip_location_prefix(name)); }

uint32_t hash_of(const std::string& text) {
    uint32_t h = 2166136261u;
    for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// Whether the line holds the name as a whole: not as the tail or the head of a longer name.
bool mentions(const std::string& line, const std::string& name) {
    if (name.empty()) return false;
    auto bound = [](char c) { return std::strchr(" ,:;()'\"", c) != nullptr; };
    for (size_t at = line.find(name); at != std::string::npos; at = line.find(name, at + 1)) {
        const size_t after = at + name.size();
        if ((at == 0 || bound(line[at - 1])) && (after == line.size() || bound(line[after]))) return true;
    }
    return false;
}

// The latest note for the file the raise named, else for a name the line mentions.
const name_origin_record* origin_of(const std::string& line, const char* file_name) {
    const std::string file = file_name != nullptr ? comparable(file_name) : "";
    const uint32_t file_hash = hash_of(file);
    const name_origin_record* named = nullptr;
    const name_origin_record* mentioned = nullptr;
    for (const name_origin_record& o : g_origins) {
        if (o.sequence == 0) break;
        if (!file.empty() && o.hash == file_hash && file == o.name) {
            if (named == nullptr || o.sequence > named->sequence) named = &o;
        } else if ((mentioned == nullptr || o.sequence > mentioned->sequence) && mentions(line, o.name)) {
            mentioned = &o;
        }
    }
    return named != nullptr ? named : mentioned;
}

}  // namespace

void error_note_name_origin(const char* name, const char* holder) {
    if (name == nullptr || holder == nullptr || holder[0] == '\0') return;
    const std::string key = comparable(name);
    if (key.empty() || key.size() >= NAME_ORIGIN_NAME_SIZE || std::strlen(holder) >= NAME_ORIGIN_NAME_SIZE) return;
    const uint32_t hash = hash_of(key);
    name_origin_record* slot = nullptr;
    for (name_origin_record& o : g_origins) {
        if (o.sequence == 0) break;
        if (o.hash == hash && key == o.name) {
            slot = &o;
            break;
        }
    }
    if (slot == nullptr) {
        // A free record, else the one noted longest ago.
        slot = &g_origins[0];
        for (name_origin_record& o : g_origins) {
            if (o.sequence < slot->sequence) slot = &o;
            if (o.sequence == 0) break;
        }
        slot->hash = hash;
        std::memcpy(slot->name, key.c_str(), key.size() + 1);
    }
    slot->sequence = ++g_sequence;
    std::memcpy(slot->holder, holder, std::strlen(holder) + 1);
}

void error_clear_name_origins() {
    g_origins.fill({});
    g_sequence = 0;
}

error_file_scope::error_file_scope(const char* file_name) : m_previous(g_scope_file) { g_scope_file = file_name; }

error_file_scope::~error_file_scope() { g_scope_file = m_previous; }

const char* error_scope_file() { return g_scope_file; }

std::string error_line_with_origins(const std::string& line, const char* file_name) {
    std::string out = line;
    const char* scope = error_scope_file();
    if (scope != nullptr && scope[0] != '\0') {
        const std::string shown = file_display_name(scope);
        if (!mentions(lowered(out), comparable(shown.c_str()))) out += ": " + shown;
    }
    const std::string low = lowered(out);
    // A line that says where its own name came from keeps its chain as it stands.
    if (low.find(" named by ") != std::string::npos || low.find(" included by ") != std::string::npos) return out;
    const name_origin_record* origin = origin_of(low, file_name);
    if (origin == nullptr) return out;
    const std::string holder = file_display_name(origin->holder);
    if (!mentions(low, comparable(holder.c_str()))) out += ", named by " + holder;
    return out;
}
