// The damaged copies of a list file: every byte changed, lost, added or cut, lines joined, doubled or swapped, and pairs.
#include "list_damage.h"

#include <random>
#include <utility>
#include <vector>

namespace {

// A line with the line end that follows it (none for a last line without one).
struct line_span {
    size_t start, text_end, end;
};

std::vector<line_span> cut_lines(const std::string& bytes) {
    std::vector<line_span> lines;
    for (size_t at = 0; at < bytes.size();) {
        size_t text_end = at;
        while (text_end < bytes.size() && bytes[text_end] != '\r' && bytes[text_end] != '\n') ++text_end;
        size_t end = text_end;
        if (end < bytes.size() && bytes[end] == '\r') ++end;
        if (end < bytes.size() && bytes[end] == '\n') ++end;
        lines.push_back({at, text_end, end});
        at = end;
    }
    return lines;
}

std::string line_with_end(const std::string& bytes, const line_span& l) { return bytes.substr(l.start, l.end - l.start); }

size_t line_damage_count(const std::string& bytes) {
    size_t n = 0;
    for_each_line_damage(bytes, [&](const std::string&, const std::string&) { ++n; });
    return n;
}

// The `pick`-th damage of for_each_byte_damage's and then for_each_line_damage's order, made
// without making the others.
std::pair<std::string, std::string> nth_damage(const std::string& bytes, size_t pick) {
    constexpr size_t PER_OFFSET = 256 + 255 + 1 + 1;
    const size_t at = pick / PER_OFFSET;
    const size_t kind = pick % PER_OFFSET;
    const std::string offset = "at byte " + std::to_string(at);
    if (at < bytes.size() || (at == bytes.size() && kind < 256)) {
        std::string damaged = bytes;
        if (kind < 256) {
            damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(at), static_cast<char>(kind));
            return {damaged, offset + " " + std::to_string(kind) + " inserted"};
        }
        if (kind < 256 + 255) {
            // The 255 values other than the byte's own, in order.
            size_t value = kind - 256;
            if (value >= static_cast<unsigned char>(bytes[at])) ++value;
            damaged[at] = static_cast<char>(value);
            return {damaged, offset + " made " + std::to_string(value)};
        }
        if (kind == 256 + 255) return {damaged.erase(at, 1), offset + " deleted"};
        return {bytes.substr(0, at), "cut " + offset};
    }
    size_t n = 0;
    const size_t line_pick = pick - byte_damage_count(bytes);
    std::pair<std::string, std::string> found;
    for_each_line_damage(bytes, [&](const std::string& damaged, const std::string& what) {
        if (n++ == line_pick) found = {damaged, what};
    });
    return found;
}

}  // namespace

size_t byte_damage_count(const std::string& bytes) { return bytes.size() * (255 + 1 + 256 + 1) + 256; }

void for_each_byte_damage(const std::string& bytes, const list_damage_visit& visit) {
    for (size_t at = 0; at <= bytes.size(); ++at) {
        const std::string offset = "at byte " + std::to_string(at);
        for (int value = 0; value < 256; ++value) {
            std::string inserted = bytes;
            inserted.insert(inserted.begin() + static_cast<std::ptrdiff_t>(at), static_cast<char>(value));
            visit(inserted, offset + " " + std::to_string(value) + " inserted");
        }
        if (at == bytes.size()) break;
        for (int value = 0; value < 256; ++value) {
            if (static_cast<unsigned char>(bytes[at]) == value) continue;
            std::string changed = bytes;
            changed[at] = static_cast<char>(value);
            visit(changed, offset + " made " + std::to_string(value));
        }
        std::string deleted = bytes;
        deleted.erase(at, 1);
        visit(deleted, offset + " deleted");
        visit(bytes.substr(0, at), "cut " + offset);
    }
}

void for_each_line_damage(const std::string& bytes, const list_damage_visit& visit) {
    const std::vector<line_span> lines = cut_lines(bytes);
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const line_span& l = lines[i];
        visit(bytes.substr(0, l.text_end) + bytes.substr(l.end), "lines " + std::to_string(i + 1) + " and " + std::to_string(i + 2) + " joined");
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const line_span& l = lines[i];
        std::string line = line_with_end(bytes, l);
        // A last line without its end gets the end of the line before, as a text editor's copy would.
        if (l.end == l.text_end && i > 0) line += bytes.substr(lines[i - 1].text_end, lines[i - 1].end - lines[i - 1].text_end);
        visit(bytes.substr(0, l.start) + line + bytes.substr(l.start), "line " + std::to_string(i + 1) + " doubled");
    }
    for (size_t i = 0; i < lines.size(); ++i)
        for (size_t j = i + 1; j < lines.size(); ++j) {
            // The lines trade their texts; each line end stays where it was.
            const line_span& a = lines[i];
            const line_span& b = lines[j];
            const std::string swapped = bytes.substr(0, a.start) + bytes.substr(b.start, b.text_end - b.start) +
                                        bytes.substr(a.text_end, b.start - a.text_end) + bytes.substr(a.start, a.text_end - a.start) +
                                        bytes.substr(b.text_end);
            visit(swapped, "lines " + std::to_string(i + 1) + " and " + std::to_string(j + 1) + " swapped");
        }
}

void for_each_damage_pair(const std::string& bytes, int count, uint32_t seed, const list_damage_visit& visit) {
    // The generator's raw output, not a library distribution: those differ between libraries.
    std::mt19937 random(seed);
    const size_t first_choices = byte_damage_count(bytes) + line_damage_count(bytes);
    for (int i = 0; i < count; ++i) {
        const auto [once, first] = nth_damage(bytes, random() % first_choices);
        const auto [twice, second] = nth_damage(once, random() % (byte_damage_count(once) + line_damage_count(once)));
        visit(twice, first + ", then " + second);
    }
}
