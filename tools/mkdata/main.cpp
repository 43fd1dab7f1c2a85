// mkdata: writes the game's data set, drawn and synthesized by code, in the formats the game reads.
#include "mkdata.h"
#include "picture.h"
#include "sound_voices.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

void make_directory(const mkdata_context& ctx, const std::string& relative) {
    fs::create_directories(fs::path(ctx.out_dir) / relative);
}

void write_data_file(const mkdata_context& ctx, const std::string& relative, const std::string& bytes) {
    fs::path path = fs::path(ctx.out_dir) / relative;
    fs::create_directories(path.parent_path());
    fs::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + temp.string());
    }
    fs::rename(temp, path);
}

void write_player_file(const mkdata_context& ctx, const std::string& relative, const std::string& bytes) {
    fs::path path = fs::path(ctx.out_dir) / relative;
    if (fs::exists(path)) return;
    write_data_file(ctx, relative, bytes);
}

std::string read_source_file(const mkdata_context& ctx, const std::string& relative) {
    std::ifstream in(fs::path(ctx.data_dir) / relative, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read data/" + relative);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int main(int argc, char** argv) {
    // --fonts names another font folder, for checks of what happens when a face is missing; the
    // build never passes it, so the data set is always drawn with the system's faces.
    mkdata_context ctx;
    if (argc == 5 && std::string(argv[1]) == "--fonts") {
        ctx = {argv[3], argv[4], argv[2]};
    } else if (argc == 3) {
        ctx = {argv[1], argv[2], ""};
    } else {
        std::fprintf(stderr, "usage: mkdata [--fonts FONT_DIR] DATA_DIR OUTPUT_DIR\n");
        return 2;
    }
    try {
        // Everything from outside first: a missing font or voice stops the run before it writes.
        open_faces(ctx);
        check_voices();
        generate_layout(ctx);
        generate_settings(ctx);
        generate_pilots(ctx);
        generate_theater(ctx);
        generate_terrain_cells(ctx);
        generate_map_tiles(ctx);
        generate_vm_database(ctx);
        generate_pictures(ctx);
        generate_fonts(ctx);
        generate_cockpit_panels(ctx);
        generate_cockpit_pictures(ctx);
        generate_inset_pictures(ctx);
        generate_cc_pictures(ctx);
        generate_ownship(ctx);
        generate_aircraft(ctx);
        generate_surface(ctx);
        generate_textures(ctx);
        generate_device_settings(ctx);
        generate_models(ctx);
        generate_flight_palettes(ctx);
        generate_group_files(ctx);
        generate_sound_banks(ctx);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkdata: %s\n", e.what());
        return 1;
    }
    return 0;
}
