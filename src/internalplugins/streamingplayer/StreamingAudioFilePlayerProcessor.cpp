/*
 * Plays the tracks of a list by streaming: a reader thread fills the streamer ahead and
 * processBlock renders from it. Parameters work in both directions. Outside changes arrive as
 * commands in audioProcessorParameterChanged, while the block's own changes go through setQuietly
 * and are announced later by a 20 ms timer. processBlock leaves the next track and marker actions
 * to the reader thread, through a flag and a FIFO that runWorkerRequests empties. It only tries
 * the track list's model lock and does without track and marker work in a block where it fails.
 */
#include "internalplugins/streamingplayer/StreamingAudioFilePlayerProcessor.h"
#include "internalplugins/streamingplayer/editor/StreamingAudioFilePlayerProcessorEditor.h"

#include "engine/EngineContext.h"
#include "engine/RackSpace.h"
#include "base/OptionKeys.h"
#include "base/UserFolders.h"
#include "base/XmlFileReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <thread>

namespace
{
// One row of the parameter table: isBool chooses between a switch and a float parameter, and
// unthrottled is the answer wantsUnthrottledParameterUpdates gives for it.
struct ParameterSpec
{
    const char* id;
    const char* name;
    bool isBool;
    bool unthrottled;
};

// A row's position is its parameter index, which triggerParameters and the bits of deferredReports
// also use. Inserting a row in the middle shifts the indices after it.
constexpr ParameterSpec parameterSpecs[] =
{
    { "mute", "Mute", true, false },
    { "loop", "Loop", true, false },
    { "autoPlayNext", "Auto Play Next Track", true, false },
    { "play", "Play", true, false },
    { "nextTrack", "Next Track", true, true },
    { "previousTrack", "Previous Track", true, true },
    { "rewind", "Rewind", true, true },
    { "rewindToTheBeginning", "Rewind To The Beginning", true, true },
    { "forward", "Fast Forward", true, true },
    { "globalVolume", "Volume", false, false },
    { "enableTransportPosition", "Notify Playhead Position", true, false },
    { "transportPosition", "Position", false, false },
    { "trackIndex", "Track Number", false, false },
    { "trackName", "Track Name", false, false },
    { "numberOfTracks", "Number of Tracks", false, false },
    { "hostSync", "Sync to Host", true, false },
    { "nextTrigger", "Next Marker", true, true },
    { "previousTrigger", "Previous Marker", true, true },
    { "onMarkerTriggered", "Triggered Marker Number", false, false },
    { "goToMarker", "Go To Marker", false, false },
    { "triggerMarkerActions", "Trigger Marker Actions", false, false },
    { "numberOfMarkers", "Number Of Markers", false, false },
};

// Indices of the rows that act as push buttons, from "nextTrack" (4) to "previousTrigger" (17);
// they are the rows marked unthrottled. The position in this list is the slot in triggerHandled.
constexpr int triggerParameters[] = { 4, 5, 6, 7, 8, 16, 17 };

/** Set on the thread that delivers a block's own reports, for as long as it does. */
thread_local const void* deliveringReportsOf = nullptr;

juce::String timeText (double seconds)
{
    // Rounds to whole milliseconds before splitting, so that a carry reaches the minutes: 59.9996
    // s becomes 60000 ms and reads "1:00.000", not "0:60.000". Negative times read as zero.
    const auto totalMs = (juce::int64) std::llround (juce::jmax (0.0, seconds) * 1000.0);
    const auto minutes = totalMs / 60000, secs = (totalMs / 1000) % 60, ms = totalMs % 1000;
    return juce::String (minutes) + ":" + juce::String (secs).paddedLeft ('0', 2) + "." + juce::String (ms).paddedLeft ('0', 3);
}

/** The marker region that holds p: the last marker at or before p whose successor is
    after p (markers sorted by time). -1 when p is before the first marker. */
int findRegion (const juce::OwnedArray<Marker>& markers, double p, int limit) noexcept
{
    // With markers at 1, 5 and 9 s, p = 6 gives 1 and p = 20 gives 2, as the last scanned region
    // has no end. Of two markers at the same time the later one wins, because the first fails
    // beforeNext.
    for (int i = 0; i < limit; ++i)
    {
        const bool atOrAfter = p >= markers.getUnchecked (i)->time;
        const bool beforeNext = i + 1 >= limit || markers.getUnchecked (i + 1)->time > p;

        if (atOrAfter && beforeNext)
            return i;
    }

    return -1;
}

/** The marker n of a track (null: none) when there is one. */
Marker* markerAt (Track* track, int n) noexcept
{
    return track != nullptr && juce::isPositiveAndBelow (n, track->markers.size()) ? track->markers[n] : nullptr;
}
} // namespace

//==============================================================================
namespace
{
    const InternalBlockProcessor::BlockDescription description { "Streaming Audio Fie Player", "Media Player", "424362", 424251, 0, 1, false, false };
}

StreamingAudioFilePlayerProcessor::StreamingAudioFilePlayerProcessor()
    : InternalBlockProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true), description),
      juce::Thread ("StreamingReader"),
      trackList (formatManager, streamer)
{
    formatManager.registerBasicFormats();
    // The stored folder counts only while it exists as a directory; otherwise, or without an
    // engine context, the default folder is used.
    trackList.cacheFolderSource = [this]
    {
        if (auto* context = findContext())
        {
            const juce::File stored (context->getStringOption (OptionKeys::cachedAudioFolder));

            if (stored.isDirectory())
                return stored;
        }

        return juce::File (getCachedAudioFilesFolder());
    };

    trackList.contextSource = [this] { return findContext(); };

    // An edit in the editor is an edit of the gig, which asks to be saved.
    trackList.onEdited = [this]
    {
        if (owningRackSpace != nullptr)
            owningRackSpace->changed();
    };

    // The parameters must exist before the listener is added and the timer starts, as both
    // callbacks index the parameters array.
    createParameters();
    juce::AudioProcessor::addListener (this);
    streamer.setFillingThread (this);
    startTimer (20);
}

StreamingAudioFilePlayerProcessor::~StreamingAudioFilePlayerProcessor()
{
    // The timer and the listener go first, so neither calls into a block that is being taken down.
    // The exit flag is set before notify because the reader may be in a wait without timeout and
    // checks the flag when it wakes.
    stopTimer();
    juce::AudioProcessor::removeListener (this);
    streamer.setPlaying (false);
    signalThreadShouldExit();
    notify();
    stopThread (2000);
}

void StreamingAudioFilePlayerProcessor::createParameters()
{
    // Builds the parameters in index order, so that parameters and unthrottledParameters can both
    // be indexed by the same number as the table.
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& spec = parameterSpecs[i];
        const juce::ParameterID id (spec.id, 1);
        juce::RangedAudioParameter* parameter = nullptr;

        if (spec.isBool)
        {
            parameter = new juce::AudioParameterBool (id, spec.name, false);
        }
        else if (i == volumeParameter)
        {
            // The range is a linear gain, not decibels, with 1.0 as the default; only the text is
            // in dB.
            parameter = new juce::AudioParameterFloat (id, spec.name, juce::NormalisableRange<float> (minimumVolume, maximumVolume, 0.0000025119f), 1.0f,
                                                       juce::AudioParameterFloatAttributes().withLabel (spec.name).withStringFromValueFunction ([] (float v, int)
                                                       {
                                                           // A gain of 0.5 reads "-6.0 dB". The lower bound of
                                                           // 1.0e-9 keeps the logarithm finite at zero gain,
                                                           // and a gain just under 1, such as 0.999, would
                                                           // otherwise read "-0.0 dB".
                                                           auto text = juce::String (20.0 * std::log10 (juce::jmax (1.0e-9f, v)), 1);
                                                           return (text == "-0.0" ? juce::String ("0.0") : text) + " dB";
                                                       }));
        }
        else
        {
            std::function<juce::String (float, int)> text;

            // The position is a fraction of the track: 0.5 of a 180 s track reads "1:30.000".
            if (i == positionParameter)
                text = [this] (float v, int) { return timeText (v * streamer.getLengthSeconds()); };
            else if (i == trackIndexParameter)
                text = [] (float v, int) { return juce::String (indexFromValue (v) + 1); };
            else if (i == trackNameParameter)
                text = [this] (float v, int)
                {
                    // The parameter holds a track index, not text, so an index without a track
                    // reads as an empty name.
                    auto* track = trackList.getTrack (indexFromValue (v));
                    return track != nullptr ? track->getFileName() : juce::String();
                };
            else
                text = [] (float v, int) { return juce::String (indexFromValue (v)); };

            const juce::String label (i == numberOfMarkersParameter ? "Number of Markers" : spec.name);
            parameter = new juce::AudioParameterFloat (id, spec.name, juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f,
                                                       juce::AudioParameterFloatAttributes().withLabel (label).withStringFromValueFunction (text));
        }

        // Ownership passes on here; the parameters array keeps a plain pointer for access by
        // index.
        addHostedParameter (std::unique_ptr<HostedParameter> (static_cast<juce::AudioProcessorParameterWithID*> (parameter)));
        parameters[(size_t) i] = parameter;
        unthrottledParameters.push_back (spec.unthrottled);
    }
}

//==============================================================================
void StreamingAudioFilePlayerProcessor::fillDescription (juce::PluginDescription& d)
{
    describe (d, "Streaming Audio File Player", description);
}

bool StreamingAudioFilePlayerProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    // An input bus is optional, but if the layout has one its channel set must equal the output's.
    return (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo())
        && layouts.getMainInputChannelSet() == (layouts.inputBuses.isEmpty() ? juce::AudioChannelSet::disabled() : out);
}

bool StreamingAudioFilePlayerProcessor::wantsUnthrottledParameterUpdates (int index)
{
    return juce::isPositiveAndBelow (index, (int) unthrottledParameters.size()) && unthrottledParameters[(size_t) index];
}

juce::AudioProcessorEditor* StreamingAudioFilePlayerProcessor::createEditor()
{
    return new StreamingAudioFilePlayerProcessorEditor (*this);
}

float StreamingAudioFilePlayerProcessor::getParameterValue (int index) const
{
    // The result is the normalised value from 0 to 1, so for the volume it is not the gain.
    auto* parameter = juce::isPositiveAndBelow (index, (int) numParameters) ? parameters[(size_t) index] : nullptr;
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

void StreamingAudioFilePlayerProcessor::setParameterByIndex (int index, float value)
{
    // Notifies the listeners, this block included, so the change is carried out like one made by
    // the host. setQuietly is the counterpart without that effect.
    if (juce::isPositiveAndBelow (index, (int) numParameters))
        parameters[(size_t) index]->setValueNotifyingHost (value);
}

// For example parameter 16 is in slot 5; -1 marks a parameter that is not a push button.
int StreamingAudioFilePlayerProcessor::triggerSlot (int parameterIndex) const noexcept
{
    for (int i = 0; i < numTriggers; ++i)
        if (triggerParameters[i] == parameterIndex)
            return i;

    return -1;
}

// Changes the value without calling listeners, so it can be used from the audio thread and does
// not come back as a command. One bit per parameter remembers the report, hence indices must stay
// below 32. Several changes before the next timer tick merge into one report of the latest value.
void StreamingAudioFilePlayerProcessor::setQuietly (int index, float value) noexcept
{
    parameters[(size_t) index]->setValue (value);
    deferredReports.fetch_or (1u << index);
}

//==============================================================================
void StreamingAudioFilePlayerProcessor::timerCallback()
{
    deliverDeferredReports();
}

void StreamingAudioFilePlayerProcessor::deliverDeferredReports()
{
    // The flag is taken down before the position is read, so a request that arrives in between is
    // kept for the next tick.
    if (positionUpdatePending.exchange (false))
    {
        const auto length = streamer.getLengthSeconds();
        parameters[positionParameter]->setValue (length > 0.0 ? (float) (streamer.getPositionSeconds() / length) : 0.0f);
        deferredReports.fetch_or (1u << positionParameter);
    }

    // Takes all bits in one step; a bit set after this is delivered on the next tick instead of
    // being lost.
    const auto reports = deferredReports.exchange (0);

    if (reports == 0)
        return;

    // These reports tell others what the block has already done; the block ignores them.
    deliveringReportsOf = this;

    // The mark is per thread, so a change made by another thread during this loop is still obeyed
    // as a command.
    for (int i = 0; i < numParameters; ++i)
        if ((reports & (1u << i)) != 0)
            parameters[(size_t) i]->sendValueChangedMessageToListeners (parameters[(size_t) i]->getValue());

    deliveringReportsOf = nullptr;
}

// Made on first request. The null check has no lock, which is why the call is confined to the
// message thread.
juce::AudioThumbnailCache& StreamingAudioFilePlayerProcessor::getOverviewThumbnailCache()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (overviewThumbnailCache == nullptr)
        overviewThumbnailCache = std::make_unique<juce::AudioThumbnailCache> (50);

    return *overviewThumbnailCache;
}

juce::AudioThumbnailCache& StreamingAudioFilePlayerProcessor::getWaveformThumbnailCache()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (waveformThumbnailCache == nullptr)
        waveformThumbnailCache = std::make_unique<juce::AudioThumbnailCache> (20);

    return *waveformThumbnailCache;
}

//==============================================================================
void StreamingAudioFilePlayerProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // processBlock reads the host's transport through this pointer, so it sees the play head that
    // was set at the last preparation.
    hostPlayHead = getPlayHead();
    streamer.prepare (sampleRate, samplesPerBlock);

    // The reader starts with the first preparation: a block made only to be described
    // (the internal format lists its blocks so) starts no thread.
    if (! isThreadRunning())
        startThread();

    // With Loop on, the position moves to the start of the active loop region, or to zero without
    // a track. The lock keeps the marker alive while its time is read.
    if (isOn (loopParameter))
    {
        const juce::ScopedLock lock (trackList.getModelLock());
        auto* track = trackList.getCurrentTrack();

        if (track == nullptr)
            setPlayPosition (0.0f, true);
        else if (auto* loop = track->getActiveLoopStart())
            setPlayPosition (loop->time, true);
    }

    // A reader that is already running may be asleep without a timeout, so it is woken to fill
    // ahead after the preparation.
    notify();
}

// Common path for position changes: seeks, updates the position parameter quietly and, if asked,
// tells the views. As the update is quiet, it does not return as a second seek.
void StreamingAudioFilePlayerProcessor::setPlayPosition (float seconds, bool notifyViews)
{
    const double rate = streamer.getSampleRate();

    // Without a sample rate there is no seek, but the reports below still go out.
    if (rate > 0.0)
        streamer.seek (seconds);

    if (trackList.getCurrentTrack() != nullptr)
    {
        const auto length = streamer.getLengthSeconds();
        // For example 45 s into a 180 s track is 0.25. An unknown or zero length gives 0 instead
        // of a division by zero.
        setQuietly (positionParameter, length > 0.0 ? (float) juce::jlimit (0.0, 1.0, streamer.getPositionSeconds() / length) : 0.0f);
    }

    if (notifyViews)
    {
        // The change message is sent from the message thread only. Other threads, the audio thread
        // among them, leave a flag that the timer turns into a position report.
        if (juce::MessageManager::existsAndIsCurrentThread())
            positionBroadcaster.sendChangeMessage();
        else
            positionUpdatePending = true;
    }
}

// Starts or stops playback and brings the Play parameter and playRequested into line. The
// streamer's own state decides which branch runs, so a repeated start or stop does not seek again.
void StreamingAudioFilePlayerProcessor::setPlaying (bool play)
{
    const juce::ScopedLock lock (trackList.getModelLock());
    auto* track = trackList.getCurrentTrack();

    if (! streamer.isPlaying())
    {
        if (play)
        {
            if (track == nullptr)
                return;

            if (! isOn (playParameter))
                setQuietly (playParameter, 1.0f);

            // The loop and the position are set before the streamer starts, so playback does not
            // begin at the old place.
            applyLoop (track);

            // A finished track starts again from zero. The loop check comes after this and so has
            // the last word: with Loop on and an active region, playback begins at the region's
            // start.
            if (streamer.hasStreamFinished())
                setPlayPosition (0.0f, false);

            if (isOn (loopParameter))
                if (auto* loop = track->getActiveLoopStart())
                    setPlayPosition (loop->time, false);

            streamer.setPlaying (true);
            // Makes processBlock treat the region at the starting point as newly entered, so a
            // marker right there can fire.
            lastMarkerIndex = -1;
        }
        else if (isOn (playParameter))
        {
            // The streamer is already stopped; only a Play switch still showing on is put back.
            setQuietly (playParameter, 0.0f);
        }
    }
    else if (! play)
    {
        if (isOn (playParameter))
            setQuietly (playParameter, 0.0f);

        // A stop always returns to the start of the track.
        streamer.setPlaying (false);
        setPlayPosition (0.0f, false);
    }

    // The Play case of audioProcessorParameterChanged compares against this flag and ignores a
    // value that is already in force.
    playRequested = isOn (playParameter);
}

// Passes the Loop switch and the active region to the streamer. It walks the track's markers, so
// callers hold the model lock.
void StreamingAudioFilePlayerProcessor::applyLoop (const Track* track) noexcept
{
    if (! isOn (loopParameter))
    {
        streamer.setLooping (false);
        return;
    }

    // A loop start without an end marker is passed over, and of several active ones the last in
    // the list is used. processBlock chooses its activeLoop by the same rule, and the two must
    // agree.
    const Marker* active = nullptr;

    if (track != nullptr)
        for (auto* m : track->markers)
            if (m->kind == Marker::loopStart && m->isActiveLoop && m->loopEndMarker != nullptr)
                active = m;

    if (active != nullptr)
        streamer.setLooping (true, active->time, active->loopEndMarker->time);
    else
        streamer.setLooping (true, 0.0, 0.0);
}

void StreamingAudioFilePlayerProcessor::jumpToPreviousMarker (bool pressedTwice)
{
    const juce::ScopedLock lock (trackList.getModelLock());
    auto* track = trackList.getCurrentTrack();

    if (track == nullptr)
        return;

    // Gives the last cue before p, or the last cue of the track when there is none, so the search
    // wraps round. With cues at 10, 20 and 30 s, p = 25 gives 20 and p = 5 gives 30; without cues
    // the result is -1. Loop points are ignored.
    auto lastCueBefore = [track] (float p)
    {
        float found = -1.0f, last = -1.0f;

        for (auto* m : track->markers)
            if (m->kind == Marker::cueMarker)
            {
                last = m->time;

                if (m->time < p)
                    found = m->time;
            }

        return found > -1.0f ? found : last;
    };

    auto target = lastCueBefore ((float) streamer.getPositionSeconds());

    // While playing, the position has already moved past the marker of the first press and would
    // find it again. At 20.3 s the first lookup gives 20, and the second, from 19.99, gives 10.
    if (pressedTwice && streamer.isPlaying() && target > -1.0f)
        target = lastCueBefore (target - 0.01f);

    if (target > -1.0f)
    {
        lastMarkerIndex = -1;
        setPlayPosition (target, true);
    }
}

void StreamingAudioFilePlayerProcessor::stepBack (bool toBeginning)
{
    // Holding Shift makes Rewind go to the start of the track; otherwise it goes back one step,
    // stopping at zero.
    const bool shift = juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown();
    const auto target = toBeginning || shift ? 0.0 : juce::jmax (0.0, streamer.getPositionSeconds() - seekStepSeconds.load());
    setPlayPosition ((float) target, true);
}

// Indices and counts are reported in thousandths: track index 3 becomes 0.003 and 12 tracks become
// 0.012.
void StreamingAudioFilePlayerProcessor::publishSelection()
{
    const int index = trackList.getCurrentTrackIndex();
    setQuietly (trackIndexParameter, (float) index / 1000.0f);
    setQuietly (trackNameParameter, (float) index / 1000.0f);
    // The old marker index belongs to the former track and would hide the entry into a region of
    // the same number.
    lastMarkerIndex = -1;
    setQuietly (numberOfTracksParameter, (float) trackList.getNumTracks() / 1000.0f);
}

// Wraps at both ends: forwards from the last track goes to index 0, backwards from index 0 to the
// last one. An empty list selects nothing, though the values are still published.
void StreamingAudioFilePlayerProcessor::selectNeighbour (bool forwards)
{
    const int count = trackList.getNumTracks();
    const int i = trackList.getCurrentTrackIndex();

    if (forwards)
    {
        if (i + 1 < count)
            trackList.selectTrack (i + 1, false);
        else if (count > 0)
            trackList.selectTrack (0, false);
    }
    else
    {
        if (i - 1 >= 0)
            trackList.selectTrack (i - 1, true);
        else if (count > 0)
            trackList.selectTrack (count - 1, true);
    }

    publishSelection();
}

//==============================================================================
void StreamingAudioFilePlayerProcessor::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value)
{
    // The block's own reports, delivered by its timer, only tell others.
    if (deliveringReportsOf == this)
        return;

    if (! juce::isPositiveAndBelow (index, (int) numParameters))
        return;

    const int slot = triggerSlot (index);

    if (slot >= 0)
    {
        // The first change of a push button flips its slot and acts; others are ignored until
        // processBlock clears the slot. The compare-exchange lets one caller through when several
        // threads arrive together. The value itself is not looked at.
        bool expected = false;

        if (! triggerHandled[(size_t) slot].compare_exchange_strong (expected, true))
            return;
    }

    switch (index)
    {
        case positionParameter:
            // The position can be set from outside only while stopped; during playback such
            // changes are ignored.
            if (streamer.hasSource() && ! streamer.isPlaying())
            {
                const auto length = streamer.getLengthSeconds();

                // Differences of up to 0.1 s are not worth a seek. In a 180 s track, 0.5 asks for
                // 90 s and does nothing when the position is 90.05 s.
                if (std::abs (value * length - streamer.getPositionSeconds()) > 0.1)
                    setPlayPosition ((float) (value * length), false);
            }
            break;

        case nextTrackParameter:      selectNeighbour (true); break;
        case previousTrackParameter:  selectNeighbour (false); break;

        case loopParameter:
            if (streamer.hasSource())
            {
                // applyLoop reads the parameter and not the value passed in, so the two are made
                // equal first.
                if (isOn (loopParameter) != (value != 0.0f))
                    setQuietly (loopParameter, value != 0.0f ? 1.0f : 0.0f);

                const juce::ScopedLock lock (trackList.getModelLock());
                applyLoop (trackList.getCurrentTrack());
            }
            break;

        case nextMarkerParameter:
        {
            const juce::ScopedLock lock (trackList.getModelLock());

            if (auto* track = trackList.getCurrentTrack())
            {
                const float p = (float) streamer.getPositionSeconds();
                float target = -1.0f, first = -1.0f;

                for (auto* m : track->markers)
                    if (m->kind == Marker::cueMarker)
                    {
                        if (first < 0.0f)
                            first = m->time;

                        // The margin of 0.01 s keeps the marker the position stands on from being
                        // found again.
                        if (target < 0.0f && m->time > p + 0.01f)
                            target = m->time;
                    }

                // Past the last cue the jump wraps to the first: with cues at 10 and 20 s, 25 s
                // leads to 10. Without cues both stay at -1 and nothing moves.
                if (target < 0.0f)
                    target = first;

                if (target >= 0.0f)
                {
                    lastMarkerIndex = -1;
                    setPlayPosition (target, true);
                }
            }
            break;
        }

        case hostSyncParameter:           notify(); break;   // the reader polls while it follows the host
        // The counter restarts in the block after a press, so a second press within half a second
        // of audio counts as a double press.
        case previousMarkerParameter:     jumpToPreviousMarker (secondsSincePreviousMarkerPress.load() < 0.5f); break;
        case rewindParameter:             stepBack (false); break;
        case rewindToBeginningParameter:  setPlayPosition (0.0f, true); break;

        case forwardParameter:
            // The step forward is cut off at the track's length.
            setPlayPosition ((float) juce::jmin (streamer.getPositionSeconds() + seekStepSeconds.load(), streamer.getLengthSeconds()), true);
            break;

        case playParameter:
            // Only a change against the current request acts, so repeated host automation of the
            // same value does not restart anything.
            if ((value >= 0.5f) != playRequested.load())
                setPlaying (value >= 0.5f);
            break;

        case trackIndexParameter:
        case trackNameParameter:
        {
            const int n = indexFromValue (value);
            const int current = trackList.getCurrentTrackIndex();

            // Nothing is selected when there is no current track or the track is already the
            // current one.
            if (current >= 0 && n != current)
                trackList.selectTrack (n, false);

            // Track Name carries the same number as Track Number, so it is moved along.
            if (index == trackIndexParameter)
                setQuietly (trackNameParameter, value);
            break;
        }

        case goToMarkerParameter:
        {
            const juce::ScopedLock lock (trackList.getModelLock());

            // The number counts all markers of the track, loop points included, unlike the next
            // and previous buttons, which look at cue markers only. A number out of range does
            // nothing.
            if (auto* marker = markerAt (trackList.getCurrentTrack(), indexFromValue (value)))
            {
                // A jump exactly onto a marker fires it, also from inside its region.
                lastMarkerIndex = -1;
                setPlayPosition (marker->time, true);
            }
            break;
        }

        case triggerMarkerActionsParameter:
        {
            const juce::ScopedLock lock (trackList.getModelLock());

            // Fires the marker's actions without moving the position; they are queued, not run
            // here.
            if (auto* marker = markerAt (trackList.getCurrentTrack(), indexFromValue (value)))
                marker->actions.triggerAll (findContext());
            break;
        }

        default:
            break;
    }
}

//==============================================================================
void StreamingAudioFilePlayerProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();
    // Cleared first, so the early return below leaves silence.
    buffer.clear();

    // Triggers act once per change; the next block arms them again.
    for (int slot = 0; slot < numTriggers; ++slot)
    {
        if (triggerHandled[(size_t) slot].load())
        {
            // The value goes back to zero before the slot is opened again, so a new press is not
            // let in while the old one is still showing.
            setQuietly (triggerParameters[slot], 0.0f);

            if (triggerParameters[slot] == previousMarkerParameter)
                secondsSincePreviousMarkerPress = 0.0f;

            triggerHandled[(size_t) slot] = false;
        }
    }

    const double rate = getSampleRate();

    // Measured in rendered audio, not clock time: 512 samples at 48000 Hz add about 0.0107 s. The
    // cap keeps the sum from growing without end.
    if (rate > 0.0)
        secondsSincePreviousMarkerPress = juce::jmin (1000.0f, secondsSincePreviousMarkerPress.load() + (float) (numSamples / rate));

    // The audio thread must not wait for an edit to finish. Without the lock track stays null, so
    // the marker, count, position and gain sections are left out for this block, but the audio is
    // still rendered.
    const juce::ScopedTryLock modelLock (trackList.getModelLock());
    const bool haveModel = modelLock.isLocked();
    Track* track = haveModel ? trackList.getCurrentTrack() : nullptr;

    // Following the host's transport.
    if (hostPlayHead != nullptr && isOn (hostSyncParameter))
    {
        if (const auto position = hostPlayHead->getPosition())
        {
            const bool hostPlays = position->getIsPlaying();

            // Acts only when host and streamer disagree, so a seek in the host during playback is
            // not followed.
            if (hostPlays != streamer.isPlaying())
            {
                const double t = position->getTimeInSeconds().orFallback (0.0);

                // Starting needs a track and a host time inside it. With the host starting at 200
                // s and a 180 s track nothing happens yet, and the test is repeated in the next
                // block. A stop inside the track leaves the position at the host's time.
                if (streamer.getLengthSeconds() > t && (! hostPlays || track != nullptr))
                {
                    setPlayPosition ((float) t, true);
                    streamer.setPlaying (hostPlays);
                    setQuietly (playParameter, hostPlays ? 1.0f : 0.0f);
                    lastMarkerIndex = -1;
                }
                else if (! hostPlays)
                {
                    // The host stopped beyond the end of the track: playback stops and returns to
                    // zero.
                    setQuietly (playParameter, 0.0f);
                    streamer.setPlaying (false);
                    setPlayPosition (0.0f, false);
                }

                playRequested = isOn (playParameter);
            }
        }
    }

    if (! streamer.hasSource())
        return;

    // Both are read once after the host section. The sections below work with these values even
    // when one of them stops the streamer or moves the position.
    const bool playing = streamer.isPlaying();
    const double p = streamer.getPositionSeconds();

    // Marker regions: entering one (within 0.1 s of its marker) fires its actions.
    if (track != nullptr && playing)
    {
        // Bounds the work per block; markers beyond maxScannedMarkers open no region of their own.
        const int limit = juce::jmin (maxScannedMarkers, track->markers.size());
        const int region = findRegion (track->markers, p, limit);
        currentMarkerIndex = region;

        // Compares with the region of the previous pass, so staying inside a region does not fire
        // its marker again.
        if (region != lastMarkerIndex.load())
        {
            if (region >= 0)
            {
                auto* marker = track->markers.getUnchecked (region);

                // For a marker at 10 s, arriving at 10.05 s fires it, while a jump to 12 s enters
                // the region without firing.
                if (p - marker->time <= 0.1 && isOn (playParameter) && ! marker->actions.actions.isEmpty())
                {
                    // Only the pointer is queued; the reader thread looks the marker up before
                    // using it. With a full FIFO blockSize1 is 0 and this firing is dropped. The
                    // entry becomes readable when scope is destroyed.
                    const auto scope = firedFifo.write (1);

                    if (scope.blockSize1 > 0)
                        firedMarkers[(size_t) scope.startIndex1] = marker;
                }

                // Reported counting from one, in thousandths: region 2 becomes 0.003.
                if (region < limit - 1)
                    setQuietly (triggeredMarkerParameter, (float) (region + 1) / 1000.0f);
            }

            lastMarkerIndex = region;
        }
    }

    // The marker count.
    if (track != nullptr)
    {
        if (track->markers.size() != lastMarkerCount.load())
        {
            lastMarkerCount = track->markers.size();
            setQuietly (numberOfMarkersParameter, (float) track->markers.size() / 1000.0f);
        }
    }
    else if (haveModel && lastMarkerCount.load() != 0)
    {
        // Reached only with the lock held, so a failed try is not mistaken for having no track.
        lastMarkerCount = 0;
        setQuietly (numberOfMarkersParameter, 0.0f);
    }

    // The end of the track: the worker opens the next one, or playback stops.
    if (streamer.hasStreamFinished() && playing)
    {
        if (isOn (autoPlayNextParameter) && ! isOn (loopParameter))
        {
            // Written before the request flag, because the reader thread tests the flag first and
            // then reads this value.
            playAfterNextTrack = isOn (playParameter);
            nextTrackRequested = true;
        }
        else
        {
            // Stops without a seek, so the position stays at the end; setPlaying returns to zero
            // on the next start.
            setQuietly (playParameter, 0.0f);
            streamer.setPlaying (false);
            playRequested = false;
        }
    }

    // Position reports, at most every 0.1 s of playback.
    if (track != nullptr && isOn (notifyPositionParameter))
    {
        const float position = (float) p;
        const float last = lastNotifiedPosition.load();

        // While stopped almost any movement is reported, during playback only steps of 0.1 s or
        // more. The audio thread just sets the flag, and the timer works out the value.
        if ((! playing && std::abs (last - position) > 0.00001f) || (playing && std::abs (last - position) >= 0.1f))
        {
            lastNotifiedPosition = position;
            positionUpdatePending = true;
        }
    }

    if (playing && track != nullptr)
    {
        auto* volume = static_cast<juce::AudioParameterFloat*> (parameters[volumeParameter]);
        // Volume 0.5 with a track volume of 0.8 gives a gain of 0.4; get returns the gain itself,
        // not the normalised value. In blocks without the lock this is not updated.
        streamer.setGain (isOn (muteParameter) ? 0.0f : volume->get() * track->volume);
        Marker* activeLoop = nullptr;

        for (auto* m : track->markers)
            if (m->kind == Marker::loopStart && m->isActiveLoop && m->loopEndMarker != nullptr)
                activeLoop = m;

        // Repeated in each playing block that has the lock, so moved loop points and a changed
        // Loop switch reach the streamer without a message of their own.
        applyLoop (track);

        // With Loop on, playback does not run up to the region: at 10 s with a loop starting at 30
        // s it jumps straight to 30.
        if (isOn (loopParameter) && activeLoop != nullptr && activeLoop->time > (float) p)
            setPlayPosition (activeLoop->time, false);

        if (! isOn (loopParameter))
        {
            // Playing into a loop region with Loop off arms it for the next time.
            Marker* start = nullptr;

            for (auto* m : track->markers)
                if (m->kind == Marker::loopStart && m->loopEndMarker != nullptr && start == nullptr)
                    start = m;

            // Strictly inside the first region that has an end, for example 35 s in a region from
            // 30 to 40 s, that region becomes the only active one. Turning Loop on then finds it.
            // Writing to the markers is allowed here because the lock is held.
            if (start != nullptr && start != activeLoop && (float) p > start->time && (float) p < start->loopEndMarker->time)
                for (auto* m : track->markers)
                    m->isActiveLoop = (m == start);
        }
    }

    // Follows the seeks and the gain above, which are meant for this block.
    streamer.render (buffer, 0, numSamples);

    // The meter shows what was rendered, gain included once.
    const float left = buffer.getNumChannels() > 0 ? buffer.getMagnitude (0, 0, numSamples) : 0.0f;
    levelLeft = left;

    // Set at full scale and not cleared here, so a short peak remains visible after the level has
    // dropped.
    if (left >= 1.0f)
        clipLeft = true;

    if (buffer.getNumChannels() > 1)
    {
        const float right = buffer.getMagnitude (1, 0, numSamples);
        levelRight = right;

        if (right >= 1.0f)
            clipRight = true;
    }
}

//==============================================================================
void StreamingAudioFilePlayerProcessor::run()
{
    while (! threadShouldExit())
    {
        // Covers the filling and the requests together, so that waitForWorker does not take an
        // emptied queue for finished work while its actions are still being passed on.
        ++workerBusy;
        const bool filled = streamer.fillAhead();
        runWorkerRequests();
        --workerBusy;

        // As long as there was something to fill, the loop goes round again without sleeping.
        if (filled)
            continue;

        // While it plays, and while it follows the host's transport (which the audio
        // thread may start, and the audio thread wakes nobody), the ring is topped up
        // every 2 ms. Otherwise the reader sleeps until a jump, a start, a preparation
        // or the end wakes it. Playing is looked at before the requests: the audio
        // thread queues a marker or the next track before it stops.
        const bool poll = streamer.isPlaying() || isOn (hostSyncParameter)
                          || firedFifo.getNumReady() > 0 || nextTrackRequested.load();
        // A wait of -1 has no timeout and ends only with notify.
        wait (poll ? 2 : -1);
    }
}

void StreamingAudioFilePlayerProcessor::runWorkerRequests()
{
    // The audio thread sets this flag at the end of a track; the switch is made here so that it
    // does not hold up rendering.
    if (nextTrackRequested.load())
    {
        selectNeighbour (true);

        if (playAfterNextTrack.load())
            setPlaying (true);

        // Cleared only after the switch. processBlock may repeat its request while the old track
        // is still at its end, and clearing earlier would let a repeat skip a further track.
        nextTrackRequested = false;
        streamer.fillAhead();
    }

    for (;;)
    {
        const Marker* marker = nullptr;

        {
            // The inner block ends the read before the model lock is taken, so the FIFO slot is
            // free again while this thread waits.
            const auto scope = firedFifo.read (1);

            if (scope.blockSize1 == 0)
                break;

            marker = firedMarkers[(size_t) scope.startIndex1];
        }

        // The marker may have been removed since it fired: only a live one is used.
        const juce::ScopedLock lock (trackList.getModelLock());

        // contains compares addresses only, so the pointer is not followed until a track is found
        // to hold that marker.
        for (int t = 0; t < trackList.getNumTracks(); ++t)
            if (auto* track = trackList.getTrack (t))
                if (track->markers.contains (marker))
                    marker->actions.triggerAll (findContext());
    }
}

bool StreamingAudioFilePlayerProcessor::waitForReadAhead (int frames, int timeoutMs) const
{
    return streamer.waitForReadAhead (frames, timeoutMs);
}

// Polls every 200 microseconds. A timeout of zero returns false even when the reader is idle,
// because the deadline is tested first.
bool StreamingAudioFilePlayerProcessor::waitForWorker (int timeoutMs) const
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        // The busy counter is read last: the reader raises it before taking work, so work that has
        // just left the queue still shows up here until it is done.
        if (firedFifo.getNumReady() == 0 && ! nextTrackRequested.load() && workerBusy.load() == 0)
            return true;

        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    return false;
}

//==============================================================================
void StreamingAudioFilePlayerProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement root ("KVStreamingFilePlayer");
    auto* list = root.createNewChildElement ("TrackList");
    // Held to the end, so that tracks and markers cannot change between the counts and the
    // elements written for them.
    const juce::ScopedLock lock (trackList.getModelLock());

    list->setAttribute ("numberOfLoadedTrack", trackList.getNumTracks());
    list->setAttribute ("playloop", isOn (loopParameter) ? 1 : 0);
    list->setAttribute ("autoplayNext", isOn (autoPlayNextParameter) ? 1 : 0);
    list->setAttribute ("mute", isOn (muteParameter) ? 1 : 0);
    list->setAttribute ("hostSync", isOn (hostSyncParameter) ? 1 : 0);
    list->setAttribute ("selectedTrack", trackList.getCurrentTrackIndex());
    // Stored as the gain, not as the normalised value; setStateInformation converts it back.
    list->setAttribute ("globalVolume", (double) static_cast<juce::AudioParameterFloat*> (parameters[volumeParameter])->get());

    for (int t = 0; t < trackList.getNumTracks(); ++t)
    {
        auto* track = trackList.getTrack (t);
        auto* element = list->createNewChildElement ("Track");
        // The track number and the marker count are not read back by setStateInformation, which
        // goes by the elements themselves and their order.
        element->setAttribute ("trackNumber", t);
        element->setAttribute ("pathToTrack", track->path);
        element->setAttribute ("volume", (double) track->volume);
        element->setAttribute ("markerCount", track->markers.size());
        auto* markers = element->createNewChildElement ("Markers");

        for (int i = 0; i < track->markers.size(); ++i)
        {
            auto* marker = track->markers[i];
            auto* m = markers->createNewChildElement ("Marker");
            m->setAttribute ("markerNumber", i);
            m->setAttribute ("markerTime", (double) marker->time);
            m->setAttribute ("markerType", marker->kind);
            m->setAttribute ("markerColor", juce::String::toHexString ((int) marker->colour));
            m->setAttribute ("markerName", marker->name);
            m->setAttribute ("isActiveLoop", marker->isActiveLoop ? 1 : 0);
            // The same index as markerNumber, from which loading builds the name of the action
            // element.
            m->addChildElement (marker->createActionsXml (i).release());
        }
    }

    copyXmlToBinary (root, destData);
}

void StreamingAudioFilePlayerProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Cleared before the data is parsed, so an unreadable state leaves an empty list, not the old
    // tracks.
    trackList.clear();
    const auto root = parseXmlStateBlock (data, (size_t) juce::jmax (0, sizeInBytes));

    if (root == nullptr)
        return;

    const auto* list = root->getChildByName ("TrackList");

    if (list == nullptr)
        return;

    const int selected = list->getIntAttribute ("selectedTrack", 0);

    // These four switches and the volume are restored from the state; Play is not stored, so
    // loading does not start playback through it.
    const std::pair<int, const char*> switches[] = { { loopParameter, "playloop" }, { autoPlayNextParameter, "autoplayNext" },
                                                     { muteParameter, "mute" }, { hostSyncParameter, "hostSync" } };

    for (const auto& [index, key] : switches)
    {
        const bool stored = list->getBoolAttribute (key);

        // Notifies instead of setting quietly, so this block acts on the change as well: a changed
        // Sync to Host, for instance, wakes the reader. A missing attribute reads as off.
        if (stored != isOn (index))
            parameters[(size_t) index]->setValueNotifyingHost (stored ? 1.0f : 0.0f);
    }

    auto* volume = parameters[volumeParameter];
    // The parameter expects a value from 0 to 1, while the state holds a gain.
    volume->setValueNotifyingHost (volume->convertTo0to1 ((float) list->getDoubleAttribute ("globalVolume")));

    for (auto* element : list->getChildIterator())
    {
        // A missing file keeps its volume and markers, so that saving again keeps them.
        auto* track = trackList.addTrackEntry (element->getStringAttribute ("pathToTrack"));

        if (track == nullptr)
            continue;

        track->volume = (float) element->getDoubleAttribute ("volume");
        // Holds the number of the stored active loop start. It is turned into a marker only after
        // all markers have been added, since the number is an index into the complete list.
        int activeLoop = -1;

        if (auto* markers = element->getChildByName ("Markers"))
        {
            for (auto* m : markers->getChildIterator())
            {
                const int number = m->getIntAttribute ("markerNumber");
                auto colourText = m->getStringAttribute ("markerColor");
                auto name = m->getStringAttribute ("markerName");

                // Stands in for a missing colour with the value of Marker::loopColour.
                if (colourText.isEmpty())
                    colourText = "ffa8a8a8";

                if (name.isEmpty())
                    name = "marker";

                auto* marker = track->addMarker ((float) m->getDoubleAttribute ("markerTime"), m->getIntAttribute ("markerType"),
                                                 (juce::uint32) colourText.getHexValue32(), name);

                // addMarker may give no marker; its stored actions are then left out and loading
                // goes on.
                if (marker != nullptr)
                    marker->loadActionsFromXml (*m, number);

                if (m->getBoolAttribute ("isActiveLoop"))
                    activeLoop = number;
            }
        }

        // A loop region stored inactive stays inactive.
        track->setActiveLoop (juce::isPositiveAndBelow (activeLoop, track->markers.size()) ? track->markers[activeLoop] : nullptr);
    }

    // Comes after the loop because the index refers to the filled list. A negative index makes no
    // selection.
    if (selected >= 0)
        trackList.selectTrack (selected, false);

    publishSelection();
}
