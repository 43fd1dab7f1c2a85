// Fatal errors and the exit report: the only ways the program ends.
#include "frame/error.h"

#include "frame/memstack.h"
#include "frame/misc.h"
#include "kit3d/kit3d.h"
#include "platform/platform.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The single record that the raises fill and the exit report reads; error_reset_state clears it.
error_state_record error_state{};
// An extra number shown in the verbose report and in some final messages; check_files_closed
// stores the count of files it had to close here.
int32_t error_value = 0;
uint8_t verbose_report_flag = 0;

namespace {

// Called with the state at the start of every exit_report call, including a nested one.
fatal_handler_fn g_fatal_handler = nullptr;
error_report_hooks g_report_hooks{};
// Set once a report begins, so any later raise ends at std::_Exit rather than printing a second
// report.
bool g_reporting = false;
// The run-time library's error code as the raise found it: closing the window and
// printing the report must not change what the report says about the failure.
int g_report_errno = 0;

// A null input is copied as an empty string, and snprintf truncates to size - 1 characters while
// always terminating.
void copy_bounded(char* out, int size, const char* in) {
    if (in == nullptr) in = "";
    std::snprintf(out, static_cast<size_t>(size), "%s", in);
}

// Device codes not listed show as an empty name.
const char* music_driver_name(int32_t device) {
    switch (device) {
    case 0: return "None";
    case 1: return "PC Speaker";
    case 2: return "GUS";
    case 4: return "GUS MIX";
    case 8: return "SB FM";
    case 16: return "SB MIX";
    default: return "";
    }
}

// The file name as the report shows it: without its location prefix.
const char* report_file_name() { return strip_location_prefix(error_state.file_name); }

// Needs both a given name and one that is not empty once its prefix is stripped, so
// exit_with_code's "" shows no name line.
bool has_report_file_name() { return error_state.has_file_name && report_file_name()[0] != '\0'; }

}  // namespace

void error_set_fatal_handler(fatal_handler_fn handler) { g_fatal_handler = handler; }

void error_set_report_hooks(const error_report_hooks& hooks) { g_report_hooks = hooks; }

// Clears g_reporting too, so the next raise prints a full report again.
void error_reset_state() {
    error_state = {};
    error_value = 0;
    g_reporting = false;
    g_report_errno = 0;
    error_clear_notes();
    error_clear_name_origins();
}

// Only the message is replaced; the file name and error number keep whatever an earlier raise
// left.
void raise_fatal(const char* message) {
    copy_bounded(error_state.message, ERROR_MESSAGE_SIZE, message);
    exit_report();
}

// A null file name marks the report as having none and is stored as empty. exit_report ends the
// process, so this never returns.
void raise_error_code(const char* message, const char* file_name, int32_t number) {
    copy_bounded(error_state.message, ERROR_MESSAGE_SIZE, message);
    error_state.has_file_name = file_name != nullptr;
    copy_bounded(error_state.file_name, ERROR_FILE_NAME_SIZE, file_name);
    error_state.error_number = number;
    exit_report();
}

// Each of these subsystem raises records its number in its own field, which the verbose report
// lists, and then takes the common path.
void raise_dorun_error(const char* message, const char* file_name, int32_t number) {
    error_state.Dorun = number;
    raise_error_code(message, file_name, number);
}

void raise_vesk_error(const char* message, const char* file_name, int32_t number) {
    error_state.Vesk = number;
    raise_error_code(message, file_name, number);
}

void raise_halvik_error(const char* message, const char* file_name, int32_t number) {
    error_state.Halvik = number;
    raise_error_code(message, file_name, number);
}

void raise_brosk_error(const char* message, const char* file_name, int32_t number) {
    error_state.Brosk = number;
    raise_error_code(message, file_name, number);
}

void raise_quo_error(const char* message, const char* file_name, int32_t number) {
    error_state.Quo = number;
    raise_error_code(message, file_name, number);
}

// Carries a message only: no file name and no number.
void raise_render_error(const char* message) { raise_fatal(message); }

// ERR_EXIT sends the report to its farewell branch, and exit_report_code hands back this stored
// code.
void exit_with_code(int32_t code) {
    error_state.exit_code = code;
    raise_error_code("", "", ERR_EXIT);
}

// An exit code chosen through exit_with_code is passed on, a help request exits with 0, and every
// other number exits with 1.
int32_t exit_report_code() {
    if (error_state.error_number == ERR_EXIT) return error_state.exit_code;
    if (error_state.error_number == ERR_HELP) return 0;
    return 1;  // every fatal error is a failure to the caller
}

void exit_report_print() {
    const error_state_record& e = error_state;
    // A chosen exit prints at most the farewell, and only for code 0.
    if (e.error_number == ERR_EXIT) {
        if (e.exit_code == 0) std::printf("Have A Nice Day\n");
        return;
    }
    int rw_error = rw_error_get();
    const std::string message = error_printable(e.message, true), file = error_printable(report_file_name(), false);
    if (verbose_report_flag) {
        std::printf("%s\n", message.c_str());
        if (has_report_file_name()) std::printf("File Name - %s\n", file.c_str());
        if (rw_error != 0) {
            std::printf("RenderWare Error - %d.\n", rw_error);
            if (rw_error == 43) std::printf("Invalid Texture Name in above clump\n");
        }
        if (e.Vesk != 0) std::printf("Vesk Error - %d.\n", e.Vesk);
        if (e.Dorun != 0) std::printf("Dorun Error - %d.\n", e.Dorun);
        if (e.Halvik != 0) std::printf("Halvik Error - %d.\n", e.Halvik);
        if (e.Brosk != 0) std::printf("Brosk Error - %d.\n", e.Brosk);
        if (e.Quo != 0) std::printf("Quo Error - %d.\n", e.Quo);
        // Each memory counter is printed only when it is nonzero.
        if (mem_peak_bytes != 0) std::printf("Max mem called by kx code     - %d.\n", mem_peak_bytes);
        if (vmem_peak_bytes != 0) std::printf("Max vmem called by kx code    - %d.\n", vmem_peak_bytes);
        if (mem_current_bytes != 0) std::printf("Current mem called by kx code - %d.\n", mem_current_bytes);
        // Without a sound hook the device reads as 0, which prints as "None".
        std::printf("Music Driver :- %s", music_driver_name(g_report_hooks.sound_device != nullptr ? g_report_hooks.sound_device() : 0));
        std::printf("\nValue - %d - 0x%x\n\n", error_value, static_cast<unsigned>(error_value));
        std::printf("\nerrno = %d\n", g_report_errno);
        std::printf("Torvane v1.02d\n");
        std::printf("The Message Below this line is what will appear in the final version\n");
        std::printf("%s\n", "----------------------------------------------------------------------------");
    }
    // The short message shown whatever the verbose setting; numbers not listed print as an
    // abnormal exit with the number.
    switch (e.error_number) {
    case ERR_NONE:
        // A raise without a number carries only its message: show it, not a farewell, and only
        // once when the verbose part has shown it already.
        if (!verbose_report_flag) std::printf("%s\n", message.c_str());
        break;
    case ERR_ZERO_LENGTH: std::printf("Zero File Length\n"); break;
    case ERR_FILE_NOT_FOUND:
        std::printf("File Not Found\n");
        if (has_report_file_name()) std::printf("File Name - %s\n", file.c_str());
        break;
    case ERR_LOW_MEMORY: std::printf("Insufficient Low Memory\n%d More Bytes Required!\n", error_value); break;
    case ERR_DISC_SPACE: std::printf("Insufficient Hard Disc Space\n"); break;
    case ERR_RENDERWARE: std::printf("Renderware Error, %d.\n", rw_error); break;
    case ERR_RENDERWARE_OPEN: std::printf("Renderware Failed to open, %d.\n", error_value); break;
    case ERR_BMP: std::printf("Error in BMP file (%s)\n", file.c_str()); break;
    case ERR_PICTURE: std::printf("Error in Picture\n"); break;
    case ERR_VESA_ID: std::printf("VESA call 0 not return 'VESA' id string\n"); break;
    case ERR_VESA_INFO:
        std::printf("VESA SuperVGA BIOS - GET SuperVGA INFORMATION failed! (VESA CALL 0x4f00)\nreturned %d.\n",
                    error_value);
        break;
    case ERR_BIOS: std::printf("There appears to be an Error in your BIOS, Please Correct\n"); break;
    case ERR_CLUMP: std::printf("Failed to load clump, %s\n", file.c_str()); break;
    case ERR_NO_MUSIC: std::printf("No Music Hardware\n"); break;
    case ERR_HELP: std::printf("Torvane v1.02d\n\n"); break;
    case ERR_NO_THEATERS: std::printf("No Theater Files Found in Theaters Directory!\n"); break;
    case ERR_MESSAGE: std::printf("%s\n", message.c_str()); break;
    default: std::printf("Abnormal exit!\nerror number %d\n", e.error_number); break;
    }
}

void exit_report() {
    // errno is captured only on the first entry and before the display close or the printing can
    // change it.
    if (!g_reporting) g_report_errno = errno;
    if (g_fatal_handler != nullptr) g_fatal_handler(error_state);
    if (g_reporting) {
        // A raise from an exit hook: the report has been printed already.
        std::fflush(stdout);
        std::_Exit(exit_report_code());
    }
    // Set before closing the display and printing, so a raise from either of these, or from a hook
    // that std::exit runs, re-enters and ends at std::_Exit.
    g_reporting = true;
    // Text mode: the window closes. The 100 Hz timer is the sound layer's to stop.
    plat_display_close();
    exit_report_print();
    std::fflush(stdout);
    // stdout is flushed first, so the report comes before these stderr lines when both share a
    // terminal.
    const std::string line = exit_report_line();
    if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
    std::fputs(exit_report_notes().c_str(), stderr);
    std::exit(exit_report_code());
}

// A nonzero count from file_close_all means files were still open; the run then ends as a failure,
// with that count in error_value.
void check_files_closed() {
    int closed = file_close_all();
    if (closed == 0) return;
    error_value = closed;
    raise_dorun_error("not all files closed!", "", ERR_GENERAL);
}

// Handles only a sqrt domain error, returning the root of the magnitude: -4 gives 2. Any other
// argument, including NaN, gives 0; the return of 1 marks the case as handled.
int math_error_hook(math_exception_record* record) {
    if (record->type == MATH_DOMAIN_ERROR && record->name != nullptr && std::strcmp(record->name, "sqrt") == 0) {
        record->retval = record->arg1 < 0.0 ? std::sqrt(-record->arg1) : 0.0;
        return 1;
    }
    return 0;
}

// Negative inputs and NaN fail the test and go through the hook, so math_sqrt(-9) is 3 and NaN is
// 0.
double math_sqrt(double x) {
    if (x >= 0.0) return std::sqrt(x);
    math_exception_record record{MATH_DOMAIN_ERROR, "sqrt", x, 0.0, 0.0};
    math_error_hook(&record);
    return record.retval;
}

// Floats take the same double path, so a slightly negative argument yields a small root rather
// than NaN.
float math_sqrtf(float x) { return static_cast<float>(math_sqrt(x)); }
