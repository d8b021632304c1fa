/*
 * Drives the wiring canvas against a real rackspace graph and checks that what it shows, connects,
 * pastes, scrolls and removes agrees with that graph. Apart from the segment geometry test, every
 * test builds a Wiring, which owns the engine environment and a view pointed at one rackspace.
 * Edits made directly on the rackspace reach the screen through updateComponents, while edits made
 * through the canvas are checked in the graph itself. Dialogs are answered by a scoped handler
 * instead of a user. The undo history, the WiringHost hooks and the open plug-in windows are
 * shared by the whole program, so they are cleared or put back before a test ends.
 */
#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/OptionKeys.h"
#include "base/UserFolders.h"
#include "engine/PluginPresetFiles.h"
#include "engine/GlobalRackspace.h"
#include "engine/IOAudioProcessor.h"
#include "engine/MidiDeviceBlock.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "engine/RackSpaceGraph.h"
#include "midi/MIDIMessageReceiverEditor.h"
#include "pluginwindows/BusArrangementComponent.h"
#include "pluginwindows/ConnectorComponent.h"
#include "pluginwindows/GraphEditorPanel.h"
#include "pluginwindows/PinComponent.h"
#include "pluginwindows/PluginWindow.h"
#include "pluginwindows/PluginWindowComponent.h"
#include "pluginwindows/PluginComponent.h"
#include "pluginwindows/WiringGeometry.h"
#include "pluginwindows/WiringHost.h"
#include "pluginwindows/WiringNodeRef.h"
#include "pluginwindows/WiringView.h"
#include "pluginwindows/WiringViewButtonPanel.h"
#include "ui/ApplicationUndoManager.h"

#include "../engine/EngineTestEnvironment.h"
#include "../ui/UiTestSupport.h"
#include "Screenshot.h"
#include "VstDescription.h"
#include "WidgetLookDoubles.h"
#include "QuietProcessor.h"

#include <gtest/gtest.h>
#include <algorithm>

namespace
{
    using Ids = std::vector<juce::uint32>;

    // A gig with one current rackspace shown in a wiring view of 1200 x 800.
    struct Wiring
    {
        // The channel count is passed for both of the environment's last two arguments, so the
        // audio input and output blocks are equally wide. The default gives them two pins each;
        // Wiring w (4) gives them the channels 2 and 3 that the insertion test needs.
        explicit Wiring (int channels = 2) : env (48000.0, 512, channels, channels)
        {
            kvtest::catalogueLookAndFeel();
            const int index = env.gig->addNewRackspace ("Wiring", false);
            // Pending messages are handled before the rackspace is fetched and shown, so the
            // canvas starts from a settled gig. Tests that add another rackspace and show it
            // follow the same order.
            env.deliverMessages();
            rackspace = env.gig->getRackspace (index);
            view.setSize (1200, 800);
            canvas().setRackSpace (rackspace);
        }

        ~Wiring()
        {
            // The canvas lets go of the rackspace while the gig that owns it still exists. The
            // undo history belongs to the application and not to this object, so steps left in it
            // would still be there for the next test, with node ids of a rackspace that is gone.
            canvas().setRackSpace (nullptr);
            clearApplicationUndoHistory();
        }

        GraphEditorPanel& canvas()   { return *view.getGraphPanel(); }
        RackSpace& r()               { return *rackspace; }

        // Adds a block and returns its node id, or 0 after a failed expectation, since a result of
        // 0 or less is raised to 0. Leaving both coordinates at 0 means "no position given": the
        // canvas then chooses the place itself, which the placement test relies on.
        juce::uint32 add (const juce::PluginDescription& d, double x = 0, double y = 0)
        {
            const int id = r().addPlugin (d);
            EXPECT_GT (id, 0) << d.name;

            // The position is stored before updateComponents makes the block's component, so the
            // component appears at its final place. One coordinate other than 0 is enough to count
            // as a position; x and y are fractions of the canvas, not pixels.
            if (x != 0 || y != 0)
                canvas().setNodePosition ((juce::uint32) id, x, y);

            canvas().updateComponents();
            return (juce::uint32) juce::jmax (0, id);
        }

        // Asks the graph and not the canvas, so the answer holds even when no connector component
        // has been made for the wire yet. Source and destination are not interchangeable: a wire
        // from s to d does not count as one from d to s.
        bool connected (juce::uint32 s, int sc, juce::uint32 d, int dc) const
        {
            return rackspace->getGraph()->isConnected ({ { RackSpace::NodeID (s), sc }, { RackSpace::NodeID (d), dc } });
        }

        // Counts the wires of the whole rackspace, MIDI ones included. Tests compare it with
        // absolute numbers, which works because a new rackspace starts without wires.
        int connectionCount() const   { return (int) rackspace->getGraph()->getConnections().size(); }

        // Replaces the selection instead of adding to it. Every id must already have a component,
        // because the lookup's result is used without a null check; after a change made directly
        // on the rackspace, updateComponents has to run first.
        void select (const Ids& ids)
        {
            canvas().deselectAllExcept (nullptr);

            for (auto id : ids)
                canvas().getComponentForPlugin (id)->setSelected (true);
        }

        // The order of these members matters. The view is built from env.context(), so env has to
        // come first, and since members are destroyed in reverse order the view is also gone
        // before the environment it refers to.
        kvtest::EngineTestEnvironment env;
        RackSpace* rackspace = nullptr;
        WiringView view { env.context() };
    };

    // An internal block with one audio channel on each side. Tests use it as the plain block and
    // wherever a missing channel 1 matters.
    juce::PluginDescription gain()     { return kvtest::internalDescription ("Gain Control (mono)"); }
    // These three load plug-ins from fixed paths, so they must be installed on the machine that
    // runs the tests. The EQ serves as the block with two inputs and two outputs, Kars as the one
    // with MIDI in and no audio input, and MVerb as the stereo effect it feeds.
    juce::PluginDescription stereo()   { return kvtest::vstDescription ("/usr/lib/vst/3BandEQ-vst.so"); }
    juce::PluginDescription synth()    { return kvtest::vstDescription ("/usr/lib/vst/Kars-vst.so"); }
    juce::PluginDescription reverb()   { return kvtest::vstDescription ("/usr/lib/vst/MVerb-vst.so"); }

    // The channel number that marks the MIDI pin of a block. It stands where an audio channel
    // index would in a connection, so a MIDI wire has this value at both ends.
    constexpr int midi = RackSpace::midiChannelIndex;
}

//==============================================================================
TEST (WiringGeometry, SegmentAgainstRectangleEdges)
{
    struct Case { double x1, y1, x2, y2; bool crosses; const char* what; };
    // The function is about the rectangle's edges, not its area: a segment from (20, 20) to (80,
    // 80) meets no edge and so counts as no crossing, while one that merely runs along x = 100
    // does count. The diagonal case satisfies x + y = 100, so it meets the edges exactly at the
    // corners (0, 100) and (100, 0).
    const Case cases[] = {
        { -10, 50, 110, 50, true,  "straight through" },
        { 50, -10, 50, 20, true,   "into the top edge" },
        { 20, 20, 80, 80, false,   "wholly inside" },
        { -10, -10, -5, 200, false, "wholly left" },
        { -10, 110, 110, -10, true, "diagonal through" },
        { 100, -5, 100, 5, true,   "touching the right edge" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (segmentIntersectsRectangle (c.x1, c.y1, c.x2, c.y2, 0, 0, 100, 100), c.crosses) << c.what;
}

//==============================================================================
TEST (WiringCanvas, BlocksAndConnectorsFollowTheGraph)
{
    // Each change below is made on the rackspace and followed by updateComponents, which brings
    // the canvas into line: a new node gets a block, a new connection gets a connector, and both
    // vanish again when the graph loses them.
    Wiring w;
    EXPECT_TRUE (w.canvas().getInstructionLabel().isVisible()) << "a new rackspace shows the hint";
    EXPECT_NE (w.canvas().getComponentForPlugin (w.r().getState().getAudioInputNodeId()), nullptr);
    EXPECT_NE (w.canvas().getComponentForPlugin (w.r().getState().getAudioOutputNodeId()), nullptr);

    const auto a = w.add (stereo(), 0.3, 0.3);
    EXPECT_FALSE (w.canvas().getInstructionLabel().isVisible());
    auto* block = w.canvas().getComponentForPlugin (a);
    ASSERT_NE (block, nullptr);
    EXPECT_TRUE (block->isSelected()) << "a single new block is selected";
    // A stored position is the block's centre as a fraction of the 4096 pixel canvas. Here 0.3 *
    // 4096 = 1228.8, which the component's whole-pixel bounds round to 1229.
    EXPECT_EQ (block->getBounds().getCentre(), juce::Point<int> (juce::roundToInt (0.3 * 4096), juce::roundToInt (0.3 * 4096)));

    // Two audio input pins and two outputs; the MIDI pin sits right of the audio pins.
    EXPECT_EQ (block->getInputPinCount(), 2 + (block->getChildren().size() > 4 ? 1 : 0));

    // The connector is looked up by the same four numbers that made the connection: source node,
    // source channel, destination node, destination channel. A null result is how the canvas says
    // that it shows no such wire.
    ASSERT_TRUE (w.r().addConnection (w.r().getState().getAudioInputNodeId(), 0, a, 0));
    w.canvas().updateComponents();
    EXPECT_NE (w.canvas().getComponentForConnection ({ w.r().getState().getAudioInputNodeId(), 0, a, 0 }), nullptr);

    ASSERT_TRUE (w.r().removeConnection (w.r().getState().getAudioInputNodeId(), 0, a, 0));
    w.canvas().updateComponents();
    EXPECT_EQ (w.canvas().getComponentForConnection ({ w.r().getState().getAudioInputNodeId(), 0, a, 0 }), nullptr);

    ASSERT_TRUE (w.r().removePlugin (a, true));
    w.canvas().updateComponents();
    EXPECT_EQ (w.canvas().getComponentForPlugin (a), nullptr);
}

// A block added without a position goes under the last one, and falls back to the centre of the
// visible area when there is no room left below. Both rules are checked through getNodePosition,
// which reports fractions of the canvas.
TEST (WiringCanvas, NewBlocksArePlacedBelowTheLastOrInTheVisibleCentre)
{
    Wiring w;
    const auto first = w.add (gain(), 0.25, 0.5);
    // No coordinates are passed, so the canvas chooses. The last block's centre lies at 0.5 * 4096
    // = 2048, which puts this one's close to 2132 at the same x.
    const auto second = w.add (gain());
    double x = 0, y = 0;
    w.canvas().getNodePosition (second, x, y);
    EXPECT_DOUBLE_EQ (x, 0.25);
    EXPECT_NEAR ((y - 0.5) * 4096, 84.0, 0.01) << "just under 84 pixels below the last block";

    // Near the bottom of the canvas the next block goes to the visible centre.
    w.canvas().setNodePosition (first, 0.25, 0.99);
    // Both blocks are moved, so whichever of them the canvas takes as the last one is near the
    // bottom. 0.99 * 4096 is about 4055, and another 84 pixels would give 4139, past the canvas's
    // 4096.
    w.canvas().setNodePosition (second, 0.25, 0.99);
    const auto third = w.add (gain());
    w.canvas().getNodePosition (third, x, y);
    const auto visible = w.view.getVisibleCanvasArea();
    EXPECT_NEAR (x * 4096, visible.getCentreX(), 1.0);
    EXPECT_NEAR (y * 4096, visible.getCentreY(), 1.0);

    // Stored positions outside 0..1 read as clamped values.
    w.r().getGraph()->getNodeForId (RackSpace::NodeID (third))->properties.set ("x", 7.5);
    // The property was written straight into the node, past setNodePosition, so the clamp seen
    // here belongs to the read: 7.5 comes back as 1.0.
    w.canvas().getNodePosition (third, x, y);
    EXPECT_DOUBLE_EQ (x, 1.0);
}

// The pin limit is a wish, not a hard cut. A channel with a wire on it stays visible whatever the
// limit says, so a user can never lose sight of an existing connection.
TEST (WiringCanvas, VisiblePinsNeverHideAConnectedChannel)
{
    Wiring w;
    w.env.options.setValue ("maxChannelsDisplay", 1);
    const auto a = w.add (stereo(), 0.2, 0.2);
    const auto b = w.add (stereo(), 0.2, 0.4);
    auto* block = w.canvas().getComponentForPlugin (a);
    EXPECT_EQ (block->getMaxInputPins(), PluginComponent::maxPins);
    EXPECT_EQ (block->getVisibleInputPinCount(), 32) << "unlimited shows the option's 32 (1 counts as 32)";

    block->setMaxInputPins (1);
    // The limit is kept as a property of the graph node and not just in the component, so it does
    // not depend on the component staying alive.
    EXPECT_EQ ((int) w.r().getGraph()->getNodeForId (RackSpace::NodeID (a))->properties["MaxInputPins"], 1);
    EXPECT_EQ (block->getVisibleInputPinCount(), 1);
    ASSERT_TRUE (w.r().addConnection (b, 1, a, 1));
    // The limit is 1, which alone would show channel 0. The wire ends at channel 1, so the count
    // has to reach 1 + 1 = 2.
    EXPECT_EQ (block->getVisibleInputPinCount(), 2) << "connected channel 1 stays visible";

    // Limits outside the range are pulled to its ends instead of being refused: 0 becomes 1, and
    // 1000 becomes maxPins, which stands for "no limit".
    block->setMaxInputPins (0);
    EXPECT_EQ (block->getMaxInputPins(), 1);
    block->setMaxInputPins (1000);
    EXPECT_EQ (block->getMaxInputPins(), PluginComponent::maxPins);
}

// The dialog asks for an input and an output limit at once, and each is judged by itself: the
// input limit is taken over although the output limit is refused because of a connected channel.
TEST (WiringCanvas, RestrictingPinsIsRefusedForAConnectedChannel)
{
    Wiring w;
    const auto splitter = w.add (kvtest::vstDescription ("/usr/lib/vst/3BandSplitter-vst.so"), 0.2, 0.2);
    const auto eq = w.add (stereo(), 0.2, 0.4);
    auto* block = w.canvas().getComponentForPlugin (splitter);
    ASSERT_NE (block, nullptr);
    ASSERT_GE (w.r().getProcessorForNode (splitter)->getTotalNumOutputChannels(), 4);
    // Channels count from 0, so this wire uses the splitter's fourth output. The limit of 3 typed
    // in below would leave channels 0 to 2 and hide it.
    ASSERT_TRUE (w.r().addConnection (splitter, 3, eq, 1));

    juce::StringArray messages;
    DialogService::ScopedHandler answer ([&] (DialogService::Request& request)
    {
        // One handler serves two kinds of box. The form for the limits is recognised by having a
        // text field; a request without one is taken as a notice, and its message is recorded for
        // the comparison at the end.
        if (auto* in = request.findField (DialogService::Field::Kind::text, 0))
        {
            request.findField (DialogService::Field::Kind::toggle, 0)->state = false;
            in->text = "2";
            request.findField (DialogService::Field::Kind::text, 1)->text = "3";
        }
        else
        {
            messages.add (request.message);
        }
        return 0;
    });

    // The call returns after its boxes have been answered, so the results can be read at once. The
    // refused output limit stays where it was, at maxPins, and the notice names the number the
    // user typed, 3, not the index of the channel in the way.
    block->changeVisiblePins();
    EXPECT_EQ (block->getMaxInputPins(), 2);
    EXPECT_EQ (block->getMaxOutputPins(), PluginComponent::maxPins) << "output 3 is connected";
    EXPECT_EQ (messages.joinIntoString ("|"), "Channels beyond output channel 3 are connected.");
}

// When a limit hides some channels, the block carries a strip on its right edge that explains
// itself on hover and opens the visible pins dialog on a click. It goes away as soon as all
// channels are shown again.
TEST (WiringCanvas, HiddenChannelsShowAStripThatAsksForTheVisiblePins)
{
    Wiring w;
    const auto splitter = w.add (kvtest::vstDescription ("/usr/lib/vst/3BandSplitter-vst.so"), 0.3, 0.3);
    auto* block = w.canvas().getComponentForPlugin (splitter);
    ASSERT_NE (block, nullptr);
    ASSERT_GE (w.r().getProcessorForNode (splitter)->getTotalNumOutputChannels(), 4);

    // Looks the strip up by its component name each time, because update may replace the children.
    // It reads the variable block by reference, so it follows when block is fetched again after
    // the click.
    const auto strip = [&]() -> juce::Component*
    {
        for (auto* child : block->getChildren())
            if (child->getName() == "moreChannels")
                return child;
        return nullptr;
    };

    EXPECT_EQ (strip(), nullptr) << "every channel shown";

    block->setMaxOutputPins (2);
    // Setting the limit does not by itself put the strip in place for the check; the forced update
    // lays the block out again and reports true.
    ASSERT_TRUE (block->update (true));
    auto* more = strip();
    ASSERT_NE (more, nullptr);
    // The strip is 16 pixels wide, ends at the block's right edge and covers its full height.
    EXPECT_EQ (more->getBounds(), juce::Rectangle<int> (block->getWidth() - 16, 0, 16, block->getHeight()));
    EXPECT_TRUE (block->hitTest (block->getWidth() - 2, 1)) << "the strip takes clicks on the block's edge";
    kvtest::saveScreenshot (w.view, "wiring-more-channels-strip");

    // Hovering explains it; a click asks for the visible pins.
    more->mouseEnter (uitest::mouseAt (*more, { 4.0f, 20.0f }));
    EXPECT_EQ (w.canvas().getHintBubble().getText(), "This plugin has more audio channels. Click to adjust visibility.");
    more->mouseExit (uitest::mouseAt (*more, { 4.0f, 20.0f }));

    int asked = 0;
    {
        // The handler lives in its own scope so that it covers exactly the click. The dialog opens
        // and is answered inside mouseDown, so the counter can be read directly afterwards.
        DialogService::ScopedHandler answer ([&] (DialogService::Request& request)
        {
            if (auto* in = request.findField (DialogService::Field::Kind::text, 0))
            {
                ++asked;
                request.findField (DialogService::Field::Kind::toggle, 0)->state = false;
                // The input field gets its current value back, so only the output limit changes.
                // Typing 256 takes the block back to maxPins, its unlimited state.
                in->text = juce::String (block->getMaxInputPins());
                request.findField (DialogService::Field::Kind::text, 1)->text = "256";
            }
            return 0;
        });
        more->mouseDown (uitest::mouseAt (*more, { 4.0f, 20.0f }, juce::ModifierKeys::leftButtonModifier));
    }
    EXPECT_EQ (asked, 1);
    // The block is asked for again instead of using the old pointer, since changing the pins may
    // give the node a new component.
    block = w.canvas().getComponentForPlugin (splitter);
    ASSERT_NE (block, nullptr);
    EXPECT_EQ (block->getMaxOutputPins(), PluginComponent::maxPins);
    EXPECT_EQ (strip(), nullptr) << "all channels shown again";
}

// A pin's label comes from three sources: a fixed text for MIDI, the plug-in's own channel name
// for its audio pins, and the device channel for the audio input and output blocks, with a mark on
// channels that exist only virtually.
TEST (WiringCanvas, PinsAreNamedAfterTheirChannelsAndVirtualOnesAreMarked)
{
    Wiring w;
    // The count is raised after the fixture has already made its rackspace. That rackspace
    // therefore keeps its two output channels, and a rackspace made later in this test gets a
    // third.
    w.env.context().state().virtualOutputChannels = 1;
    const auto eq = w.add (stereo(), 0.3, 0.3);
    w.canvas().updateComponents();

    // Returns the block's pins in child order, or an empty list if the node has no block. The
    // forced update comes first so that the pins match the current channels, and the cast leaves
    // out children that are not pins.
    const auto pinsOf = [&] (juce::uint32 node)
    {
        std::vector<PinComponent*> pins;
        if (auto* block = w.canvas().getComponentForPlugin (node))
        {
            block->update (true);
            for (auto* child : block->getChildren())
                if (auto* pin = dynamic_cast<PinComponent*> (child))
                    pins.push_back (pin);
        }
        return pins;
    };

    // A plug-in's pins: its own channel names, told apart from the MIDI pins.
    auto& processor = *w.r().getProcessorForNode (eq);
    for (auto* pin : pinsOf (eq))
    {
        SCOPED_TRACE (pin->getLabel().toStdString());

        if (pin->getChannel() == midi)
        {
            EXPECT_EQ (pin->getLabel(), pin->isInputPin() ? "MIDI Input" : "MIDI Output");
            continue;
        }

        // JUCE marks the channel name getters as deprecated, so the warning is switched off for
        // just these two calls.
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        const auto name = (pin->isInputPin() ? processor.getInputChannelName (pin->getChannel())
                                             : processor.getOutputChannelName (pin->getChannel())).trim();
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
        const auto word = pin->isInputPin() ? "input" : "output";
        // The expected label says the direction exactly once. An empty name on channel 0 gives
        // "Input 1"; a name that already contains the word, such as "Input 1", becomes "Audio:
        // Input 1"; a name like "Left" becomes "Audio In: Left". Outputs follow the same pattern
        // with their own words.
        const auto expected = name.isEmpty() ? juce::String (pin->isInputPin() ? "Input " : "Output ") + juce::String (pin->getChannel() + 1)
                            : name.containsIgnoreCase (word) ? "Audio: " + name
                            : (pin->isInputPin() ? "Audio In: " : "Audio Out: ") + name;
        EXPECT_EQ (pin->getLabel(), expected);
    }

    // The audio output block names the device's channels. This rackspace's block was
    // made before the virtual channel was counted: it holds the device's two, and
    // neither is virtual.
    const auto out = pinsOf (w.r().getState().getAudioOutputNodeId());
    // The size is asserted, not merely expected, because the lines after it index into the list.
    ASSERT_EQ (out.size(), 2u);
    EXPECT_TRUE (out[0]->getLabel().startsWith ("Channel 1")) << out[0]->getLabel();
    EXPECT_TRUE (out[1]->getLabel().startsWith ("Channel 2")) << out[1]->getLabel();
    for (auto* pin : out)
        EXPECT_FALSE (pin->getLabel().endsWith ("(Virtual)")) << pin->getLabel() << ": a channel of the device";

    const auto in = pinsOf (w.r().getState().getAudioInputNodeId());
    ASSERT_EQ (in.size(), 2u);
    EXPECT_TRUE (in[1]->getLabel().startsWith ("Channel 2")) << in[1]->getLabel();
    EXPECT_FALSE (in[1]->getLabel().endsWith ("(Virtual)")) << "no virtual inputs";

    // A rackspace made now has the third, virtual channel: only its pin is marked.
    auto* wide = w.env.gig->getRackspace (w.env.gig->addNewRackspace ("Wide", false));
    // The new rackspace's queued work is handled before it is shown, as in the fixture. Its output
    // block then has 2 device channels + 1 virtual one = 3 pins, and the virtual one comes last.
    w.env.deliverMessages();
    ASSERT_NE (wide, nullptr);
    w.canvas().setRackSpace (wide);
    const auto wideOut = pinsOf (wide->getState().getAudioOutputNodeId());
    ASSERT_EQ (wideOut.size(), 3u);
    EXPECT_FALSE (wideOut[1]->getLabel().endsWith ("(Virtual)")) << wideOut[1]->getLabel();
    EXPECT_TRUE (wideOut[2]->getLabel().endsWith (" (Virtual)")) << wideOut[2]->getLabel();
    w.canvas().setRackSpace (w.rackspace);
    w.env.context().state().virtualOutputChannels = 0;
}

//==============================================================================
TEST (WiringConnections, TheGraphTakesOnlyValidConnections)
{
    Wiring w;
    const auto k = w.add (synth(), 0.2, 0.2);
    const auto v = w.add (reverb(), 0.2, 0.4);
    const auto midiIn = w.r().getState().getOmniMidiInNodeId();
    ASSERT_NE (midiIn, 0u);

    struct Case { WiringConnector c; bool accepted; const char* what; };
    // The order of the rows matters, because accepted wires stay in the graph. The duplicate row
    // is refused just because the row before it was accepted, and the later rows fail for their
    // own reason, not for a wire that is already there.
    const Case cases[] = {
        { { midiIn, midi, k, midi }, true,  "MIDI out to MIDI in" },
        { { midiIn, midi, v, 0 },    false, "MIDI out to an audio input" },
        { { k, 0, v, midi },         false, "audio out to a MIDI input" },
        { { k, 0, k, 0 },            false, "a block to itself" },
        { { k, 0, v, 0 },            true,  "audio to audio" },
        { { k, 0, v, 0 },            false, "the same connection again" },
        { { k, 99, v, 0 },           false, "a channel the source does not have" },
        { { k, -1, v, 0 },           false, "a negative channel" },
        { { k, 0, 9999, 0 },         false, "a node that does not exist" },
    };

    // The second argument is the Shift state. With false the canvas tries the one wire alone, so
    // its result tells directly whether that wire was accepted.
    for (const auto& c : cases)
        EXPECT_EQ (w.canvas().connectWithPartner (c.c, false), c.accepted) << c.what;
}

// With the partner flag set, one wire brings along its neighbour in the stereo pair: 0 goes with 1
// and 1 with 0. If the source has one channel, that channel feeds both sides of the destination.
TEST (WiringConnections, ShiftJoinsTheStereoPartner)
{
    Wiring w;
    const auto a = w.add (stereo(), 0.2, 0.2);
    const auto b = w.add (stereo(), 0.2, 0.4);
    const auto mono = w.add (gain(), 0.4, 0.2);

    // src to dst is the wire asked for; partnerSrc and partnerDst are the channels of the second
    // wire that should appear with it. In the mono row that is channel 0 to 1, because a mono
    // source has no channel 1.
    struct Case { juce::uint32 src; int sc; juce::uint32 dst; int dc; int partnerSrc; int partnerDst; const char* what; };
    const Case cases[] = {
        { a, 0, b, 0, 1, 1, "stereo from 0" },
        { a, 1, b, 1, 0, 0, "stereo from 1" },
        { mono, 0, b, 0, 0, 1, "mono source feeds both" },
    };

    for (const auto& c : cases)
    {
        // Every wire of this table ends at b, so clearing b empties the graph and the count of 2
        // below is exactly the wire and its partner.
        w.r().removeAllConnectionsOfNode (b);
        EXPECT_TRUE (w.canvas().connectWithPartner ({ c.src, c.sc, c.dst, c.dc }, true)) << c.what;
        EXPECT_TRUE (w.connected (c.src, c.partnerSrc, c.dst, c.partnerDst)) << c.what;
        EXPECT_EQ (w.connectionCount(), 2) << c.what;
    }

    // MIDI has no partner.
    w.r().removeAllConnectionsOfNode (b);
    const auto k = w.add (synth(), 0.6, 0.2);
    EXPECT_TRUE (w.canvas().connectWithPartner ({ w.r().getState().getOmniMidiInNodeId(), midi, k, midi }, true));
    EXPECT_EQ (w.connectionCount(), 1);
}

// A wire dragged from a pin and let go over another connects the stereo partner too when
// Shift was held at the release, also when the key is up by the time the release is
// handled: here no key is down at all.
TEST (WiringConnections, ShiftHeldAtTheReleaseOfADragConnectsThePartner)
{
    Wiring w;
    const auto a = w.add (stereo(), 0.2, 0.2);
    const auto b = w.add (stereo(), 0.2, 0.5);

    // Finds the channel 0 pin of a block on the wanted side and gives its centre in canvas
    // coordinates, the ones the drag calls below are made in. If there is no such pin, the
    // expectation fails and the origin is returned, so the test carries on without touching a null
    // pointer.
    auto centreOfPin = [&] (juce::uint32 node, bool input)
    {
        // Pins are children of their blocks, so the search goes down through the component tree.
        // It is a std::function because a lambda needs a name it can call itself by.
        std::function<PinComponent* (juce::Component&)> find = [&] (juce::Component& parent) -> PinComponent*
        {
            for (auto* child : parent.getChildren())
            {
                if (auto* pin = dynamic_cast<PinComponent*> (child);
                    pin != nullptr && pin->getNodeId() == node && pin->isInputPin() == input && pin->getChannel() == 0)
                    return pin;
                if (auto* inner = find (*child))
                    return inner;
            }
            return nullptr;
        };
        auto* pin = find (w.canvas());
        EXPECT_NE (pin, nullptr);
        return pin == nullptr ? juce::Point<float>() : w.canvas().getLocalPoint (pin, pin->getLocalBounds().getCentre()).toFloat();
    };

    struct Case { juce::ModifierKeys mods; int wires; const char* what; };
    const Case cases[] = {
        { juce::ModifierKeys::shiftModifier, 2, "Shift at the release: the partner too" },
        { {}, 1, "no Shift: the one wire" },
    };

    for (const auto& c : cases)
    {
        // The first round leaves wires behind, so each round starts by clearing them. Otherwise
        // the round without Shift would count the partner wire of the round before.
        w.r().removeAllConnectionsOfNode (b);
        const auto from = centreOfPin (a, false), to = centreOfPin (b, true);
        auto& canvas = w.canvas();
        // The drag starts at output 0 of a with no destination yet, which is what the two zeros
        // after the source stand for. The rest follows the order of a real gesture: start, move
        // over the target pin, release.
        canvas.beginConnectorDrag (a, 0, 0, 0, uitest::mouseAt (canvas, from, juce::ModifierKeys::leftButtonModifier, from));
        canvas.dragConnector (uitest::mouseAt (canvas, to, juce::ModifierKeys::leftButtonModifier, from, true));
        // Shift is present in this release event alone, not in the start or the move, and no real
        // key is down. The partner wire can therefore come only from the modifiers the event
        // carries, not from the keyboard's state.
        canvas.endDraggingConnector (uitest::mouseAt (canvas, to, c.mods.withFlags (juce::ModifierKeys::leftButtonModifier), from, true));
        EXPECT_EQ (w.connectionCount(), c.wires) << c.what;
        EXPECT_TRUE (w.connected (a, 0, b, 0)) << c.what;
    }
    kvtest::pump (50);   // the dragged wire is deleted on the message thread
}

TEST (WiringConnections, RemovalIsUndoneAndRedone)
{
    Wiring w;
    const auto a = w.add (stereo(), 0.2, 0.2);
    const WiringConnector c { w.r().getState().getAudioInputNodeId(), 1, a, 1 };
    ASSERT_TRUE (w.r().addConnection (c.sourceNode, c.sourceChannel, c.destinationNode, c.destinationChannel));

    // This is the one way of removing a wire that records an undo step. The alternation below
    // shows that the step can be walked in both directions more than once.
    w.canvas().removeConnectionWithUndo (c);
    EXPECT_FALSE (w.connected (c.sourceNode, 1, a, 1));
    undoLastAction();
    EXPECT_TRUE (w.connected (c.sourceNode, 1, a, 1)) << "undo puts the same four numbers back";
    redoLastAction();
    EXPECT_FALSE (w.connected (c.sourceNode, 1, a, 1)) << "redo removes it again";
    undoLastAction();
    EXPECT_TRUE (w.connected (c.sourceNode, 1, a, 1));

    // The canvas's redo keys, as X delivers them: Ctrl+Y as a lower-case 'y',
    // Ctrl+Shift+Z as an upper-case 'Z'.
    const juce::KeyPress redoKeys[] = { { 'y', juce::ModifierKeys::ctrlModifier, 0 },
                                        { 'Z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0 } };
    // Each round begins with the wire in place and one step to redo, which is the state the undo
    // above leaves. The undo at the end of the round restores it, so the second key is tested
    // under the same conditions as the first.
    for (const auto& key : redoKeys)
    {
        EXPECT_TRUE (w.canvas().keyPressed (key)) << key.getTextDescription();
        EXPECT_FALSE (w.connected (c.sourceNode, 1, a, 1)) << key.getTextDescription();
        undoLastAction();
        EXPECT_TRUE (w.connected (c.sourceNode, 1, a, 1));
    }
}

// With a wire and a block both selected, Delete takes the wire and spares the block. This keeps a
// user who points at a wire from losing the block that happened to be selected.
TEST (WiringConnections, DeleteKeyRemovesTheHoveredConnectionBeforeBlocks)
{
    Wiring w;
    const auto a = w.add (stereo(), 0.2, 0.2);
    ASSERT_TRUE (w.r().addConnection (w.r().getState().getAudioInputNodeId(), 0, a, 0));
    w.canvas().updateComponents();
    w.select ({ a });

    auto* connector = w.canvas().getComponentForConnection ({ w.r().getState().getAudioInputNodeId(), 0, a, 0 });
    ASSERT_NE (connector, nullptr);
    connector->setSelected (true);

    // The modifier makes it a different key: false tells JUCE that the key was not used here, and
    // nothing is removed.
    EXPECT_FALSE (w.canvas().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE (w.connected (w.r().getState().getAudioInputNodeId(), 0, a, 0)) << "Ctrl+Delete does nothing";

    EXPECT_TRUE (w.canvas().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_FALSE (w.connected (w.r().getState().getAudioInputNodeId(), 0, a, 0));
    EXPECT_NE (w.r().getGraph()->getNodeForId (RackSpace::NodeID (a)), nullptr) << "the block stays";
}

TEST (WiringConnections, BlocksThatAreConnectedAreDisconnectedByShiftDrop)
{
    Wiring w;
    const auto a = w.add (stereo(), 0.2, 0.2);
    const auto b = w.add (stereo(), 0.2, 0.4);
    auto* blockA = w.canvas().getComponentForPlugin (a);
    auto* blockB = w.canvas().getComponentForPlugin (b);

    // connectTo works as a toggle. Between two unconnected blocks it wires matching channels, here
    // 0 and 1; between connected ones it removes all the wires instead.
    blockA->connectTo (*blockB);
    EXPECT_TRUE (blockA->isConnectedTo (*blockB));
    EXPECT_EQ (w.connectionCount(), 2) << "two channels at most";

    // Called from the other end on purpose. The wires run from a to b, yet asking b to connect to
    // a finds them and clears them instead of adding wires back to a.
    blockB->connectTo (*blockA);
    EXPECT_EQ (w.connectionCount(), 0) << "connected either way: all connections between the two go";
}

TEST (WiringConnections, ShiftDragInsertsIntoAPathOrLiftsOut)
{
    // Four device channels are needed because the wire below runs from channel 3 to channel 2,
    // which a two-channel audio block does not have.
    Wiring w (4);
    const auto in = w.r().getState().getAudioInputNodeId(), out = w.r().getState().getAudioOutputNodeId();
    const auto eq = w.add (stereo(), 0.3, 0.3);
    const auto mono = w.add (gain(), 0.5, 0.3);

    // Channel 3 -> 2: the block takes input 2 mod 2 and gives output 3 mod 2.
    ASSERT_TRUE (w.r().addConnection (in, 3, out, 2));
    // The wire's destination channel chooses the block's input and its source channel the block's
    // output. For 3 -> 2 that is input 2 mod 2 = 0 and output 3 mod 2 = 1, so the path becomes in
    // 3 -> eq 0, eq 1 -> out 2, and the direct wire goes.
    EXPECT_TRUE (WiringNodeRef (eq, w.canvas()).insertIntoConnections ({ { in, 3, out, 2 } }));
    EXPECT_TRUE (w.connected (in, 3, eq, 0));
    EXPECT_TRUE (w.connected (eq, 1, out, 2));
    EXPECT_FALSE (w.connected (in, 3, out, 2));

    // All or nothing: the mono block has no output 1, so S -> D stays as it was.
    ASSERT_TRUE (w.r().addConnection (in, 1, out, 0));
    // The modulus is 2 even for a block with one channel. Wire 1 -> 0 asks for input 0, which
    // exists, and output 1, which does not, so the half that could be made must not be left behind
    // either.
    EXPECT_FALSE (WiringNodeRef (mono, w.canvas()).insertIntoConnections ({ { in, 1, out, 0 } }));
    EXPECT_TRUE (w.connected (in, 1, out, 0));
    EXPECT_FALSE (w.connected (in, 1, mono, 0));

    // Lifting the stereo block out joins each source to each destination of its channel.
    w.r().removeAllConnectionsOfNode (eq);
    // The EQ is wired straight through on both channels: in 0 -> eq 0 -> out 0 and in 1 -> eq 1 ->
    // out 1.
    for (int ch = 0; ch < 2; ++ch)
    {
        ASSERT_TRUE (w.r().addConnection (in, ch, eq, ch));
        ASSERT_TRUE (w.r().addConnection (eq, ch, out, ch));
    }
    // Lifting out is the reverse of inserting: each channel's source is joined to that channel's
    // destinations and the block loses all its wires. The block itself stays on the canvas.
    WiringNodeRef (eq, w.canvas()).bridgeAndDetach();
    EXPECT_TRUE (w.connected (in, 0, out, 0));
    EXPECT_TRUE (w.connected (in, 1, out, 1));
    int ofBlock = 0;
    w.r().getGraph()->forEachConnectionOfNode (eq, [&] (const RackSpace::Connection&) { ++ofBlock; return false; }, true, true);
    EXPECT_EQ (ofBlock, 0);
}

//==============================================================================
TEST (WiringSelection, RemovalKeepsTheAudioBlocksAndCentreUsesTheExtremes)
{
    Wiring w;
    const auto a = w.add (gain(), 100.0 / 4096, 0.1);
    const auto b = w.add (gain(), 120.0 / 4096, 0.2);
    const auto c = w.add (gain(), 400.0 / 4096, 0.3);
    w.select ({ a, b, c });

    // Blocks are lined up halfway between the two extreme centres, not at their average. With
    // centres at 100, 120 and 400 the line is at (100 + 400) / 2 = 250, while the average would be
    // about 207.
    w.canvas().centerSelectedBlocks (false);
    for (auto id : { a, b, c })
        EXPECT_EQ (w.canvas().getComponentForPlugin (id)->getBounds().getCentreX(), 250);

    w.canvas().distributeSelectedBlocks (false);
    double x, y;
    w.canvas().getNodePosition (b, x, y);
    // The outer blocks sit at 0.1 and 0.3, so their midpoint is 0.2, where b already is. The call
    // must leave it there to within a pixel of rounding.
    EXPECT_NEAR (y * 4096, 0.2 * 4096, 1.0) << "with three blocks only the middle moves, to the midpoint";

    bool warned = false;
    DialogService::ScopedHandler answer ([&] (DialogService::Request& request)
    {
        // The flag is kept once it is set, because the removal may show more than one box and a
        // later one with another title must not clear it.
        warned = warned || request.title == "Cannot remove some of the selected blocks";
        return 0;
    });

    // The audio input block is put into the selection on purpose, and b is left out. The removal
    // has to skip the first, warn about it, leave b alone and still remove the two ordinary
    // blocks.
    w.select ({ a, w.r().getState().getAudioInputNodeId(), c });
    w.canvas().removeSelectedBlocks (false);
    EXPECT_EQ (w.r().getGraph()->getNodeForId (RackSpace::NodeID (a)), nullptr);
    EXPECT_EQ (w.r().getGraph()->getNodeForId (RackSpace::NodeID (c)), nullptr);
    EXPECT_NE (w.r().getGraph()->getNodeForId (RackSpace::NodeID (b)), nullptr);
    EXPECT_NE (w.r().getGraph()->getNodeForId (RackSpace::NodeID (w.r().getState().getAudioInputNodeId())), nullptr);
    EXPECT_TRUE (warned);
}

//==============================================================================
TEST (BlockClipboard, TextCarriesBlocksAndTheirConnectionsAndPasteRemapsThem)
{
    // Follows a selection through the clipboard text and back: the copy writes blocks and wires
    // with their old ids, and the paste gives the blocks new ids and rewrites the wires between
    // them to match.
    Wiring w;
    const auto in = w.r().getState().getAudioInputNodeId();
    const auto a = w.add (stereo(), 0.2, 0.2);
    const auto b = w.add (stereo(), 0.2, 0.4);
    ASSERT_TRUE (w.r().addConnection (in, 0, a, 0));
    ASSERT_TRUE (w.r().addConnection (a, 0, b, 0));
    ASSERT_TRUE (w.r().addConnection (a, 1, b, 1));
    w.canvas().updateComponents();

    DialogService::ScopedHandler answer ([] (DialogService::Request&) { return 0; });
    w.select ({ a, b, in });
    juce::String text;
    EXPECT_EQ (w.canvas().copyBlocksAsXmlText (text), 2) << "the audio input block is never copied";

    auto root = juce::parseXML (text);
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_EQ (root->getTagName(), "ROZIDAVEDAR");
    int processors = 0, connections = 0;
    // The element's tag decides which of the two counters goes up. Anything that is not a
    // PROCESSOR counts as a connection, so an unexpected element would upset the count of 3.
    for (auto* e : root->getChildIterator())
        (e->getTagName() == "PROCESSOR" ? processors : connections)++;
    EXPECT_EQ (processors, 2);
    EXPECT_EQ (connections, 3) << "the input from the uncopied block is written too";

    const int nodesBefore = w.r().getGraph()->getNumNodes();
    // The point (-1, -1) lies outside the visible canvas, so the blocks are placed by an offset
    // from their old positions. The result lists the new ids in the order of the text, so
    // created[0] is the copy of a and created[1] the copy of b.
    const auto created = w.canvas().insertBlocksFromXml (root.get(), -1, -1);
    ASSERT_EQ (created.size(), 2);
    EXPECT_EQ (w.r().getGraph()->getNumNodes(), nodesBefore + 2);

    for (auto id : created)
        EXPECT_TRUE (id != a && id != b && id != in);

    EXPECT_TRUE (w.connected (created[0], 0, created[1], 0));
    EXPECT_TRUE (w.connected (created[0], 1, created[1], 1)) << "the stereo pair is re-made between the new ids";
    EXPECT_FALSE (w.connected (in, 0, created[0], 0)) << "wires to blocks outside the pasted set are dropped";
    EXPECT_TRUE (w.canvas().getComponentForPlugin (created[0])->isSelected());
    EXPECT_FALSE (w.canvas().getComponentForPlugin (a)->isSelected());
}

TEST (BlockClipboard, OffsetsGrowAfterACopyAndPointPastesKeepTheirMargins)
{
    Wiring w;
    const auto a = w.add (gain(), 0.5, 0.5);
    w.select ({ a });

    // Offset pastes: the mouse point lies outside the visible canvas.
    w.canvas().copySelectionToClipboard (false);
    juce::String text;
    w.canvas().copyBlocksAsXmlText (text);
    auto root = juce::parseXML (text);
    // The offset is a float widened to double, which is slightly less than 0.01. The exact
    // comparison at the end of the test would fail against a plain 0.01.
    const double step = (double) 0.01f;

    struct Case { int x, y; double expectX, expectY; const char* what; };
    // A copy sets the offset to one step and a paste adds a step before using it, so the first
    // paste lands at two steps and the second at three. A visible point is used as it is, here 600
    // / 4096, but a point close to the corner is moved in to at least 75 pixels from the left and
    // 30 from the top.
    const Case cases[] = {
        { -1, -1, 0.5 + 2 * step, 0.5 + 2 * step, "first offset paste" },
        { -1, -1, 0.5 + 3 * step, 0.5 + 3 * step, "second offset paste" },
        { 600, 400, 600.0 / 4096, 400.0 / 4096, "at a visible point" },
        { 5, 3, 75.0 / 4096, 30.0 / 4096, "margins at the top left corner" },
    };

    for (const auto& c : cases)
    {
        const auto created = w.canvas().insertBlocksFromXml (root.get(), c.x, c.y);
        ASSERT_EQ (created.size(), 1) << c.what;
        double x, y;
        w.canvas().getNodePosition (created[0], x, y);
        EXPECT_NEAR (x, c.expectX, 1e-9) << c.what;
        EXPECT_NEAR (y, c.expectY, 1e-9) << c.what;
    }

    // Near the right and bottom edges of a view scrolled there.
    w.view.setViewPosition ({ 4096 - 1200, 4096 - 800 });
    // The same margins hold at the far edges. 4080 lies beyond 4096 - 75 = 4021 and 4085 beyond
    // 4096 - 30 = 4066, so the block's centre is pulled back to (4021, 4066).
    const auto created = w.canvas().insertBlocksFromXml (root.get(), 4080, 4085);
    double x, y;
    w.canvas().getNodePosition (created[0], x, y);
    EXPECT_NEAR (x, 1.0 - 75.0 / 4096, 1e-9);
    EXPECT_NEAR (y, 1.0 - 30.0 / 4096, 1e-9);

    // A new copy resets the offset.
    w.canvas().copySelectionToClipboard (false);
    // The offset falls back to one step, not to zero, so that the next paste is again clear of the
    // original.
    EXPECT_DOUBLE_EQ (w.canvas().getPasteOffset(), step);
}

TEST (BlockClipboard, JunkAndForeignTextChangeNothing)
{
    // The texts go from empty to well-formed but wrong, and the last one claims the id of the
    // existing audio input block. None may replace that block or wire it to anything.
    Wiring w;
    const auto a = w.add (gain(), 0.3, 0.3);
    const int nodes = w.r().getGraph()->getNumNodes();
    const auto inId = w.r().getState().getAudioInputNodeId();

    const juce::String texts[] = {
        "",
        "no xml at all <<<",
        "<?xml version=\"1.0\"?><RACKSPACE><PROCESSOR id=\"1\"/></RACKSPACE>",
        "<ROZIDAVEDAR><WIDGET/></ROZIDAVEDAR>",
        // A block of the audio input kind carrying the id of the existing one.
        "<ROZIDAVEDAR><PROCESSOR id=\"" + juce::String (inId) + "\"><PLUGIN name=\"Audio Input\" format=\"Internal\"/></PROCESSOR>"
            "<CONNECTION srcID=\"" + juce::String (inId) + "\" srcChannel=\"0\" dstID=\"" + juce::String (a) + "\" dstChannel=\"0\"/></ROZIDAVEDAR>",
    };

    for (const auto& text : texts)
    {
        w.canvas().pasteFromText (text);
        // The node count is taken once before the loop, so this limit holds for all the texts
        // together: at most one extra node may be left after the last of them.
        EXPECT_LE (w.r().getGraph()->getNumNodes(), nodes + 1) << text;
        EXPECT_NE (w.r().getGraph()->getNodeForId (RackSpace::NodeID (inId)), nullptr) << text;
        // The graph's node and the rackspace state each refer to the audio input block. Comparing
        // the two shows that the paste did not slip another processor in under the same id.
        EXPECT_EQ (dynamic_cast<IOAudioProcessor*> (w.r().getProcessorForNode (inId)), w.r().getState().getAudioInputBlock()) << text;
        EXPECT_FALSE (w.connected (inId, 0, a, 0)) << text;

        // Each audio block found adds true, that is 1, to the sum. The result must stay 2, one
        // input and one output block, so a pasted second audio input would show up here.
        int ioBlocks = 0;
        w.r().forEachGraphNode ([&] (RackSpace::Node* n) { ioBlocks += dynamic_cast<IOAudioProcessor*> (n->getProcessor()) != nullptr; });
        EXPECT_EQ (ioBlocks, 2) << text;
    }
}

TEST (BlockClipboard, DuplicateLeavesTheClipboardAndLogsWhatItDid)
{
    Wiring w;
    juce::StringArray log;
    // The hook belongs to the application-wide host and writes into a local list by reference. It
    // has to be taken out before the list goes out of scope, which the last line of the test does.
    WiringHost::get().addLogMessage = [&] (const juce::String& s) { log.add (s); };
    const auto a = w.add (gain(), 0.3, 0.3);
    const auto b = w.add (gain(), 0.3, 0.5);
    const auto c = w.add (gain(), 0.3, 0.7);

    // A known text is put on the clipboard first, so that duplicating can be shown to leave it
    // alone. The copy further down is the opposite case and must overwrite it.
    juce::SystemClipboard::copyTextToClipboard ("kept text");
    w.select ({ a });
    w.canvas().duplicateSelection();
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "kept text");

    w.select ({ a, b, c });
    w.canvas().copySelectionToClipboard (false);
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().contains ("ROZIDAVEDAR"));

    // One entry per action, in the order they were done, with the singular for one block and the
    // plural for three. The selections before them add nothing to the log.
    EXPECT_EQ (log, juce::StringArray ({ "1 block duplicated", "3 blocks copied to the clipboard" }));
    WiringHost::get().addLogMessage = nullptr;
}

//==============================================================================
TEST (WiringZoom, ClampsKeepsThePointUnderThePointerAndIsKeptPerRackspace)
{
    Wiring w;
    // Requests outside the range are clamped: 2.0 becomes 1.0 and 0.1 becomes a third. The lower
    // limit is a float widened to double, hence the long decimal in place of 1.0 / 3.0.
    w.view.zoomAround (2.0, 0, 0);
    EXPECT_DOUBLE_EQ (w.view.getZoom(), 1.0);
    w.view.zoomAround (0.1, 0, 0);
    EXPECT_DOUBLE_EQ (w.view.getZoom(), 0.3333333432674408);

    w.view.zoomAround (1.0, 0, 0);
    w.view.setViewPosition ({ 1000, 1000 });
    // The canvas point under the viewport position (300, 200) is noted before the zoom and looked
    // up again after it. The view scrolls in whole pixels, and at zoom 0.5 one of them covers two
    // canvas pixels, so a difference of up to 2 is allowed.
    const auto under = w.canvas().getLocalPoint (&w.view.getViewport(), juce::Point<float> (300, 200));
    w.view.zoomAround (0.5, 300, 200);
    const auto after = w.canvas().getLocalPoint (&w.view.getViewport(), juce::Point<float> (300, 200));
    EXPECT_NEAR (after.x, under.x, 2.0);
    EXPECT_NEAR (after.y, under.y, 2.0);

    // Zoom and scroll position are written to the rackspace's settings as they change. That is
    // what lets the switch further down bring them back.
    EXPECT_DOUBLE_EQ (w.r().getSettings().zoomLevel, 0.5);
    EXPECT_EQ (w.r().getSettings().viewX, w.view.getViewPosition().x);
    EXPECT_EQ (w.r().getSettings().viewY, w.view.getViewPosition().y);

    w.view.zoomIn();
    // One step of zooming in adds a thirtieth, computed as a float: 0.5 becomes about 0.533.
    EXPECT_NEAR (w.view.getZoom(), 0.5 + (double) (1.0f / 30.0f), 1e-12);

    // Another rackspace keeps its own; coming back restores this one's.
    const double zoom = w.view.getZoom();
    const auto position = w.view.getViewPosition();
    const int other = w.env.gig->addNewRackspace ("Other", true);
    // A rackspace that has not been zoomed opens at 1.0, so the view does not carry the zoom over
    // from the one shown before.
    w.canvas().setRackSpace (w.env.gig->getRackspace (other));
    EXPECT_DOUBLE_EQ (w.view.getZoom(), 1.0);
    w.canvas().setRackSpace (w.rackspace);
    EXPECT_DOUBLE_EQ (w.view.getZoom(), zoom);
    EXPECT_EQ (w.view.getViewPosition(), position);
}

// Makes a second copy of one block that is fed by the same sources. The copy's outputs stay free,
// so what comes after the original does not suddenly receive two signals.
TEST (BlockClipboard, DuplicateWithInputsCopiesTheFeedsButNoOutputs)
{
    Wiring w;
    const auto left = w.add (stereo(), 0.2, 0.2);
    const auto right = w.add (gain(), 0.5, 0.2);
    const auto target = w.add (stereo(), 0.4, 0.5);
    const auto after = w.add (gain(), 0.4, 0.8);
    ASSERT_TRUE (w.r().addConnection (left, 0, target, 0));
    ASSERT_TRUE (w.r().addConnection (right, 0, target, 1));
    ASSERT_TRUE (w.r().addConnection (target, 0, after, 0));

    w.select ({ target, after });
    // Exactly one selected block is required. With two the call does nothing and returns 0, which
    // is no valid node id.
    EXPECT_EQ (w.canvas().duplicateWithInputs(), 0u) << "two blocks selected";

    juce::SystemClipboard::copyTextToClipboard ("kept text");
    w.select ({ target });
    const auto copy = w.canvas().duplicateWithInputs();
    ASSERT_NE (copy, 0u);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "kept text");

    EXPECT_TRUE (w.connected (left, 0, copy, 0));
    EXPECT_TRUE (w.connected (right, 0, copy, 1));
    EXPECT_FALSE (w.connected (copy, 0, after, 0)) << "outputs are not copied";
    // The three original wires plus the copy's two feeds make 5. A copied output wire would make
    // it 6.
    EXPECT_EQ (w.connectionCount(), 5);

    double x = 0, y = 0;
    w.canvas().getNodePosition (copy, x, y);
    // The copy moves to the right by 0.4 / 20 = 0.02, giving 0.42, which is about 82 pixels on the
    // canvas. Its height stays the same.
    EXPECT_DOUBLE_EQ (x, 0.4 / 20.0 + 0.4);
    EXPECT_DOUBLE_EQ (y, 0.5);
}

// The new plug-in takes over the node id of the old one, so wires, position and everything else
// that refers to the id stay valid. The component is rebuilt, so a pointer to it taken before the
// call must not be used afterwards.
TEST (WiringCanvas, ReplacingABlockKeepsItsWiresAndPlace)
{
    Wiring w;
    const auto source = w.add (synth(), 0.3, 0.2);
    const auto middle = w.add (stereo(), 0.3, 0.5);
    const auto out = w.r().getState().getAudioOutputNodeId();
    ASSERT_TRUE (w.r().addConnection (source, 0, middle, 0));
    ASSERT_TRUE (w.r().addConnection (middle, 0, out, 0));
    ASSERT_TRUE (w.r().addConnection (middle, 1, out, 1));

    ASSERT_TRUE (w.canvas().replaceBlock (middle, reverb()));
    auto* processor = w.r().getProcessorForNode (middle);
    ASSERT_NE (processor, nullptr);
    EXPECT_TRUE (processor->getName().containsIgnoreCase ("MVerb")) << processor->getName();
    // The source's wire survives because the replacement also has an input 0. Likewise its outputs
    // 0 and 1 take over the two wires to the audio output.
    EXPECT_TRUE (w.connected (source, 0, middle, 0));
    EXPECT_TRUE (w.connected (middle, 0, out, 0));
    EXPECT_TRUE (w.connected (middle, 1, out, 1));

    double x = 0, y = 0;
    w.canvas().getNodePosition (middle, x, y);
    EXPECT_DOUBLE_EQ (x, 0.3);
    EXPECT_DOUBLE_EQ (y, 0.5);
    EXPECT_NE (w.canvas().getComponentForPlugin (middle), nullptr) << "the block's component is made again";

    EXPECT_FALSE (w.canvas().replaceBlock (9999, reverb())) << "no such block";
}

TEST (WiringZoom, ScrollToBlockZoomsOutOnlyForABlockOutOfSight)
{
    Wiring w;
    w.view.setZoom (1.0);
    // At zoom 1.0 the view shows 1200 x 800 pixels of the canvas. This block's centre is at about
    // (123, 123) and so in sight, while the next one's at (2048, 2048) is far outside.
    const auto near = w.add (gain(), 0.03, 0.03);
    const auto far = w.add (gain(), 0.5, 0.5);
    w.view.setViewPosition ({ 0, 0 });

    const auto before = w.view.getZoom();
    w.view.scrollToBlock (9999);
    EXPECT_DOUBLE_EQ (w.view.getZoom(), before) << "unknown block";
    w.view.scrollToBlock (near);
    EXPECT_DOUBLE_EQ (w.view.getZoom(), before) << "inside the margin";

    w.view.scrollToBlock (far);
    const auto visible = w.view.getVisibleCanvasArea();
    // The exact zoom and scroll position are left open; what counts is that the block's centre has
    // come into sight.
    EXPECT_TRUE (visible.contains (w.canvas().getComponentForPlugin (far)->getBounds().getCentre()));
}

TEST (WiringZoom, FitAndSelectAllLeaveTheAudioBlocksAlone)
{
    Wiring w;
    const auto a = w.add (gain(), 0.1, 0.1);
    // The centre lies at about (1638, 1434), outside the 1200 x 800 pixels seen at full zoom. The
    // view has to change to bring it in, so the check below cannot pass by accident.
    const auto b = w.add (gain(), 0.4, 0.35);
    w.view.selectAllBlocks();
    EXPECT_FALSE (w.canvas().getComponentForPlugin (w.r().getState().getAudioInputNodeId())->isSelected());
    EXPECT_TRUE (w.canvas().getComponentForPlugin (a)->isSelected());

    w.view.zoomToSeeAll();
    const auto visible = w.view.getVisibleCanvasArea();
    EXPECT_TRUE (visible.contains (w.canvas().getComponentForPlugin (b)->getBounds().getCentre()));

    // Fitting works from the other side: instead of moving the view to the blocks it ends with the
    // view at the canvas's origin.
    w.view.fitBlocksToView();
    EXPECT_EQ (w.view.getViewPosition(), juce::Point<int> (0, 0));
}

//==============================================================================
TEST (WiringBubbles, ABlockShowsItsInformationWhenTheOptionIsOnAndAPinItsName)
{
    Wiring w;
    // This option is read from the application's own properties, which do not belong to the
    // fixture. The value is therefore removed at the end of the test, and later tests find the
    // default.
    auto& options = *getAppProperties().getPropertiesFile();
    const auto v = w.add (reverb(), 0.2, 0.1);
    auto* block = w.canvas().getComponentForPlugin (v);
    ASSERT_NE (block, nullptr);
    const auto& bubble = w.canvas().getHintBubble();

    // Both states are set explicitly, so the result does not depend on what the option was before.
    // The next mouseEnter must see the new value without the block being rebuilt.
    options.setValue (OptionKeys::showPluginInfoOnMouseOver, false);
    block->mouseEnter (uitest::mouseAt (*block, { 5.0f, 5.0f }));
    EXPECT_FALSE (bubble.isVisible());

    options.setValue (OptionKeys::showPluginInfoOnMouseOver, true);
    block->mouseEnter (uitest::mouseAt (*block, { 5.0f, 5.0f }));
    ASSERT_TRUE (bubble.isVisible());
    EXPECT_TRUE (bubble.getText().startsWith ("Name:\t MVerb")) << bubble.getText();
    EXPECT_TRUE (bubble.getText().contains ("\nFormat: VST\nLatency: 0 samples [0.0ms]")) << bubble.getText();
    EXPECT_GT (bubble.getBounds().getCentreX(), block->getRight()) << "a block in the canvas's left half has its bubble on its right";
    kvtest::saveScreenshot (w.view, "wiring-block-information-bubble");

    block->mouseExit (uitest::mouseAt (*block, { 5.0f, 5.0f }));
    EXPECT_FALSE (bubble.isVisible());

    PinComponent* pin = nullptr;
    // The loop does not stop at a match, so pin ends up as the last input pin among the children.
    // Any input pin would do for the check.
    for (auto* child : block->getChildren())
        if (auto* p = dynamic_cast<PinComponent*> (child); p != nullptr && p->isInputPin())
            pin = p;
    ASSERT_NE (pin, nullptr);
    pin->mouseEnter (uitest::mouseAt (*pin, { 2.0f, 2.0f }));
    ASSERT_TRUE (bubble.isVisible());
    EXPECT_EQ (bubble.getText(), pin->getName());
    // The bubble is placed in canvas coordinates but a pin's position is relative to its block, so
    // the block's y is added before the two are compared.
    EXPECT_LT (bubble.getBounds().getCentreY(), block->getY() + pin->getY()) << "an input pin's bubble is above it";
    pin->mouseExit (uitest::mouseAt (*pin, { 2.0f, 2.0f }));
    EXPECT_FALSE (bubble.isVisible());
    options.removeValue (OptionKeys::showPluginInfoOnMouseOver);
}

// This block shows its state as a picture: a disc with the channel it lets through, "3>5" when it
// also remaps, and a bar when it blocks everything. The caption and a few pixels are checked after
// each parameter change.
TEST (WiringCanvas, AChannelConstrainerIsADiscCaptionedWithItsChannels)
{
    Wiring w;
    const auto c = w.add (kvtest::internalDescription ("MIDI Channel Constrainer"), 0.3, 0.3);
    auto* block = w.canvas().getComponentForPlugin (c);
    auto* processor = w.r().getProcessorForNode (c);
    ASSERT_NE (block, nullptr);
    ASSERT_NE (processor, nullptr);
    EXPECT_TRUE (block->isChannelConstrainer());
    EXPECT_EQ (block->getWidth(), 42);
    EXPECT_EQ (block->getHeight(), 46);
    // A new block is selected, and its selected look could change the colours, so it is deselected
    // before any pixel is read.
    block->setSelected (false);

    const juce::Colour midiColour (0xffc1521d);
    // Draws the block afresh on every call, so a parameter change shows without waiting for a
    // repaint. The scale of 1.0 makes image pixels equal to component coordinates, with (21, 23)
    // as the centre of the 42 x 46 block.
    auto pixel = [&] (int x, int y) { return block->createComponentSnapshot (block->getLocalBounds(), true, 1.0f).getPixelAt (x, y); };

    // Parameters: 0 input, 1 output ((channel - 1) / 15), 2 block all, 3 remap, 4 OMNI.
    struct Step { int index; float value; const char* caption; };
    // The steps build on each other, since each changes one parameter and keeps the rest. A
    // channel is stored as (channel - 1) / 15, so 2 / 15 is channel 3 and 4 / 15 is channel 5; the
    // index -1 changes nothing and checks the new block as it is.
    const Step steps[] = {
        { -1, 0.0f,          "1" },     // a new block lets channel 1 through
        { 0, 2.0f / 15.0f,   "3" },     // remapping off: the output follows
        { 3, 1.0f,           "3" },
        { 1, 4.0f / 15.0f,   "3>5" },
        { 4, 1.0f,           "|>5" },
        { 0, 0.0f,           "1>5" },   // a channel ends OMNI; remapping stays on
        { 2, 1.0f,           "" },
    };

    for (const auto& step : steps)
    {
        if (step.index >= 0)
            processor->setParameter (step.index, step.value);
        EXPECT_EQ (block->getCaption(), step.caption) << step.index << " = " << step.value;
    }

    // Blocking all: a bar across the middle, nothing above it; open again: the disc.
    EXPECT_EQ (pixel (21, 23).getARGB(), midiColour.getARGB());
    // The pixel 11 above the centre is fully transparent while everything is blocked, because only
    // the bar is drawn. The same pixel takes the MIDI colour when the disc comes back.
    EXPECT_EQ (pixel (21, 12).getAlpha(), 0);
    processor->setParameter (2, 0.0f);
    EXPECT_EQ (pixel (21, 12).getARGB(), midiColour.getARGB()) << "the disc, above the caption";
    EXPECT_EQ (pixel (6, 23).getARGB(), midiColour.getARGB());

    // A handle widens it to the handle's width and the height of any block.
    ASSERT_TRUE (w.r().blockNames().setNodeHandleName (c, "keys"));
    w.canvas().updateComponents();
    // With a name to show, the fixed disc size no longer applies: the block gets the usual height
    // of 60, and its width follows the name.
    EXPECT_EQ (block->getHeight(), 60);
    EXPECT_GT (block->getWidth(), 62);

    // Any other block keeps its name as its caption.
    const auto g = w.add (gain(), 0.5, 0.5);
    EXPECT_FALSE (w.canvas().getComponentForPlugin (g)->isChannelConstrainer());
    EXPECT_EQ (w.canvas().getComponentForPlugin (g)->getCaption(), w.canvas().getComponentForPlugin (g)->getNodeName());
}

TEST (WiringScreenshots, StatesOfTheView)
{
    Wiring w;
    kvtest::saveScreenshot (w.view, "wiring-empty-rackspace");

    // All positions are small fractions, so that the blocks fit into the 1200 x 800 pixels seen at
    // full zoom. The largest x here is 0.2 * 4096, about 819, and the largest y is 0.18 * 4096,
    // about 737.
    const auto k = w.add (synth(), 0.08, 0.06);
    const auto v = w.add (reverb(), 0.12, 0.12);
    const auto g = w.add (gain(), 0.2, 0.09);
    w.canvas().setNodePosition (w.r().getState().getAudioOutputNodeId(), 0.1, 0.18);
    w.canvas().setNodePosition (w.r().getState().getAudioInputNodeId(), 0.15, 0.015);
    w.canvas().setNodePosition (w.r().getState().getOmniMidiInNodeId(), 0.05, 0.02);
    w.canvas().updateComponents();
    w.r().addConnection (w.r().getState().getOmniMidiInNodeId(), midi, k, midi);
    w.canvas().connectWithPartner ({ k, 0, v, 0 }, true);
    w.canvas().connectWithPartner ({ v, 0, w.r().getState().getAudioOutputNodeId(), 0 }, true);
    w.r().setPluginBypassed (g, true);
    w.canvas().updateComponents();
    // The blocks just added are selected by the canvas. Clearing the selection keeps the picture
    // to what it is meant to show: the wires and the bypassed block.
    w.canvas().deselectAllExcept (nullptr);
    kvtest::saveScreenshot (w.view, "wiring-wires-and-bypassed-block");

    // A loose wire over a highlighted pin.
    PinComponent* target = nullptr;
    for (auto* child : w.canvas().getComponentForPlugin (g)->getChildren())
        if (auto* pin = dynamic_cast<PinComponent*> (child); pin != nullptr && pin->isInputPin())
            target = pin;
    ASSERT_NE (target, nullptr);
    target->setHighlighted (true);
    // The test owns this connector and deletes it itself after the picture; its destructor takes
    // it off the canvas. It must be gone before the canvas is used for the later pictures.
    auto* loose = new ConnectorComponent (&w.canvas());
    w.canvas().addAndMakeVisible (loose);
    // A destination of node 0 means that this end hangs free. Its place is given separately: the
    // pin's centre is relative to the block, so adding the block's position turns it into a canvas
    // point.
    loose->setConnection ({ k, 1, 0, 0 });
    loose->setLooseEnd (w.canvas().getComponentForPlugin (g)->getPosition().toFloat() + target->getBounds().getCentre().toFloat());
    kvtest::saveScreenshot (w.view, "wiring-wire-over-highlighted-pin");
    delete loose;
    target->setHighlighted (false);

    w.view.zoomAround (0.5, 0, 0);
    w.view.setViewPosition ({ 0, 0 });
    kvtest::saveScreenshot (w.view, "wiring-zoomed-out");
    w.view.showOverview (true);
    EXPECT_TRUE (w.view.isOverviewShowing());
    // The strip of zoom buttons slides in from above to the top right.
    EXPECT_TRUE (kvtest::pumpUntil ([&]
    {
        // The strip moves in over time, so the messages are pumped until it reaches its resting
        // place at y = -4, for three seconds at most. The null check is needed because the strip
        // may not exist at the first tries.
        auto* strip = w.view.getOverviewButtons();
        return strip != nullptr && strip->isVisible() && strip->getY() == -4;
    }, 3000));
    ASSERT_NE (w.view.getOverviewButtons(), nullptr);
    EXPECT_EQ (w.view.getOverviewButtons()->getRight(), w.view.getViewport().getWidth() - 8);
    kvtest::saveScreenshot (w.view, "wiring-alt-overview");
    w.view.showOverview (false);
    EXPECT_FALSE (w.view.isOverviewShowing());

    // Channel constrainers: one moving channel 3 to 5, one blocking all MIDI.
    w.view.zoomAround (2.0, 0, 0);
    // The zoom of 2.0 asked for above is clamped to 1.0, so the view is back at full size, and
    // this brings it back to the canvas's origin.
    w.view.setViewPosition ({ 0, 0 });
    const auto open = w.add (kvtest::internalDescription ("MIDI Channel Constrainer"), 0.03, 0.12);
    const auto closed = w.add (kvtest::internalDescription ("MIDI Channel Constrainer"), 0.05, 0.12);
    auto* remap = w.r().getProcessorForNode (open);
    // Input channel first, then remapping on, then the output channel. While remapping is off the
    // output follows the input, so an output set any earlier could be overwritten.
    remap->setParameter (0, 2.0f / 15.0f);
    remap->setParameter (3, 1.0f);
    remap->setParameter (1, 4.0f / 15.0f);
    w.r().getProcessorForNode (closed)->setParameter (2, 1.0f);
    w.r().addConnection (w.r().getState().getOmniMidiInNodeId(), midi, open, midi);
    w.r().addConnection (open, midi, k, midi);
    w.canvas().updateComponents();
    w.canvas().deselectAllExcept (nullptr);
    kvtest::saveScreenshot (w.view, "wiring-channel-constrainers");

    w.env.gig->recreateGlobalRackspace (-1);
    auto* global = w.env.gig->getGlobalRackspace();
    ASSERT_NE (global, nullptr);
    w.canvas().setRackSpace (global);
    kvtest::saveScreenshot (w.view, "wiring-global-rackspace");
}

//==============================================================================
namespace
{
    // A folder of the user's presets or favourites, removed afterwards.
    struct UserFiles
    {
        // Works in a subfolder of its own, so the user's other files under the root are left
        // alone. It is emptied first, because a run that broke off may have left files in it.
        explicit UserFiles (const juce::String& root) : folder (juce::File (root).getChildFile ("WiringTest"))
        {
            folder.deleteRecursively();
            folder.createDirectory();
        }

        ~UserFiles()   { folder.deleteRecursively(); }

        juce::File folder;
    };

    // Lists the entries of the top level only, without going into submenus. Separators are entries
    // too, with an empty text, which the position check in the insert menu test counts on.
    juce::StringArray menuTexts (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (it.getItem().text);
        return texts;
    }
}

TEST (WiringFiles, PresetsAndFavouritesBecomeBlocksAtThePoint)
{
    Wiring w;
    UserFiles favourites (getFavoritesFolder());
    const auto eq = w.add (stereo(), 0.3, 0.3);
    auto* eqPlugin = dynamic_cast<juce::AudioPluginInstance*> (w.r().getProcessorForNode (eq));
    ASSERT_NE (eqPlugin, nullptr);

    const auto first = favourites.folder.getChildFile ("Bright.kvp_vst");
    const auto second = favourites.folder.getChildFile ("Dark.kvp_vst");
    ASSERT_TRUE (writePluginPresetFile (*eqPlugin, first).wasOk());
    ASSERT_TRUE (writePluginPresetFile (*eqPlugin, second).wasOk());

    // A favourite of the EQ wired to the audio input: the wire leaves the copy.
    ASSERT_TRUE (w.r().addConnection (w.r().getState().getAudioInputNodeId(), 0, eq, 0));
    w.select ({ eq });
    juce::String blocks;
    // One block is written although it is wired to the audio input. The wire is in the text as
    // well, but its other end is not, so the pasted copy comes out unwired.
    ASSERT_EQ (w.canvas().copyBlocksAsXmlText (blocks), 1);
    const auto chain = favourites.folder.getChildFile ("Chain.kvfav");
    ASSERT_TRUE (writeBlocksFavoriteFile (chain, blocks).wasOk());

    const auto junk = favourites.folder.getChildFile ("junk.kvfav");
    // This is well-formed XML, so it fails because of its root tag and not because it cannot be
    // parsed.
    junk.replaceWithText ("<SOMETHING/>");
    const int before = w.r().getGraph()->getNumNodes();

    // The five files are two presets, one favourite, one junk file and one path that does not
    // exist. The bad ones are skipped with a reason each and do not stop the files after them; the
    // result holds just those reasons.
    const auto skipped = w.view.insertFilesAt ({ first.getFullPathName(), junk.getFullPathName(), chain.getFullPathName(),
                                                 "/no/such/file.kvfav", second.getFullPathName() }, 100, 200);
    ASSERT_EQ (w.r().getGraph()->getNumNodes(), before + 3) << "two presets and one favourite block";
    EXPECT_EQ (skipped, juce::StringArray ({ "junk.kvfav : Neither a preset nor a favorite file",
                                             "file.kvfav : No such file or directory" }));

    struct Expected { const char* name; int x, y; };
    // The first preset goes to the given point. The second lands 75 to the right and 70 below it,
    // although the junk file, the favourite and the missing file come between them in the list.
    for (const auto& e : { Expected { "Bright", 100, 200 }, Expected { "Dark", 175, 270 } })
    {
        // A block made from a preset is named after the file without its extension, which is how
        // the test finds it again.
        const auto id = w.r().blockNames().getNodeIdByName (e.name);
        ASSERT_NE (id, 0u) << e.name;
        double x = 0, y = 0;
        w.canvas().getNodePosition (id, x, y);
        EXPECT_EQ (juce::roundToInt (x * GraphEditorPanel::canvasSize), e.x) << e.name;
        EXPECT_EQ (juce::roundToInt (y * GraphEditorPanel::canvasSize), e.y) << e.name;
    }

    // The favourite's block is new: the original keeps its wire, the copy has none.
    EXPECT_TRUE (w.connected (w.r().getState().getAudioInputNodeId(), 0, eq, 0));
    EXPECT_EQ (w.connectionCount(), 1);

    // One file, no position: the block places itself.
    w.view.insertPresetOrFavorite (first.getFullPathName());
    EXPECT_EQ (w.r().getGraph()->getNumNodes(), before + 4);
}

TEST (WiringFiles, AFavouriteNeverReplacesTheAudioBlocks)
{
    Wiring w;
    const auto in = w.r().getState().getAudioInputNodeId(), out = w.r().getState().getAudioOutputNodeId();
    auto* input = w.r().getGraph()->getNodeForId (RackSpace::NodeID (in));
    // The processor is remembered by address, because an id that still exists does not prove that
    // the block behind it is the same one.
    auto* processorBefore = input->getProcessor();

    // Blocks text that claims the audio blocks' ids and carries an audio block of its own.
    juce::XmlElement root ("ROZIDAVEDAR");
    auto processor = w.r().createProcessorXml (*w.r().getGraph()->getNodeForId (RackSpace::NodeID (w.add (gain(), 0.5, 0.5))), true);
    ASSERT_NE (processor, nullptr);
    processor->setAttribute ("id", (int) in);
    // The element is copied under the input block's id before the original gets the output block's
    // id. The root deletes its children, so the copy is handed over as a new object and the
    // original through release.
    root.addChildElement (new juce::XmlElement (*processor));
    processor->setAttribute ("id", (int) out);
    root.addChildElement (processor.release());
    // Counted after the Gain block made for the XML was added, so the difference below is exactly
    // the two inserted blocks.
    const int before = w.r().getGraph()->getNumNodes();

    const auto created = w.view.insertFavoriteAt (&root, 300, 300);
    EXPECT_EQ (created.size(), 2);
    EXPECT_FALSE (created.contains (in) || created.contains (out));
    EXPECT_EQ (w.r().getGraph()->getNumNodes(), before + 2);
    EXPECT_EQ (w.r().getGraph()->getNodeForId (RackSpace::NodeID (in))->getProcessor(), processorBefore);

    // A preset document without its PLUGIN child inserts nothing.
    juce::XmlElement bare (presetRootTag);
    EXPECT_EQ (w.view.insertPresetAt (&bare, "Nothing", 10, 10), 0u);
}

TEST (WiringFiles, TheInsertMenuOffersTheUsersFilesOnlyWhenThereAreSome)
{
    Wiring w;
    {
        juce::PopupMenu menu;
        w.canvas().fillInsertPluginMenu (menu, { 100, 100 });
        const auto texts = menuTexts (menu);
        EXPECT_FALSE (texts.contains ("User"));
        EXPECT_TRUE (texts.contains ("Installed Plugins"));
        // The texts read "Miscellaneous", an empty separator, "Installed Plugins", which gives a
        // distance of 2. An empty user section must not leave a second separator behind.
        EXPECT_EQ (texts.indexOf ("Installed Plugins") - texts.indexOf ("Miscellaneous"), 2) << "one separator between";
    }

    UserFiles presets (getPresetsFolder());
    UserFiles favourites (getFavoritesFolder());
    const auto eq = w.add (stereo(), 0.3, 0.3);
    auto* eqPlugin = dynamic_cast<juce::AudioPluginInstance*> (w.r().getProcessorForNode (eq));
    ASSERT_TRUE (writePluginPresetFile (*eqPlugin, presets.folder.getChildFile ("Warm.kvp_vst")).wasOk());
    const juce::String caption ("EQ");
    // A favourite can also hold a single plug-in's preset. The caption passed with it is what the
    // file carries in addition to the plug-in's state.
    ASSERT_TRUE (writePluginPresetFile (*eqPlugin, favourites.folder.getChildFile ("EQ.kvfav"), &caption).wasOk());

    juce::PopupMenu withFavourites, withoutFavourites;
    w.canvas().fillInsertPluginMenu (withFavourites, { 100, 100 });
    // The last argument leaves the favourites out, as the menu for replacing a block needs. A
    // favourite may hold several blocks and so cannot stand in for one, while the presets remain.
    w.canvas().fillInsertPluginMenu (withoutFavourites, { 100, 100 }, false);
    const auto texts = menuTexts (withFavourites);
    EXPECT_TRUE (texts.contains ("User") && texts.contains ("KV User Presets") && texts.contains ("Favorites")) << texts.joinIntoString ("|");
    EXPECT_LT (texts.indexOf ("Favorites"), texts.indexOf ("Installed Plugins"));
    const auto replaceTexts = menuTexts (withoutFavourites);
    EXPECT_TRUE (replaceTexts.contains ("KV User Presets"));
    EXPECT_FALSE (replaceTexts.contains ("Favorites"));
}

//==============================================================================
TEST (BusLayoutDialog, EditsACopyListsTheBusesAndShowsOutputsAloneWithoutInputs)
{
    Wiring w;
    const auto eq = w.add (stereo(), 0.3, 0.3);
    const auto kars = w.add (synth(), 0.6, 0.3);
    auto* eqNode = w.r().getGraph()->getNodeForId (RackSpace::NodeID (eq));
    auto* karsNode = w.r().getGraph()->getNodeForId (RackSpace::NodeID (kars));

    {
        BusArrangementComponent dialog (eqNode);
        // The dialog is never put on screen, so resized is called directly to have the lists laid
        // out before their bounds are read.
        dialog.resized();
        EXPECT_EQ (dialog.getInputList().getRowNames().size(), eqNode->getProcessor()->getBusCount (true));
        EXPECT_EQ (dialog.getInputList().getBounds(), juce::Rectangle<int> (8, 64, 384, 72));

        // Choosing a layout changes the copy, never the plug-in.
        const auto before = eqNode->getProcessor()->getBusesLayout();
        // Sets output bus 0 to mono in the dialog. The edited layout must show it at once, while
        // the plug-in's own layout still equals the one taken just before.
        dialog.getOutputList().chooseLayout (0, juce::AudioChannelSet::mono());
        EXPECT_EQ (dialog.getEditedLayout().outputBuses[0], juce::AudioChannelSet::mono());
        EXPECT_TRUE (eqNode->getProcessor()->getBusesLayout() == before);
        kvtest::saveScreenshot (dialog, "wiring-bus-layout-dialog");
    }

    {
        // Kars has no input bus: the outputs take the top and both list areas.
        ASSERT_EQ (karsNode->getProcessor()->getBusCount (true), 0);
        BusArrangementComponent dialog (karsNode);
        dialog.resized();
        EXPECT_TRUE (dialog.getInputList().getRowNames().isEmpty());
        // Without inputs the output list starts where the input list would, at y = 64, and takes
        // over the height of both areas: 400 - 208 + 168 - 64 = 296. The empty input list is moved
        // off to the left, which the negative x below shows.
        EXPECT_EQ (dialog.getOutputList().getBounds(), juce::Rectangle<int> (8, 64, 384, 400 - 208 + 168 - 64));
        EXPECT_LT (dialog.getInputList().getX(), 0);
        kvtest::saveScreenshot (dialog, "wiring-bus-layout-dialog-outputs-only");
    }

    // Internal blocks offer no bus layout.
    EXPECT_FALSE (supportsBusLayout (w.r().getProcessorForNode (w.add (gain(), 0.2, 0.6))));
}

TEST (BusLayoutDialog, APluginThatThrowsIsRemovedAfterAnInformationBox)
{
    // A plug-in that throws once its resources are released for the dialog.
    struct Throwing : public kvtest::QuietProcessor<juce::AudioPluginInstance>
    {
        // One stereo output and no input is the smallest layout that still gives the dialog a bus
        // to ask about.
        Throwing() : QuietProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo())) {}
        const juce::String getName() const override   { return "Thrower"; }
        // This override would hide the base class's other processBlock overload, so the using
        // declaration after it brings that one back into view.
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        using AudioPluginInstance::processBlock;
        void fillInPluginDescription (juce::PluginDescription& d) const override   { d.name = "Thrower"; d.pluginFormatName = "VST3"; }

        void releaseResources() override
        {
            // exchange reads the flag and clears it in one step, so the exception comes once.
            // Releasing the plug-in again while it is being removed then goes through quietly.
            if (throwOnRelease.exchange (false))
                throw std::runtime_error ("bus layouts");
        }

        std::atomic<bool> throwOnRelease { false };
    };

    Wiring w;
    auto* node = w.r().addProcessorNode (std::make_unique<Throwing>());
    ASSERT_NE (node, nullptr);
    // The id is copied now because the node is removed later, and the pointer must not be used
    // after that.
    const auto id = node->nodeID.uid;
    w.canvas().updateComponents();
    // Armed only once the block is in the graph and on the canvas, so nothing done while setting
    // up can set off the exception.
    static_cast<Throwing*> (node->getProcessor())->throwOnRelease = true;

    DialogService::ScopedHandler boxes (0);
    w.canvas().showBusLayoutFor (id);

    ASSERT_EQ (boxes.getRequests().size(), 1u);
    const auto& notice = boxes.getRequests().front();
    EXPECT_EQ (notice.icon, DialogService::Icon::info) << "an information box, not a warning";
    EXPECT_EQ (notice.title, "Unable to display bus layouts");
    EXPECT_TRUE (notice.message.startsWith ("This plugin crashed during a request for its bus layouts.\nThe plugin will be removed"))
        << notice.message;
    EXPECT_EQ (notice.buttons, juce::StringArray ({ "OK" }));
    EXPECT_EQ (w.r().getProcessorForNode (id), nullptr) << "the block is removed";
}

TEST (WiringSelection, CentreAndDistributeOnBothAxes)
{
    Wiring w;
    const double px = 1.0 / GraphEditorPanel::canvasSize;
    // Gives the centre in whole canvas pixels as shown on screen. The checks of the kept axis read
    // the stored fraction instead, which is not rounded.
    auto centre = [&w] (juce::uint32 id) { return w.canvas().getComponentForPlugin (id)->getBounds().getCentre(); };

    // Four equal blocks out of order along x: the outer two stay, the inner two share the
    // integer step (900 / 3) from the first one's centre; y is kept.
    const auto a = w.add (gain(), 100 * px, 0.1), b = w.add (gain(), 700 * px, 0.2);
    const auto c = w.add (gain(), 300 * px, 0.3), d = w.add (gain(), 1000 * px, 0.4);
    w.select ({ a, b, c, d });
    // Sorted by x the centres are 100, 300, 700 and 1000. The span of 900 divided by 3 gives a
    // step of 300, so c moves to 400 and b to 700, where it already was. The order in which the
    // blocks were selected plays no part.
    w.canvas().distributeSelectedBlocks (true);

    struct Case { juce::uint32 id; int x; double y; };
    for (const auto& e : { Case { a, 100, 0.1 }, Case { c, 400, 0.3 }, Case { b, 700, 0.2 }, Case { d, 1000, 0.4 } })
    {
        EXPECT_EQ (centre (e.id).x, e.x);
        double x = 0, y = 0;
        w.canvas().getNodePosition (e.id, x, y);
        EXPECT_DOUBLE_EQ (y, e.y);
    }

    // Centring horizontally puts them on one line halfway between the extreme centres.
    w.canvas().centerSelectedBlocks (true);
    // The extreme centres are at 0.1 and 0.4 of the canvas, so the line lies at 409.6 + 1228.8 / 2
    // = 1024. The flag true means a horizontal line when centring, which changes y, but spreading
    // along x when distributing.
    const int line = juce::roundToInt (0.1 * 4096 + (0.4 - 0.1) * 4096 / 2);
    for (auto id : { a, b, c, d })
    {
        EXPECT_NEAR (centre (id).y, line, 1);
    }
    EXPECT_EQ (centre (c).x, 400) << "the other axis is kept";

    // Two blocks are never distributed.
    w.select ({ a, d });
    // With two blocks there is nothing between the ends, so both axes are tried and neither may
    // move the first one.
    const auto before = centre (a);
    w.canvas().distributeSelectedBlocks (false);
    w.canvas().distributeSelectedBlocks (true);
    EXPECT_EQ (centre (a), before);
}

TEST (WiringMidiBlocks, ADeviceChangeReachesThisBlockOrEverySimilarOne)
{
    Wiring w;
    auto* other = w.env.gig->getRackspace (w.env.gig->addNewRackspace ("Other", false));
    ASSERT_NE (other, nullptr);
    // Reads the device name from the OMNI MIDI In block of a rackspace. A node of another kind
    // gives "(none)", so a lookup that goes wrong shows up as text in the comparison instead of a
    // crash.
    auto deviceOf = [] (RackSpace& r)
    {
        auto* block = dynamic_cast<MidiDeviceBlock*> (r.getProcessorForNode (r.getState().getOmniMidiInNodeId()));
        return block != nullptr ? block->getMidiDeviceName() : juce::String ("(none)");
    };
    const auto before = deviceOf (*other);
    // Both rackspaces must start on the same device, because that is what makes their blocks
    // similar and lets the first change reach the other one.
    ASSERT_EQ (deviceOf (w.r()), before);

    // Yes, then "Use current device": every block on this block's device follows.
    std::vector<int> answers { 0, 1 };
    juce::StringArray titles;
    DialogService::ScopedHandler answer ([&] (DialogService::Request& request)
    {
        titles.add (request.title);
        // Each box takes the next answer from the front of the list, and once the list is empty
        // the answer is 1. The titles are recorded so that the test can also see which boxes were
        // shown and in which order.
        const int a = answers.empty() ? 1 : answers.front();
        if (! answers.empty())
            answers.erase (answers.begin());
        return a;
    });

    w.canvas().changeMidiDevice (w.r().getState().getOmniMidiInNodeId(), "Keys", true);
    EXPECT_EQ (titles.joinIntoString ("|"), "Change all blocks?|Choose option");
    EXPECT_EQ (deviceOf (w.r()), "Keys");
    EXPECT_EQ (deviceOf (*other), "Keys");

    // No: this block alone.
    answers = { 1 };
    // The first question is answered with 1, which is No, so the change stays with this block: the
    // other rackspace keeps "Keys" from the step before.
    w.canvas().changeMidiDevice (w.r().getState().getOmniMidiInNodeId(), "Pads", true);
    EXPECT_EQ (deviceOf (w.r()), "Pads");
    EXPECT_EQ (deviceOf (*other), "Keys");

    // A MIDI In block is no MIDI Out block: nothing is asked or changed.
    titles.clear();
    // The last argument states the direction the caller believes the block has. It does not match
    // here, so the call ends before any box is shown and the device stays "Pads".
    w.canvas().changeMidiDevice (w.r().getState().getOmniMidiInNodeId(), "Drums", false);
    EXPECT_TRUE (titles.isEmpty());
    EXPECT_EQ (deviceOf (w.r()), "Pads");
}

//==============================================================================
TEST (WiringCanvas, PinsGoWithTheirBlock)
{
    using Pins = std::vector<juce::Component::SafePointer<juce::Component>>;

    // Collects a block's pins as SafePointers. Those turn null by themselves when the component is
    // deleted, so they can be asked after the block is gone, when plain pointers would dangle.
    const auto pinsOf = [] (PluginComponent& block)
    {
        Pins pins;
        for (auto* child : block.getChildren())
            if (dynamic_cast<PinComponent*> (child) != nullptr)
                pins.emplace_back (child);
        return pins;
    };

    const auto alive = [] (const Pins& pins)
    {
        return (int) std::count_if (pins.begin(), pins.end(), [] (const auto& p) { return p != nullptr; });
    };

    Wiring w;
    const auto synthId = w.add (synth(), 0.3, 0.3);
    const auto eqId = w.add (stereo(), 0.3, 0.5);

    // A block made and destroyed on its own.
    {
        // A second component for a node that already has one on the canvas. It belongs to this
        // test alone, so destroying it shows what a block does with its pins, without the canvas's
        // help.
        auto block = std::make_unique<PluginComponent> (&w.canvas(), synthId);
        ASSERT_TRUE (block->update (true));
        const auto pins = pinsOf (*block);
        ASSERT_EQ ((int) pins.size(), block->getInputPinCount() + block->getOutputPinCount());
        ASSERT_GE (pins.size(), 2u) << "an audio output and the MIDI input at least";
        block.reset();
        EXPECT_EQ (alive (pins), 0) << "the destroyed block's pins are deleted with it";
    }

    // A block whose plug-in is removed, and the blocks a switch to another rackspace drops.
    auto* eq = w.canvas().getComponentForPlugin (eqId);
    auto* synthBlock = w.canvas().getComponentForPlugin (synthId);
    ASSERT_NE (eq, nullptr);
    ASSERT_NE (synthBlock, nullptr);
    const auto eqPins = pinsOf (*eq);
    const auto synthPins = pinsOf (*synthBlock);
    ASSERT_FALSE (eqPins.empty());

    ASSERT_TRUE (w.r().removePlugin (eqId, true));
    w.canvas().updateComponents();
    EXPECT_EQ (alive (eqPins), 0) << "a removed block's pins go with it";
    // The other block's pins must all still be there, which shows that the update removed one
    // block and did not rebuild the whole canvas.
    EXPECT_EQ (alive (synthPins), (int) synthPins.size());

    const int other = w.env.gig->addNewRackspace ("Other", true);
    w.canvas().setRackSpace (w.env.gig->getRackspace (other));
    EXPECT_EQ (alive (synthPins), 0) << "switching the view away deletes the old blocks' pins";
}

//==============================================================================
TEST (WiringCanvas, ARackspaceDeletedUnderTheViewIsLetGo)
{
    // Opening another gig deletes the rackspaces before the view is pointed at the new
    // one: the view must not reach back into the deleted one.
    Wiring w;
    w.add (gain(), 0.3, 0.3);
    // The fixture's rackspace pointer dangles from here on, so this test uses neither w.r() nor
    // w.add() again. The fixture's destructor is still fine, because it only points the canvas at
    // null.
    w.env.gig->deleteAllRackspaces (true);
    w.env.deliverMessages();
    EXPECT_EQ (w.canvas().getRackSpace(), nullptr);

    const int index = w.env.gig->addNewRackspace ("Next", false);
    w.env.deliverMessages();
    auto* next = w.env.gig->getRackspace (index);
    w.canvas().setRackSpace (next);
    // After letting go of the deleted rackspace the canvas has to be fully usable again, so it is
    // given a new one and asked for one of its blocks.
    EXPECT_EQ (w.canvas().getRackSpace(), next);
    EXPECT_NE (w.canvas().getComponentForPlugin (next->getState().getAudioInputNodeId()), nullptr);
}

//==============================================================================
TEST (WiringCanvas, DoubleClickingAMidiInBlockOpensItsEditorOnce)
{
    Wiring w;
    const auto id = w.r().getState().getOmniMidiInNodeId();
    auto* block = w.canvas().getComponentForPlugin (id);
    ASSERT_NE (block, nullptr);

    const auto centre = block->getLocalBounds().getCentre().toFloat();
    // Sends a press and a release at the block's centre, both marked as the second click. This way
    // the click count in the events stands for a double-click, without any real timing.
    const auto doubleClick = [&]
    {
        block->mouseDown (uitest::mouseAt (*block, centre, juce::ModifierKeys::leftButtonModifier, centre, false, 2));
        block->mouseUp (uitest::mouseAt (*block, centre, {}, centre, false, 2));
    };

    doubleClick();
    // The window is found by rackspace and node id together, as node ids are meaningful only
    // within one graph.
    auto* window = PluginWindow::findWindowFor (w.rackspace, id);
    ASSERT_NE (window, nullptr) << "the MIDI In block has an editor";
    ASSERT_NE (window->getWindowComponent(), nullptr);
    auto* editor = dynamic_cast<MIDIMessageReceiverEditor*> (window->getWindowComponent()->getEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (window->getName().endsWith ("MIDI In (OMNI)")) << window->getName();

    // Its controls reach the block in the rackspace.
    auto* node = w.r().getGraph()->getNodeForId (RackSpace::NodeID (id));
    ASSERT_NE (node, nullptr);
    // The choice is made in the editor's panel but read back from the processor in the graph. This
    // shows that the editor works on the rackspace's own block and not on a copy.
    editor->getPanel().applyRechannelizeItem (MIDIMessageReceiverEditorComponent::blockAllChannels);
    EXPECT_EQ (node->getProcessor()->getParameters()[4]->getValue(), 0.0f);

    doubleClick();
    EXPECT_EQ (PluginWindow::getNumOpenWindows(), 1) << "a second double-click shows the same window";
    // Open windows are tracked for the whole program, so they are closed here to keep the window
    // counts of other tests right.
    PluginWindow::closeAllCurrentlyOpenWindows();
}

//==============================================================================
TEST (BlockClipboard, CopiesOfTheRackspacesOwnBlocksReplaceNothing)
{
    // Blocks text that carries the audio blocks (and in the global rackspace its two
    // inter-rackspace blocks) under their own ids, wired to each other: a paste must
    // leave every existing block, its processor and its wires as they were.
    Wiring w;
    w.env.gig->recreateGlobalRackspace (-1);
    auto* global = w.env.gig->getGlobalRackspace();
    ASSERT_NE (global, nullptr);
    DialogService::ScopedHandler answer ([] (DialogService::Request&) { return 0; });

    // Both rackspaces go through the same steps. The cast gives the list one common pointer type,
    // which its deduction needs.
    for (auto* r : { w.rackspace, static_cast<RackSpace*> (global) })
    {
        w.canvas().setRackSpace (r);
        Ids own { r->getState().getAudioInputNodeId(), r->getState().getAudioOutputNodeId() };
        if (r == global)
            own.insert (own.end(), { global->getInterRackspaceNodeId (true), global->getInterRackspaceNodeId (false) });

        for (auto id : own)
            ASSERT_NE (r->getGraph()->getNodeForId (RackSpace::NodeID (id)), nullptr) << r->getName() << " " << id;

        // Selected, they are never written as blocks text.
        w.select (own);
        juce::String copied;
        EXPECT_EQ (w.canvas().copyBlocksAsXmlText (copied), 0) << r->getName();
        EXPECT_TRUE (copied.isEmpty()) << r->getName();

        // Picks a wire that suits each kind of rackspace: from the audio input block in the
        // ordinary one, from an inter-rackspace block in the global one. Both end at the audio
        // output.
        const auto source = r == global ? global->getInterRackspaceNodeId (false) : r->getState().getAudioInputNodeId();
        const auto destination = r->getState().getAudioOutputNodeId();
        // The wire may already be there, and adding the same connection twice is refused, so it is
        // added only when missing.
        if (! r->getGraph()->isConnected ({ { RackSpace::NodeID (source), 0 }, { RackSpace::NodeID (destination), 0 } }))
            ASSERT_TRUE (r->addConnection (source, 0, destination, 0)) << r->getName();

        juce::XmlElement root ("ROZIDAVEDAR");
        // Each of the rackspace's own blocks is written by hand under its real id, since the copy
        // function has just been shown to leave them out. release hands each element over to the
        // root, which deletes it.
        for (auto id : own)
            if (auto xml = r->createProcessorXml (*r->getGraph()->getNodeForId (RackSpace::NodeID (id)), false))
                root.addChildElement (xml.release());
        auto* wire = root.createNewChildElement ("CONNECTION");
        wire->setAttribute ("srcID", (int) source);
        wire->setAttribute ("srcChannel", 0);
        wire->setAttribute ("dstID", (int) destination);
        wire->setAttribute ("dstChannel", 0);

        // Maps each node id to its processor's address. Comparing this map before and after the
        // paste catches an added node, a removed one, and one that kept its id but got another
        // processor.
        std::map<juce::uint32, juce::AudioProcessor*> before;
        r->forEachGraphNode ([&] (RackSpace::Node* n) { before[n->nodeID.uid] = n->getProcessor(); });
        const auto wiresBefore = r->getGraph()->getConnections();

        // The same text is pasted with and without the XML header, since text from elsewhere may
        // come either way.
        for (const auto& text : { root.toString(), root.toString (juce::XmlElement::TextFormat().withoutHeader()) })
        {
            EXPECT_TRUE (w.canvas().pasteFromText (text).isEmpty()) << r->getName();
            std::map<juce::uint32, juce::AudioProcessor*> after;
            r->forEachGraphNode ([&] (RackSpace::Node* n) { after[n->nodeID.uid] = n->getProcessor(); });
            EXPECT_EQ (after, before) << r->getName() << ": no block added, removed or replaced";
            EXPECT_TRUE (r->getGraph()->getConnections() == wiresBefore) << r->getName();
        }
    }
}

TEST (BlockClipboard, AnOrdinaryRackspacesLinksToTheGlobalRackspaceArePastedThereButNotIntoIt)
{
    // "To Global Rackspace" and "From Global Rackspace" are blocks of ordinary
    // rackspaces: their copies paste into one like any block; the global rackspace
    // takes none, and says so in the log.
    Wiring w;
    w.env.gig->recreateGlobalRackspace (-1);
    auto* global = w.env.gig->getGlobalRackspace();
    ASSERT_NE (global, nullptr);
    juce::StringArray log;
    WiringHost::get().addLogMessage = [&] (const juce::String& s) { log.add (s); };

    const auto toGlobal = w.add (kvtest::internalDescription ("To Global Rackspace"), 0.3, 0.3);
    const auto fromGlobal = w.add (kvtest::internalDescription ("From Global Rackspace"), 0.5, 0.3);
    w.select ({ toGlobal, fromGlobal });
    juce::String copied;
    ASSERT_EQ (w.canvas().copyBlocksAsXmlText (copied), 2);

    using InterBlock = GlobalRackspace::LocalGlobalInterAudioMIDIProcessor;
    // Lists the inter-rackspace blocks of a rackspace by name and marks those of the global side.
    // The names are sorted so that the result does not depend on the order of the graph's nodes.
    const auto kinds = [] (RackSpace& r)
    {
        juce::StringArray names;
        r.forEachGraphNode ([&] (RackSpace::Node* n)
        {
            if (auto* b = dynamic_cast<InterBlock*> (n->getProcessor()))
                names.add (b->getName() + (b->isRackspaceSide() ? "" : " (global side)"));
        });
        names.sort (false);
        return names.joinIntoString ("|");
    };

    const auto pasted = w.canvas().pasteFromText (copied);
    EXPECT_EQ (pasted.size(), 2);
    // One pair was there and one pair was pasted, so each name appears twice. None carries the
    // global side mark, which means the copies are ordinary blocks of this rackspace.
    EXPECT_EQ (kinds (w.r()), "From Global Rackspace|From Global Rackspace|To Global Rackspace|To Global Rackspace");
    EXPECT_TRUE (log.joinIntoString ("\n").isEmpty()) << log.joinIntoString ("\n");

    w.canvas().setRackSpace (global);
    const auto globalBefore = kinds (*global);
    const int nodesBefore = global->getGraph()->getNumNodes();
    EXPECT_TRUE (w.canvas().pasteFromText (copied).isEmpty());
    EXPECT_EQ (global->getGraph()->getNumNodes(), nodesBefore);
    EXPECT_EQ (kinds (*global), globalBefore);
    // One line for each refused block, in the order of the copied text. The paste into the
    // ordinary rackspace above has added nothing to the log.
    EXPECT_EQ (log.joinIntoString ("\n"), "\"To Global Rackspace\" is not pasted into the global rackspace\n"
                                           "\"From Global Rackspace\" is not pasted into the global rackspace");
    WiringHost::get().addLogMessage = nullptr;
}

TEST (WiringCanvas, AFailedInsertInsertsNothingAndOpensNoWindow)
{
    Wiring w;
    // Editors are set to open after every insert, so a window for a block that failed to load
    // would be noticed. The hook is taken out again at the end of the test.
    WiringHost::get().autoOpenEditors = [] { return true; };
    juce::StringArray messages;
    DialogService::ScopedHandler answer ([&] (DialogService::Request& request) { messages.add (request.message); return 0; });
    const int nodes = w.r().getGraph()->getNumNodes();

    // A known plug-in whose file went away or is no plug-in, and an unknown internal block.
    const auto movedTo = [] (const juce::String& file) { auto d = stereo(); d.fileOrIdentifier = file; return d; };
    const juce::PluginDescription failing[] = {
        movedTo ("/usr/lib/vst/no-such-plugin.so"),
        movedTo ("/etc/hostname"),
        kvtest::internalDescription ("No Such Block"),
    };

    // A failed insert returns 0, leaves the node count as it was and opens no window. The count
    // was taken before the loop, so leftovers of an earlier failure would also be caught in a
    // later round.
    for (const auto& d : failing)
    {
        EXPECT_EQ (w.canvas().insertPluginAt (d, { 500, 500 }), 0u) << d.fileOrIdentifier;
        EXPECT_EQ (w.r().getGraph()->getNumNodes(), nodes) << d.fileOrIdentifier;
        EXPECT_EQ (PluginWindow::getNumOpenWindows(), 0) << d.fileOrIdentifier;
    }

    // The same call with a plug-in that loads does insert it and open its editor.
    const auto id = w.canvas().insertPluginAt (stereo(), { 500, 500 });
    EXPECT_NE (id, 0u);
    EXPECT_EQ (w.r().getGraph()->getNumNodes(), nodes + 1);
    EXPECT_EQ (PluginWindow::getNumOpenWindows(), 1);
    PluginWindow::closeAllCurrentlyOpenWindows();
    WiringHost::get().autoOpenEditors = nullptr;
}

TEST (WiringConnections, OnlyARemovedConnectionLeavesAnUndoStep)
{
    Wiring w;
    const auto in = w.r().getState().getAudioInputNodeId();
    const auto a = w.add (stereo(), 0.2, 0.2);
    const auto b = w.add (stereo(), 0.2, 0.4);
    // The history is made anew when it is cleared: ask the current one each time.
    const auto canUndo = [] { return getApplicationUndoManager()->canUndo(); };
    // Starts from an empty history, so that any step found later must come from one of the edits
    // below.
    clearApplicationUndoHistory();
    DialogService::ScopedHandler answer ([] (DialogService::Request&) { return 0; });

    // A wire whose end is dragged off and dropped on empty canvas.
    const auto dragOff = [&]
    {
        ASSERT_TRUE (w.r().addConnection (in, 0, a, 0));
        w.canvas().updateComponents();
        auto* connector = w.canvas().getComponentForConnection ({ in, 0, a, 0 });
        ASSERT_NE (connector, nullptr);
        // The wire's end is taken to be 10 pixels in from the connector's bottom right corner. The
        // release point is 300 pixels further in both directions, where no pin can take the wire.
        const auto end = connector->getLocalBounds().getBottomRight().toFloat() - juce::Point<float> (10, 10);
        const auto away = end + juce::Point<float> (300, 300);
        connector->mouseDown (uitest::mouseAt (*connector, end, juce::ModifierKeys::leftButtonModifier, end));
        connector->mouseDrag (uitest::mouseAt (*connector, away, juce::ModifierKeys::leftButtonModifier, end, true));
        connector->mouseUp (uitest::mouseAt (*connector, away, {}, end, true));   // deletes the connector
        EXPECT_FALSE (w.connected (in, 0, a, 0)) << "a wire dropped on nothing is gone";
    };

    struct Case { std::function<void()> edit; const char* what; };
    // The edits share one rackspace and run in this order. The removal of b comes last, because
    // the connecting and centring rows need both blocks.
    const Case edits[] = {
        { [&] { w.canvas().connectWithPartner ({ a, 0, b, 0 }, true); },                  "connecting" },
        { dragOff,                                                                           "a wire dragged off" },
        { [&] { w.select ({ a }); w.canvas().duplicateSelection(); },                      "duplicating" },
        { [&] { w.select ({ a }); w.canvas().copySelectionToClipboard (false);
                w.view.pasteClipboardIntoWiringView(); },                                  "copy and paste" },
        { [&] { w.select ({ a, b }); w.canvas().centerSelectedBlocks (true); },            "centring" },
        { [&] { w.select ({ b }); w.canvas().removeSelectedBlocks (false); },              "removing a block" },
    };

    for (const auto& e : edits)
    {
        e.edit();
        // The history is never cleared between the rows, so a step left behind by one edit would
        // show up at that row and at every row after it.
        EXPECT_FALSE (canUndo()) << e.what;
    }

    ASSERT_TRUE (w.r().addConnection (in, 1, a, 1));
    // The contrast to the rows above: the same history now reports a step, so canUndo was not
    // false merely because nothing could ever be recorded.
    w.canvas().removeConnectionWithUndo ({ in, 1, a, 1 });
    EXPECT_TRUE (canUndo()) << "a removed connection can be put back";
}

TEST (WiringFiles, TheInsertAndReplaceMenusKeepTheDescriptionsTheyOffered)
{
    Wiring w;
    juce::KnownPluginList known;
    known.addType (synth());
    known.addType (reverb());
    auto& host = WiringHost::get();
    // The host is shared by the whole program, so its two hooks are kept here and put back at the
    // end. Until then they supply a list that this test controls.
    const auto keptKnown = host.knownPlugins;
    const auto keptInternals = host.internalBlocks;
    host.knownPlugins = [&known] { return &known; };
    host.internalBlocks = [] { return juce::Array<juce::PluginDescription> { gain(), kvtest::internalDescription ("Gain and Balance Control") }; };

    // Searches the submenus as well and returns the item's id, or 0 if no item has the text. JUCE
    // also reports 0 for a dismissed menu, so it can never be a real item.
    const auto idOf = [] (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text)
                return it.getItem().itemID;
        return 0;
    };

    // The false round asks for the insert menu with favourites, the true round for the replace
    // menu without them. Both must keep what they offered.
    for (const bool replaceMenu : { false, true })
    {
        juce::PopupMenu menu;
        const auto choices = w.canvas().fillInsertPluginMenu (menu, { 100, 100 }, ! replaceMenu);
        const int mverbItem = idOf (menu, reverb().name), gainItem = idOf (menu, "Gain and Balance Control");
        ASSERT_NE (mverbItem, 0);
        ASSERT_NE (gainItem, 0);

        // A scan changes the known list while the menu is open: the items keep their plug-ins.
        known.clear();
        // The reverb has gone from the known list and other plug-ins have taken its place. A
        // choice looked up in the list by position would now give the wrong plug-in or none, so
        // the choices must hold their own descriptions.
        known.addType (stereo());
        known.addType (synth());
        known.addType (kvtest::vstDescription ("/usr/lib/vst/3BandSplitter-vst.so"));

        struct Case { int item; juce::String name; };
        for (const auto& c : { Case { mverbItem, reverb().name }, Case { gainItem, "Gain and Balance Control" } })
        {
            juce::PluginDescription chosen;
            // find fills in the description and returns true only for an id that belongs to this
            // menu. The two lookups below check that foreign ids give false.
            ASSERT_TRUE (choices.find (c.item, chosen)) << c.name;
            EXPECT_EQ (chosen.name, c.name) << (replaceMenu ? "replace menu" : "insert menu");
        }

        juce::PluginDescription none;
        EXPECT_FALSE (choices.find (0, none)) << "a dismissed menu";
        EXPECT_FALSE (choices.find (1001, none)) << "another item of the block menu";

        known.clear();
        // The list is filled as it was at the start, so the second menu again has the reverb to
        // offer.
        known.addType (synth());
        known.addType (reverb());
    }

    host.knownPlugins = keptKnown;
    host.internalBlocks = keptInternals;
}
