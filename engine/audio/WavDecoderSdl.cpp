/*
 * Decodes WAV data by letting SDL parse it, then converts the result to native 16-bit mono or
 * stereo if it is not that already. The sample rate is kept as it is.
 */
#include "engine/audio/WavDecoder.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace eng {

// SDL reads every WAV flavour it knows (and converts it to 16-bit PCM).
bool decodeWav(const std::vector<uint8_t>& data, std::vector<uint8_t>& pcm, int& channels, int& rate) {
    // SDL takes the size as an int.
    if (data.empty() || data.size() > (size_t)INT32_MAX) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), (int)data.size());
    if (!rw) return false;
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    // The 1 makes SDL close rw, also when loading fails.
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) return false;

    channels = spec.channels >= 2 ? 2 : 1;
    rate = spec.freq;
    bool ok = rate > 0;
    if (ok && (spec.format != AUDIO_S16SYS || spec.channels != channels)) {
        SDL_AudioCVT cvt;
        int built = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                                      (Uint8)channels, spec.freq);
        // SDL converts in place, and the data may grow up to len_mult times on the way, so the
        // buffer is sized for that peak and the peak must fit an int.
        if (built < 0 || (uint64_t)len * (uint64_t)std::max(cvt.len_mult, 1) > (uint64_t)INT32_MAX) {
            ok = false;
        } else {
            cvt.len = (int)len;
            std::vector<uint8_t> work((size_t)len * (size_t)std::max(cvt.len_mult, 1));
            std::memcpy(work.data(), buf, len);
            cvt.buf = work.data();
            if (built == 1 && SDL_ConvertAudio(&cvt) != 0) {
                ok = false;
            } else {
                // A build result of 0 means no conversion was needed, so len_cvt was not set and
                // the input length holds.
                size_t outLen = built == 1 ? (size_t)cvt.len_cvt : (size_t)len;
                work.resize(outLen);
                pcm = std::move(work);
            }
        }
    } else if (ok) {
        pcm.assign(buf, buf + len);
    }
    SDL_FreeWAV(buf);
    // Keep whole sample frames only; a truncated tail would be rejected by alBufferData.
    size_t frame = (size_t)channels * 2;
    // For stereo a frame is 4 bytes, so 10 bytes are cut to 8.
    pcm.resize(pcm.size() / frame * frame);
    return ok && !pcm.empty();
}

} // namespace eng
