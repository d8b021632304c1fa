// The WIDGET element on a real rackspace with the three-band equaliser: golden elements
// of every kind (full and copy) byte for byte, a restore that writes the same bytes
// again, a table of legacy and damaged elements, ids that collide, and the radio groups'
// member arrays, which must never keep a button that left or appear twice.
#include "EqualiserRack.h"
#include "engine/RackSpaceState.h"
#include "TestPaths.h"
#include "WidgetLookDoubles.h"

#include "widgets/VantorButton.h"
#include "widgets/VantorKnob.h"
#include "widgets/VantorLabel.h"
#include "widgets/VantorSlider.h"

#include <gtest/gtest.h>

namespace
{
    // Goldens are read from the source tree, not the build tree, so files rewritten by an update
    // run show up as changes to the sources.
    juce::File elementFile (const juce::String& name)
    {
        return juce::File (kvtest::sourceDir()).getChildFile ("tests/widgets/data/elements").getChildFile (name);
    }

    // Line ends are unified and trailing blanks cut so that the comparison does not depend on the
    // platform or on the newline that ends a golden file. The rest of the text has to match
    // exactly.
    juce::String text (const juce::XmlElement& e)
    {
        return e.toString (juce::XmlElement::TextFormat().withoutHeader()).replace ("\r\n", "\n").trimEnd();
    }

    /** Where two texts part, with some text of each around it (empty when equal). */
    juce::String firstDifference (const juce::String& a, const juce::String& b)
    {
        // i ends as the length of the common beginning. For "abc" and "abcd" it is 3: the first
        // text is used up but the second is not, so a difference is reported. The extract may
        // start before the text, as 3 - 40 does; juce::String::substring takes a negative start as
        // 0.
        int i = 0;
        while (i < a.length() && i < b.length() && a[i] == b[i])
            ++i;
        if (i == a.length() && i == b.length())
            return {};
        return "at " + juce::String (i) + ": [" + a.substring (i - 40, i + 60) + "] vs [" + b.substring (i - 40, i + 60) + "]";
    }

    // Builds widgets on a real equaliser rack, writes them with createXml and reads them back with
    // VantorWidget::restoreFromXml. makeDetailed puts its widget into the panel, while restore
    // returns one that the caller owns and that is in no panel.
    struct WidgetElement : ::testing::Test
    {
        // The rack is built from the environment, so env must be declared first; members are
        // destroyed in reverse order, which lets the rack go before it.
        kvtest::EngineTestEnvironment env;
        kvtest::EqualiserRack r { env };

        void SetUp() override
        {
            kvtest::catalogueLookAndFeel();
            // 0 is the node id of an unmapped widget. With it the mapping in makeDetailed would
            // bind nothing and the goldens would be compared with the wrong elements.
            ASSERT_GT (r.eqId, 0u);
        }

        RackUnit& panel()   { return *kvtest::panelsOf (r.rack).getPanel (0); }

        /** A widget of the kind with every attribute away from its default. */
        VantorWidget& makeDetailed (int type, int style)
        {
            auto* w = panel().addWidget (VantorWidget::createWidget (&r.rack, type, style, false));
            w->setMappedNode (r.eqId);
            w->setMappedParameter (1);
            w->placement().setRelativeX (0.25);
            w->placement().setRelativeY (0.5);
            w->placement().setRelativeWidth (0.125);
            w->placement().setRelativeHeight (0.75);
            w->setCaption ("Mid [value]", false, false);
            w->look().markCaptionOverridden (true);
            // The golden test makes all six kinds in one rackspace without removing them, so the
            // type is added to give each its own handle, from "mid0" to "mid5".
            w->binding().setHandle ("mid" + juce::String (type));
            w->binding().setOSCEnabled (true);
            w->binding().setReflectedMidiOutput ("Out A");
            w->look().setTextColour (0xff00ff00);
            w->look().setBackgroundColour (0x0000ff);
            w->binding().getDirectedOSC().strings = { "Off", "Half", "On" };
            w->binding().setDirectedOSCAddressPattern ("/mixer/mid");
            w->valueState().getModel().setResetValue (0.75);
            w->valueState().getModel().setRelativeMode (2);
            w->setValue (0.5f);
            return *w;
        }

        // Text that cannot be parsed records a failure and gives null, as does an element that
        // restoreFromXml refuses, so callers check the pointer before using it. The MIDI
        // assignments and consumed events of the rackspace are passed along as for a loaded file;
        // restoring a copy passes null for both.
        std::unique_ptr<VantorWidget> restore (const juce::String& elementText)
        {
            auto e = juce::parseXML (elementText);
            EXPECT_NE (e, nullptr) << elementText;
            return e != nullptr ? VantorWidget::restoreFromXml (&r.rack, *e, &r.rack.getState().getMidiAssignments(),
                                                                 &r.rack.getState().getConsumedMidiEvents())
                                : nullptr;
        }
    };
}

TEST_F (WidgetElement, GoldenElementsOfEveryKindFullAndCopy)
{
    for (int type = 0; type <= 5; ++type)
    {
        SCOPED_TRACE (VantorWidget::getTypeName (type));
        auto& w = makeDetailed (type, 1);

        for (bool copy : { false, true })
        {
            const auto name = VantorWidget::getTypeName (type).toLowerCase() + (copy ? "-copy.xml" : "-full.xml");
            auto written = text (*w.createXml (copy));
            // Ids are handed out by a running counter and would differ with the order of the
            // tests, so the number is replaced by a fixed word. A copy has no id attribute, and
            // there the replacement finds nothing.
            written = written.replace (" id=\"" + juce::String (w.id) + "\"", " id=\"ID\"");

            // KV_UPDATE_GOLDEN=1 writes the files anew (to be read and reviewed).
            if (juce::SystemStats::getEnvironmentVariable ("KV_UPDATE_GOLDEN", {}) == "1")
                elementFile (name).replaceWithText (written + "\n", false, false, "\n");

            // After an update run this reads the file written just above, so it passes by
            // construction. A comparison that means something needs a second run without the
            // variable.
            const auto golden = elementFile (name).loadFileAsString().replace ("\r\n", "\n").trimEnd();
            EXPECT_EQ (firstDifference (written, golden), juce::String()) << name;
        }
    }
}

TEST_F (WidgetElement, ARestoredElementWritesTheSameBytes)
{
    for (int type = 0; type <= 5; ++type)
    {
        SCOPED_TRACE (VantorWidget::getTypeName (type));
        // The golden holds the word ID where a number belongs, so a number is put in for the
        // parser and stays in the text compared later. The same 9000 serves every kind because w
        // is destroyed at the end of each round and frees the id for the next.
        const auto golden = elementFile (VantorWidget::getTypeName (type).toLowerCase() + "-full.xml")
                                .loadFileAsString().replace ("\r\n", "\n").trimEnd().replace ("id=\"ID\"", "id=\"9000\"");

        auto w = restore (golden);
        ASSERT_NE (w, nullptr);
        EXPECT_EQ (w->id, 9000) << "a free id is kept";
        EXPECT_EQ (firstDifference (text (*w->createXml (false)), golden), juce::String());
    }
}

TEST_F (WidgetElement, ACopyLeavesOutTheBindingAndRestoresUnbound)
{
    auto& w = makeDetailed (VantorWidget::knob, 0);
    auto copy = w.createXml (true);

    // These attributes tie a widget to one place in one rackspace. A bound copy leaves its value
    // out too, since the value goes with the parameter that the copy no longer has.
    for (auto* name : { "id", "nodeId", "paramIndex", "globalParam", "widgetValue" })
        EXPECT_FALSE (copy->hasAttribute (name)) << name;

    auto restored = VantorWidget::restoreFromXml (&r.rack, *copy, nullptr, nullptr);
    ASSERT_NE (restored, nullptr);
    EXPECT_NE (restored->id, w.id);
    EXPECT_EQ (restored->getMappedParameter(), -1);
    EXPECT_EQ (restored->getMappedNodeId(), 0u);

    // Removing the parameter is enough to make the value appear; the node is still mapped at this
    // point. The choice to write widgetValue in a copy thus hangs on the parameter index.
    w.setMappedParameter (-1);
    EXPECT_TRUE (w.createXml (true)->hasAttribute ("widgetValue")) << "an unbound copy keeps its value";
}

TEST_F (WidgetElement, AnIdHeldByALiveWidgetIsRenumberedAndRemembered)
{
    auto& live = r.addWidget();
    auto twin = restore ("<WIDGET type=\"0\" id=\"" + juce::String (live.id) + "\"/>");
    ASSERT_NE (twin, nullptr);
    EXPECT_NE (twin->id, live.id);
    // idFromFile keeps the number the element asked for when it could not be had. It stays 0 when
    // the stored id was free, as with 7777 below, so 0 means that the widget was not renumbered.
    EXPECT_EQ (twin->idFromFile, live.id);
    EXPECT_EQ (VantorWidget::findWidgetById (twin->id), twin.get());
    EXPECT_EQ (VantorWidget::findWidgetById (live.id), &live);

    auto free = restore ("<WIDGET type=\"2\" id=\"7777\"/>");
    EXPECT_EQ (free->id, 7777);
    EXPECT_EQ (free->idFromFile, 0);
    // If the counter stayed behind a stored id, a later widget could be given 7777 a second time.
    EXPECT_GT (r.addWidget().id, 7777) << "the counter rose to the stored id";
}

// A block editor's fader or the bottom panel's sliders (widgets of no rackspace) may be
// made at any time, also between a gig's reset of the counter and its widgets: they hold
// no id a loaded widget could want, and the loaded one keeps its own.
TEST_F (WidgetElement, AWidgetOfNoRackspaceHoldsNoIdOfTheGigs)
{
    // After the reset the low ids are free again. Were the fader and the knob to draw from the
    // same counter, they could take id 1 and the loaded widget would be renumbered. They get
    // negative ids instead, which still differ from one another and can be looked up.
    PanelWidget::resetIdCounter();
    VantorSlider fader (nullptr, 3);
    VantorKnob trim (nullptr, 4);
    EXPECT_LT (fader.id, 0);
    EXPECT_LT (trim.id, 0);
    EXPECT_NE (fader.id, trim.id);
    EXPECT_EQ (VantorWidget::findWidgetById (trim.id), &trim);

    auto loaded = restore ("<WIDGET type=\"0\" id=\"1\"/>");
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->id, 1);
    EXPECT_EQ (VantorWidget::findWidgetById (1), loaded.get());
}

TEST_F (WidgetElement, LegacyAndDamagedElements)
{
    struct Case
    {
        const char* element;
        std::function<void (VantorWidget&)> check;
    };

    const Case cases[] = {
        { "<WIDGET type=\"0\" min=\"0.8\" max=\"0.2\"/>", [] (VantorWidget& w)
          {
              // The limits are exchanged and turned into percent: 0.8 and 0.2 become a low of 20
              // and a high of 80. The reversal is not lost by this but moves into the curve, which
              // now starts higher than it ends.
              EXPECT_DOUBLE_EQ (w.valueState().getScaleEditor().getOutputLow(), 20.0);
              EXPECT_DOUBLE_EQ (w.valueState().getScaleEditor().getOutputHigh(), 80.0);
              EXPECT_GT (w.valueState().getScaleEditor().getPoint (0), w.valueState().getScaleEditor().getPoint (1000)) << "swapped: reversed";
          } },
        { "<WIDGET type=\"0\" min=\"0.8\" max=\"0.2\" invert=\"1\"/>", [] (VantorWidget& w)
          {
              // The reversal from the exchanged limits and the one from invert cancel out, so the
              // curve rises again.
              EXPECT_LT (w.valueState().getScaleEditor().getPoint (0), w.valueState().getScaleEditor().getPoint (1000)) << "inverted twice: rising";
          } },
        { "<WIDGET type=\"0\" setDefaultDoubleClickResetValue=\"50\"/>", [] (VantorWidget& w) { EXPECT_DOUBLE_EQ (w.valueState().getResetValue(), 0.5); } },
        { "<WIDGET type=\"0\" setDefaultDoubleClickResetValue=\"150\"/>", [] (VantorWidget& w) { EXPECT_DOUBLE_EQ (w.valueState().getResetValue(), 1.0); } },
        { "<WIDGET type=\"0\" setDefaultDoubleClickResetValue=\"-0.2\"/>", [] (VantorWidget& w) { EXPECT_DOUBLE_EQ (w.valueState().getResetValue(), 0.0); } },
        { "<WIDGET type=\"3\" style=\"8\" backPlate=\"7\" backPlateVisible=\"0\"/>", [] (VantorWidget& w)
          {
              EXPECT_EQ (w.look().getBackPlate(), 11);
              EXPECT_TRUE (w.look().isBackPlateVisible());
          } },
        { "<WIDGET type=\"4\"/>", [] (VantorWidget& w)
          {
              EXPECT_TRUE (w.getIgnoresMouse()) << "a label is locked by default";
              EXPECT_FLOAT_EQ (w.currentValue(), 1.0f);
          } },
        { "<WIDGET type=\"4\" widgetValue=\"0.0\"/>", [] (VantorWidget& w)
          {
              EXPECT_FLOAT_EQ (w.currentValue(), 1.0f) << "without usesDimming a label starts opaque";
          } },
        { "<WIDGET type=\"4\" widgetValue=\"0.0\" usesDimming=\"1.0\" textPos=\"33\" fontSize=\"17.5\"/>", [] (VantorWidget& w)
          {
              auto& l = dynamic_cast<VantorLabel&> (w);
              EXPECT_FLOAT_EQ (w.currentValue(), 0.0f);
              EXPECT_EQ (l.getTextPosition(), 33);
              // A font height with a fraction loses it: 17.5 is read as 17.
              EXPECT_FLOAT_EQ (l.getFontHeight(), 17.0f);
          } },
        { "<WIDGET type=\"0\"/>", [] (VantorWidget& w) { EXPECT_FALSE (w.getIgnoresMouse()); } },
        { "<WIDGET type=\"0\" widgetHandle=\"\" widgetoscname=\"old\" widgetobjectscriptingname=\"older\"/>",
          [] (VantorWidget& w) { EXPECT_EQ (w.binding().getHandle(), "old"); } },
        { "<WIDGET type=\"0\" widgetobjectscriptingname=\"older\" enableOSC=\"0\"/>", [] (VantorWidget& w)
          {
              // The handle is taken from the first name that is not empty. In the case above an
              // empty widgetHandle gives way to widgetoscname, which goes before
              // widgetobjectscriptingname; here the last of the three is the one left.
              EXPECT_EQ (w.binding().getHandle(), "older");
              EXPECT_FALSE (w.binding().isOSCEnabled()) << "a current file follows enableOSC";
          } },
        { "<WIDGET type=\"0\" midiData=\"15489\" midiSource=\"Keys: Controller\" midiDevice=\"Keys\"/>", [] (VantorWidget& w)
          {
              ASSERT_EQ (w.learnedMessage.getRawDataSize(), 3);
              // 15489 is 0x3C81. The low byte 0x81 is the status, a note off on channel 2, the
              // next byte 0x3C is note 60, and the third byte is 0.
              EXPECT_EQ (w.learnedMessage.getRawData()[0], 0x81) << "a note key comes back as its note off";
              EXPECT_EQ (w.learnedMessage.getRawData()[1], 60);
              EXPECT_EQ (w.learnedMessage.getRawData()[2], 0);
          } },
        { "<WIDGET type=\"0\" midiData=\"0\"/>", [] (VantorWidget& w) { EXPECT_FALSE (w.isAssigned()); } },
        { "<WIDGET type=\"0\" displayRange=\"5\" directedOSCPort=\"80\" relativeMode=\"99\"/>", [] (VantorWidget& w)
          {
              EXPECT_EQ (w.look().getDisplayRange(), 2) << "the knob's own range display stays";
              // A refused port and a missing one end differently: 80 leaves 9001 in place, while
              // an element without the attribute gives 8020 in the next case. The relative mode is
              // limited instead of refused, so 99 becomes 4.
              EXPECT_EQ (w.binding().getDirectedOSCPort(), 9001) << "a port below 1024 is ignored";
              EXPECT_EQ (w.valueState().getModel().getRelativeMode(), 4);
          } },
        { "<WIDGET type=\"0\"/>", [] (VantorWidget& w) { EXPECT_EQ (w.binding().getDirectedOSCPort(), 8020) << "a missing port reads as 8020"; } },
        { "<WIDGET type=\"0\" enableDirectedOSC=\"1\" directedOSCAddressPattern=\"no slash\" directedOSCIPAddress=\"1.2.3.4\"/>",
          [] (VantorWidget& w) { EXPECT_FALSE (w.binding().isDirectedOSCEnabled()); } },
        { "<WIDGET type=\"0\" widgetDirectedStringListValue=\"QQpCDQpD\"/>", [] (VantorWidget& w)
          {
              // A CR LF pair has to count as one break; taken as two it would put an empty entry
              // between B and C.
              EXPECT_EQ (w.binding().getDirectedOSC().strings.joinIntoString ("|"), "A|B|C") << "LF and CR LF both split";
          } },
        { "<WIDGET type=\"0\" widgetDirectedStringListValue=\"%%not base64%%\"/>", [] (VantorWidget& w)
          {
              EXPECT_TRUE (w.binding().getDirectedOSC().strings.isEmpty());
          } },
        { "<WIDGET type=\"abc\" x=\"nan\" widgetValue=\"1e999\" textColor=\"#zz12\" outlineRound=\"x\"/>", [] (VantorWidget& w)
          {
              EXPECT_EQ (w.getType(), VantorWidget::knob) << "text without digits reads as 0";
              // Values that are not finite must not reach the layout or the model: "nan" becomes 0
              // and so does 1e999, which is too large for a double. In the colour the characters
              // that are no hex digits are skipped, so "#zz12" gives 0x12.
              EXPECT_EQ (w.placement().getRelativeX(), 0.0);
              EXPECT_FLOAT_EQ (w.currentValue(), 0.0f);
              EXPECT_EQ (w.look().getTextColour(), 0x12u);
              EXPECT_EQ (w.look().getOutlineRoundness(), 0);
          } },
        { "<WIDGET type=\"2\" style=\"11\" paramIndex=\"-7\" nodeId=\"424242\"/>", [] (VantorWidget& w)
          {
              EXPECT_EQ (w.getStyle(), 1) << "a slider style out of range becomes 1";
              // A negative index other than -1 is read as -1, the mark for no parameter. The node
              // 424242 is not expected to exist on the rack, and the widget must be restored all
              // the same.
              EXPECT_EQ (w.getMappedParameter(), -1);
          } },
        { "<WIDGET type=\"1\" style=\"7\"/>", [] (VantorWidget& w)
          {
              EXPECT_EQ (w.getStyle(), 0);
              EXPECT_EQ (w.getWidth(), 20);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.element);
        auto w = restore (c.element);
        ASSERT_NE (w, nullptr);
        c.check (*w);

        // Whatever was read writes an element that reads back to the same bytes.
        auto first = text (*w->createXml (true));
        auto again = VantorWidget::restoreFromXml (&r.rack, *juce::parseXML (first), nullptr, nullptr);
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (firstDifference (text (*again->createXml (true)), first), juce::String());
    }

    // The types run from 0 to 5, and a number outside them gives no widget. This differs from type
    // "abc" above, which has no digits, reads as 0 and becomes a knob.
    for (auto* unknown : { "<WIDGET type=\"6\"/>", "<WIDGET type=\"-1\"/>" })
        EXPECT_EQ (restore (unknown), nullptr) << unknown;
}

TEST_F (WidgetElement, AFontMissingOnThisSystemIsWrittenBackByItsName)
{
    auto w = restore ("<WIDGET type=\"0\"><FONTPROPERTIES FontName=\"Verdana Pro Condensed\" FontHeight=\"13\" "
                      "Bold=\"1\" Italic=\"0\" Underlined=\"0\"/></WIDGET>");
    ASSERT_NE (w, nullptr);
    // The name from the file has to be kept apart from the typeface used for drawing. If the
    // fallback were written instead, saving once on a system without the font would lose it for
    // the systems that have it.
    const auto element = w->createXml (true);
    auto* font = element->getChildByName ("FONTPROPERTIES");
    ASSERT_NE (font, nullptr);
    EXPECT_EQ (font->getStringAttribute ("FontName"), "Verdana Pro Condensed");
    EXPECT_EQ (font->getStringAttribute ("FontHeight"), "13");

    // Drawing with it falls back to a typeface that exists.
    auto image = kvtest::render (w->getWidth(), w->getHeight(), [&] (juce::Graphics& g) { w->paintEntireComponent (g, false); });
    EXPECT_TRUE (image.isValid());
}

TEST_F (WidgetElement, RadioGroupMemberArraysFollowTheButtons)
{
    auto addButton = [this]
    {
        return dynamic_cast<VantorButton*> (panel().addWidget (VantorWidget::createWidget (&r.rack, VantorWidget::button, 0, false)));
    };
    auto members = [this] (int g) { return r.rack.widgets().getRadioGroupSize (g); };

    auto* a = addButton();
    auto* b = addButton();
    a->setValue (1.0f);
    r.settle();
    // The result tells what happened: 0 for a join, -2 when the button is already in that group,
    // and -1 for a button in a link group, as at the end of this test.
    EXPECT_EQ (a->setRadioGroupIndex (3), 0);
    EXPECT_FLOAT_EQ (a->currentValue(), 1.0f) << "joining an empty group keeps the value";
    EXPECT_EQ (b->setRadioGroupIndex (3), 0);
    EXPECT_FLOAT_EQ (b->currentValue(), 0.0f) << "a newcomer joins switched off";
    EXPECT_EQ (a->setRadioGroupIndex (3), -2);
    EXPECT_EQ (members (3), 2);

    // Reading kind attributes twice, or into another group, never duplicates.
    auto element = b->createXml (false);
    // The element holds group 3, which b is already in, so reading it must not add b again. With
    // the attribute set to 4, b has to leave group 3 before entering 4, which leaves one member in
    // each.
    b->readKindAttributes (*element);
    b->readKindAttributes (*element);
    EXPECT_EQ (members (3), 2);
    element->setAttribute ("btnRadioGroupIndex", 4);
    b->readKindAttributes (*element);
    EXPECT_EQ (members (3), 1);
    EXPECT_EQ (members (4), 1);

    // Switching on one member switches the others off.
    EXPECT_EQ (b->setRadioGroupIndex (3), 0);
    r.settle();
    b->setWidgetValue (1.0f, false);
    r.settle();
    EXPECT_FLOAT_EQ (b->getWidgetValue(), 1.0f);
    EXPECT_FLOAT_EQ (a->getWidgetValue(), 0.0f);

    // A deleted button leaves its group; group 150 has no member array.
    panel().deleteWidget (a);
    // The deleted button must be out of the array, or the next switch in the group would reach a
    // pointer to a destroyed widget. a must not be used from here on.
    EXPECT_EQ (members (3), 1);
    EXPECT_EQ (b->setRadioGroupIndex (150), 0);
    EXPECT_EQ (b->getRadioGroup(), 150);
    // b keeps the number 150 and has left group 3, but it is listed nowhere. The size of a group
    // is thus no measure of how many buttons carry its number.
    EXPECT_EQ (members (3), 0);
    EXPECT_EQ (members (150), 0);

    // The setting takes effect here because b still carries group 150. Leaving the group overrides
    // it.
    b->setRespondsToButtonOff (false);
    EXPECT_FALSE (b->respondsToButtonOff());
    b->leaveRadioGroup();
    EXPECT_TRUE (b->respondsToButtonOff()) << "outside a group a button always responds to off";

    auto* linked = addButton();
    linked->valueState().setLinkGroup ("A");
    // Link groups and radio groups exclude each other. The button is refused and must not remain
    // in the member array of group 5.
    EXPECT_EQ (linked->setRadioGroupIndex (5), -1);
    EXPECT_EQ (members (5), 0);
    EXPECT_TRUE (linked->ignoresVariations);
}
