// The settings file "hd:qm_exp.dat": one 728-byte image of the settings block.
#include "frame/settings.h"

#include "frame/memstack.h"
#include "frame/misc.h"

#include <algorithm>
#include <cstring>

settings_block_record settings_block{};

void settings_load(int memory_class) {
    int32_t length = 0;
    char* data = read_whole_file(SETTINGS_FILE_NAME, &length);
    std::memset(&settings_block, 0, sizeof settings_block);
    if (data != nullptr) {
        // A short file fills what it holds; the rest stays zero, and a detail level the file
        // does not reach counts as unset.
        std::memcpy(&settings_block, data, static_cast<size_t>(std::min<int32_t>(length, SETTINGS_BLOCK_SIZE)));
        if (length < static_cast<int32_t>(offsetof(settings_block_record, detail_level) + sizeof(int32_t)))
            settings_block.detail_level = -1;
        data = mfree(data);
    } else {
        settings_block.detail_level = -1;
    }
    settings_block.reserved_setting = 0;
    if (settings_block.detail_level == -1) settings_block.detail_level = memory_class;
}

void settings_save() { write_whole_file(SETTINGS_FILE_NAME, &settings_block, SETTINGS_BLOCK_SIZE); }
