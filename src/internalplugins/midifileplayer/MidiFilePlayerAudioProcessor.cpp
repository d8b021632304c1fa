/*
 * Plays MIDI files held in song slots and writes their events into the block's MIDI output at the
 * sample where they fall. Control calls set a play state and parameters; processBlock picks these
 * up, moves the tick position in advanceClock, collects due events in playStep and sends them
 * through emitMessage. Tempo, instrument names and position changes met on the audio thread are
 * left as flags and numbers, which deliverPendingUpdates later passes to listeners and editor.
 * Installing a file, stepping and changing tracks hold the callback lock, so no block runs
 * meanwhile. Note trackers remember what sounds, so stops and mutes can end it.
 */
#include "internalplugins/midifileplayer/MidiFilePlayerAudioProcessor.h"
#include "internalplugins/IndexedBlockParameter.h"

#include "base/AudioThreadMark.h"
#include "base/XmlFileReader.h"
#include "ui/MessageBoxes.h"
#include "internalplugins/midifileplayer/MidiFilePlayerEditor.h"
#include "internalplugins/midifileplayer/MidiFilePlayerEngine.h"

namespace
{
    // Switch parameters arrive as floats from 0 to 1; exactly 0.5 already counts as on.
    bool isOn (float value) noexcept   { return value >= 0.5f; }

    const char* const generalMidiNames[128] =
    {
        "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano", "Electric Piano 1",
        "Electric Piano 2", "Harpsichord", "Clavinet", "Celesta", "Glockenspiel", "Music Box", "Vibraphone", "Marimba",
        "Xylophone", "Tubular Bells", "Dulcimer", "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ",
        "Reed Organ", "Accordion", "Harmonica", "Tango Accordion", "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)",
        "Electric Guitar (jazz)", "Electric Guitar (clean)", "Electric Guitar (muted)", "Overdriven Guitar",
        "Distortion Guitar", "Guitar Harmonics", "Acoustic Bass", "Electric Bass (finger)", "Electric Bass (pick)",
        "Fretless Bass", "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2", "Violin", "Viola", "Cello",
        "Contrabass", "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp", "Timpani", "String Ensemble 1",
        "String Ensemble 2", "Synth Strings 1", "Synth Strings 2", "Choir Aahs", "Voice Oohs", "Synth Voice",
        "Orchestra Hit", "Trumpet", "Trombone", "Tuba", "Muted Trumpet", "French Horn", "Brass Section", "Synth Brass 1",
        "Synth Brass 2", "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax", "Oboe", "English Horn", "Bassoon",
        "Clarinet", "Piccolo", "Flute", "Recorder", "Pan Flute", "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina",
        "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope)", "Lead 4 (chiff)", "Lead 5 (charang)",
        "Lead 6 (voice)", "Lead 7 (fifths)", "Lead 8 (bass + lead)", "Pad 1 (new age)", "Pad 2 (warm)",
        "Pad 3 (polysynth)", "Pad 4 (choir)", "Pad 5 (bowed)", "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)",
        "FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)", "FX 5 (brightness)",
        "FX 6 (goblins)", "FX 7 (echoes)", "FX 8 (sci-fi)", "Sitar", "Banjo", "Shamisen", "Koto", "Kalimba", "Bagpipe",
        "Fiddle", "Shanai", "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock", "Taiko Drum", "Melodic Tom",
        "Synth Drum", "Reverse Cymbal", "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet",
        "Telephone Ring", "Helicopter", "Applause", "Gunshot"
    };

    // Indexed by the quantization choice: choice 0 means no grid and is stored as -1, choice 3 is
    // the quarter note and is stored as 4. The order must match the names in getQuantizationName.
    const int quantizationDivisions[6] = { -1, 16, 8, 4, 2, 1 };

    juce::String enabledText (bool on)   { return on ? "Enabled" : "Disabled"; }

    // Codes for pendingInstrument, which holds one integer per track. -1 means nothing is waiting;
    // a value from 1 << 20 up carries a program number (program 24 is stored as 1048600); a
    // smaller one is the index of a text event in the track. An integer lets the audio thread pass
    // on a name without building a string.
    constexpr int noInstrument = -1;
    constexpr int instrumentFromProgram = 1 << 20;   // + program; else the event's index

    /** The position is a sum of many block lengths in ticks, so an event that lies
        exactly on a sample comes out a hair before or after it. Within this fraction of
        a sample it counts as on the sample: the event keeps its sample, and one on a
        block's first sample is played by that block, not at the end of the one before. */
    constexpr double sampleTolerance = 1.0e-6;
}

//==============================================================================
// The block's index-based parameters as parameter objects, which widgets, OSC and
// scripts address by index.
class MidiFilePlayerAudioProcessor::Parameter : public IndexedBlockParameter<MidiFilePlayerAudioProcessor>
{
public:
    using IndexedBlockParameter::IndexedBlockParameter;
};

//==============================================================================
MidiFilePlayerSongSlot::MidiFilePlayerSongSlot (MidiFilePlayerAudioProcessor& o)
    : owner (o), manager (&o)
{
}

//==============================================================================
namespace
{
    const InternalBlockProcessor::BlockDescription description { "MIDI File Player", "Media Player", "424261", 424251, 0, 1, false, true };
}

MidiFilePlayerAudioProcessor::MidiFilePlayerAudioProcessor (bool createSongSlots, MidiFilePlayerEngine* gigEngine)
    : InternalBlockProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::mono(), true), description),
      engine (gigEngine)
{
    // Zero would be a valid event index, so the entries must start as noInstrument; otherwise the
    // first delivery would read event 0 of a track as its instrument name.
    for (auto& p : pendingInstrument)
        p = noInstrument;

    // Added in index order, because report and deliverPendingUpdates find a parameter object by
    // getParameters()[index].
    for (int i = 0; i < numParameters; ++i)
        addHostedParameter (std::make_unique<Parameter> (*this, i));

    if (createSongSlots)
    {
        for (int i = 0; i < numSlots; ++i)
            songSlots.add (new MidiFilePlayerSongSlot (*this));

        // A JUCE timer needs the message loop. The call only looks for a message manager and does
        // not create one, so a block built where there is none simply runs without the timer.
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            startTimer (30);
    }
}

MidiFilePlayerAudioProcessor::~MidiFilePlayerAudioProcessor()
{
    // The timer stops before the slots are deleted, so no tick can run against songs that are
    // already gone.
    stopTimer();
    songSlots.clear();
}

bool MidiFilePlayerAudioProcessor::wantsUnthrottledParameterUpdates (int index)
{
    // These four act once per press and hold no lasting value. Merging two quick presses into one
    // update would lose a song change or a step, while for a plain value the newest one is enough.
    return index == gotoPrevSongParameter || index == gotoNextSongParameter
        || index == stepForwardParameter || index == stepResetParameter;
}

juce::AudioProcessorEditor* MidiFilePlayerAudioProcessor::createEditor()
{
    // A block built without song slots has nothing to show, so it gets no editor.
    return songSlots.isEmpty() ? nullptr : new MidiFilePlayerEditor (*this);
}

//==============================================================================
double MidiFilePlayerAudioProcessor::now() const noexcept
{
    // Milliseconds. Unless a clock function is set, time is counted from the samples processed so
    // far, so playback follows the audio and keeps its timing even when blocks are rendered faster
    // than real time.
    return clock != nullptr ? clock() : processedMs;
}

bool MidiFilePlayerAudioProcessor::onMessageThread() const noexcept
{
    // A thread marked as audio thread counts as audio even if it is also the message thread, so a
    // block processed there still leaves its updates as flags. Asking whether the manager exists
    // does not create one.
    return ! AudioThreadMark::isAudioThread() && juce::MessageManager::existsAndIsCurrentThread();
}

bool MidiFilePlayerAudioProcessor::isPlayingSide() const noexcept
{
    // The state is loaded once so both comparisons see the same value. A requested start already
    // counts as playing: the play button shows it at once, and a second play request does not
    // restart the song.
    const auto s = playState.load();
    return s == PlayState::StartRequested || s == PlayState::Playing;
}

MidiFilePlayerSongSlot* MidiFilePlayerAudioProcessor::getCurrentSong() const noexcept
{
    // Null when the index falls outside the slots, which is also the case for a block built
    // without them. Callers have to check for it.
    const int slot = bankIndex * numSlots + songIndex.load();
    return juce::isPositiveAndBelow (slot, songSlots.size()) ? songSlots.getUnchecked (slot) : nullptr;
}

void MidiFilePlayerAudioProcessor::report (int index, float value)
{
    // On the message thread listeners get the value straight away. From elsewhere only a flag is
    // left and the value is dropped: deliverPendingUpdates reads the parameter afresh, so many
    // reports between two deliveries become one with the newest value.
    if (onMessageThread())
    {
        if (auto* parameter = getParameters()[index])
            parameter->sendValueChangedMessageToListeners (value);

        return;
    }

    switch (index)
    {
        case playParameter:             leaveForMessageThread (reportPlay); break;
        case barBeatDisplayParameter:   leaveForMessageThread (reportBarBeat); break;
        case currentPositionParameter:  leaveForMessageThread (reportPosition); break;
        case manualBpmParameter:        leaveForMessageThread (reportManualBpm); break;
        case prevSongNameParameter:
        case nextSongNameParameter:     leaveForMessageThread (reportSongNames); break;
        default:
            // The track parameters share one flag, so a change to one of them from another thread
            // reports the whole range.
            if (index >= firstTrackParameter && index <= lastTrackParameter)
                leaveForMessageThread (reportAllTracks);
            else
                leaveForMessageThread (editorRefresh);   // the refresh reports nothing: it rereads
            break;
    }
}

void MidiFilePlayerAudioProcessor::leadGigOfRackspace()
{
    ownEngine = MidiFilePlayerEngine::forPlayerInRackspace (*this);
    // engine is a plain pointer into what ownEngine holds, so ownEngine must be kept for as long
    // as engine is used.
    engine = ownEngine.get();
}

void MidiFilePlayerAudioProcessor::setGigTempo (double bpm)
{
    if (engine == nullptr)
        return;

    // The engine is called on the message thread only. From the audio thread the tempo is parked
    // in pendingGigTempo, where a newer one overwrites an older one that has not been delivered
    // yet.
    if (onMessageThread())
        engine->setGigTempo (bpm);
    else
        pendingGigTempo = bpm;
}

void MidiFilePlayerAudioProcessor::postTrackItem (int track) noexcept
{
    // One bit per track in 32-bit words: track 37 sets bit 5 of word 1, and deliverPendingUpdates
    // gets it back as 1 * 32 + 5. fetch_or keeps the bits that other threads set at the same time.
    if (juce::isPositiveAndBelow (track, numTrackParameters))
        pendingTrackItems[(size_t) (track / 32)].fetch_or ((juce::uint32) 1 << (track % 32));
}

void MidiFilePlayerAudioProcessor::deliverPendingUpdates()
{
    // Zero stands for no tempo waiting. Exchange takes the value and clears it in one step, so a
    // tempo stored during the delivery is kept for the next one.
    if (const double bpm = pendingGigTempo.exchange (0.0); bpm > 0.0 && engine != nullptr)
        engine->setGigTempo (bpm);

    // Instrument names the audio thread met while playing.
    if (auto* song = getCurrentSong())
    {
        for (int t = 0; t < numTrackParameters; ++t)
        {
            const int pending = pendingInstrument[(size_t) t].exchange (noInstrument);

            // The song may have changed since the audio thread left the number, so the track is
            // checked against the song that is current now; the event index is checked below for
            // the same reason.
            if (pending == noInstrument || t >= (int) song->manager.tracks.size())
                continue;

            if (pending >= instrumentFromProgram)
            {
                song->manager.setTrackInstrumentName (t, getGeneralMidiName (pending - instrumentFromProgram));
            }
            else if (const auto* events = song->manager.tracks[(size_t) t]->events; events != nullptr
                     && juce::isPositiveAndBelow (pending, events->getNumEvents()))
            {
                song->manager.setTrackInstrumentName (t, events->getEventPointer (pending)->message.getTextFromTextMetaEvent());
            }
        }
    }

    // The flags are taken before the values are read. A change that comes in later sets its flag
    // again and is reported next time, so at worst a value is reported twice but no change is
    // missed.
    const auto what = pendingReports.exchange (0);
    auto reportNow = [this] (int index)
    {
        if (auto* parameter = getParameters()[index])
            parameter->sendValueChangedMessageToListeners (getParameter (index));
    };

    if (what & reportPlay)        reportNow (playParameter);
    if (what & reportBarBeat)     reportNow (barBeatDisplayParameter);
    if (what & reportPosition)    reportNow (currentPositionParameter);
    if (what & reportManualBpm)   reportNow (manualBpmParameter);
    if (what & reportSongNames)   { reportNow (prevSongNameParameter); reportNow (nextSongNameParameter); }

    if (what & reportAllTracks)
        for (int i = firstTrackParameter; i <= lastTrackParameter; ++i)
            reportNow (i);

    auto* editor = dynamic_cast<MidiFilePlayerEditor*> (getActiveEditor());

    // With no editor open the marks for track rows and position are thrown away, so an editor
    // opened later does not work through old ones.
    if (editor == nullptr)
    {
        positionPending = false;
        for (auto& bits : pendingTrackItems)
            bits = 0;
        return;
    }

    auto& component = editor->getComponent();

    if (what & editorSongItems)
        component.updateAllSongItems();

    if (what & (editorRefresh | reportPlay))
        component.refreshFromProcessor();

    if (what & editorTempo)
        component.setBpmDisplay (currentTempo.load());

    // Exchange empties a word before its rows are redrawn, so a track marked during the redraw is
    // drawn again at the next delivery.
    for (int word = 0; word < 4; ++word)
        if (auto bits = pendingTrackItems[(size_t) word].exchange (0))
            for (int b = 0; b < 32; ++b)
                if (bits & ((juce::uint32) 1 << b))
                    component.updateTrackItem (word * 32 + b);

    if (positionPending.exchange (false))
        component.setPositionDisplay (shownBar.load(), shownBeat.load(), shownNumerator.load(), shownDenominator.load());
}

//==============================================================================
void MidiFilePlayerAudioProcessor::prepareToPlay (double, int)
{
    position = 0.0;
    const juce::SpinLock::ScopedLockType lock (queueLock);
    // Messages queued before the restart belong to the earlier run and are dropped.
    numQueued = 0;
}

void MidiFilePlayerAudioProcessor::reset()
{
    displayBar = 1;
    displayBeat = 1;
}

void MidiFilePlayerAudioProcessor::queueMessage (const juce::MidiMessage& m)
{
    const juce::SpinLock::ScopedLockType lock (queueLock);

    // When the queue is full, further messages are dropped; the fixed array does not grow, so
    // queueing needs no larger storage.
    if (numQueued < queueCapacity)
        queued[(size_t) numQueued++] = m;
}

void MidiFilePlayerAudioProcessor::queueChannelResets()
{
    for (int c = 1; c <= 16; ++c)
    {
        // Only channels the song has played on are reset, which leaves instruments on other
        // channels alone. The caller must therefore clear usedChannels after this call and not
        // before it.
        if (! usedChannels[(size_t) c - 1])
            continue;

        // By the MIDI standard 123 is all notes off, 120 all sound off and 121 reset all
        // controllers; 8192 is the centre of the pitch wheel.
        queueMessage (juce::MidiMessage::controllerEvent (c, 123, 0));
        queueMessage (juce::MidiMessage::controllerEvent (c, 120, 0));
        queueMessage (juce::MidiMessage::controllerEvent (c, 121, 0));
        queueMessage (juce::MidiMessage::pitchWheel (c, 8192));
    }
}

void MidiFilePlayerAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // At least 1, so that numSamples - 1 is a valid position even for an empty block.
    const int numSamples = juce::jmax (1, buffer.getNumSamples());

    if (! buffer.hasBeenCleared())
        buffer.clear();

    bool hostPlaying = false;
    double hostBpm = 0.0;

    if (auto* head = getPlayHead())
    {
        if (const auto info = head->getPosition())
        {
            hostPlaying = info->getIsPlaying();
            hostBpm = info->getBpm().orFallback (0.0);
        }
    }

    // The block takes no MIDI in; what other threads queued goes out first.
    midi.clear();

    // The audio thread does not wait for this lock. If another thread is just queueing, the
    // messages stay where they are and go out with the next block.
    if (queueLock.tryEnter())
    {
        for (int i = 0; i < numQueued; ++i)
        {
            // Placed one sample apart to keep their order; those beyond the block's length share
            // the last sample, where MidiBuffer keeps the order of insertion. The tracker sees
            // them too, so notes from a finger tap can be released like played ones.
            midi.addEvent (queued[(size_t) i], juce::jmin (i, numSamples - 1));
            tracker.handleMessage (queued[(size_t) i]);
        }

        numQueued = 0;
        queueLock.exit();
    }

    auto* song = getCurrentSong();

    if (song != nullptr && song->isLoaded())
    {
        // Follows the host by comparing its transport with the play state. setParameter only sets
        // the state to StartRequested or StopRequested, and the switch below acts on it in this
        // same block. A stop made by hand while the host still runs therefore becomes a fresh
        // start in the next block.
        if (startStopSync.load())
        {
            if (hostPlaying && ! isPlayingSide())
            {
                // Has to come before the start, because rewindSong clears the tracker and the
                // notes still held would then be forgotten.
                releaseHeldNotes (midi);
                setParameter (playParameter, 1.0f);
            }
            else if (! hostPlaying && isPlayingSide())
            {
                releaseHeldNotes (midi);
                setParameter (playParameter, 0.0f);
            }
        }

        switch (playState.load())
        {
            case PlayState::StartRequested:
                // The order matters. The rewind sets the position that applyTempoMode looks up the
                // tempo for, and lastClockTime has to be now so that advanceClock sees no elapsed
                // time and plays this block from exactly the start tick.
                rewindSong (*song);
                lastClockTime = now();
                applyTempoMode (*song);
                playState = PlayState::Playing;
                advanceClock (*song, midi, numSamples, hostBpm);
                break;

            case PlayState::Playing:
                advanceClock (*song, midi, numSamples, hostBpm);
                break;

            case PlayState::StopRequested:
                // The notes are ended here and not in requestStop, because only the block can
                // write into its MIDI output. A stop thus takes effect with the next block
                // processed.
                sendPanic (midi);
                playState = PlayState::Stopped;
                position = 0.0;
                report (playParameter, 0.0f);
                break;

            case PlayState::Stopped:
                break;
        }
    }

    // Outside the song check, so a panic also works when the current slot is empty. Exchange makes
    // one request give one panic.
    if (panicRequested.exchange (false))
        sendPanic (midi);

    // Counted after playing, so during a block now() is the time of its first sample. The true
    // sample count is used here, not the raised one, so an empty block adds no time: 480 samples
    // at 48000 Hz add 10 ms.
    if (const double rate = getSampleRate(); rate > 0.0)
        processedMs += 1000.0 * (double) buffer.getNumSamples() / rate;
}

void MidiFilePlayerAudioProcessor::rewindSong (MidiFilePlayerSongSlot& song)
{
    auto& m = song.manager;
    m.rewind();
    position = (double) song.getStartTick();

    // With a loop start in use, the tracks continue from the events stored for that point instead
    // of the song's first ones. The bar and beat track has to move with them or the display would
    // count from the wrong place.
    if (m.useStart)
    {
        for (auto& t : m.tracks)
            t->eventIndex = t->startIndex;

        m.barBeatTrack.eventIndex = m.barBeatTrack.startIndex;
    }

    // Forgets held notes without ending them. Callers that may leave notes sounding must send the
    // releases first.
    tracker.clear();
    usedChannels.fill (false);
}

void MidiFilePlayerAudioProcessor::applyTempoMode (MidiFilePlayerSongSlot& song)
{
    const int mode = tempoMode.load();
    const auto tick = (juce::uint64) juce::jmax (0.0, position.load());

    // Modes: 0 plays at the song's tempo, 1 does so and also sets the gig tempo, 2 takes the gig
    // tempo, 3 uses the manual tempo, and 4 uses it and also sets the gig tempo. The tempo is
    // looked up at the current tick because a song started in the middle does not play the tempo
    // events before it.
    if (mode == 0 || mode == 1)
    {
        songTempo = song.manager.getTempoAt (tick);

        if (mode == 1)
            setGigTempo (songTempo.load());
    }
    else if (mode == 2)
    {
        // Stays 120 when there is no play head or it gives no tempo, so the song still moves.
        double gig = 120.0;

        if (auto* head = getPlayHead())
            if (const auto info = head->getPosition())
                gig = info->getBpm().orFallback (120.0);

        songTempo = gig;
        song.manager.fileBpm = gig;
    }
    else
    {
        songTempo = manualBpm.load();

        if (mode == 4)
            setGigTempo (manualBpm.load());
    }

    currentTempo = songTempo.load();
    leaveForMessageThread (editorTempo);
}

void MidiFilePlayerAudioProcessor::advanceClock (MidiFilePlayerSongSlot& song, juce::MidiBuffer& midi, int numSamples, double hostBpm)
{
    const double t = now();
    // A clock that steps back counts as no time passed, so the position does not run backwards.
    const double elapsed = juce::jmax (0.0, t - lastClockTime);
    lastClockTime = t;

    const int mode = tempoMode.load();
    const double bpm = (mode == 3 || mode == 4) ? manualBpm.load() : songTempo.load();
    const double ticksPerQuarter = song.manager.getNumTracks() > 0 ? (double) song.manager.ticksPerQuarter : 0.0;
    // Elapsed milliseconds turned into ticks: with 480 ticks per quarter, 120 BPM and 10 ms this
    // adds 480 * 10 * 120 / 60000 = 9.6. The position is kept as a fraction, because rounding it
    // in each block would make the song drift.
    double pos = position.load() + ticksPerQuarter * elapsed * bpm / 60000.0;
    const double end = (double) song.getEndTick();

    if (pos >= end)
    {
        if (! song.manager.loop)
        {
            position = pos;

            // When following the host the song must not go to Stopped here: the host is still
            // playing, so the next block would see a stopped song and start it again. It stays in
            // Playing past its end, and only the held notes are released.
            if (startStopSync.load())
                releaseHeldNotes (midi);
            else
                stopAtEnd (midi);

            return;
        }

        // The releases go first because rewindSong clears the tracker; a note held across the loop
        // point would otherwise hang.
        releaseHeldNotes (midi);
        rewindSong (song);
        // What ran past the end is carried into the next lap to keep the loop in time: position
        // 1930.5 with end 1920 and start 480 continues at 490.5. This replaces the position that
        // rewindSong has set, so it must come after it.
        pos = pos - end + (double) song.getStartTick();

        // Tempo events before the loop start are not played again, so the tempo in force there is
        // looked up and sent on.
        if (song.manager.useStart && mode == 1)
        {
            songTempo = song.manager.getTempoAt (song.manager.startTick);
            setGigTempo (songTempo.load());
        }
    }

    position = pos;

    // On the audio clock the block plays what falls within it, each event at its
    // sample; on a clock of its own (tests) what became due, at the block's start.
    const double rate = getSampleRate();
    // With 480 ticks per quarter, 120 BPM and 48000 Hz a sample is 0.02 ticks, so a block of 512
    // samples spans 10.24. Zero tells playStep that events cannot be placed on samples.
    const double ticksPerSample = clock == nullptr && rate > 0.0 ? ticksPerQuarter * bpm / (60.0 * rate) : 0.0;
    playStep (song, midi, numSamples, hostBpm, ticksPerSample, end);
}

void MidiFilePlayerAudioProcessor::stopAtEnd (juce::MidiBuffer& midi)
{
    // The panic writes its releases from the tracker and the used channels and then clears both,
    // so nothing is left over for a later start.
    sendPanic (midi);
    playState = PlayState::Stopped;
    position = 0.0;
    report (playParameter, 0.0f);
}

void MidiFilePlayerAudioProcessor::playStep (MidiFilePlayerSongSlot& song, juce::MidiBuffer& midi, int numSamples, double hostBpm,
                                             double ticksPerSample, double endTick)
{
    auto& m = song.manager;
    const double blockStart = juce::jmax (0.0, position.load());
    const int mode = tempoMode.load();
    bool tempoChanged = false;

    // The collected events of every track into the block: at their sample (a quantised
    // step's all at the step's tick) with ticksPerSample, else in their order from the
    // block's start.
    auto emitCollected = [&] (double stepTick)
    {
        for (int k = 0; k < (int) m.tracks.size(); ++k)
        {
            auto& track = *m.tracks[(size_t) k];
            auto& list = *track.outputList;

            for (int j = 0; j < list.getLength(); ++j)
            {
                const auto& message = list.elements[j];
                const auto* data = message.getRawData();

                if (message.getRawDataSize() == 0)
                    continue;

                if (data[0] != 0xff)
                {
                    // Without a sample clock the events are spaced one sample apart in list order,
                    // and the rest share the block's last sample.
                    int sample = juce::jmin (j, numSamples - 1);

                    if (ticksPerSample > 0.0)
                    {
                        const double tick = stepTick >= 0.0 ? stepTick : message.getTimeStamp();
                        // With blockStart 100 and 0.02 ticks per sample, an event at tick 101
                        // lands on sample 50. Events before the block, such as those skipped over
                        // when a loop wraps, are clamped to sample 0 instead of being lost.
                        sample = juce::jlimit (0, numSamples - 1, (int) std::floor ((tick - blockStart) / ticksPerSample + sampleTolerance));
                    }

                    emitMessage (song, message, track.tracker, k, sample, midi);
                }
                else if (message.isTempoMetaEvent())
                {
                    // A tempo event changes the speed only in the modes led by the song; in the
                    // others it is read past. A zero length is left out because the tempo is got
                    // by dividing by it: 0.5 seconds per quarter gives 120 BPM.
                    if ((mode == 0 || mode == 1) && message.getTempoSecondsPerQuarterNote() > 0.0)
                    {
                        const double bpm = 60.0 / message.getTempoSecondsPerQuarterNote();
                        tempoChanged = tempoChanged || bpm != songTempo.load();
                        songTempo = bpm;

                        if (mode == 1)
                            setGigTempo (bpm);
                    }
                }
                else if (message.getRawDataSize() > 1 && data[1] == 0x04 && k < numTrackParameters)
                {
                    // The event's index in its track: the message thread reads its text there.
                    const int index = track.eventIndex - list.getLength() + j;
                    // After collecting, eventIndex stands behind the last collected event. With
                    // eventIndex 12 and three events in the list, the second one (j = 1) is 12 - 3
                    // + 1 = 10.
                    pendingInstrument[(size_t) k] = juce::jmax (0, index);
                }
            }

            // The list is emptied once sent, so the next quantisation step in the same block does
            // not send its events again.
            list.setLength (0);
        }
    };

    if (ticksPerSample <= 0.0)
    {
        m.advanceTo ((juce::uint64) blockStart, false);
        emitCollected (-1.0);
    }
    else
    {
        // The ticks this block spans (not past the song's end: the next lap starts in
        // the block that reaches it).
        const double blockEnd = juce::jmin (endTick, blockStart + ticksPerSample * (numSamples - sampleTolerance));

        if (m.quantStep > 0)
        {
            // Every quantisation step that falls within the block.
            for (int steps = 0; steps < 256 && (double) m.nextDueTick < blockEnd; ++steps)
            {
                // The step's tick is saved before advanceTo, which can move nextDueTick on; the
                // collected events all belong to the saved one. The limit of 256 steps bounds the
                // work in one block, and steps still due stay due for the next.
                const auto due = m.nextDueTick;
                m.advanceTo (due, false);
                emitCollected ((double) due);
            }
        }
        else if (blockEnd > 0.0)
        {
            // The last whole tick before blockEnd: 110.24 gives 110, while exactly 110 gives 109,
            // because that tick belongs to the next block. The check for blockEnd above zero keeps
            // the unsigned value from wrapping below 0.
            m.advanceTo ((juce::uint64) std::ceil (blockEnd) - 1, false, true);
            emitCollected (-1.0);
        }
    }

    if (mode == 3 || mode == 4)
    {
        // In the manual modes setParameter has already put the new tempo into currentTempo, so it
        // is copied from there and the assignment below leaves it as it is.
        songTempo = currentTempo.load();
    }
    else if (mode == 2 && hostBpm > 0.0)
    {
        // The host's tempo is followed from block to block. A hostBpm of 0 means the host gave
        // none, and then the last known tempo stays.
        tempoChanged = tempoChanged || hostBpm != songTempo.load();
        songTempo = hostBpm;
    }

    currentTempo = songTempo.load();

    if (tempoChanged)
        leaveForMessageThread (editorTempo | reportManualBpm);
}

void MidiFilePlayerAudioProcessor::emitMessage (MidiFilePlayerSongSlot& song, const juce::MidiMessage& message,
                                                MultiChannelMidiEventTracker& trackTracker, int track,
                                                int samplePosition, juce::MidiBuffer& midi)
{
    if (message.isProgramChange())
    {
        // Noted before the blocking check, so the track still shows its instrument when program
        // changes are kept from the output.
        if (song.generalMidiMode && track < numTrackParameters)
            pendingInstrument[(size_t) track] = instrumentFromProgram + message.getProgramChangeNumber();

        if (song.blockProgramChanges)
            return;
    }

    midi.addEvent (message, samplePosition);
    // The block's tracker covers the whole output and serves stops and loops; the track's own one,
    // fed below, lets setTrackParameter silence a single track without touching the others.
    tracker.handleMessage (message);

    // Status bytes from 0xf0 up are system messages. getChannel returns 0 for them, which would
    // index usedChannels at -1.
    if (message.getRawData()[0] < 0xf0)
    {
        usedChannels[(size_t) message.getChannel() - 1] = true;
        trackTracker.handleMessage (message);
    }
}

void MidiFilePlayerAudioProcessor::releaseHeldNotes (juce::MidiBuffer& midi)
{
    tracker.releaseAll ([&midi] (int note, int channelIndex)
                        {
                            // A note-on with velocity 0 is a note-off by the MIDI standard. JUCE
                            // channels start at 1, hence the lower bound.
                            midi.addEvent (juce::MidiMessage::noteOn (juce::jmax (1, channelIndex), note, (juce::uint8) 0), 0);
                        },
                        [&midi] (int channelIndex)
                        {
                            // Controller 64 is the sustain pedal; without lifting it, released
                            // notes could go on sounding.
                            midi.addEvent (juce::MidiMessage::controllerEvent (juce::jmax (1, channelIndex), 64, 0), 0);
                        });
}

void MidiFilePlayerAudioProcessor::sendPanic (juce::MidiBuffer& midi)
{
    // Single note releases go out before the channel-wide messages, so an instrument that ignores
    // controllers 120 and 123 still gets its note-offs.
    releaseHeldNotes (midi);

    for (int c = 1; c <= 16; ++c)
    {
        if (! usedChannels[(size_t) c - 1])
            continue;

        midi.addEvent (juce::MidiMessage::controllerEvent (c, 123, 0), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (c, 120, 0), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (c, 121, 0), 0);
        midi.addEvent (juce::MidiMessage::pitchWheel (c, 8192), 0);
    }

    // Cleared only after both have been read. A second panic with nothing played in between
    // therefore sends no channel resets.
    tracker.clear();
    usedChannels.fill (false);
}

//==============================================================================
void MidiFilePlayerAudioProcessor::requestStop()
{
    const auto s = playState.load();

    // A stop already under way or done is left alone, so the display is not reset and reported a
    // second time.
    if (s == PlayState::StopRequested || s == PlayState::Stopped)
        return;

    playState = PlayState::StopRequested;

    if (auto* song = getCurrentSong())
    {
        // Shows the song's start at once, without waiting for the block that ends the notes.
        position = (double) song->getStartTick();
        int bar = 1, beat = 1;
        song->manager.getBarBeatAt ((juce::int64) song->getStartTick(), bar, beat);
        displayBar = bar;
        displayBeat = beat;
        report (currentPositionParameter, getParameter (currentPositionParameter));
        report (barBeatDisplayParameter, getParameter (barBeatDisplayParameter));
    }
}

void MidiFilePlayerAudioProcessor::selectSong (int slot)
{
    // Out-of-range slots are ignored, so the previous and next commands do nothing at either end
    // of the list.
    if (slot < 0 || slot >= numSlots)
        return;

    // Held across the stop and the change of song, so the audio thread cannot run a block between
    // the two. The lock can be entered again by the same thread, which lets callers that already
    // hold it come here.
    const juce::ScopedLock lock (getCallbackLock());
    setParameter (songNumberParameter, (float) slot / 127.0f);
    report (prevSongNameParameter, getParameter (prevSongNameParameter));
    report (nextSongNameParameter, getParameter (nextSongNameParameter));
}

int MidiFilePlayerAudioProcessor::loadMidiFileIntoSlot (const juce::String& path, const juce::MemoryBlock* storedData, int slot)
{
    {
        const juce::ScopedLock lock (getCallbackLock());
        lastLoadError = {};
        lastLoadFoundNothing = false;

        if (slot < 0)
        {
            // A negative slot asks for the first one without a loaded song; the slot used is
            // returned so the caller can go on with it.
            for (int i = 0; i < juce::jmin (numSlots, songSlots.size()); ++i)
            {
                if (! songSlots.getUnchecked (i)->isLoaded())
                {
                    slot = i;
                    break;
                }
            }

            if (slot < 0)
            {
                lastLoadError = "Every song slot is taken.";
                return -1;
            }
        }

        if (slot >= juce::jmin (numSlots, songSlots.size()))
        {
            lastLoadError = "There is no song slot " + juce::String (slot) + ".";
            return -1;
        }
    }

    // The file is read and parsed without the block's lock, which the audio thread takes
    // for every block: a long read holds up only the caller, never the sound.
    auto read = MidiFileManager::readMidiFile (path, storedData);

    const juce::ScopedLock lock (getCallbackLock());
    // The slot is made current first, because the setParameter calls below act on the current
    // song. It also asks for a stop before the song data is replaced.
    selectSong (slot);
    auto& m = songSlots.getUnchecked (slot)->manager;

    // On failure the slot stays selected and the reason is left in lastLoadError, with
    // lastLoadFoundNothing telling a missing file from a refused one. setStateInformation builds
    // its warning from the two.
    if (m.install (std::move (read)) <= 0)
    {
        lastLoadError = m.lastError.isNotEmpty() ? m.lastError : juce::String ("The file was not found and no copy of it was stored.");
        lastLoadFoundNothing = m.lastLoadFoundNothing;
        juce::Logger::writeToLog ("MIDI File Player: " + path + ": " + lastLoadError);
        return -1;
    }

    // A freshly loaded song starts from plain settings, not from those of the song that was in the
    // slot before. setStateInformation puts the saved ones on top afterwards.
    setParameter (loopParameter, 0.0f);
    setParameter (loopStartParameter, 0.0f);
    setParameter (loopEndParameter, 0.0f);
    m.setStartPosition (1, 1);
    // The end is beat 1 of the bar after the last one, so the last bar is inside the range: a song
    // of 8 bars ends at 9:1.
    m.setEndPosition (m.lastBar + 1, 1);
    setParameter (blockProgramChangesParameter, 0.0f);
    setParameter (quantizationParameter, 0.0f);
    setParameter (generalMidiModeParameter, 0.0f);
    m.rewind();
    return slot;
}

juce::String MidiFilePlayerAudioProcessor::getTotalLengthText() const
{
    if (auto* song = getCurrentSong(); song != nullptr && song->isLoaded())
        return juce::String (song->manager.lastBar) + ":" + juce::String (song->manager.lastNumerator);

    return "0:0";
}

juce::String MidiFilePlayerAudioProcessor::getTempoModeName (int mode)
{
    switch (mode)
    {
        case 0: return "Song Tempo";
        case 1: return "Song -> Global BPM";
        case 2: return "Global BPM -> Song";
        case 3: return "Manual BPM";
        case 4: return "Manual BPM -> Global BPM";
        default: return "(Internal error)";
    }
}

juce::String MidiFilePlayerAudioProcessor::getQuantizationName (int index)
{
    static const char* const names[] = { "None", "1/16", "1/8", "1/4", "1/2", "1" };
    return juce::isPositiveAndBelow (index, 6) ? juce::String (names[index]) : juce::String ("(Internal error)");
}

int MidiFilePlayerAudioProcessor::quantizationToChoiceIndex (int divisions) noexcept
{
    // Starts at 1 because 0 is the answer for no grid as well as for a division that is not in the
    // table.
    for (int i = 1; i < 6; ++i)
        if (quantizationDivisions[i] == divisions)
            return i;

    return 0;
}

juce::String MidiFilePlayerAudioProcessor::getGeneralMidiName (int program)
{
    return juce::isPositiveAndBelow (program, 128) ? juce::String (generalMidiNames[program]) : juce::String();
}

void MidiFilePlayerAudioProcessor::applyManualTempo (double bpm)
{
    // Maps 20 to 640 BPM onto 0 to 1: 120 gives 100 / 620, about 0.161. Going through setParameter
    // makes the gig tempo, the reports and the editor follow as for a turned knob.
    setParameter (manualBpmParameter, (float) ((juce::jlimit (20.0, 640.0, bpm) - 20.0) / 620.0));
}

void MidiFilePlayerAudioProcessor::announceTrackParametersCleared()
{
    // Tells listeners that the values are 0; the songs' own track settings are not changed.
    for (int i = firstTrackParameter; i <= lastTrackParameter; ++i)
        sendParamChangeMessageToListeners (i, 0.0f);
}

void MidiFilePlayerAudioProcessor::notifyTempoChanged()
{
    leaveForMessageThread (editorTempo | reportManualBpm);

    // The flags go first, so that on the message thread the delivery finds them and shows the
    // tempo without delay.
    if (onMessageThread())
        deliverPendingUpdates();
}

//==============================================================================
void MidiFilePlayerAudioProcessor::positionChanged (int bar, int beat, int numerator, int denominator)
{
    displayBar = bar;
    displayBeat = beat;
    shownBar = bar;
    shownBeat = beat;
    shownNumerator = numerator;
    shownDenominator = denominator;
    // Set after the four values, so a delivery that sees the flag does not read numbers older than
    // this change.
    positionPending = true;
    leaveForMessageThread (reportBarBeat | reportPosition);
}

void MidiFilePlayerAudioProcessor::trackInstrumentChanged (int track)
{
    postTrackItem (track);
}

//==============================================================================
const juce::String MidiFilePlayerAudioProcessor::getParameterName (int index)
{
    // Needs one entry for each index below firstTrackParameter, in index order. The names are also
    // the attribute names in the saved state, so renaming one would make older states lose that
    // setting.
    static const char* const fixed[] =
    {
        "SongNumber", "SongDisplayMode", "Reserved1", "Play", "PrevSongName", "NextSongName", "GotoPrevSong",
        "GotoNextSong", "Loop", "MidiTempo", "Quantization", "StartStopSync", "LoopStart", "LoopEnd", "Reserved2",
        "Reserved3", "Reserved4", "Reserved5", "BlockProgramChanges", "GeneralMidiMode", "BarBeatDisplay",
        "CurrentPosition"
    };
    static const char* const trackNames[] = { "TrackEnable_", "TrackName_", "MappingEnable_", "MapChannelNumber_" };

    if (juce::isPositiveAndBelow (index, firstTrackParameter))
        return fixed[index];

    // Tracks take four parameters each in a row. Offset 9 gives 9 % 4 = 1 and 9 / 4 = 2, so its
    // name is TrackName_3.
    if (index >= firstTrackParameter && index <= lastTrackParameter)
        return trackNames[(index - firstTrackParameter) % 4] + juce::String ((index - firstTrackParameter) / 4 + 1);

    switch (index)
    {
        case stepForwardParameter:  return "StepForward";
        case stepResetParameter:    return "StepReset";
        case manualBpmParameter:    return "ManualBPM";
        default:                    return "(-)";
    }
}

float MidiFilePlayerAudioProcessor::getParameter (int index)
{
    auto* song = getCurrentSong();
    const int current = songIndex.load();
    float v = 0.0f;

    auto songLength = [song]
    {
        return song != nullptr ? (double) song->manager.length : 0.0;
    };

    switch (index)
    {
        case songNumberParameter:        v = (float) current / 127.0f; break;
        case songDisplayModeParameter:   v = (float) songDisplayMode.load() / 2.0f; break;
        case playParameter:              v = isPlayingSide() ? 1.0f : 0.0f; break;
        case prevSongNameParameter:      v = (float) current / 129.0f; break;
        // Dividing by 129 keeps both song name values within 0 to 1: with song 127 current, the
        // next one is (127 + 2) / 129 = 1.
        case nextSongNameParameter:      v = (float) (current + 2) / 129.0f; break;
        case midiTempoParameter:         v = (float) tempoMode.load() / 4.0f; break;
        case startStopSyncParameter:     v = startStopSync.load() ? 1.0f : 0.0f; break;
        case barBeatDisplayParameter:
            // The position as a share of the song's length; a length of 0, or no song at all,
            // gives 0 and avoids the division.
            v = songLength() > 0.0 ? (float) (position.load() / songLength()) : 0.0f;
            break;
        case currentPositionParameter:
            v = songLength() > 0.0 ? (float) (juce::jmax (0.0, position.load()) / songLength()) : 0.0f;
            break;
        case manualBpmParameter:         v = (float) ((manualBpm.load() - 20.0) / 620.0); break;
        default:
            // The current song's settings (none without a song).
            if (song != nullptr && isSongSettingParameter (index))
                v = getSongParameter (*song, index);
            break;
    }

    return juce::jlimit (0.0f, 1.0f, v);
}

const juce::String MidiFilePlayerAudioProcessor::getParameterText (int index)
{
    auto* song = getCurrentSong();
    const int current = songIndex.load();

    auto nameOf = [this] (int slot) -> juce::String
    {
        auto* s = getSlot (slot);
        return juce::isPositiveAndBelow (slot, songSlots.size()) && s != nullptr ? s->manager.songName : juce::String();
    };

    switch (index)
    {
        case songNumberParameter:
        {
            const auto name = nameOf (current);

            switch (songDisplayMode.load())
            {
                case 1:  return juce::String (current + 1);
                case 2:  return song != nullptr ? name : juce::String ("(Undefined)");
                // Numbers are shown from 1 and padded to three places: song index 4 named Waltz
                // reads as two spaces, then 5 - Waltz.
                default: return juce::String (current + 1).paddedLeft (' ', 3) + (name.isNotEmpty() ? " - " + name : juce::String());
            }
        }
        case songDisplayModeParameter:
        {
            // The text of the song number depends on the display mode, so asking for the mode's
            // text also reports the song number to have it shown again.
            report (songNumberParameter, getParameter (songNumberParameter));
            static const char* const modes[] = { "Both", "Song index", "Song name" };
            return modes[juce::jlimit (0, 2, songDisplayMode.load())];
        }
        case playParameter:               return isPlayingSide() ? "Playing" : "Stopped";
        case prevSongNameParameter:
            // Both conditions are needed: there must be a slot before this one, and it must have a
            // name. Otherwise dashes are shown.
            return current >= 1 && nameOf (current - 1).isNotEmpty() ? nameOf (current - 1) : juce::String ("---");
        case nextSongNameParameter:
            return current <= 126 && nameOf (current + 1).isNotEmpty() ? nameOf (current + 1) : juce::String ("---");
        case gotoPrevSongParameter:
        case gotoNextSongParameter:
        case stepForwardParameter:
        case stepResetParameter:          return "N/A";
        case loopParameter:
        case startStopSyncParameter:
        case loopStartParameter:
        case loopEndParameter:            return enabledText (isOn (getParameter (index)));
        case midiTempoParameter:          return getTempoModeName (tempoMode.load());
        case quantizationParameter:
            return song != nullptr ? getQuantizationName (quantizationToChoiceIndex (song->manager.quantDivisions)) : juce::String ("None");
        case blockProgramChangesParameter:
        case generalMidiModeParameter:    return isOn (getParameter (index)) ? "Yes" : "No";
        case barBeatDisplayParameter:     return juce::String (displayBar.load()) + ":" + juce::String (displayBeat.load());
        case currentPositionParameter:    return juce::String (juce::roundToInt (juce::jmax (0.0, position.load())));
        case manualBpmParameter:          return juce::String (manualBpm.load(), 2);
        default: break;
    }

    if (index >= firstTrackParameter && index <= lastTrackParameter)
    {
        if (song == nullptr)
            return "0";

        const int k = (index - firstTrackParameter) / 4;
        const bool exists = k < (int) song->manager.tracks.size();

        switch ((index - firstTrackParameter) % 4)
        {
            case trackEnable:       return enabledText (exists && song->manager.tracks[(size_t) k]->enabled);
            case trackName:         return song->manager.getTrackName (k);
            case mappingEnable:     return enabledText (exists && song->manager.tracks[(size_t) k]->mappingEnabled);
            default:                return exists ? juce::String (song->manager.tracks[(size_t) k]->mapChannel) : juce::String ("1");
        }
    }

    return "0";
}

void MidiFilePlayerAudioProcessor::setTrackParameter (MidiFilePlayerSongSlot& song, int k, int which, float value)
{
    // A song may have fewer tracks than there are parameters; those left over are ignored.
    if (k >= (int) song.manager.tracks.size())
        return;

    // The audio thread uses the track's tracker and output list while playing, so both are changed
    // only while no block runs.
    const juce::ScopedLock lock (getCallbackLock());
    auto& t = *song.manager.tracks[(size_t) k];

    switch (which)
    {
        case trackEnable:
        {
            const bool on = value != 0.0f;

            // Setting the same value again must do nothing, or a repeated on would clear the
            // tracker and the notes then sounding could not be released by a later off.
            if (on == t.enabled)
                break;

            t.enabled = on;

            if (on)
            {
                t.tracker.clear();
            }
            else
            {
                // What the track left sounding ends in the next block.
                t.outputList->setLength (0);
                // The releases go through the queue because this may run outside a block, where
                // there is no MIDI buffer to write to.
                t.tracker.releaseAll ([this] (int note, int channelIndex)
                                      { queueMessage (juce::MidiMessage::noteOn (juce::jmax (1, channelIndex), note, (juce::uint8) 0)); },
                                      [this] (int channelIndex)
                                      { queueMessage (juce::MidiMessage::controllerEvent (juce::jmax (1, channelIndex), 64, 0)); });
            }
            break;
        }
        case mappingEnable:     t.mappingEnabled = value > 0.5f; break;
        // Channels 1 to 16 lie evenly over 0 to 1: 0.6 gives 9 + 1 = 10. Rounding makes the value
        // written by getSongParameter come back as the same channel.
        case mapChannelNumber:  t.mapChannel = juce::jlimit (1, 16, juce::roundToInt (value * 15.0f) + 1); break;
        default: break;
    }
}

void MidiFilePlayerAudioProcessor::setParameter (int index, float value)
{
    if (! juce::isPositiveAndBelow (index, (int) numParameters))
        return;

    value = juce::jlimit (0.0f, 1.0f, value);
    auto* song = getCurrentSong();
    const bool on = isOn (value);

    switch (index)
    {
        case songNumberParameter:
            // Before the index changes, since requestStop reads the current song for its start
            // position.
            requestStop();
            // Rounded, not cut off, so that selectSong's slot / 127 comes back as the same slot in
            // spite of float error.
            songIndex = juce::roundToInt (value * 127.0f);
            leaveForMessageThread (reportAllTracks);
            break;

        case songDisplayModeParameter:   songDisplayMode = juce::roundToInt (value * 2.0f); break;

        case playParameter:
            // Only a request: the rewind and the first events belong to the next block. A song
            // already playing is not started over.
            if (! on)
                requestStop();
            else if (! isPlayingSide())
                playState = PlayState::StartRequested;
            break;

        // These react to the press only. The release comes as 0 and does nothing.
        case gotoPrevSongParameter:      if (on) selectSong (songIndex.load() - 1); break;
        case gotoNextSongParameter:      if (on) selectSong (songIndex.load() + 1); break;

        case loopParameter:              if (song != nullptr) song->manager.loop = on; break;
        // Mode / 4 has an exact float value, so cutting off is enough to get it back: 0.5 gives 2.
        // Values in between fall to the lower mode.
        case midiTempoParameter:         tempoMode = juce::jlimit (0, 4, (int) (value * 4.0f)); break;

        case quantizationParameter:
            if (song != nullptr)
            {
                const juce::ScopedLock lock (getCallbackLock());
                // 0.6 gives choice 3, the quarter note grid. The lock keeps the grid from changing
                // while a block steps along it.
                song->manager.setQuantization (quantizationDivisions[juce::jlimit (0, 5, (int) (value * 5.0f))]);
            }
            break;

        case startStopSyncParameter:     startStopSync = on; break;
        case loopStartParameter:         if (song != nullptr) song->manager.useStart = on; break;
        case loopEndParameter:           if (song != nullptr) song->manager.useEnd = on; break;
        case blockProgramChangesParameter: if (song != nullptr) song->blockProgramChanges = on; break;
        case generalMidiModeParameter:   if (song != nullptr) song->generalMidiMode = on; break;

        case stepForwardParameter:       if (on) stepForward(); break;
        case stepResetParameter:         if (on) stepReset(); break;

        case manualBpmParameter:
        {
            // The reverse of applyManualTempo: 0.5 gives 330 BPM. The value is kept in all modes,
            // but takes effect at once only in the two manual ones.
            manualBpm = (double) value * 620.0 + 20.0;
            const int mode = tempoMode.load();

            if (mode == 3 || mode == 4)
            {
                currentTempo = manualBpm.load();

                if (mode == 4)
                    setGigTempo (manualBpm.load());

                leaveForMessageThread (editorTempo);
            }
            break;
        }

        default:
            if (index >= firstTrackParameter && index <= lastTrackParameter && song != nullptr)
                setTrackParameter (*song, (index - firstTrackParameter) / 4, (index - firstTrackParameter) % 4, value);
            break;
    }

    const bool momentary = index == gotoPrevSongParameter || index == gotoNextSongParameter
                        || index == stepForwardParameter || index == stepResetParameter;
    // Step and goto buttons are reported as 0 so that they spring back. Other parameters are read
    // again, so listeners get the value that was really stored, for instance after clamping.
    report (index, momentary ? 0.0f : getParameter (index));

    // A track change marks one row for redrawing; anything else asks the editor to reread the
    // whole block.
    if (index >= firstTrackParameter && index <= lastTrackParameter && song != nullptr)
        postTrackItem ((index - firstTrackParameter) / 4);
    else
        postRefresh();
}

//==============================================================================
void MidiFilePlayerAudioProcessor::stepForward()
{
    auto* song = getCurrentSong();

    if (song == nullptr)
        return;

    const juce::ScopedLock lock (getCallbackLock());
    auto& m = song->manager;
    song->fingerTap.stepSize = m.getNumTracks() > 0 ? m.ticksPerQuarter : 0;
    // The tap plays from the old position, which therefore moves on only afterwards.
    fingerTapStep (*song);

    // Without a grid a tap plays what lies up to the next quarter note.
    const double step = m.quantStep > 0 ? (double) m.quantStep : (double) m.ticksPerQuarter;
    position = position.load() + step;
}

void MidiFilePlayerAudioProcessor::fingerTapStep (MidiFilePlayerSongSlot& song)
{
    auto& m = song.manager;

    // A tap at or past the end starts the next lap when looping. The resets are queued before the
    // rewind, because rewindSong clears the record of used channels they depend on.
    if (position.load() >= (double) song.getEndTick() && m.loop)
    {
        queueChannelResets();
        rewindSong (song);
    }

    if (m.quantStep > 0)
    {
        song.fingerTap.step();
    }
    else
    {
        // Without a grid the step clock plays up to one tick past the tick it is handed.
        m.advanceTo ((juce::uint64) juce::jmax (0.0, position.load() + (double) m.ticksPerQuarter - 1.0), true);
    }

    for (auto& t : m.tracks)
    {
        if (! t->enabled)
            continue;

        const auto& list = *t->outputList;

        for (int i = 0; i < list.getLength(); ++i)
        {
            // Tapped events go out with the next block that can take the queue, where the block's
            // tracker also learns of them. They do not pass through emitMessage, so their channels
            // are marked here for a later reset.
            queueMessage (list.elements[i]);

            if (list.elements[i].getRawData()[0] < 0xf0)
                usedChannels[(size_t) list.elements[i].getChannel() - 1] = true;
        }
    }

    report (barBeatDisplayParameter, getParameter (barBeatDisplayParameter));
    report (currentPositionParameter, getParameter (currentPositionParameter));
}

void MidiFilePlayerAudioProcessor::stepReset()
{
    auto* song = getCurrentSong();

    if (song == nullptr)
        return;

    const juce::ScopedLock lock (getCallbackLock());
    // Must come before usedChannels is cleared, since it sends resets only for the channels marked
    // there.
    queueChannelResets();
    tracker.clear();
    usedChannels.fill (false);
    song->fingerTap.reset();

    auto& m = song->manager;
    position = (double) song->getStartTick();

    if (m.useStart)
    {
        for (auto& t : m.tracks)
            t->eventIndex = t->startIndex;

        m.barBeatTrack.eventIndex = m.barBeatTrack.startIndex;
    }

    int bar = 1, beat = 1;
    // Unlike in playback, no event has been reached that would report a position, so bar and beat
    // are worked out from the start tick.
    m.getBarBeatAt ((juce::int64) position.load(), bar, beat);
    displayBar = bar;
    displayBeat = beat;
    report (barBeatDisplayParameter, getParameter (barBeatDisplayParameter));
    report (currentPositionParameter, getParameter (currentPositionParameter));
}

//==============================================================================
namespace StateTags
{
    // These names are part of the saved state; changing one would make existing states unreadable.
    constexpr const char* root = "MIDIFILEPLUGINSTATE";
    constexpr const char* song = "SONG";
    constexpr const char* smfBinary = "SMFBinary";
}

bool MidiFilePlayerAudioProcessor::isSongSettingParameter (int index) noexcept
{
    // The range also covers tempo mode and start/stop sync, which belong to the block and not to a
    // song, and the two position values, which are saved but left out when loading. Manual BPM
    // lies outside the range and is added by itself.
    return (index >= loopParameter && index <= lastTrackParameter) || index == manualBpmParameter;
}

float MidiFilePlayerAudioProcessor::getSongParameter (const MidiFilePlayerSongSlot& song, int index)
{
    const auto& m = song.manager;
    float v = 0.0f;

    switch (index)
    {
        case loopParameter:              v = m.loop ? 1.0f : 0.0f; break;
        case midiTempoParameter:         v = (float) tempoMode.load() / 4.0f; break;
        case quantizationParameter:      v = (float) quantizationToChoiceIndex (m.quantDivisions) / 5.0f; break;
        case startStopSyncParameter:     v = startStopSync.load() ? 1.0f : 0.0f; break;
        case loopStartParameter:         v = m.useStart ? 1.0f : 0.0f; break;
        case loopEndParameter:           v = m.useEnd ? 1.0f : 0.0f; break;
        case blockProgramChangesParameter: v = song.blockProgramChanges ? 1.0f : 0.0f; break;
        case generalMidiModeParameter:   v = song.generalMidiMode ? 1.0f : 0.0f; break;
        case barBeatDisplayParameter:
        case currentPositionParameter:
            // Only the current song has a position.
            v = &song == getCurrentSong() ? getParameter (index) : 0.0f;
            break;
        case manualBpmParameter:         v = (float) ((manualBpm.load() - 20.0) / 620.0); break;
        default:
            if (index >= firstTrackParameter && index <= lastTrackParameter)
            {
                const int k = (index - firstTrackParameter) / 4;

                if (k < (int) m.tracks.size())
                {
                    const auto& t = *m.tracks[(size_t) k];

                    switch ((index - firstTrackParameter) % 4)
                    {
                        case trackEnable:       v = t.enabled ? 1.0f : 0.0f; break;
                        case mappingEnable:     v = t.mappingEnabled ? 1.0f : 0.0f; break;
                        case mapChannelNumber:  v = (float) (t.mapChannel - 1) / 15.0f; break;
                        // A track name has no number: it reads as 0 here, and its text comes from
                        // getParameterText.
                        default: break;
                    }
                }
            }
            break;
    }

    return juce::jlimit (0.0f, 1.0f, v);
}

// The state is written from the slots themselves: saving neither stops playback nor
// changes the current song.
void MidiFilePlayerAudioProcessor::getStateInformation (juce::MemoryBlock& dest)
{
    juce::XmlElement root (StateTags::root);
    root.setAttribute ("SelectedSongIndex", songIndex.load());
    root.setAttribute ("SelectedBankIndex", bankIndex);
    root.setAttribute ("StartStopSyncToGlobal", startStopSync.load() ? 1 : 0);

    // Keeps songs from being replaced or their tracks from being changed while they are written
    // out.
    const juce::ScopedLock lock (getCallbackLock());

    for (int slot = 0; slot < songSlots.size(); ++slot)
    {
        const auto& song = *songSlots.getUnchecked (slot);

        if (! song.isLoaded())
            continue;

        auto* e = root.createNewChildElement (StateTags::song);
        e->setAttribute ("MidiFileName", song.manager.path);
        // Empty slots are left out of the state, so the slot number is stored to put each song
        // back in its place.
        e->setAttribute ("AbsSongNumber", slot);

        for (int index = loopParameter; index < numParameters; ++index)
            if (isSongSettingParameter (index))
                e->setAttribute (getParameterName (index), (double) getSongParameter (song, index));

        e->setAttribute ("StartBar", song.manager.startBar);
        e->setAttribute ("StartBeat", song.manager.startBeat);
        e->setAttribute ("EndBar", song.manager.endBar);
        e->setAttribute ("EndBeat", song.manager.endBeat);
        e->setAttribute ("TempoSyncToGlobal", song.manager.tempoSyncToGlobal ? 1 : 0);
        // The file's bytes are saved along with its path as a stored copy for loading. This is
        // JUCE's own text form with the byte count in front, so it has to be read with
        // fromBase64Encoding.
        e->createNewChildElement (StateTags::smfBinary)->addTextElement (song.manager.fileData.toBase64Encoding());
    }

    copyXmlToBinary (root, dest);
}

void MidiFilePlayerAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A negative size is raised to 0, as the cast to size_t would otherwise make it huge.
    const auto xml = parseXmlStateBlock (data, (size_t) juce::jmax (0, sizeInBytes));

    // Checked before anything is unloaded: data that is not a state of this block leaves the
    // loaded songs as they are.
    if (xml == nullptr || ! xml->hasTagName (StateTags::root) || songSlots.isEmpty())
        return;

    {
        // The lock is released before the loading loop. If it were held here, the file reading in
        // loadMidiFileIntoSlot would block the audio thread for its whole length.
        const juce::ScopedLock lock (getCallbackLock());

        for (auto* slot : songSlots)
            slot->manager.unloadMidiFile();
    }

    for (auto* e : xml->getChildIterator())
    {
        if (! e->hasAttribute ("MidiFileName"))
            continue;

        const auto path = e->getStringAttribute ("MidiFileName");
        // Without a stored number the slot is -1, and the song goes into the first empty one;
        // result then tells which.
        const int slot = e->getIntAttribute ("AbsSongNumber", -1);
        juce::MemoryBlock stored;

        if (auto* binary = e->getChildByName (StateTags::smfBinary))
            stored.fromBase64Encoding (binary->getAllSubText().trim());

        const int result = loadMidiFileIntoSlot (path, stored.isEmpty() ? nullptr : &stored, slot);

        if (result < 0)
        {
            // "Not found" only when neither the file nor a stored copy was there; a file
            // refused for what it is says why.
            if (lastLoadFoundNothing)
                showMissingSongWarning ("The MIDI songfile '" + path + "' to be loaded as song number " + juce::String (slot) + " was not found. ");
            else
                showMissingSongWarning ("The MIDI songfile '" + path + "' to be loaded as song number " + juce::String (slot)
                                          + " could not be loaded: " + lastLoadError, songNotLoadedTitle);
            // One song that fails does not stop the others from loading.
            continue;
        }

        const juce::ScopedLock lock (getCallbackLock());

        // setParameter acts on the current song, which is this one because loading selected it.
        // Attributes that are missing leave the defaults set by the load, and the position values
        // are skipped since nothing is playing yet.
        for (int index = loopParameter; index < numParameters; ++index)
            if (isSongSettingParameter (index) && index != barBeatDisplayParameter && index != currentPositionParameter
                && e->hasAttribute (getParameterName (index)))
                setParameter (index, (float) e->getDoubleAttribute (getParameterName (index)));

        auto& m = songSlots.getUnchecked (result)->manager;
        // Set after the parameters; bars and beats are counted from 1 as in the display.
        m.setStartPosition (e->getIntAttribute ("StartBar", 1), e->getIntAttribute ("StartBeat", 1));
        m.setEndPosition (e->getIntAttribute ("EndBar", 5), e->getIntAttribute ("EndBeat", 1));
        m.tempoSyncToGlobal = e->getBoolAttribute ("TempoSyncToGlobal", false);
    }

    leaveForMessageThread (editorSongItems);
    // Each load selects the slot it fills, so the saved selection can be restored only after the
    // last song.
    selectSong (xml->getIntAttribute ("SelectedSongIndex", 0));
    // Comes last because a song's own StartStopSync attribute went through setParameter above; the
    // value stored for the whole block decides.
    startStopSync = xml->getIntAttribute ("StartStopSyncToGlobal", 0) != 0;
}

void MidiFilePlayerAudioProcessor::showMissingSongWarning (const juce::String& message, const juce::String& title)
{
    // A handler, when set, replaces both the log entry and the message box, so a caller can load
    // states without a box opening.
    if (onWarning)
    {
        onWarning (message);
        return;
    }

    juce::Logger::writeToLog (title + ": " + message);
    showWarningBox (title, message, true);
}
