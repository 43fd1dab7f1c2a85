// Fuzz target of the sound bank reader, for the mixer and for the PC speaker.
#include "harness.h"

#include "platform/platform.h"
#include "sound/sfx.h"
#include "sound/snd.h"

#include <vector>

namespace {

// Every sample and tone the reader kept lies inside the pool, with its loop inside the sample.
void check_loaded(const std::vector<uint8_t>& pool) {
    const uint8_t* start = pool.data();
    const uint8_t* end = pool.data() + pool.size();
    for (int n = 1; n <= sample_name_count; ++n) {
        const plat_sample_record* r = plat_audio_sample(n);
        if (r != nullptr) {
            const auto* first = reinterpret_cast<const uint8_t*>(r);
            const uint8_t* last = reinterpret_cast<const uint8_t*>(r->data()) + r->length + PLAT_AUDIO_TAIL;
            if (r->length < 0 || r->loop_start < 0 || r->loop_start > r->length) fuzz_finding("a sample's loop outside it");
            if (first < start || last > end) fuzz_finding("a sample outside the pool");
        }
        const sfx_tone_entry& t = sfx_tone_table[static_cast<size_t>(n - 1)];
        if (t.data != nullptr && (t.loop < t.data || t.loop > t.end || reinterpret_cast<const uint8_t*>(t.end) > end))
            fuzz_finding("a tone sequence outside the pool");
    }
}

}  // namespace

void fuzz_sfx(const uint8_t* data, size_t size) {
    fuzz_enter_sandbox();
    fuzz_write("fuzz.sfx", data, size);
    static std::vector<uint8_t> pool(256 * 1024);
    for (int32_t device : {PLAT_AUDIO_DEVICE_MIX, 1}) {
        sfx_reset();
        plat_audio_set_pool(pool.data(), pool.size());
        sound_device = device;
        fuzz_run([] { sfx_load_bank("fuzz.sfx"); }, [] {});
        check_loaded(pool);
    }
    plat_audio_set_pool(nullptr, 0);
    sfx_reset();
    sound_device = 0;
}
