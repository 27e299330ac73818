// Sound files (WAV, AIFF, FLAC, Ogg and whatever else libsndfile reads):
// one channel of a range of frames as doubles. Every call into libsndfile is
// in sound_file.cpp behind this one function, and the library is loaded
// only when a sound file is read (error "cannot load libsndfile.so.1" where
// it is missing).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace datafile {

struct SoundChannel {
    std::vector<double> values;  // the frames read, of the channel asked for
    long long frames = 0;        // frames in the file
    int channels = 0;
    int sample_rate = 0;         // frames a second
    std::string format;          // e.g. "WAV (Microsoft), Signed 16 bit PCM"
    std::string error;           // libsndfile's reason when the file cannot be read; empty when it was
};

// Reads, from the open descriptor (which stays the caller's; it must be
// seekable and stand at the file's start), at most `take` frames of
// `channel` (from 1) from frame `from` on. Integer samples come as the
// library scales them, into [-1, 1); float samples as they are. Nothing is
// read when the channel or `from` lies outside the file.
SoundChannel read_sound_channel(int fd, int channel, std::size_t from, std::size_t take);

}  // namespace datafile
