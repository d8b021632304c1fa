#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

/**
    A block that plays one click sound when asked: the background rackspace holds two
    (accent and beat) and plays them on the beats. The audio file player implements it
    and registers a factory (InternalPluginRegistry::registerClickPlayer).

    Threads: play, stop, rewindToStart and isClickSilent on the audio thread (they only
    set or read flags); the rest on the message thread.
*/
class MetronomeClickPlayer
{
public:
    virtual ~MetronomeClickPlayer() = default;

    /** Loads a WAV file as the click (name: as the performer gave it); false when it
        cannot be read. */
    virtual bool loadClickFile (const juce::String& name, const juce::String& path) = 0;

    /** Loads the click from WAV data. */
    virtual bool loadClickFromStream (std::unique_ptr<juce::InputStream> wavData) = 0;

    /** Switches the click on or off. */
    virtual void setClickActive (bool active) = 0;

    /** The click's level, 0..1. */
    virtual void setClickLevel (float level) = 0;

    virtual void playClick() noexcept = 0;
    virtual void stopClick() noexcept = 0;
    virtual void rewindClick() noexcept = 0;

    /** True while no click plays or is about to: not playing, and the last voice
        stopped (audio thread). */
    virtual bool isClickSilent() const noexcept = 0;

    /** A flag the player raises (stores true) whenever it starts playing, however it
        was started, after isClickSilent turned false: the background rackspace reads
        its players only while that flag is up. Null: none. Message thread, before
        the player plays. */
    virtual void setStartFlag (std::atomic<bool>* flag) noexcept = 0;
};
