/*
 * Writes samples through libsndfile and reports a failed open or a short write as a gtest failure
 * naming the path.
 */
#include "support/sound_files.h"

#include <sndfile.h>

namespace e2e {

testing::AssertionResult write_pcm16_wav(const std::filesystem::path& path, int rate, int channels,
                                         const std::vector<short>& frames) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return testing::AssertionFailure() << path << ": " << sf_strerror(nullptr);
    // A frame is one sample per channel: 6 samples in 2 channels make 3 frames. channels must not
    // be 0.
    const sf_count_t count = static_cast<sf_count_t>(frames.size()) / channels;
    const sf_count_t written = sf_writef_short(file, frames.data(), count);
    sf_close(file);
    if (written != count) return testing::AssertionFailure() << path << ": " << written << " of " << count << " frames";
    return testing::AssertionSuccess();
}

}  // namespace e2e
