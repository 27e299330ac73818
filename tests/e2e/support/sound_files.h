// Sound files the end-to-end tests write with libsndfile, for korvane to
// read as a recording.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace e2e {

// A 16-bit PCM WAV file at `path`: `frames` interleaved, `channels` a frame,
// at `rate` frames a second.
[[nodiscard]] testing::AssertionResult write_pcm16_wav(const std::filesystem::path& path, int rate, int channels,
                                                       const std::vector<short>& frames);

}  // namespace e2e
