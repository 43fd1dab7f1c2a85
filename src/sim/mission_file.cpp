// The main mission file: the lines every simulation module reads and the file names after "#".
#include "sim/mission_file.h"

#include "frame/error.h"
#include "frame/misc.h"
#include "frame/settings.h"
#include "sim/bkp.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

std::string mission_file_display_name() {
    return file_display_name(settings_text(settings_block.main_mission_file_name).c_str());
}

void mission_file_error(const char* tag, const char* what, const std::string& name) {
    std::string message = std::string("FILE IO ERROR [") + tag + "]. " + what + ", " + name;
    raise_fatal(message.c_str());
}

mission_file_reader::mission_file_reader(const char* tag) : m_tag(tag), m_name(mission_file_display_name()) {
    m_file = file_open(settings_text(settings_block.main_mission_file_name).c_str(), "rb");
    if (m_file == nullptr) mission_file_error(tag, "Could not open main mission file", m_name);
}

mission_file_reader::~mission_file_reader() { file_close(m_file); }

bool mission_file_reader::next(char (&line)[MISSION_LINE_SIZE]) {
    int stored = 0;
    bool any = false;
    m_cut = false;
    for (;;) {
        int c = std::fgetc(m_file);
        if (c == EOF) break;
        any = true;
        if (c == '\n') break;
        if (stored < MISSION_LINE_SIZE - 2)
            line[stored++] = static_cast<char>(c);
        else if (c != '\r')
            m_cut = true;
    }
    if (!any) {
        line[0] = '\0';
        return false;
    }
    if (stored > 0 && line[stored - 1] == '\r') --stored;
    line[stored] = '\0';
    ++m_line;
    return true;
}

bool mission_file_reader::skip_to_hash() {
    char line[MISSION_LINE_SIZE];
    while (next(line))
        if (std::strcmp(line, "#") == 0) return true;
    return false;
}

std::string mission_file_reader::file_name(int n) {
    if (n < 1 || n > MISSION_FILE_NAMES) mission_file_error(m_tag, "No such file name in main mission file", m_name);
    if (!skip_to_hash()) mission_file_error(m_tag, "No # line in main mission file", m_name);
    char line[MISSION_LINE_SIZE];
    for (int i = 0; i < n; ++i)
        if (!next(line)) mission_file_error(m_tag, "Missing file name in main mission file", m_name);
    if (m_cut) mission_file_error(m_tag, "File name too long in main mission file", m_name);
    note_name(line);
    return line;
}

void mission_file_reader::note_name(const char* file_name) const {
    error_note_name_origin(file_name, settings_text(settings_block.main_mission_file_name).c_str());
}

float mission_parse_start_time(const char* line) {
    long values[3] = {0, 0, 0};
    const char* p = line;
    for (long& v : values) {
        char* end = nullptr;
        v = std::strtol(p, &end, 10);
        if (end == p) {
            v = 0;
            break;
        }
        p = end;
    }
    // The clock keeps its time of day within one day, and the readers of it take whole seconds of
    // that day: a start of more hours than a day holds (or fewer than none) is the same time of
    // its own day.
    double seconds = std::fmod(3600.0 * values[0] + 60.0 * values[1] + values[2], double{SECONDS_PER_DAY});
    if (seconds < 0.0) seconds += SECONDS_PER_DAY;
    return static_cast<float>(seconds);
}
