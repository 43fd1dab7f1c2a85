// Fatal errors: the raise entry points, the error state and the exit report.
#pragma once

#include <cstdint>
#include <string>

constexpr int ERROR_MESSAGE_SIZE = 256;
constexpr int ERROR_FILE_NAME_SIZE = 256;

// Error numbers the report has a text of its own for.
enum error_number : int32_t {
    ERR_NONE = 0,
    ERR_EXIT = 1,
    ERR_ZERO_LENGTH = 2,
    ERR_FILE_NOT_FOUND = 3,
    ERR_MEMORY_SIZE = 6,
    ERR_LOW_MEMORY = 7,
    ERR_DISC_SPACE = 9,
    ERR_DISC_QUERY = 10,
    ERR_RENDERWARE = 11,
    ERR_RENDERWARE_OPEN = 12,
    ERR_BMP = 15,
    ERR_PICTURE = 16,
    ERR_VESA_ID = 17,
    ERR_VESA_INFO = 18,
    ERR_KEYBOARD = 20,
    ERR_BIOS = 21,
    ERR_GENERAL = 100,
    ERR_CLUMP = 101,
    ERR_LOCK = 102,
    ERR_ZERO_REQUEST = 103,
    ERR_OUT_OF_MEMORY = 104,
    ERR_VMM_CACHE = 108,
    ERR_NO_MUSIC = 109,
    ERR_HELP = 111,
    ERR_NO_THEATERS = 201,
    ERR_MESSAGE = 210,
};

// The state the raise that ends the program leaves for the report.
struct error_state_record {
    char message[ERROR_MESSAGE_SIZE];
    char file_name[ERROR_FILE_NAME_SIZE];
    bool has_file_name;
    int32_t error_number;
    int32_t exit_code;
    // The class words: which family of code raised the error.
    int32_t Dorun, Vesk, Halvik, Brosk, Quo;
};

extern error_state_record error_state;
extern int32_t error_value;    // set by a caller just before some raises; the report prints it
extern uint8_t verbose_report_flag;

[[noreturn]] void raise_fatal(const char* message);
[[noreturn]] void raise_error_code(const char* message, const char* file_name, int32_t number);
[[noreturn]] void raise_dorun_error(const char* message, const char* file_name, int32_t number);
[[noreturn]] void raise_vesk_error(const char* message, const char* file_name, int32_t number);
[[noreturn]] void raise_halvik_error(const char* message, const char* file_name, int32_t number);
[[noreturn]] void raise_brosk_error(const char* message, const char* file_name, int32_t number);
[[noreturn]] void raise_quo_error(const char* message, const char* file_name, int32_t number);
[[noreturn]] void raise_render_error(const char* message);
[[noreturn]] void exit_with_code(int32_t code);
[[noreturn]] void exit_report();

// A file the run went on without: one it could not write (a full disc), or one with a damaged
// line it left out. The exit report names each on standard error, "what: file", whatever the
// exit, once for each call; the first ERROR_NOTE_MAX are kept.
constexpr int ERROR_NOTE_MAX = 8;
void error_note_file(const char* what, const char* file_name);
// The lines those notes give, as exit_report prints them.
std::string exit_report_notes();
void error_clear_notes();

// Closes every file the program's file layer left open; any such file is a fatal error.
void check_files_closed();

// The exit code a report ends the process with.
int32_t exit_report_code();
// Writes the report's text for the current error state (everything exit_report prints on
// standard output).
void exit_report_print();
// The line exit_report writes on standard error after a fatal report, for the player: the
// raise's message on one line, followed by the file when the message does not name it, with
// control characters escaped (names come from data files). Empty for an orderly exit.
std::string exit_report_line();
// The text as the terminal may show it: names in messages come from data files, and a control
// character in one must reach the terminal as text (\xNN), never as a command to it. Bytes
// beyond ASCII are escaped alike; line ends stay when asked, for messages whose own they are.
std::string error_printable(const char* text, bool keep_line_ends);

// Where the names the program opens came from. A name read from a file (a mission named by the
// settings or a theater file, a picture named by the cockpit view file) is noted with that file,
// and the player's line about the named file names it too: a garbled or misplaced name is the
// fault of the file that held it. The latest note for a name holds; the table keeps the latest
// NAME_ORIGIN_MAX names, older ones give way.
constexpr int NAME_ORIGIN_MAX = 1024;
constexpr int NAME_ORIGIN_NAME_SIZE = 128;
void error_note_name_origin(const char* name, const char* holder);
void error_clear_name_origins();

// The file being worked on while the object lives, for the player's line: a raise during the work
// whose line names no file of its own (the mask compiler's) is shown with this one. The name
// must outlive the object; scopes nest, the innermost holds.
class error_file_scope {
public:
    explicit error_file_scope(const char* file_name);
    ~error_file_scope();
    error_file_scope(const error_file_scope&) = delete;
    error_file_scope& operator=(const error_file_scope&) = delete;

private:
    const char* m_previous;
};
// The innermost scope's file, or null.
const char* error_scope_file();
// The line's additions from the two above: the scope's file, then the file that named the one
// the line is about; `file_name` is the raise's own.
std::string error_line_with_origins(const std::string& line, const char* file_name);

// Tests install a handler that throws, so a raise can be asserted; it runs first in
// exit_report and, when it returns, the report goes on as usual.
using fatal_handler_fn = void (*)(const error_state_record& state);
void error_set_fatal_handler(fatal_handler_fn handler);

// What the exit report asks of the layer above: the sound device, whose driver the verbose part
// names. The sound layer hands it down; until then the report names none.
struct error_report_hooks {
    int32_t (*sound_device)();
};
void error_set_report_hooks(const error_report_hooks& hooks);
void error_reset_state();

// The run-time library's record of a mathematics error.
struct math_exception_record {
    int type;              // 1: domain error
    const char* name;      // the routine, such as "sqrt"
    double arg1;
    double arg2;
    double retval;
};
constexpr int MATH_DOMAIN_ERROR = 1;

// A domain error of "sqrt" is handled: the root of the absolute value, 0.0 for anything else.
int math_error_hook(math_exception_record* record);

// The square root the simulation uses: a negative argument gives the root of its magnitude
// and NaN gives 0, so NaN never enters the simulation.
double math_sqrt(double x);
float math_sqrtf(float x);
