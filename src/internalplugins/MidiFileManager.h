#pragma once

#include "base/MidiFileReader.h"
#include "midi/MultiChannelMidiEventTracker.h"
#include "script/vm/KVSDynamicArrayInstance.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <map>
#include <memory>
#include <vector>

/** Told by a MidiFileManager where its step clock stands and when a track's
    instrument name changes. Called on the thread that steps the manager. */
class MidiFileManagerChangeListener
{
public:
    virtual ~MidiFileManagerChangeListener() = default;
    virtual void positionChanged (int bar, int beat, int numerator, int denominator) = 0;
    virtual void trackInstrumentChanged (int track) = 0;
};

/*
    One standard MIDI file ready for stepwise playback: the parsed file, one cursor per
    track with the output list of its last step, a generated bar/beat track (a pitch
    bend with the bar number at each bar's first beat, a controller 1 with the beat
    number at every beat), a map from bar numbers to signatures and ticks, start and end
    positions, a quantisation grid and the step clock. The caller hands advanceTo a tick;
    every track moves the events then due into its output list.

    Times are ticks of the file. Only metrical files are read (SMPTE time division and a
    division of 0 ticks are refused); the file is read by MidiFileReader, whose event
    budget bounds the time and memory a file can take; a signature that would make a
    bar of no length still advances a tick per beat, and the generated bars stop at
    maxGeneratedBars, so no file can make the model loop for ever or grow without bound.

    Threads: none of its own; the owner serialises every call.
*/
class MidiFileManager
{
public:
    explicit MidiFileManager (MidiFileManagerChangeListener* listener = nullptr);
    virtual ~MidiFileManager();

    /** The most bars the bar/beat track is built for (a bar map of a crafted file with
        its last event far away ends there; later bars are extrapolated). */
    static constexpr int maxGeneratedBars = 10000;

    /** The most messages one step puts into a track's output list. */
    static constexpr int maxEventsPerStep = 255;

    //==============================================================================
    /** A cursor over one event sequence. */
    class Track
    {
    public:
        virtual ~Track() = default;
    };

    class MidiTrack : public Track
    {
    public:
        MidiTrack();

        /** Binds the events: the name and file tempo of tick 0, the file length, the channel. */
        void attach (MidiFileManager& manager, const juce::MidiMessageSequence* sequence);

        /** One step: the events due up to due + lookahead into the output list. */
        void collectDueEvents (juce::uint64 due, int lookahead, bool channelMessagesOnly);

        int eventIndex = 0;
        int startIndex = 0;
        std::unique_ptr<KVSDynamicArrayInstance<juce::MidiMessage>> outputList;
        const juce::MidiMessageSequence* events = nullptr;
        bool followGlobalTranspose = true;
        bool mappingEnabled = false;
        int mapChannel = 1;
        MidiFileManager* owner = nullptr;
        MultiChannelMidiEventTracker tracker;
        bool enabled = true;
        juce::String name, instrumentName;
        int channel = 0;    ///< 0: no channel message, 1..16: all on it, -1: several
    };

    class BarBeatsTrack : public MidiTrack {};

    struct BarEntry
    {
        int numerator = 4;
        int denominator = 4;
        juce::uint64 tick = 0;
    };

    //==============================================================================
    /** The largest MIDI file read. */
    static constexpr juce::int64 maxMidiFileBytes = (juce::int64) 64 << 20;

    /** A file read and parsed but not yet installed in a manager. */
    struct ReadFile
    {
        int result = -1;                 ///< as loadMidiFile returns
        juce::String path, error;
        MidiFileReader::Contents contents;
        juce::MemoryBlock bytes;
    };

    /** Reads the file at the path (or, when there is none or it cannot be read, the
        stored data) without touching any manager, so that the caller need not hold the
        lock of the manager's owner while the file is read. */
    static ReadFile readMidiFile (const juce::String& path, const juce::MemoryBlock* storedData = nullptr);

    /** Installs a file read by readMidiFile; returns its result. The previous file is
        gone either way. */
    int install (ReadFile&& file);

    /** Reads the file at the path (or, when there is none or it cannot be read, the
        stored data): -1 without a source, else the number of tracks read (0 for data
        that is no metrical standard MIDI file or holds more events than MidiFileReader
        reads, and for a path that names no regular file of at most maxMidiFileBytes,
        such as a pipe, with the reason in the log). The previous file is gone either way. */
    int loadMidiFile (const juce::String& path, const juce::MemoryBlock* storedData = nullptr);

    /** Forgets the file. */
    void unloadMidiFile();

    /** True while a file with at least one track is loaded. */
    bool isLoaded() const noexcept      { return ! fileTracks.empty(); }

    /** The step clock back to the start (the trackers are cleared, nothing is sent). */
    void rewind();

    /** One step of the step clock when the tick has reached the next due tick: the
        events up to the due tick (throughTick without quantisation: up to the tick
        itself, for a caller that plays each event at its own time). */
    void advanceTo (juce::uint64 tick, bool channelMessagesOnly, bool throughTick = false);

    void setStartPosition (int bar, int beat);
    void setEndPosition (int bar, int beat);

    /** A grid of that many divisions of a quarter note (at least one tick); 0 or less: off. */
    void setQuantization (int divisions);

    juce::uint64 getTickAt (int bar, int beat) const;
    void getBarBeatAt (juce::int64 tick, int& bar, int& beat) const;
    double getTempoAt (juce::uint64 tick) const;

    /** "(-)" outside the file, the track's name, else "Track " and its number. */
    juce::String getTrackName (int track) const;
    void setTrackInstrumentName (int track, const juce::String& instrument);

    int getNumTracks() const noexcept   { return (int) fileTracks.size(); }

    //==============================================================================
    MidiFileManagerChangeListener* listener = nullptr;
    double fileBpm = 120.0;
    std::vector<std::unique_ptr<juce::MidiMessageSequence>> fileTracks;   ///< the file's tracks as read
    juce::MemoryBlock fileData;
    juce::String path, songName;
    juce::MidiMessageSequence timeSignatureEvents, tempoEvents, barBeatEvents;
    BarBeatsTrack barBeatTrack;
    std::map<int, BarEntry> barMap;
    bool loop = false, useStart = false, useEnd = false;
    int startBar = 1, startBeat = 1;
    juce::uint64 startTick = 0;
    double tempoAtStart = 120.0;
    int endBar = 5, endBeat = 1;
    juce::uint64 endTick = 0;
    bool tempoSyncToGlobal = false;
    int currentBar = 0, currentBeat = 0;
    int numerator = 4, denominator = 4;
    int lastBar = 0, lastNumerator = 0;
    std::vector<std::unique_ptr<MidiTrack>> tracks;
    std::int16_t ticksPerQuarter = 480;
    int quantStep = -1, lookahead = 0, quantDivisions = -1;
    juce::uint64 nextDueTick = 0, stepPhase = 0;
    juce::uint64 length = 0;

    /** Why the last loadMidiFile read no track (empty after a load that did). */
    juce::String lastError;

    /** True when the last loadMidiFile found neither the file nor a stored copy (its
        result was -1), false when it read one or refused what it read. */
    bool lastLoadFoundNothing = false;

private:
    void buildTracks();
    void collectMetaEvents (juce::MidiMessageSequence& into, bool (juce::MidiMessage::*kind)() const noexcept) const;
    void buildBarBeatTrack();
    void addBars (int ticksPerBeat, juce::uint64 endOfBars, int& bar, juce::uint64& tick);
    int ticksPerBeatFor (int denominatorOfSignature) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiFileManager)
};
