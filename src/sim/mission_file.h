// The main mission file: the lines every simulation module reads and the file names after "#".
#pragma once

#include <cstdio>
#include <string>

constexpr int MISSION_LINE_SIZE = 120;        // the longest line a reader keeps is 118 characters
constexpr int MISSION_START_TIME_LINE = 5;
constexpr int MISSION_FILE_NAMES = 15;        // the names that follow the "#" line

// Which name after the "#" line (1 to 15) holds which file.
enum mission_file_name_index {
    MISSION_OWNSHIP_FILE = 1,
    MISSION_AIRCRAFT_FILE = 2,
    MISSION_SURFACE_FILE = 3,
    MISSION_AIR_BASE_FILE = 4,
    MISSION_VM_DATABASE_FILE = 5,
    MISSION_BMP1 = 6,
    MISSION_BMP2 = 7,
    MISSION_GRP8 = 8,
    MISSION_RWB0 = 9,
    MISSION_GRP1 = 10,
    MISSION_RWB1 = 11,
    MISSION_GRP2 = 12,
    MISSION_RWB2 = 13,
    MISSION_GRP3 = 14,
    MISSION_RWB3 = 15,
};

// The main mission file open for one module's reading. The name is the settings block's
// `main_mission_file_name`; `tag` names the module in its fatal messages.
class mission_file_reader {
public:
    // Opens the file; one that cannot be opened ends the program with the module's message.
    explicit mission_file_reader(const char* tag);
    ~mission_file_reader();
    mission_file_reader(const mission_file_reader&) = delete;
    mission_file_reader& operator=(const mission_file_reader&) = delete;

    // The next line without its line end (CR LF or LF), cut to MISSION_LINE_SIZE - 2
    // characters; false at the end of the file. Lines are counted as the file has them,
    // however long they are.
    bool next(char (&line)[MISSION_LINE_SIZE]);
    int line_number() const { return m_line; }
    bool last_line_cut() const { return m_cut; }
    // Reads up to and including the "#" line; false when the file has none.
    bool skip_to_hash();
    // The n-th name after the "#" line (1 to 15). A file without the "#" line, without that
    // many lines after it, or with a name too long to hold, ends the program with the
    // module's message.
    std::string file_name(int n);
    const std::string& name() const { return m_name; }
    // Notes a file name read from this file, so a report about that file names this one too.
    void note_name(const char* file_name) const;

private:
    FILE* m_file = nullptr;
    const char* m_tag;
    std::string m_name;
    int m_line = 0;
    bool m_cut = false;
};

// The main mission file's name for the messages: as the file system knows it.
std::string mission_file_display_name();
// "FILE IO ERROR [tag]. what, name": the simulation modules' file error.
[[noreturn]] void mission_file_error(const char* tag, const char* what, const std::string& name);
// The three integers of a start-time line in seconds: 3600 h + 60 m + s, within its day (0 to
// 86400); missing values read 0.
float mission_parse_start_time(const char* line);
