// Fuzz targets of the frame's readers: pictures, BMP records, the screenshot template, fonts,
// the settings file, lines and scanners.
#include "harness.h"

#include "frame/bmp.h"
#include "frame/font.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/screen.h"
#include "frame/settings.h"
#include "sim/mission_file.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The picture store reads a file as its name's extension says: each input goes in as both.
void load_picture(const char* name) {
    fuzz_run(
        [&] {
            image_reset_slots();
            int slot = image_load_image(name);
            if (image_decode(slot)) {
                std::vector<uint8_t> buffer(static_cast<size_t>(image_get_width(slot)) *
                                            static_cast<size_t>(image_get_height(slot)));
                image_decode_to_buffer(slot, buffer.data());
            }
            image_unload_image(slot, IMAGE_UNLOAD_ALL);
        },
        [] {
            image_unload_all();
            image_reset_slots();
        });
}

}  // namespace

void fuzz_image(const uint8_t* data, size_t size) {
    fuzz_enter_sandbox();
    fuzz_write("fuzz.bmp", data, size);
    fuzz_write("fuzz.lbm", data, size);
    load_picture("cd:fuzz.bmp");
    load_picture("cd:fuzz.lbm");
}

void fuzz_bmp(const uint8_t* data, size_t size) {
    fuzz_enter_sandbox();
    fuzz_write("fuzz.bmp", data, size);
    bmp_record record{};
    fuzz_run(
        [&] {
            bmp_read("cd:fuzz.bmp", &record);
            // The record's own sizes are what its users go by.
            const int64_t pixels = static_cast<int64_t>(bmp_width(&record)) * bmp_height(&record);
            if (pixels != record.pixel_count) fuzz_finding("a BMP record whose size is not its pixel count");
            bmp_free(&record);
        },
        [&] { record = {}; });
}

void fuzz_screenshot(const uint8_t* data, size_t size) {
    fuzz_enter_sandbox();
    static bool screen_open = false;
    if (!screen_open) {
        screen_open = true;
        // Set up, not run: a run frees what it allocated, and the screen's buffer would be
        // gone under its pointer for every later reader in the process.
        fuzz_setup([] { init_vesa(); });
    }
    fuzz_write("shots/demo.dat", data, size);
    fuzz_write("shots/demo.inf", std::string("1"));
    fuzz_run([] { save_screenshot(); });
}

void fuzz_font(const uint8_t* data, size_t size) {
    fuzz_enter_sandbox();
    static bool picture_written = false;
    if (!picture_written) {
        picture_written = true;
        fuzz_write("bmps/fuzz.bmp", fuzz_bmp_bytes(2048, 12));
    }
    fuzz_write("bmps/fuzz.dat", data, size);
    fuzz_run(
        [] {
            font_add("fuzz.bmp");
            for (int c = 0; c < 256; ++c) font_has_char(c, 0, 0);
            font_free_all();
        },
        [] {
            // A raise part way leaves the slot being filled outside the count.
            bmp_free(&font_table.fonts[static_cast<size_t>(font_table.count)].picture);
            font_free_all();
        });
}

void fuzz_settings(const uint8_t* data, size_t size) {
    fuzz_enter_sandbox();
    // A file of another length than the block's is put aside as it loads: each run places the
    // input afresh, and the copies kept of earlier inputs go first so they do not pile up.
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto place_input = [&] {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(".", ec))
            if (entry.path().extension() == ".bad") std::filesystem::remove(entry.path(), ec);
        fuzz_write("qm_exp.dat", input);
    };
    place_input();
    fuzz_run([&] {
        settings_load(2);
        if (size != SETTINGS_BLOCK_SIZE) {
            // Put aside whole, and nothing of it read.
            std::ifstream kept("qm_exp.bad", std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()};
            if (settings_load_state != settings_file_state::damaged || bytes != input)
                fuzz_finding("a settings file of the wrong length was not kept as it was");
            settings_block_record defaults{};
            defaults.detail_level = 2;
            settings_bring_into_range(defaults);
            if (std::memcmp(&defaults, &settings_block, sizeof defaults) != 0)
                fuzz_finding("a settings file of the wrong length was read");
        }
        // The text fields and the names built from them, whether or not they end in a NUL.
        for (const std::string& text :
             {settings_text(settings_block.theater_file_name), settings_text(settings_block.main_mission_file_name),
              settings_text(settings_block.save_file_path), settings_text(settings_block.pilot_file_path),
              settings_text(settings_block.pilot_callsign), settings_text(settings_block.pilot_name),
              settings_text(settings_block.replay_file_path)})
            resolve_path(text.c_str());
        mission_file_display_name();
        for (uint8_t option : settings_block.realism_options) settings_index(option, 3);
    });
    // The mission file the block names is opened as the flight's modules open it.
    place_input();
    fuzz_run([] {
        settings_load(2);
        mission_file_reader reader("BKP");
        char line[MISSION_LINE_SIZE];
        while (reader.next(line)) {
        }
    });
}

void fuzz_misc(const uint8_t* data, size_t size) {
    fuzz_enter_sandbox();
    if (size == 0) return;
    // The first byte picks the line buffer's size; the buffer is exactly that big.
    const int n = 1 + data[0];
    fuzz_write("fuzz.txt", data + 1, size - 1);
    fuzz_run([&] {
        FILE* stream = file_open("cd:fuzz.txt", "rb");
        if (stream == nullptr) fuzz_finding("the input cannot be opened");
        std::vector<char> buffer(static_cast<size_t>(n));
        while (read_line(stream, buffer.data(), n) == 1)
            if (n < 2 || std::strlen(buffer.data()) > static_cast<size_t>(n - 2)) fuzz_finding("read_line kept too much");
        file_close(stream);
    });
    // The scanners walk the text as loaded, NUL at its end.
    fuzz_run([&] {
        int32_t length = 0;
        char* text = read_whole_file("cd:fuzz.txt", &length);
        if (text == nullptr) fuzz_finding("the input cannot be read");
        const char* end = text + length;
        for (const char* p = text; p != nullptr && p < end && *p != '\0'; p = next_line(p)) {
            next_identifier(p);
            scan_to_either(p, ',', '\n');
            skip_past_comma(p);
            skip_past_colon(p);
            skip_past_equals(p);
            skip_blanks(p);
            const char* after = next_line(p);
            if (after <= p || after > end) fuzz_finding("next_line did not move on inside the text");
        }
        for (const char* p = next_data_line(text); p != nullptr; p = next_data_line(next_line(p)))
            if (p >= end) fuzz_finding("next_data_line left the text");
        // A line of a data file is also a file name the program may open.
        std::string first(text, strnlen(text, 200));
        first = first.substr(0, first.find_first_of("\r\n"));
        strip_location_prefix(first.c_str());
        path_is_safe(first.c_str());
        resolve_path(first.c_str());
        char backup[BACKUP_NAME_SIZE];
        backup_name(first.c_str(), backup, sizeof backup);
        mfree(text);
    });
}
