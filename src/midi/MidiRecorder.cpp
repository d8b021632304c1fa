/*
 * Turns live MIDI into a file through a byte ring that separates the input threads from the
 * message thread. recordMessage stamps a message with its tick and copies it in, drain unpacks it
 * into the track of its device, and the destructor writes the file. The destructor's order
 * matters: tempo changes and the timer stop first, then a last drain runs, and then the file is
 * named, because the name depends on the drained tracks.
 */
#include "midi/MidiRecorder.h"

#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "base/SafeFileWriter.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "midicontrol/MIDIControlListener.h"

#include <cstring>

namespace
{
// Precedes a message's raw bytes in the ring; source indexes sourceNames, so the ring holds no
// text.
struct RecordHeader
{
    double tick;
    juce::int32 source, size;
};

// A tempo meta event; 120 bpm gives 500000 microseconds, stored as 07 a1 20.
juce::MidiMessage tempoEvent (double bpm)
{
    // Microseconds per quarter note, three bytes, the most significant first.
    const auto micros = (int) (60000.0 / bpm * 1000.0);
    const juce::uint8 bytes[] = { 0xff, 0x51, 0x03, (juce::uint8) ((micros >> 16) & 0xff),
                                  (juce::uint8) ((micros >> 8) & 0xff), (juce::uint8) (micros & 0xff) };
    return juce::MidiMessage (bytes, (int) sizeof (bytes), 0.0);
}
} // namespace

// The members are initialised in the order they are declared, so clock is set before startMs reads
// it and tempo before msPerTick divides by it. The trip through float matches setTempo, so that
// the same number compares equal there.
MidiRecorder::MidiRecorder (MIDIControlListener& owner, const juce::File& recordingFolder, double bpm, Clock c,
                            int ringBytes)
    : listener (owner),
      folder (recordingFolder),
      clock (c ? std::move (c) : Clock ([] { return juce::Time::getMillisecondCounterHiRes(); })),
      tempo ((double) (float) bpm),
      startMs (clock()),
      msPerTick (60000.0 / tempo / ticksPerQuarterNote),
      fifo (juce::jmax (1024, ringBytes)),
      ring ((size_t) juce::jmax (1024, ringBytes))
{
    tempoTrack.addEvent (juce::MidiMessage::textMetaEvent (3, "Tempo"), 0.0);
    addTempoEvent (0.0);
    startTimer (250);

    // The gig's tempo changes reach the recording as they happen (the gig of the
    // listener the recorder records for).
    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
        bus->subscribe (NotificationNames::timePropertiesChanged, this, [this]
        {
            if (auto* context = listener.findContext())
                if (auto* gig = context->findGig())
                    setTempo (gig->getCurrentTempo());
        });
}

MidiRecorder::~MidiRecorder()
{
    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
        bus->unsubscribeAll (this);
    stopTimer();
    drain();

    const auto file = getFileToWrite();
    const auto result = writeFile (file);
    if (result.failed())
        juce::Logger::writeToLog ("The MIDI recording could not be written to " + file.getFullPathName() + ": "
                                  + result.getErrorMessage());
    else if (dropped.load() > 0)
        juce::Logger::writeToLog ("The MIDI recording " + file.getFullPathName() + " misses " + juce::String (dropped.load())
                                  + " messages that came faster than they could be stored");
}

double MidiRecorder::tickNow() const
{
    // At 120 bpm a tick lasts 60000 / 120 / 480 = 1.0417 ms, so 1000 ms after startMs the count
    // stands 960 above ticksSoFar.
    return (clock() - startMs) / msPerTick + ticksSoFar;
}

void MidiRecorder::addTempoEvent (double tick)
{
    tempoTrack.addEvent (tempoEvent (tempo), tick);
}

//==============================================================================
void MidiRecorder::recordMessage (const juce::String& deviceName, const juce::MidiMessage& message)
{
    const int size = message.getRawDataSize();
    if (size <= 0)
        return;

    int source = 0;
    while (source < numSourceNames && sourceNames[(size_t) source] != deviceName)
        ++source;
    if (source == numSourceNames)
    {
        // A 65th device gets no slot, and its messages are counted as dropped.
        if (numSourceNames == maxSources)
        {
            dropped.fetch_add (1);
            return;
        }
        sourceNames[(size_t) numSourceNames++] = deviceName;   // shares the text: no allocation
    }

    const RecordHeader header { tickNow(), source, size };
    // A three-byte note needs 16 + 3 = 19 bytes. A record that does not fit is dropped, since
    // waiting would hold up the input thread.
    if (fifo.getFreeSpace() < (int) sizeof (header) + size)
    {
        dropped.fetch_add (1);
        return;
    }

    // Header and bytes in one write, so that the reader sees a record whole or not at all.
    int start1, size1, start2, size2;
    fifo.prepareToWrite ((int) sizeof (header) + size, start1, size1, start2, size2);
    // The free space may wrap round the end of the ring. With size1 = 10, header bytes 0 to 9 go
    // to start1 onwards and bytes 10 to 15 to start2 onwards.
    const auto copyIn = [&] (int offset, const void* data, int n)
    {
        const auto* from = static_cast<const juce::uint8*> (data);
        for (int i = 0; i < n; ++i, ++offset)
            ring[(size_t) (offset < size1 ? start1 + offset : start2 + offset - size1)] = from[i];
    };
    copyIn (0, &header, (int) sizeof (header));
    copyIn ((int) sizeof (header), message.getRawData(), size);
    // This publishes the record, so it must follow both copies.
    fifo.finishedWrite ((int) sizeof (header) + size);
}

void MidiRecorder::readFromRing (void* data, int size)
{
    const auto scope = fifo.read (size);
    auto* bytes = static_cast<juce::uint8*> (data);
    if (scope.blockSize1 > 0)
        std::memcpy (bytes, ring.data() + scope.startIndex1, (size_t) scope.blockSize1);
    if (scope.blockSize2 > 0)
        std::memcpy (bytes + scope.blockSize1, ring.data() + scope.startIndex2, (size_t) scope.blockSize2);
}

void MidiRecorder::drain()
{
    juce::HeapBlock<juce::uint8> bytes;
    int capacity = 0;

    // A complete header implies that its message bytes are there too, because both were published
    // together.
    while (fifo.getNumReady() >= (int) sizeof (RecordHeader))
    {
        RecordHeader header;
        readFromRing (&header, (int) sizeof (header));
        if (header.size > capacity)
            bytes.allocate ((size_t) (capacity = header.size), false);
        readFromRing (bytes.get(), header.size);

        juce::String name;
        {
            // The lock covers just the copy of the name, so that input threads do not wait while a
            // track grows.
            const juce::ScopedLock sl (listener.getMidiCallbackLock());
            name = sourceNames[(size_t) header.source];
        }

        auto [track, isNew] = tracks.try_emplace (name);
        if (isNew)
            track->second.addEvent (juce::MidiMessage::textMetaEvent (3, name), 0.0);
        track->second.addEvent (juce::MidiMessage (bytes.get(), header.size, 0.0), header.tick);
    }
}

//==============================================================================
double MidiRecorder::setTempo (double bpm)
{
    const juce::ScopedLock sl (listener.getMidiCallbackLock());
    const double previous = tempo;
    const auto value = (double) (float) bpm;
    // The negated test also turns away NaN, which would spoil later ticks.
    if (value == tempo || ! (value > 0.0))
        return previous;

    // One clock reading closes the old stretch and opens the new one, so no time is lost between
    // them. The old msPerTick must be used before it is replaced: 1000 ms at 120 bpm adds 960
    // ticks, another 1000 ms at 60 bpm adds 480, giving 1440.
    const double now = clock();
    ticksSoFar += (now - startMs) / msPerTick;
    tempo = value;
    addTempoEvent (ticksSoFar);
    msPerTick = 60000.0 / tempo / ticksPerQuarterNote;
    startMs = now;
    return previous;
}

juce::File MidiRecorder::getFileToWrite() const
{
    // The tempo track is not in the count, so a recording without messages is named
    // 0_MIDI_Tracks.mid.
    const auto file = folder.getChildFile (juce::String ((int) tracks.size()) + "_MIDI_Tracks.mid");
    return file.exists() ? file.getNonexistentSibling (true) : file;
}

juce::Result MidiRecorder::writeFile (const juce::File& file)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarterNote);

    // The file's writer rounds the event times to whole ticks and ends each track.
    midi.addTrack (tempoTrack);
    for (auto& [name, track] : tracks)
        midi.addTrack (track);

    // The file is built in memory first, so a failure here leaves neither a new folder nor a
    // partial file.
    juce::MemoryOutputStream out (16384);
    if (! midi.writeTo (out, 1))
        return juce::Result::fail ("the MIDI file could not be made");

    if (! file.getParentDirectory().createDirectory())
        return juce::Result::fail ("the folder could not be created");

    return SafeFileWriter::write (file, out.getData(), out.getDataSize());
}
