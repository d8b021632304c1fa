#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/**
    The audio cache of the streaming player: a compressed track file decoded once into
    a WAV file in the cached audio folder, named "cache_" followed by the 32 lower-case
    hexadecimal digits of the MD5 digest of the file's bytes and ".wav", so that equal
    files share one cache file and a changed file gets a new one.

    Threads: any thread but the audio thread (hashing and decoding take long).
*/
class AudioCacheFile
{
public:
    /** The cache file for a track file in a folder; none when the file cannot be read. */
    static juce::File fileFor (const juce::File& trackFile, const juce::File& cacheFolder);

    /** The MD5 digest of the stream's remaining bytes: 32 lower-case hexadecimal digits. */
    static juce::String digestOf (juce::InputStream& in);

    /** True when the file is one of the cache's own ("cache_" name in the cache folder). */
    static bool isCacheFile (const juce::File& file, const juce::File& cacheFolder);

    /** The cache file for the track file, built when it does not exist yet: decoded
        into a temporary file beside it and renamed once complete, so a cache file is
        never seen half written. Returns none (and writes nothing) when the track file
        cannot be hashed or decoded or the cache cannot be written; wasBuilt tells
        whether it was built now. */
    static juce::File findOrBuild (const juce::File& trackFile, const juce::File& cacheFolder, bool& wasBuilt);
};
