// The auto sustainers: what a sequence of keys plays and releases, the channel of
// the releases, the variants without somewhere to send, and the release when a
// scriptlet's sustainer goes.
#include "script/vm/RackspaceAutoSustainer.h"
#include "script/vm/ScriptletAutoSustainer.h"
#include "ScriptSystemDoubles.h"

#include <gtest/gtest.h>

using kvtest::TestScriptlet;

namespace
{
    // Velocity 100 is hex 64 and channel 1 is status 90, so on (60) appears in the expected lists
    // as "903c64".
    juce::MidiMessage on (int note, int channel = 1)   { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100); }
    juce::MidiMessage off (int note, int channel = 1)  { return juce::MidiMessage::noteOff (channel, note); }
}

TEST (AutoSustainer, SequencesOfKeys)
{
    struct Case
    {
        const char* what;
        std::vector<juce::MidiMessage> keys;
        juce::StringArray sent;
        // Set where the keys alone would leave the chord sounding and the case has to see its
        // releases.
        bool stopAtTheEnd = false;
    };

    // Releases are note-ons with velocity 0. In the third case the last message is off (64, 10),
    // so both notes end on channel 10 with status 99, although they started on channels 1 and 3.
    // In the second, key 60 is still down when 67 arrives, so nothing is released.
    const Case cases[] =
    {
        { "C E G released, then D: the chord goes before D sounds",
          { on (60), on (64), on (67), off (60), off (64), off (67), on (62) },
          { "903c64", "904064", "904364", "903c00", "904000", "904300", "903e64" } },
        { "a second key while one is held adds to the chord",
          { on (60), on (64), off (64), on (67) },
          { "903c64", "904064", "904364" } },
        { "the releases go on the channel of the last note message",
          { on (60, 1), on (64, 3), off (60, 1), off (64, 10) },
          { "903c64", "924064", "993c00", "994000" }, true },
        { "other messages are ignored",
          { juce::MidiMessage::controllerEvent (1, 64, 127), on (60), juce::MidiMessage::pitchWheel (1, 0) },
          { "903c64" } },
    };

    for (auto& c : cases)
    {
        TestScriptlet scriptlet;
        ScriptletAutoSustainer s (&scriptlet);

        for (auto& m : c.keys)
            s.processMidiMessage (m);

        if (c.stopAtTheEnd)
            s.releaseSustained();

        // Compared while the sustainer still exists: its destructor sends releases too, which
        // would otherwise add to the list.
        EXPECT_EQ (scriptlet.scheduled, c.sent) << c.what;
    }
}

TEST (AutoSustainer, StopReleasesAndAScriptletsSustainerReleasesAsItGoes)
{
    TestScriptlet scriptlet;

    {
        // The inner scope ends the sustainer's life before the scriptlet's, so what its destructor
        // sends can be checked below.
        ScriptletAutoSustainer s (&scriptlet);
        s.processMidiMessage (on (60, 4));
        s.releaseSustained();
        EXPECT_EQ (scriptlet.scheduled, (juce::StringArray { "933c64", "933c00" }));

        scriptlet.scheduled.clear();
        s.processMidiMessage (on (48, 4));
        s.processMidiMessage (off (48, 4));
        // Letting the key go leaves the note counted as sustained, which gives the destructor
        // something to release.
        EXPECT_EQ (s.sustained.getCount (48), 1);
    }

    EXPECT_EQ (scriptlet.scheduled, (juce::StringArray { "933064", "933000" }));

    // Without a block or a target nothing is sent and the notes stay sustained.
    ScriptletAutoSustainer unbound (nullptr);
    RackspaceAutoSustainer untargeted;
    EXPECT_EQ (untargeted.describe(), "AutoSustainer");
    EXPECT_EQ (unbound.describe(), "ScriptletAutoSustainer");

    for (AutoSustainer* s : { (AutoSustainer*) &unbound, (AutoSustainer*) &untargeted })
    {
        s->processMidiMessage (on (60));
        s->releaseSustained();
        // The count stays at 1 even after releaseSustained, since there was nowhere to send the
        // release.
        EXPECT_EQ (s->sustained.getCount (60), 1);
    }
}
