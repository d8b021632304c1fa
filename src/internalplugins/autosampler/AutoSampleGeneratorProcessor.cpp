/*
 * Plays a planned series of notes from a MIDI output and has the recorder block in the same
 * rackspace write each one to a file. findProblem checks the values of a run, planNotes expands
 * them into zones and velocity layers, and recordOneSample handles one note at a time, all inside
 * a single runSampling call on the message thread. That call pumps the message loop while it
 * waits, so the cancel flag and the RunGuard are tested again between steps. Notes cross to the
 * audio thread through the one-slot pendingMessage, which processBlock empties. The stored
 * settings are separate from the Run values passed in.
 */
#include "internalplugins/autosampler/AutoSampleGeneratorProcessor.h"

#include "base/FileHelpers.h"
#include "base/MusicalText.h"
#include "base/XmlFileReader.h"
#include "engine/EngineContext.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceGraph.h"
#include "internalplugins/autosampler/AutoSampleFileName.h"
#include "internalplugins/autosampler/AutoSampleGeneratorEditor.h"
#include "internalplugins/autosampler/AutoSampleRecorderProcessor.h"
#include "ui/DontShowAgain.h"
#include "ui/MessageBoxes.h"
#include "ui/NestedMessageLoop.h"

#include <cmath>

namespace
{
    // Written as the root tag by getStateInformation and required by setStateInformation, which
    // ignores a state with another tag. Changing it would make saved states unreadable.
    const juce::Identifier stateTag ("PLUGINSTATE");

    /** The pause after each progress text. */
    constexpr int progressPauseMs = 100;

    // Encodes the UTF-8 bytes without the terminating zero, so folder and sample names with
    // characters outside ASCII survive in an XML attribute. decodeBase64Text is the counterpart on
    // reading.
    juce::String encodeText (const juce::String& text)
    {
        return juce::Base64::toBase64 (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    // Formats bounds for the refusal texts, for example 60 and 72 as "60..72".
    juce::String rangeText (int low, int high)
    {
        return juce::String (low) + ".." + juce::String (high);
    }
}

/** What a run holds on to: the rackspace (weakly) and the generator's and recorder's
    nodes, so neither block is deleted while the run uses it. */
struct AutoSampleGeneratorProcessor::RunGuard
{
    juce::WeakReference<RackSpace> rackspace;
    juce::AudioProcessorGraph::Node::Ptr generatorNode, recorderNode;
    // Latches: once a check has failed the run stays broken, even if the block is put back into
    // the rackspace afterwards.
    bool broken = false;

    /** True while both blocks are still in the rackspace's graph. */
    bool intact()
    {
        if (broken)
            return false;

        // The weak reference turns null when the rackspace is deleted, and that counts as broken
        // too.
        auto* graph = rackspace != nullptr ? rackspace->getGraph() : nullptr;
        // Compares node pointers and not just IDs, so a different node that now carries the same
        // ID counts as a removal. Both node pointers must be set before this is called, because
        // they are dereferenced here.
        broken = graph == nullptr
                 || graph->getNodeForId (generatorNode->nodeID) != generatorNode.get()
                 || graph->getNodeForId (recorderNode->nodeID) != recorderNode.get();
        return ! broken;
    }
};

//==============================================================================
namespace
{
    const InternalBlockProcessor::BlockDescription description { "AutoSampleGeneratorPlugin", "System and Miscellaneous", "4245518", 4245628, 0, 0, true, true };
}

AutoSampleGeneratorProcessor::AutoSampleGeneratorProcessor()
    : InternalBlockProcessor (BusesProperties(), description)
{
    bypassable = false;
}

AutoSampleGeneratorProcessor::~AutoSampleGeneratorProcessor() = default;

void AutoSampleGeneratorProcessor::setSamplingParameters (int highestNote, int lowestNote, int noteInterval, int highestVelocity,
                                                          int lowestVelocity, int velocityCount, int noteLength, int releaseTail,
                                                          int direction, const juce::String& outputFolder,
                                                          const juce::String& sampleName, const juce::String& samplePrefix)
{
    // The new highest note is held against the lowest note stored so far, and the lowest is then
    // held against the highest just stored, so the pair ends up in order. With 60..72 stored, a
    // call with highest 84 and lowest 90 stores 84..84. The order of these two lines matters; the
    // velocities below work the same way, but from 1, since a note-on with velocity 0 means
    // note-off.
    settings.highestNote = juce::jlimit (0, 127, juce::jmax (highestNote, settings.lowestNote));
    settings.lowestNote = juce::jlimit (0, 127, juce::jmin (lowestNote, settings.highestNote));
    settings.noteInterval = noteInterval;
    settings.highestVelocity = juce::jlimit (1, 127, juce::jmax (highestVelocity, settings.lowestVelocity));
    settings.lowestVelocity = juce::jlimit (1, 127, juce::jmin (lowestVelocity, settings.highestVelocity));
    settings.velocityCount = velocityCount;
    settings.noteLength = noteLength;
    settings.releaseTail = releaseTail;
    settings.outputFolder = outputFolder;
    settings.sampleDirection = direction;
    settings.sampleName = sampleName.isNotEmpty() ? sampleName : juce::String ("Sample");
    settings.samplePrefix = samplePrefix;
}

void AutoSampleGeneratorProcessor::setTempoSettings (int beats, double bpm, bool useBpm)
{
    settings.beats = beats;
    settings.bpm = bpm;
    settings.useBpm = useBpm;
}

//==============================================================================
juce::String AutoSampleGeneratorProcessor::findProblem (const Run& r)
{
    // The checks run from the names to the times and the first failure is the one reported. Later
    // checks rely on earlier ones: the division by velocityCount below is reached only after the
    // count is known to be at least 1.
    if (! AutoSampleFileName::isValidNamePart (r.sampleName, false))
        return "The Sample Group name \"" + r.sampleName + "\" cannot name sample files: it must not be empty "
               "and must not hold \"_\" or characters that a file name cannot hold.";

    if (! AutoSampleFileName::isValidNamePart (r.samplePrefix.trim(), true))
        return "The sample prefix \"" + r.samplePrefix + "\" cannot name sample files: it must not hold \"_\" "
               "or characters that a file name cannot hold.";

    // isPositiveAndNotGreaterThan accepts 0, so note 0 is a valid end of the range.
    if (! juce::isPositiveAndNotGreaterThan (r.lowestNote, 127) || ! juce::isPositiveAndNotGreaterThan (r.highestNote, 127)
         || r.lowestNote > r.highestNote)
        return "The note range " + rangeText (r.lowestNote, r.highestNote) + " is not a range of MIDI notes from low to high.";

    if (r.noteInterval < 1 || r.noteInterval > 127)
        return "The note interval " + juce::String (r.noteInterval) + " must be 1 to 127.";

    if (r.lowestVelocity < 1 || r.highestVelocity > 127 || r.lowestVelocity > r.highestVelocity)
        return "The velocity range " + rangeText (r.lowestVelocity, r.highestVelocity) + " is not a range of velocities 1 to 127 from low to high.";

    if (r.velocityCount < 1 || r.velocityCount > 127)
        return "The velocity count " + juce::String (r.velocityCount) + " must be 1 to 127.";

    // The integer division is the layer step of planNotes. For 100..105 with a count of 10 it
    // gives 0, and the layer loop would stay at 100 for good. A single velocity such as 127..127
    // also gives 0 but is allowed, because the first layer already sits at the highest velocity.
    if (r.highestVelocity > r.lowestVelocity && (r.highestVelocity - r.lowestVelocity) / r.velocityCount == 0)
        return "The velocity range " + rangeText (r.lowestVelocity, r.highestVelocity) + " is narrower than the velocity count "
               + juce::String (r.velocityCount) + ", so the layers would never reach the highest velocity.\n"
               "Lower the velocity count or widen the range.";

    if (r.noteLength < minNoteLength || r.noteLength > maxNoteLength)
        return "The note length of " + juce::String (r.noteLength) + " ms must be " + rangeText (minNoteLength, maxNoteLength) + " ms.";

    if (r.releaseTail < minReleaseTail || r.releaseTail > maxReleaseTail)
        return "The release tail of " + juce::String (r.releaseTail) + " ms must be " + rangeText (minReleaseTail, maxReleaseTail) + " ms.";

    return {};
}

juce::Array<AutoSampleGeneratorProcessor::Note> AutoSampleGeneratorProcessor::planNotes (const Run& r)
{
    juce::Array<Note> notes;

    // Both loops below have no end condition of their own and depend on a step of at least 1 where
    // one is needed, so values with a problem yield an empty plan.
    if (findProblem (r).isNotEmpty())
        return notes;

    // Rounds down, so the plan can hold one or more layers beyond velocityCount. For 1..127 with a
    // count of 10 the step is 12: the layers play at 13, 25 and so on up to 121, and an eleventh
    // plays at 127.
    const int velocityStep = (r.highestVelocity - r.lowestVelocity) / r.velocityCount;

    // Zones sit side by side from the lowest note up. With 60..72 and an interval of 5 they are
    // 60..64, 65..69 and 70..72, the last cut off at the highest note.
    for (int zoneLow = r.lowestNote;; zoneLow += r.noteInterval)
    {
        const int zoneHigh = juce::jlimit (0, r.highestNote, zoneLow + r.noteInterval - 1);
        // Direction 1 plays the bottom key of the zone, any other value the top key. For zone
        // 60..64 that is 60 or 64.
        const int root = r.direction == 1 ? zoneLow : zoneHigh;

        // Each layer is played at its top velocity, and layerLow is one above the layer before, so
        // the layers neither overlap nor leave gaps. With a step of 12 from 1 they are 1..13,
        // 14..25, 26..37.
        for (int layerLow = r.lowestVelocity, velocity = r.lowestVelocity + velocityStep;;)
        {
            notes.add ({ root, zoneLow, zoneHigh, layerLow, velocity });
            layerLow = velocity + 1;

            if (velocity >= r.highestVelocity)
                break;

            // Capping at the highest velocity makes the test above end the loop exactly there,
            // even when the range is not a multiple of the step.
            velocity = juce::jmin (velocity + velocityStep, r.highestVelocity);
        }

        if (zoneHigh >= r.highestNote)
            break;
    }

    return notes;
}

//==============================================================================
bool AutoSampleGeneratorProcessor::pause (RunGuard& guard, int milliseconds)
{
    // Other messages are handled in here, and one of them may remove a block, so the guard is
    // asked after the wait and not before it.
    NestedMessageLoop::run (milliseconds);
    return guard.intact();
}

juce::StringArray AutoSampleGeneratorProcessor::runSampling (const Run& run, std::function<void (const juce::String&)> showProgress)
{
    juce::StringArray fileList;
    cancelRequested = false;
    pendingMessage = 0;

    RunGuard guard;
    guard.rackspace = owningRackSpace;

    auto progress = [&] (const juce::String& text, bool wait)
    {
        if (showProgress)
            showProgress (text);

        if (wait)
            pause (guard, progressPauseMs);
    };

    auto finish = [&]
    {
        progress ("Finished", false);
        // Runs the loop directly instead of through pause, because refusals come here before both
        // guard nodes are set and intact() would dereference a null pointer.
        NestedMessageLoop::run (progressPauseMs);
        return fileList;
    };

    if (sampling)
        return fileList;

    // The values are checked before the graph is searched, so a bad setting is reported even when
    // no recorder is present.
    if (const auto problem = findProblem (run); problem.isNotEmpty())
    {
        showWarningBox ("Cannot start sampling", problem, false);
        return finish();
    }

    // The recorder: exactly one in the rackspace.
    AutoSampleRecorderProcessor* recorder = nullptr;
    auto* graph = owningRackSpace != nullptr ? owningRackSpace->getGraph() : nullptr;
    int recorders = 0;

    if (graph != nullptr)
    {
        // Goes through all nodes without stopping at the first recorder, so that extra recorders
        // are counted. The same pass finds this block's own node, which the guard needs.
        for (auto* node : graph->getNodes())
        {
            if (node->getProcessor() == this)
                guard.generatorNode = node;

            if (auto* r = dynamic_cast<AutoSampleRecorderProcessor*> (node->getProcessor()))
            {
                if (++recorders == 1)
                {
                    recorder = r;
                    guard.recorderNode = node;
                }
            }
        }
    }

    if (recorders > 1)
    {
        showWarningBox ("More than one recorder", "There can only be one sample recorder in the rackspace.\n\n"
                                                  "Please remove any extra recorders and try again.", false);
        return finish();
    }

    // A missing rackspace or graph also ends here, since recorder is then still null. The code
    // below can therefore use owningRackSpace without another test.
    if (recorder == nullptr || guard.generatorNode == nullptr)
    {
        showWarningBox ("No recorder found", "Please insert and connect an Auto Sample Recorder into the rackspace", false);
        return finish();
    }

    bool connected = false;
    owningRackSpace->getGraph()->forEachConnectionOfNode (guard.recorderNode->nodeID.uid, [&connected] (const auto&)
    {
        connected = true;
        return true;
    }, true, false);

    if (! connected)
    {
        showWarningBox ("No audio connections", "The Auto Sample Recorder does not seem to have any connected inputs.\n"
                                                "No audio will be recorded.", false);
        return finish();
    }

    // Resets the flag on whichever path leaves the function. It is destroyed after finish() has
    // returned, so isSampling() still answers true while "Finished" is shown.
    const juce::ScopedValueSetter<bool> running (sampling, true);
    const auto notes = planNotes (run);

    // The plan is fixed before the first note, so settings edited while the run waits do not
    // affect it. Cancel and guard are tested before each note.
    for (int i = 0; i < notes.size() && ! cancelRequested && guard.intact(); ++i)
    {
        const auto& note = notes.getReference (i);
        progress ("Sampling " + getMidiNoteName (note.zoneHigh, true) + ":" + juce::String (note.velocity), true);

        // The progress text above waited with the message loop running, so a cancel or a removal
        // may have come in since the loop condition was tested.
        if (cancelRequested || ! guard.intact())
            break;

        // The result is not needed here: a skipped or failed sample sets cancelRequested and an
        // interrupted one leaves the guard broken, and either ends the loop.
        recordOneSample (run, guard, *recorder, note, fileList);

        // Layers of one zone follow each other in the plan, so a change of zoneLow in the next
        // note, or the end of the plan, marks the zone's last layer.
        const bool zoneEnds = i + 1 == notes.size() || notes.getReference (i + 1).zoneLow != note.zoneLow;

        if (zoneEnds)
            progress (cancelRequested ? "Sampling canceled." : "Sampling... Please Wait...", true);
    }

    if (! guard.intact())
        showWarningBox ("Sampling stopped", "A block of the auto sampler was removed from the rackspace during the run.\n"
                                            "The samples recorded before are kept.", false);

    return finish();
}

AutoSampleGeneratorProcessor::SampleResult
AutoSampleGeneratorProcessor::recordOneSample (const Run& run, RunGuard& guard, AutoSampleRecorderProcessor& recorderBlock,
                                               const Note& note, juce::StringArray& fileList)
{
    const int playedNote = note.root;
    // The file name carries the root and the far end of its zone. For zone 60..64 with root 64
    // that end is 60, with root 60 it is 64; in a zone of one key both are the same.
    const int otherEnd = note.root == note.zoneHigh ? note.zoneLow : note.zoneHigh;
    const auto fileName = AutoSampleFileName::build (run.sampleName, run.samplePrefix, note.root, playedNote,
                                                     otherEnd, note.layerLow, note.velocity);
    const auto path = withTrailingBackslash (run.folder) + fileName;
    const juce::File file (path);

    if (file.existsAsFile())
    {
        // Declining does not pass over just this one sample: it cancels the whole run, and the
        // file on disk stays as it is.
        if (! showOkCancelBox ({}, "Sample exists.\nAre you sure you want to overwrite it?\n\n" + fileName, "OK", "Cancel", false))
        {
            cancelRequested = true;
            warnWithDontShowAgain ("changeSampleGroup", "KV Warning",
                                   "To ensure that you don't overwrite existing samples, change the Sample Group "
                                   "name for each set of samples in the same note range.");
            return SampleResult::skipped;
        }

        // The recorder never writes over a file, so the one the performer gave up goes first.
        file.deleteFile();
    }

    auto* context = findContext();
    auto& recorder = recorderBlock.getRecorder();
    // Any earlier recording is closed before the target path changes.
    recorder.stop();
    recorder.targetPath = path;
    recorder.setState (AudioRecorder::stateStopped);

    // The file can still exist if deleting it failed or if the path is a folder. A target path
    // that differs after start() means the recorder opened some other file than the one this
    // sample must have.
    if (context == nullptr || file.exists() || ! recorder.start (*context) || recorder.targetPath != path)
    {
        const auto written = juce::File (recorder.targetPath);
        recorder.stop();

        // Removes a file opened under another name. When the path is unchanged nothing is deleted,
        // so an existing file that could not be removed is left alone.
        if (written != file)
            written.deleteFile();

        cancelRequested = true;
        showWarningBox ("Sample not recorded", "The sample file could not be opened for writing:\n" + path
                                               + "\n\nSampling stops. Check that the output folder exists and can be written.", false);
        return SampleResult::failed;
    }

    // The writer is open, but recording starts only with the note-on below.
    recorder.setState (AudioRecorder::stateWriterReady);

    // Holds off the audio and MIDI callbacks while work runs, so a block sees either none or all
    // of its changes. Keep the work short: the audio thread waits for it.
    auto underDeviceLocks = [context] (auto&& work)
    {
        const juce::ScopedLock audio (context->getAudioCallbackLock());
        const juce::ScopedLock midi (context->getMidiCallbackLock());
        work();
    };

    // Without the shared lock a block could run between the two steps, and the file would start a
    // block early or miss the start of the note.
    underDeviceLocks ([&]
    {
        // 0x90 is a note-on on channel 1; the mask and the cap keep both data bytes within 7 bits.
        postMidiMessage (juce::MidiMessage (0x90, playedNote & 0x7f, juce::jmin (note.velocity & 0xff, 127)));

        if (recorder.getState() == AudioRecorder::stateWriterReady)
            recorder.setState (AudioRecorder::stateRecording);
    });

    // Looks at the guard but not at cancelRequested, so a cancel during the note still lets this
    // sample finish.
    bool intact = pause (guard, run.noteLength);
    // A note-on with velocity 0 acts as a note-off. It is posted even when the guard is broken, so
    // that the note is not left sounding.
    underDeviceLocks ([&] { postMidiMessage (juce::MidiMessage (0x90, playedNote & 0x7f, 0)); });

    // The release tail is recorded after the note-off; a broken run skips it, since its file is
    // dropped anyway.
    if (intact)
        intact = pause (guard, run.releaseTail);

    // The file ends at a block boundary; closing it waits for the disk, outside the locks.
    underDeviceLocks ([&] { recorder.setState (AudioRecorder::stateStopped); });
    recorder.stop();

    if (! intact)
    {
        // A block left the rackspace while this note played: the file is not a whole sample.
        file.deleteFile();
        return SampleResult::interrupted;
    }

    // Reached only by whole samples, so the returned list names no skipped, failed or interrupted
    // ones.
    fileList.add (fileName);
    return SampleResult::recorded;
}

void AutoSampleGeneratorProcessor::postMidiMessage (const juce::MidiMessage& message) noexcept
{
    if (message.getRawDataSize() < 1)
        return;

    // Packs up to three bytes, with absent ones as 0; longer messages are cut. Note 64 at velocity
    // 100 becomes 0x01904064, where the leading 01 is the waiting mark that tells a message from
    // an empty slot.
    const auto* data = message.getRawData();
    const auto byte = [&] (int i) { return i < message.getRawDataSize() ? (juce::uint32) data[i] : 0u; };
    pendingMessage = (1u << 24) | (byte (0) << 16) | (byte (1) << 8) | byte (2);
}

//==============================================================================
void AutoSampleGeneratorProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    // Incoming MIDI is dropped, so the output carries nothing but posted messages.
    midi.clear();

    // Reading and emptying the slot is one atomic step, so a message is sent once and a post
    // arriving at the same moment is kept for the next block.
    if (const auto posted = pendingMessage.exchange (0); posted != 0)
    {
        const juce::uint8 bytes[] = { (juce::uint8) (posted >> 16), (juce::uint8) (posted >> 8), (juce::uint8) posted };
        // Sends only as many bytes as the status calls for, for example two for a program change.
        // The limit keeps the count within the three bytes held.
        const int size = juce::MidiMessage::getMessageLengthFromFirstByte (bytes[0]);
        midi.addEvent (bytes, juce::jlimit (1, 3, size), 0);
    }
}

juce::AudioProcessorEditor* AutoSampleGeneratorProcessor::createEditor()
{
    return new AutoSampleGeneratorEditor (*this);
}

//==============================================================================
void AutoSampleGeneratorProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // An open editor may hold values not yet stored, so it hands them over before they are
    // written.
    if (auto* editor = dynamic_cast<AutoSampleGeneratorEditor*> (getActiveEditor()))
        editor->storeToProcessor();

    juce::XmlElement xml (stateTag);
    xml.setAttribute ("HighestNote", settings.highestNote);
    xml.setAttribute ("LowestNote", settings.lowestNote);
    xml.setAttribute ("NoteInterval", settings.noteInterval);
    xml.setAttribute ("HighestVelocity", settings.highestVelocity);
    xml.setAttribute ("LowestVelocity", settings.lowestVelocity);
    xml.setAttribute ("VelocityCount", settings.velocityCount);
    xml.setAttribute ("NoteLength", settings.noteLength);
    xml.setAttribute ("ReleaseTail", settings.releaseTail);
    xml.setAttribute ("SampleDirection", settings.sampleDirection);
    xml.setAttribute ("OutputFolder", encodeText (settings.outputFolder));
    xml.setAttribute ("SampleName", encodeText (settings.sampleName));
    xml.setAttribute ("SamplePrefix", encodeText (settings.samplePrefix));
    xml.setAttribute ("BPM", settings.bpm);
    xml.setAttribute ("Beats", settings.beats);
    xml.setAttribute ("UseBPM", settings.useBpm ? 1 : 0);
    copyXmlToBinary (xml, destData);
}

void AutoSampleGeneratorProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Empty or foreign data leaves the current settings untouched.
    if (data == nullptr || sizeInBytes <= 0)
        return;

    const auto xml = parseXmlStateBlock (data, (size_t) sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (stateTag))
        return;

    // Read into range, so that no run is offered values it cannot use (a count or an
    // interval of 0, lengths below what the editor allows, notes out of order).
    Settings s;
    s.highestNote = juce::jlimit (0, 127, xml->getIntAttribute ("HighestNote", 72));
    // Capped by the highest note just read, so a state with highest 50 and lowest 60 becomes
    // 50..50. The highest value must therefore be read first, as with the velocities below.
    // Whether the velocity count fits the range is not tested here; findProblem does that when a
    // run starts.
    s.lowestNote = juce::jlimit (0, s.highestNote, xml->getIntAttribute ("LowestNote", 60));
    s.noteInterval = juce::jlimit (1, 127, xml->getIntAttribute ("NoteInterval", 3));
    s.highestVelocity = juce::jlimit (1, 127, xml->getIntAttribute ("HighestVelocity", 127));
    s.lowestVelocity = juce::jlimit (1, s.highestVelocity, xml->getIntAttribute ("LowestVelocity", 127));
    s.velocityCount = juce::jlimit (1, 127, xml->getIntAttribute ("VelocityCount", 10));
    s.noteLength = juce::jlimit (minNoteLength, maxNoteLength, xml->getIntAttribute ("NoteLength", 5000));
    s.releaseTail = juce::jlimit (minReleaseTail, maxReleaseTail, xml->getIntAttribute ("ReleaseTail", 500));
    s.sampleDirection = juce::jlimit (0, 1, xml->getIntAttribute ("SampleDirection", 0));
    s.outputFolder = decodeBase64Text (xml->getStringAttribute ("OutputFolder"));
    s.sampleName = decodeBase64Text (xml->getStringAttribute ("SampleName"));
    s.samplePrefix = decodeBase64Text (xml->getStringAttribute ("SamplePrefix"));
    s.bpm = xml->getDoubleAttribute ("BPM", 120.0);
    // jlimit lets NaN through, because comparisons with it are false, so a value that is not
    // finite is replaced by 120 first.
    s.bpm = std::isfinite (s.bpm) ? juce::jlimit (20.0, 640.0, s.bpm) : 120.0;
    s.beats = juce::jlimit (1, 32, xml->getIntAttribute ("Beats", 4));
    s.useBpm = xml->getBoolAttribute ("UseBPM", false);

    if (s.sampleName.isEmpty())
        s.sampleName = "Sample";

    // Assigned in one go after all values are read.
    settings = s;

    if (getActiveEditor() != nullptr)
    {
        // The editor is updated later on the message thread. By then the block may be deleted or
        // the editor closed, so the block is held weakly and the editor is looked up again.
        juce::WeakReference<AutoSampleGeneratorProcessor> self (this);
        juce::MessageManager::callAsync ([self]
        {
            if (self != nullptr)
                if (auto* editor = dynamic_cast<AutoSampleGeneratorEditor*> (self->getActiveEditor()))
                    editor->loadFromProcessor();
        });
    }
}

