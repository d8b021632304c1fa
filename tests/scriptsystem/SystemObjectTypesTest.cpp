// The run-time object types of the system functions: the factory makes them once the
// catalogue is installed (as the application does at start-up), and a MIDI sequence
// steps through a file.
#include "ScriptOwnerHarness.h"
#include "scriptsystem/CurveComponentManager.h"
#include "scriptsystem/MidiSequence.h"

using namespace kvtest;

TEST (SystemObjects, TheFactoryMakesEachTypeName)
{
    TestScriptOwner rackspaceOwner (ScriptOwnerKind::rackspace);
    auto& engine = rackspaceOwner.getRuntimeEngine();
    ASSERT_TRUE (engine.loadCompiledScript ("<KVScript Version=\"1\" CodeSize=\"0\" DataSize=\"0\"/>"));

    EXPECT_EQ (engine.getObjectTypeNames(), juce::StringArray ({ "AutoSustainer", "ChordRecognizer", "CurveComponent",
        "ExternalApplication", "ExternalWidget", "MidiSequence", "MultiChannelNoteTracker", "NoteMapper", "NoteTracker",
        "OSCMessage", "ThresholdDetector" }));

    std::unique_ptr<KVSRTBaseObject> curve (engine.createObject ("CurveComponent")), sequence (engine.createObject ("MidiSequence"));
    EXPECT_NE (dynamic_cast<CurveComponentManager*> (curve.get()), nullptr);
    EXPECT_NE (dynamic_cast<MidiSequence*> (sequence.get()), nullptr);
}

TEST (SystemObjects, MidiSequencesStepWithoutOverflow)
{
    // A file of one track with a resolution of 480 ticks per quarter note.
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 480);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (track);
    const auto path = juce::File::createTempFile (".mid");
    {
        juce::FileOutputStream out (path);
        ASSERT_TRUE (file.writeTo (out));
    }

    MidiSequence sequence;
    EXPECT_EQ (sequence.describe(), "MidiSequence");
    EXPECT_EQ (static_cast<ManualMidiSequenceHelper&> (sequence).describe(), "MidiSequence");
    EXPECT_EQ (sequence.stepSize, 1);
    EXPECT_EQ (sequence.stepPosition, INT_MAX);
    EXPECT_LT (sequence.model.loadMidiFile ("/no/such/file.mid"), 0);
    EXPECT_EQ (sequence.model.loadMidiFile (path.getFullPathName()), 1);
    sequence.model.setQuantization (4);
    sequence.stepSize = sequence.model.quantStep;

    // After a reset the position is the largest 32-bit value; the next steps go past
    // it without signed overflow, one grid step each.
    sequence.reset();
    sequence.step();
    EXPECT_EQ ((std::uint32_t) sequence.stepPosition, (std::uint32_t) INT_MAX + 120u);
    EXPECT_EQ (sequence.model.nextDueTick, 120u);
    sequence.step();
    EXPECT_EQ (sequence.model.nextDueTick, 240u);

    path.deleteFile();
}
