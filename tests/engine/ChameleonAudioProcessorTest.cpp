// The placeholder of a missing plug-in: audio and MIDI through, its one inert
// parameter, the layout it takes from a stored PROCESSORLAYOUT, and its editor (with a
// screenshot).
#include "EngineTestEnvironment.h"
#include "engine/ChameleonAudioProcessor.h"
#include "engine/ChameleonEditor.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

namespace
{
    // The name and manufacturer come back in the editor's label and link items, and the channel
    // counts set the layout when no stored one is given.
    juce::PluginDescription missing (int ins, int outs)
    {
        juce::PluginDescription d;
        d.name = "Gone";
        d.manufacturerName = "Nobody";
        d.pluginFormatName = "VST";
        d.fileOrIdentifier = "/nonexistent/Gone.so";
        d.numInputChannels = ins;
        d.numOutputChannels = outs;
        return d;
    }

    /** Channel c carries the constant c + 1. */
    juce::AudioBuffer<float> numbered (int channels, int samples)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        // No channel holds zero, so a silenced channel can be told from one passed through, and
        // swapped channels would show as well.
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), (float) (c + 1), samples);
        return buffer;
    }
}

TEST (Placeholder, PassesAudioOnSharedChannelsSilencesTheRestAndPassesMidi)
{
    struct Case { int ins, outs; std::vector<float> expected; };
    // Each expected list has as many entries as the larger of the two counts. With 1 in and 3 out,
    // channel 0 is shared and keeps 1, while channels 1 and 2 start at 2 and 3 and must end at 0.
    const Case cases[] = {
        { 2, 2, { 1.0f, 2.0f } },            // a stereo effect passes through
        { 0, 2, { 0.0f, 0.0f } },            // an instrument is silent
        { 1, 3, { 1.0f, 0.0f, 0.0f } },
    };

    for (auto& c : cases)
    {
        ChameleonAudioProcessor block (missing (c.ins, c.outs), false);
        // Processing happens in place, so one buffer has to hold the inputs and the outputs,
        // whichever are more.
        const int channels = juce::jmax (c.ins, c.outs);
        auto buffer = numbered (channels, 64);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 99), 5);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 20), 9);
        block.processBlock (buffer, midi);

        for (int ch = 0; ch < channels; ++ch)
            EXPECT_EQ (buffer.getSample (ch, 40), c.expected[(size_t) ch]) << c.ins << "/" << c.outs << " channel " << ch;

        // This must stop the test on a wrong count, because the lines below dereference the first
        // event. Events are ordered by sample position, so the note at 5 comes before the
        // controller at 9.
        ASSERT_EQ (midi.getNumEvents(), 2);
        EXPECT_EQ ((*midi.begin()).getMessage().getNoteNumber(), 60);
        EXPECT_EQ ((*midi.begin()).samplePosition, 5);
    }
}

TEST (Placeholder, HasOneInertParameterAndKeepsStateUntouched)
{
    ChameleonAudioProcessor block (missing (2, 2), true);
    // A fatal check, since the next line takes element 0.
    ASSERT_EQ (block.getParameters().size(), 1);
    auto& p = *block.getParameters()[0];
    EXPECT_EQ (p.getName (64), "Parameter 0");
    // The parameter accepts the call but drops the value: 0.8 goes in and 0 is still read back.
    p.setValueNotifyingHost (0.8f);
    EXPECT_EQ (p.getValue(), 0.0f);
    EXPECT_EQ (p.getText (0.5f, 64), "");

    juce::MemoryBlock state;
    block.getStateInformation (state);
    EXPECT_EQ (state.getSize(), 0u);

    // The zero bytes and 0xff show that state is kept as raw bytes with a length; handling it as a
    // C string would end at the first byte.
    const char bytes[] = { 0, 1, 2, 'x', (char) 0xff };
    block.setStateInformation (bytes, 5);
    block.getStateInformation (state);
    EXPECT_EQ (state, juce::MemoryBlock (bytes, 5));
    EXPECT_EQ (block.getName(), "Gone");
    EXPECT_TRUE (block.acceptsMidi() && block.producesMidi());
    EXPECT_TRUE (block.bypassable);
}

TEST (Placeholder, TakesTheStoredLayoutOrTheDescriptionsCounts)
{
    // The layout has one stereo input bus and two stereo output buses, 2 in and 4 out. The
    // description below says 2 and 2, so a count of 4 outputs can only come from this element.
    auto element = juce::XmlDocument::parse ("<PROCESSOR><PROCESSORLAYOUT><BUSINPUTS><PROCESSORBUS index=\"0\" layout=\"L R\"/></BUSINPUTS>"
                                             "<BUSOUTPUTS><PROCESSORBUS index=\"0\" layout=\"L R\"/><PROCESSORBUS index=\"1\" layout=\"L R\"/>"
                                             "</BUSOUTPUTS></PROCESSORLAYOUT></PROCESSOR>");
    // The processor takes ownership of the element, which is null here afterwards.
    ChameleonAudioProcessor stored (missing (2, 2), false, std::move (element));
    EXPECT_TRUE (stored.hasSavedLayout());
    EXPECT_EQ (stored.getTotalNumInputChannels(), 2);
    EXPECT_EQ (stored.getTotalNumOutputChannels(), 4);
    EXPECT_EQ (stored.getBusCount (true), 1);
    EXPECT_EQ (stored.getBusCount (false), 2);
    // The stored bus carries no name, so the name expected is the description of its channel set.
    EXPECT_EQ (stored.getBus (false, 1)->getName(), juce::AudioChannelSet::stereo().getDescription());

    // Outputs beyond the inputs stay silent with the stored layout too.
    auto buffer = numbered (4, 32);
    juce::MidiBuffer midi;
    stored.processBlock (buffer, midi);
    // Channel 1 is within the two inputs and keeps its 2; channel 3 held 4 and is cleared.
    EXPECT_EQ (buffer.getSample (1, 3), 2.0f);
    EXPECT_EQ (buffer.getSample (3, 3), 0.0f);

    // With no element passed, the counts 1 and 6 come straight from the description.
    ChameleonAudioProcessor counted (missing (1, 6), false);
    EXPECT_FALSE (counted.hasSavedLayout());
    EXPECT_EQ (counted.getTotalNumInputChannels(), 1);
    EXPECT_EQ (counted.getTotalNumOutputChannels(), 6);
}

TEST (PlaceholderEditor, NamesThePlugInAndOffersItsPage)
{
    ChameleonAudioProcessor block (missing (2, 2), false);
    // The caller owns the editor. Being declared after the processor, it is destroyed first, which
    // JUCE requires because an editor refers to its processor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (block.createEditor());
    auto* chameleon = dynamic_cast<ChameleonEditor*> (editor.get());
    ASSERT_NE (chameleon, nullptr);
    EXPECT_EQ (editor->getWidth(), 480);
    EXPECT_EQ (editor->getHeight(), 320);
    EXPECT_FALSE (editor->isResizable());
    // The label text is compared down to its tabs: two after the first heading, one after the
    // second.
    EXPECT_EQ (chameleon->getInfoLabel().getText(), "Name: \t\tGone\nCompany: \tNobody");
    // The order of the items counts too, as string arrays are compared element by element.
    EXPECT_EQ (chameleon->getWebLinkItems(), juce::StringArray ({ "cmd=plugindev", "manufacturer=Nobody", "plugin=Gone" }));
    EXPECT_EQ (chameleon->getDeveloperButton().getBounds(), juce::Rectangle<int> (8, 168, 208, 24));

    const auto file = kvtest::saveScreenshot (*editor, "placeholder-editor");
    EXPECT_TRUE (file.existsAsFile());
    // The region checked lies in the upper left of the 480 by 320 editor, from x 20 to 84 and y 4
    // to 68; the existence of the file alone says nothing about what was drawn.
    EXPECT_TRUE (kvtest::showsDetail (kvtest::snapshotOf (*editor), { 20, 4, 64, 64 }));
}
