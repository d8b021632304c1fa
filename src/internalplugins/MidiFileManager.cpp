/*
 * Loads a standard MIDI file and plays it by tick. Loading has two halves: readMidiFile reads and
 * checks the bytes into a ReadFile, and install swaps the result into the model, where buildTracks
 * wraps each sequence in a MidiTrack and derives a bar map with a track of bar and beat marks.
 * Playback is driven by advanceTo, which has each track collect its due events into its outputList
 * and tells the listener about new marks. The tracks point into fileTracks and barBeatEvents, so
 * they have to be attached again whenever those are rebuilt.
 */
#include "internalplugins/MidiFileManager.h"

#include "base/XmlFileReader.h"
#include "engine/GigManager.h"

namespace
{
    juce::uint64 wholeTicks (double time) noexcept
    {
        // Drops the fraction, so 480.9 counts as tick 480; negative times and NaN become 0.
        return time > 0.0 ? (juce::uint64) time : 0;
    }

    juce::uint64 lastEventTime (const juce::MidiMessageSequence& sequence) noexcept
    {
        return sequence.getNumEvents() > 0 ? wholeTicks (sequence.getEndTime()) : 0;
    }

    juce::MidiMessage barMark (int bar)
    {
        // Packs the bar number into the 14 bits of a pitch wheel message, so marks can travel
        // through the same event lists as notes. Bar 300 becomes 2 * 128 + 44; numbers above 16383
        // would wrap.
        return juce::MidiMessage::pitchWheel (1, ((bar >> 7) & 0x7f) * 128 + (bar & 0x7f));
    }

    juce::MidiMessage beatMark (int beat)
    {
        // The beat goes into a controller's value, which leaves 7 bits for it.
        return juce::MidiMessage::controllerEvent (1, 1, beat & 0x7f);
    }

    int pitchBendValue (const juce::MidiMessage& m) noexcept
    {
        // The low seven bits come first in the message, so bytes 44 and 2 read back as bar 300,
        // the reverse of barMark.
        return m.getRawData()[1] + 128 * m.getRawData()[2];
    }
}

//==============================================================================
MidiFileManager::MidiTrack::MidiTrack()
    : outputList (std::make_unique<KVSDynamicArrayInstance<juce::MidiMessage>>())
{
    // Starts empty, so a visit before the first step finds a list with no messages.
    outputList->setLength (0);
}

void MidiFileManager::MidiTrack::attach (MidiFileManager& manager, const juce::MidiMessageSequence* sequence)
{
    owner = &manager;
    eventIndex = 0;
    events = sequence;
    channel = 0;

    if (events == nullptr)
        return;

    // Looks at the events of tick 0 only and stops at the first later one. If several tracks set a
    // tempo there, the one attached last decides fileBpm: 0.5 seconds per quarter note gives 120.
    for (int i = 0; i < events->getNumEvents(); ++i)
    {
        const auto& m = events->getEventPointer (i)->message;

        if (m.getTimeStamp() != 0.0)
            break;

        if (m.isTrackNameEvent())
            name = m.getTextFromTextMetaEvent();
        else if (m.isTempoMetaEvent() && m.getTempoSecondsPerQuarterNote() > 0.0)
            manager.fileBpm = 60.0 / m.getTempoSecondsPerQuarterNote();
    }

    // Only ever raised here, which is why buildTracks sets it to 0 first. The bar track can raise
    // it too: at 480 ticks per quarter in 4/4, a file ending at tick 1000 gets its last beat mark
    // at 1440.
    manager.length = juce::jmax (manager.length, lastEventTime (*events));

    // channel ends as 0 for a track without channel messages, as the channel if they all share
    // one, and as -1 if they are mixed. System and meta events have no channel and are skipped.
    for (int i = 0; i < events->getNumEvents(); ++i)
    {
        const auto& m = events->getEventPointer (i)->message;

        if (m.getRawDataSize() == 0 || m.getRawData()[0] >= 0xf0)
            continue;

        const auto c = m.getChannel();

        if (channel < 1)
        {
            channel = c;
        }
        else if (channel != c)
        {
            channel = -1;
            break;
        }
    }
}

void MidiFileManager::MidiTrack::collectDueEvents (juce::uint64 due, int lookaheadTicks, bool channelMessagesOnly)
{
    outputList->setLength (0);

    if (events == nullptr || owner == nullptr)
        return;

    // A track that does not follow the global transpose plays its notes as written.
    const int transpose = followGlobalTranspose ? GigManager::effectiveTranspose.load() : 0;
    // With quantization, events up to half a grid step ahead are due as well, so a note just
    // before a grid line plays on it.
    const auto limit = due + (juce::uint64) juce::jmax (0, lookaheadTicks);
    int count = 0;

    while (eventIndex < events->getNumEvents())
    {
        const auto& m = events->getEventPointer (eventIndex)->message;

        if (wholeTicks (m.getTimeStamp()) > limit)
            break;

        // Only the output depends on this. The read position moves on for a disabled track too, so
        // enabling it later doesn't release a pile of old events.
        if (enabled)
        {
            // Taken from the file even when only channel messages are wanted, since advanceTo
            // passes the owner's signature on to the listener.
            if (m.isTimeSignatureMetaEvent())
            {
                int n = 4, d = 4;
                m.getTimeSignatureInfo (n, d);
                owner->numerator = n;
                owner->denominator = d;
            }

            const bool channelMessage = m.getRawDataSize() > 0 && m.getRawData()[0] < 0xf0;

            if (channelMessage || ! channelMessagesOnly)
            {
                // Changed as a copy; the sequence stays as loaded, so another pass can use other
                // mapping or transpose settings.
                auto copy = m;

                if (mappingEnabled && channelMessage)
                    copy.setChannel (juce::jlimit (1, 16, mapChannel));

                const auto status = copy.getRawDataSize() > 1 ? (int) copy.getRawData()[0] : 0;

                // Statuses 0x80 ... 0xaf are note off, note on and polyphonic aftertouch, the
                // messages whose second byte is a note number. With a transpose of 2, note 60
                // becomes 62.
                if (transpose != 0 && status >= 0x80 && status <= 0xaf)
                {
                    const juce::uint8 bytes[] = { (juce::uint8) status, (juce::uint8) ((copy.getRawData()[1] + transpose) & 0x7f),
                                                  (juce::uint8) (copy.getRawDataSize() > 2 ? copy.getRawData()[2] : 0) };
                    copy = juce::MidiMessage (bytes, juce::jmin (3, copy.getRawDataSize()), copy.getTimeStamp());
                }

                // Once the step holds maxEventsPerStep messages, further ones are dropped, though
                // the read position still passes them.
                if (count < maxEventsPerStep)
                    outputList->elements[count++] = copy;
            }
        }

        ++eventIndex;

        if (eventIndex >= events->getNumEvents())
        {
            const auto end = owner->useEnd ? owner->endTick : owner->length;

            if (owner->loop && limit >= end)
                eventIndex = 0;

            break;
        }
    }

    outputList->setLength (count);
}

//==============================================================================
MidiFileManager::MidiFileManager (MidiFileManagerChangeListener* changeListener)
    : listener (changeListener)
{
}

MidiFileManager::~MidiFileManager() = default;

MidiFileManager::ReadFile MidiFileManager::readMidiFile (const juce::String& newPath, const juce::MemoryBlock* storedData)
{
    ReadFile read;
    read.path = newPath;

    // A path that isn't absolute becomes an empty File, which does not exist, so only the stored
    // copy can serve it.
    const juce::File file (juce::File::isAbsolutePath (newPath) ? juce::File (newPath) : juce::File());
    const bool named = newPath.isNotEmpty() && file.exists();

    // Only a regular file of sensible size is read: a pipe would block here for good.
    juce::String problem;
    bool haveBytes = named && readRegularFile (file, maxMidiFileBytes, read.bytes, &problem);

    // The stored copy stands in both for a file that is gone and for one that exists but could not
    // be read.
    if (! haveBytes && storedData != nullptr)
    {
        read.bytes = *storedData;
        haveBytes = true;
    }

    if (! haveBytes)
    {
        if (! named)
        {
            read.error = "The file was not found and no copy of it was stored.";
            // -1 means neither file nor copy was found, 0 means something was found but can't be
            // used, and a positive result is the number of tracks. install tells the cases apart
            // by this.
            read.result = -1;
            return read;
        }

        read.error = problem;
        read.result = 0;
        juce::Logger::writeToLog ("MIDI file not read: " + newPath + ": " + problem);
        return read;
    }

    read.result = 0;

    if (! MidiFileReader::read (read.bytes.getData(), read.bytes.getSize(), read.contents, read.error))
        return read;

    if (read.contents.tracks.empty())
    {
        read.error = "This is not a standard MIDI file.";
        return read;
    }

    // SMPTE time division has no ticks per quarter note to build bars from, nor has 0.
    if (read.contents.timeFormat < 0)
    {
        read.error = "The file is timed in SMPTE frames; only files timed in ticks per quarter note can be played.";
        return read;
    }

    if (read.contents.timeFormat == 0)
    {
        read.error = "The file's time division is 0 ticks per quarter note, so its events have no time to be played at.";
        return read;
    }

    read.result = (int) read.contents.tracks.size();
    return read;
}

int MidiFileManager::install (ReadFile&& read)
{
    // Comes before the result is checked, so a failed load leaves an empty model and not the
    // previous song.
    unloadMidiFile();
    lastError = read.error;
    lastLoadFoundNothing = read.result < 0;

    if (read.result <= 0)
        return read.result;

    fileTracks = std::move (read.contents.tracks);
    path = read.path;
    // Accepts both kinds of separator and removes the last extension only: "songs\My.Song.mid"
    // gives "My.Song".
    const auto afterSeparator = path.fromLastOccurrenceOf ("\\", false, false).fromLastOccurrenceOf ("/", false, false);
    songName = afterSeparator.containsChar ('.') ? afterSeparator.upToLastOccurrenceOf (".", false, false) : afterSeparator;
    ticksPerQuarter = (std::int16_t) read.contents.timeFormat;
    quantStep = -1;
    lookahead = 0;
    quantDivisions = -1;
    // Needs fileTracks and ticksPerQuarter in place, as the bar lengths are calculated from them.
    buildTracks();
    rewind();
    // The default end is the start of the last beat of the last bar, so it needs the bar map that
    // buildTracks has just made.
    endTick = getTickAt (lastBar, lastNumerator);
    fileData = std::move (read.bytes);
    return getNumTracks();
}

int MidiFileManager::loadMidiFile (const juce::String& newPath, const juce::MemoryBlock* storedData)
{
    return install (readMidiFile (newPath, storedData));
}

void MidiFileManager::unloadMidiFile()
{
    fileTracks.clear();
    tracks.clear();
    // Attaching null stops the bar track from reading the old song's marks.
    barBeatTrack.attach (*this, nullptr);
    path.clear();
    songName.clear();
}

void MidiFileManager::buildTracks()
{
    tracks.clear();
    length = 0;

    for (auto& sequence : fileTracks)
    {
        auto track = std::make_unique<MidiTrack>();
        track->attach (*this, sequence.get());
        tracks.push_back (std::move (track));
    }

    collectMetaEvents (timeSignatureEvents, &juce::MidiMessage::isTimeSignatureMetaEvent);
    collectMetaEvents (tempoEvents, &juce::MidiMessage::isTempoMetaEvent);

    buildBarBeatTrack();
    // Attached after the marks are written, because attach scans the sequence for its length and
    // channel.
    barBeatTrack.attach (*this, &barBeatEvents);
}

void MidiFileManager::collectMetaEvents (juce::MidiMessageSequence& into, bool (juce::MidiMessage::*kind)() const noexcept) const
{
    // Every track's events of the kind, in tick order (a tick's events in track order).
    // They are sorted first and then appended: adding them track by track would make
    // each one search the list from its end, for as long as the list is.
    std::vector<const juce::MidiMessage*> found;

    for (auto& sequence : fileTracks)
        for (auto* holder : *sequence)
            if ((holder->message.*kind)())
                found.push_back (&holder->message);

    std::stable_sort (found.begin(), found.end(), [] (const juce::MidiMessage* a, const juce::MidiMessage* b)
    {
        return a->getTimeStamp() < b->getTimeStamp();
    });

    into.clear();

    for (auto* m : found)
        into.addEvent (*m);
}

int MidiFileManager::ticksPerBeatFor (int denominatorOfSignature) const noexcept
{
    // At 480 ticks per quarter, a beat of 6/8 is 480 * 4 / 8 = 240 ticks. The lower limit of 1
    // matters for coarse files: 1 * 4 / 8 would be 0, and the bars would never advance.
    return juce::jmax (1, (int) ticksPerQuarter * 4 / juce::jmax (1, denominatorOfSignature));
}

void MidiFileManager::buildBarBeatTrack()
{
    barBeatEvents.clear();
    barMap.clear();
    lastBar = 0;

    // A file that names no signature or tempo gets 4/4 and 500000 microseconds per quarter note,
    // which is 120 BPM, so the lists are never empty below.
    if (timeSignatureEvents.getNumEvents() == 0)
        timeSignatureEvents.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);

    if (tempoEvents.getNumEvents() == 0)
        tempoEvents.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);

    int bar = 1;
    juce::uint64 tick = 0;
    numerator = 4;
    denominator = 4;
    int ticksPerBeat = ticksPerBeatFor (4);

    for (int i = 0; i < timeSignatureEvents.getNumEvents(); ++i)
    {
        const auto& m = timeSignatureEvents.getEventPointer (i)->message;
        // Each signature's bars run up to the next signature. The last one ends at its own tick
        // here, and its bars are added after the loop, up to the end of the file. At 480 ticks per
        // quarter, 4/4 at 0 and 3/4 at 3840 give bars 1 and 2 at 0 and 1920, then bar 3 in 3/4.
        const auto segmentEnd = wholeTicks (i + 1 < timeSignatureEvents.getNumEvents()
                                                ? timeSignatureEvents.getEventPointer (i + 1)->message.getTimeStamp()
                                                : m.getTimeStamp());
        // Written into the members because addBars takes the beats of a bar from numerator.
        m.getTimeSignatureInfo (numerator, denominator);
        ticksPerBeat = ticksPerBeatFor (denominator);
        addBars (ticksPerBeat, segmentEnd, bar, tick);
    }

    juce::uint64 end = 0;

    for (auto& sequence : fileTracks)
        end = juce::jmax (end, lastEventTime (*sequence));

    addBars (ticksPerBeat, end, bar, tick);
    // Kept apart from numerator, which rewind sets back to 4 before install calculates the end
    // position.
    lastNumerator = numerator;
    barBeatEvents.updateMatchedPairs();
}

void MidiFileManager::addBars (int ticksPerBeat, juce::uint64 endOfBars, int& bar, juce::uint64& tick)
{
    // A signature of no beats still makes bars of one beat, so the tick always moves.
    const int beats = juce::jmax (1, numerator);

    // Bars are written whole, so tick can finish beyond endOfBars: an end at 2000 in bars of 1920
    // leaves it at 3840. A signature placed inside a bar therefore takes effect at the next bar
    // line. maxGeneratedBars bounds the work for files with extremely late events.
    while (tick < endOfBars && bar <= maxGeneratedBars)
    {
        barBeatEvents.addEvent (barMark (bar), (double) tick);

        if (barMap.find (bar) == barMap.end())
        {
            barMap[bar] = { numerator, denominator, tick };
            lastBar = bar;
        }

        for (int beat = 1; beat <= beats; ++beat)
        {
            barBeatEvents.addEvent (beatMark (beat), (double) tick);
            tick += (juce::uint64) ticksPerBeat;
        }

        ++bar;
    }
}

juce::uint64 MidiFileManager::getTickAt (int bar, int beat) const
{
    int n = 4, d = 4;
    juce::uint64 t = 0;

    if (auto found = barMap.find (bar); found != barMap.end())
    {
        n = found->second.numerator;
        d = found->second.denominator;
        t = found->second.tick;
    }
    else if (! barMap.empty() && bar > lastBar)
    {
        // Beyond the last bar, its signature is continued: if bar 10 starts at 17280 with 1920
        // ticks a bar, bar 12 starts at 17280 + 2 * 1920 = 21120.
        const auto& last = barMap.at (lastBar);
        n = last.numerator;
        d = last.denominator;
        t = last.tick + (juce::uint64) (juce::jmax (1, n) * ticksPerBeatFor (d)) * (juce::uint64) (bar - lastBar);
    }

    // The beat is limited to those of the bar, so beat 9 of a 4/4 bar counts as beat 4. A bar
    // below 1 is not in the map and is measured from tick 0 in 4/4.
    return t + (juce::uint64) ticksPerBeatFor (d) * (juce::uint64) (juce::jlimit (1, juce::jmax (1, n), beat) - 1);
}

void MidiFileManager::getBarBeatAt (juce::int64 tick, int& bar, int& beat) const
{
    bar = beat = 1;
    const auto limit = (double) juce::jmax ((juce::int64) 0, tick);

    // Replays the marks up to the tick and keeps the latest of each kind. With 480 ticks a beat in
    // 4/4, tick 2500 has passed the marks at 1920 and 2400, so it is bar 2, beat 2.
    for (int i = 0; i < barBeatEvents.getNumEvents(); ++i)
    {
        const auto& m = barBeatEvents.getEventPointer (i)->message;

        if (m.getTimeStamp() >= limit)
            break;

        if (m.isController())
            beat = m.getControllerValue();
        else if (m.isPitchWheel())
            bar = pitchBendValue (m);
    }
}

double MidiFileManager::getTempoAt (juce::uint64 tick) const
{
    double bpm = 120.0;

    for (int i = 0; i < tempoEvents.getNumEvents(); ++i)
    {
        const auto& m = tempoEvents.getEventPointer (i)->message;

        // A tempo change on the tick itself already counts. Before the first change the answer is
        // 120 BPM, and a tempo of zero length is passed over to avoid dividing by it.
        if (wholeTicks (m.getTimeStamp()) > tick)
            break;

        if (m.getTempoSecondsPerQuarterNote() > 0.0)
            bpm = 60.0 / m.getTempoSecondsPerQuarterNote();
    }

    return bpm;
}

void MidiFileManager::setStartPosition (int bar, int beat)
{
    startBar = bar;
    startBeat = beat;
    startTick = getTickAt (bar, beat);

    // Each track remembers its first event at or after the start tick.
    for (auto& track : tracks)
        if (track->events != nullptr)
            track->startIndex = track->events->getNextIndexAtTime ((double) startTick);

    barBeatTrack.startIndex = barBeatEvents.getNextIndexAtTime ((double) startTick);
    tempoAtStart = getTempoAt (startTick);
}

void MidiFileManager::setEndPosition (int bar, int beat)
{
    endBar = bar;
    endBeat = beat;
    endTick = getTickAt (bar, beat);
}

void MidiFileManager::setQuantization (int divisions)
{
    if (divisions > 0)
    {
        // A grid finer than a tick still moves a tick per step.
        quantStep = juce::jmax (1, (int) ticksPerQuarter / divisions);
        // Half a step of lookahead rounds events to the nearest grid line: at 480 ticks per
        // quarter, 4 divisions give steps of 120, and a step at 480 takes events up to tick 540.
        lookahead = quantStep / 2;
    }
    else
    {
        quantStep = -1;
        lookahead = 0;
    }

    quantDivisions = divisions;
}

void MidiFileManager::rewind()
{
    nextDueTick = useStart ? startTick : 0;
    stepPhase = 0;

    for (auto& track : tracks)
    {
        track->eventIndex = 0;
        track->tracker.clear();
    }

    barBeatTrack.eventIndex = 0;
    barBeatTrack.tracker.clear();
    currentBar = useStart ? startBar : 0;
    currentBeat = useStart ? startBeat : 0;
    // Building the bars left the file's last signature in these, so they go back to 4/4 until
    // playback meets a signature event.
    numerator = denominator = 4;
}

void MidiFileManager::advanceTo (juce::uint64 tick, bool channelMessagesOnly, bool throughTick)
{
    // Ticks before the next due one do nothing, so the clock can be called more often than there
    // are steps.
    if (tick < nextDueTick || ! isLoaded())
        return;

    // On a grid, events are collected up to the grid line, not up to the tick that happened to
    // reach it.
    const auto due = throughTick && quantStep <= 0 ? tick : nextDueTick;

    for (auto& track : tracks)
        track->collectDueEvents (due, lookahead, channelMessagesOnly);

    // Collected after the file's tracks, so a signature change on the same step has already
    // reached numerator and denominator when the listener is told.
    barBeatTrack.collectDueEvents (due, lookahead, true);

    const auto& marks = *barBeatTrack.outputList;

    // If a step covers several marks, the last of each kind stands, and the listener gets one call
    // with the final position.
    for (int i = 0; i < marks.getLength(); ++i)
    {
        const auto& m = marks.elements[i];

        if (m.isPitchWheel())
            currentBar = pitchBendValue (m);
        else if (m.isController())
            currentBeat = m.getControllerValue();
    }

    if (marks.getLength() > 0 && listener != nullptr)
        listener->positionChanged (currentBar, currentBeat, numerator, denominator);

    // The position within the current quarter note: at 480 ticks per quarter, tick 1000 has phase
    // 40.
    stepPhase = due % (juce::uint64) juce::jmax (1, (int) ticksPerQuarter);
    // Counted from the grid line and not from the tick, so late calls don't shift the grid: a step
    // of 120 due at 480 but reached at 490 is followed by 600.
    nextDueTick = quantStep > 0 ? due + (juce::uint64) quantStep : tick + 1;
}

juce::String MidiFileManager::getTrackName (int track) const
{
    if (track < 0 || track >= (int) tracks.size())
        return "(-)";

    const auto& name = tracks[(size_t) track]->name;
    // An unnamed track is called by its zero-based index, so the first one is "Track 0".
    return name.isNotEmpty() ? name : "Track " + juce::String (track);
}

void MidiFileManager::setTrackInstrumentName (int track, const juce::String& instrument)
{
    if (track < 0 || track >= (int) tracks.size())
        return;

    tracks[(size_t) track]->instrumentName = instrument;

    // Told after the name is stored, so the listener can read the new one; an index outside the
    // tracks changes nothing and tells nobody.
    if (listener != nullptr)
        listener->trackInstrumentChanged (track);
}
