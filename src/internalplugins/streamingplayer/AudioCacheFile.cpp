#include "internalplugins/streamingplayer/AudioCacheFile.h"

juce::File AudioCacheFile::fileFor (const juce::File& trackFile, const juce::File& cacheFolder)
{
    juce::FileInputStream in (trackFile);

    if (! in.openedOk())
        return {};

    const juce::MD5 digest (in);
    return cacheFolder.getChildFile ("cache_" + digest.toHexString().toLowerCase() + ".wav");
}

bool AudioCacheFile::isCacheFile (const juce::File& file, const juce::File& cacheFolder)
{
    return file.getFileName().startsWith ("cache_") && file.getParentDirectory() == cacheFolder;
}

juce::File AudioCacheFile::findOrBuild (const juce::File& trackFile, const juce::File& cacheFolder, bool& wasBuilt)
{
    wasBuilt = false;
    const auto target = fileFor (trackFile, cacheFolder);

    if (target == juce::File())
        return {};

    if (target.existsAsFile())
        return target;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (trackFile));

    if (reader == nullptr || ! cacheFolder.createDirectory())
        return {};

    juce::TemporaryFile temporary (target);

    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile(), 16384);

        if (! stream->openedOk())
            return {};

        juce::WavAudioFormat wav;
        const auto layout = juce::AudioChannelSet::canonicalChannelSet ((int) reader->numChannels);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), reader->sampleRate, layout,
                                                                               (int) reader->bitsPerSample, {}, 0));

        if (writer == nullptr)
            return {};

        stream.release();

        if (! writer->writeFromAudioReader (*reader, 0, reader->lengthInSamples))
            return {};
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return {};

    wasBuilt = true;
    return target;
}
