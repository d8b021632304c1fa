/*
 * Checks how the variations of a rackspace capture widget values, apply them again, pass through
 * XML, and are named, deleted, moved and switched. Values travel from the widgets into a preset's
 * entries when it is built or recaptured, and back to the widgets through apply; an entry also
 * holds a load value, which can differ from the plain one. Every test builds its environment
 * before its rackspaces, because they take their context from it. Notices are queued, so tests
 * deliver messages before counting them, and deliver and clear where earlier steps must not count.
 */
#include "EngineTestEnvironment.h"
#include "engine/GlobalRackspace.h"
#include "engine/IOAudioProcessor.h"
#include "engine/RackSpace.h"
#include "engine/RackSpacePlayback.h"
#include "engine/RackSpaceState.h"
#include "engine/RackSpacePreset.h"
#include "widgets/RackView.h"

#include <gtest/gtest.h>

namespace
{
    // Adds panels until the index exists; panel 1 needs two panels, hence the <= in the loop.
    // Ownership of the widget passes to the panel, so the returned pointer is only for looking and
    // ends with the panel's widget.
    VantorWidget* addWidget (RackSpace& r, int panel = 0)
    {
        while (kvtest::panelsOf (r).getNumPanels() <= panel)
            kvtest::panelsOf (r).addPanel (11, 12);

        return kvtest::panelsOf (r).getPanel (panel)->addWidget (std::make_unique<VantorWidget> (&r));
    }

    // Gives null for malformed XML, and the callers dereference the result at once, so the text
    // they pass has to be well formed.
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        return juce::parseXML (text);
    }
}

TEST (Variations, CaptureRecordsEveryWidgetInPanelOrderAndKeepsLoadValues)
{
    kvtest::EngineTestEnvironment env;
    RackSpace r (env.context(), "Capture");
    auto* a = addWidget (r, 0);
    auto* b = addWidget (r, 1);
    auto* c = addWidget (r, 0);
    a->setValue (0.1f);
    b->setValue (0.2f);
    c->setValue (0.3f);

    RackSpacePreset v (&r, "V");
    // The widgets were made in the order a, b, c, but b sits on panel 1, so the entries run a, c,
    // b: first by panel, then by position within the panel.
    ASSERT_EQ (v.entries.size(), 3);
    EXPECT_EQ (v.entries[0].widget, a);
    EXPECT_EQ (v.entries[1].widget, c);
    EXPECT_EQ (v.entries[2].widget, b);

    // A new widget takes its current value as load value; later captures keep it.
    EXPECT_FLOAT_EQ (v.getLoadValueForWidget (c), 0.3f);
    c->setValue (0.9f);
    v.captureWidgetValues();
    EXPECT_FLOAT_EQ (v.entries[1].value, 0.9f);
    EXPECT_FLOAT_EQ (v.getLoadValueForWidget (c), 0.3f);

    // Unlike a capture, this call moves the load value too: 0.3 survived the capture at 0.9 but
    // now becomes 0.5.
    v.setWidgetValue (c, 0.5f, false);
    EXPECT_FLOAT_EQ (v.getLoadValueForWidget (c), 0.5f);
    EXPECT_EQ (v.getLoadValueForWidget (nullptr), 0.0f);

    v.removeWidget (c);
    EXPECT_EQ (v.entries.size(), 2);
}

TEST (Variations, InTheGlobalRackspaceTheLoadValueIsAlwaysTheValue)
{
    kvtest::EngineTestEnvironment env;
    GlobalRackspace global (env.context());
    auto* w = addWidget (global);
    w->setValue (0.4f);

    // The preset is built while the widget stands at 0.4. In an ordinary rackspace that would
    // remain the load value after the second capture; here both numbers follow the widget to 0.7.
    RackSpacePreset v (&global, "G");
    w->setValue (0.7f);
    v.captureWidgetValues();
    EXPECT_FLOAT_EQ (v.entries[0].value, 0.7f);
    EXPECT_FLOAT_EQ (v.entries[0].onLoadValue, 0.7f);
}

TEST (Variations, ApplyFollowsTheRuleTable)
{
    kvtest::EngineTestEnvironment env;
    RackSpace r (env.context(), "Apply");

    auto* plain = addWidget (r);
    auto* ignoring = addWidget (r);
    auto* onActivate = addWidget (r);
    auto* onLoad = addWidget (r);
    auto* hardware = addWidget (r);
    auto* hardwareUnsent = addWidget (r);

    ignoring->ignoresVariations = true;
    onActivate->updateOnActivateRackspace = true;
    onLoad->updateOnLoadGig = true;

    // One byte per controller and channel, found at controller * 16 + channel with channels from
    // 0. The fill value 255 lies above the MIDI data range of 0 to 127, so it can stand for a
    // controller that has not been heard yet.
    juce::uint8 lastValues[128 * 16];
    std::fill (std::begin (lastValues), std::end (lastValues), (juce::uint8) 255);
    lastValues[7 * 16 + 0] = 64;   // controller 7 on channel 1 was last at 64

    for (auto* w : { hardware, hardwareUnsent })
    {
        w->followHardware = true;
        w->lastControllerValues = lastValues;
        // 0xb0 is a control change on the first channel; its low four bits, 0, choose the same
        // column of the table as the + 0 above.
        w->learnedStatus = 0xb0;
    }

    // Controller 7 finds the 64 in the table. Controller 11 finds 255, so its widget falls back to
    // the value stored in the variation.
    hardware->learnedData1 = 7;
    hardwareUnsent->learnedData1 = 11;

    RackSpacePreset v (&r, "Rules");
    for (auto& e : v.entries)
    {
        // The two numbers differ so that each result shows which of them was used: 0.25 for the
        // plain value, 0.75 for the load value.
        e.value = 0.25f;
        e.onLoadValue = 0.75f;
    }

    // Entry 0 belongs to plain, the first widget on the panel, so this 1.5 appears as 1.0 in each
    // row below.
    v.entries.getReference (0).value = 1.5f;   // clamped when applied

    struct Case { bool activation; bool loading; float plain, ignoring, onActivate, onLoad, hardware, unsent; };
    // Activation alone gives the load value only to the widget marked for activation; loading a
    // gig as well gives it to the one marked for loading. A known hardware position wins over both
    // stored values in each row: 64 / 127, about 0.504.
    const Case cases[] = {
        { false, false, 1.0f, 0.0f, 0.25f, 0.25f, 64.0f / 127.0f, 0.25f },
        { true,  false, 1.0f, 0.0f, 0.75f, 0.25f, 64.0f / 127.0f, 0.25f },
        { true,  true,  1.0f, 0.0f, 0.75f, 0.75f, 64.0f / 127.0f, 0.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.activation) + " " + juce::String ((int) c.loading));
        // Starting from 0 keeps a result of the previous row from passing for this one, and it is
        // also the 0 that the ignoring widget is expected to keep.
        for (auto* w : { plain, ignoring, onActivate, onLoad, hardware, hardwareUnsent })
            w->setValue (0.0f);

        // Apply reads this flag from the gig manager rather than from an argument, so it is set
        // just for the call and cleared before the next row.
        env.gig->loadingGig = c.loading;
        v.apply (c.activation);
        env.gig->loadingGig = false;

        EXPECT_FLOAT_EQ (plain->getValue(), c.plain);
        EXPECT_FLOAT_EQ (ignoring->getValue(), c.ignoring);
        EXPECT_FLOAT_EQ (onActivate->getValue(), c.onActivate);
        EXPECT_FLOAT_EQ (onLoad->getValue(), c.onLoad);
        EXPECT_FLOAT_EQ (hardware->getValue(), c.hardware);
        EXPECT_FLOAT_EQ (hardwareUnsent->getValue(), c.unsent);
        EXPECT_TRUE (plain->valueSetBySystem);
    }

    EXPECT_FALSE (r.getPlayback().isApplyingVariation());
    env.deliverMessages();
    // Messages are delivered only once in this test, so the count covers all three apply calls
    // together.
    EXPECT_EQ (env.messages.count ("MSG_PLUGIN_BYPASS_CHANGED"), 2);
}

TEST (Variations, ApplyingMovesTheBoundParameter)
{
    kvtest::EngineTestEnvironment env;
    RackSpace r (env.context(), "Bound");
    auto* w = addWidget (r);
    w->setMappedNode (r.getState().getAudioOutputNodeId());
    w->setMappedParameter (1);

    RackSpacePreset v (&r, "Loud");
    v.entries.getReference (0).value = 1.0f;
    v.apply (false);
    // A widget at full travel sets the output gain to +6 dB: 10 to the power of 6 / 20 is
    // 1.9952623. Applying the variation therefore reaches the audio block through the widget's
    // mapping, not just the widget.
    EXPECT_NEAR (r.getState().getAudioOutputBlock()->getChannelGain (0), 1.9952623f, 1.0e-5f);
}

TEST (Variations, ThePresetElementRoundTripsAndReadsItsDefaults)
{
    kvtest::EngineTestEnvironment env;
    RackSpace r (env.context(), "Xml");
    env.gig->addRackspace (std::unique_ptr<RackSpace> (new RackSpace (env.context(), "Other")));
    auto* a = addWidget (r);
    auto* b = addWidget (r);
    a->setValue (0.5f);
    b->setValue (0.25f);

    RackSpacePreset v (&r, "Verse");
    auto xml = v.createXml();
    EXPECT_EQ (xml->getTagName(), "PRESET");
    EXPECT_EQ (xml->getStringAttribute ("name"), "Verse");
    EXPECT_FALSE (xml->hasAttribute ("pcNumber"));
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getIntAttribute ("widgetId"), a->id);

    // Starts at 0 so that the -1 below proves restoreFromXml wrote it, as it does when the element
    // has no pcNumber.
    int pc = 0;
    auto copy = RackSpacePreset::restoreFromXml (*xml, &r, pc);
    EXPECT_EQ (pc, -1);
    EXPECT_EQ (copy->name, "Verse");
    ASSERT_EQ (copy->entries.size(), 2);
    EXPECT_FLOAT_EQ (copy->entries[1].value, 0.25f);

    // No onLoadValue: the value is used for both; no value: -1, applied as 0; no or a
    // non-positive widget id, or an unknown widget: skipped.
    auto text = juce::String ("<PRESET name=\"Old\" pcNumber=\"261\">")
              + "<PARAM widgetId=\"" + juce::String (a->id) + "\" value=\"0.3\"/>"
              + "<PARAM widgetId=\"" + juce::String (b->id) + "\" onLoadValue=\"0.6\"/>"
              + "<PARAM value=\"0.9\"/><PARAM widgetId=\"0\" value=\"0.9\"/><PARAM widgetId=\"999999\" value=\"0.9\"/>"
              + "</PRESET>";
    auto old = RackSpacePreset::restoreFromXml (*parse (text), &r, pc);
    EXPECT_EQ (pc, 261);
    // Of the five PARAM elements only the first two name a widget of this rackspace by a positive
    // id; the other three leave no entry behind.
    ASSERT_EQ (old->entries.size(), 2);
    EXPECT_FLOAT_EQ (old->entries[0].value, 0.3f);
    EXPECT_FLOAT_EQ (old->entries[0].onLoadValue, 0.3f);
    // The missing value stays -1 in the entry and becomes 0 only on apply. The widget stood at
    // 0.25 before that, so the 0 checked below comes from the apply.
    EXPECT_FLOAT_EQ (old->entries[1].value, -1.0f);
    EXPECT_FLOAT_EQ (old->entries[1].onLoadValue, 0.6f);

    old->apply (false);
    EXPECT_EQ (b->getValue(), 0.0f);

    // A widget renumbered while loading is found by the id from its file.
    const int fileId = b->id;
    // The text still holds the old id, so a search by current ids alone would drop b and leave a
    // single entry.
    b->setId (fileId + 100000);
    auto renumbered = RackSpacePreset::restoreFromXml (*parse (text), &r, pc);
    EXPECT_EQ (renumbered->entries.size(), 2);
}

TEST (Variations, ThePresetElementCarriesTheProgramChangeOfTheVariation)
{
    kvtest::EngineTestEnvironment env;
    const int index = env.gig->addNewRackspace ("Mapped", true);
    auto* r = env.gig->getRackspace (index);
    env.gig->assignProgramChange (index, 0, 5, 0, 1, true);

    auto xml = r->variations().getList()[0]->createXml();
    // The program and the last number given to the assignment share one attribute: 5 + 256 * 1 =
    // 261, the number the restore test reads back.
    EXPECT_EQ (xml->getIntAttribute ("pcNumber", -1), 5 + 256 * 1);
}

//==============================================================================
TEST (VariationList, NamesAreMadeUnique)
{
    kvtest::EngineTestEnvironment env;
    RackSpace r (env.context(), "Names");
    r.variations().addVariation ("Verse");
    r.variations().addVariation ("Chorus");

    struct Case { const char* wanted; const char* expected; };
    // Names are trimmed before they are compared, so " Chorus " collides with "Chorus". A blank
    // name turns into "Variation", and that word gets a number even when nothing else uses it.
    const Case cases[] = { { "Verse", "Verse 1" }, { "  ", "Variation 1" }, { "Variation", "Variation 1" },
                           { "Bridge", "Bridge" }, { " Chorus ", "Chorus 1" } };

    for (const auto& c : cases)
        EXPECT_EQ (r.variations().makeUniqueVariationName (c.wanted), c.expected) << c.wanted;

    // Stored as "Variation 1" by the same rule, so the next free number is 2.
    r.variations().addVariation ("Variation");
    EXPECT_EQ (r.variations().makeUniqueVariationName ("Variation"), "Variation 2");
    // A new rackspace already has a variation at index 0, which puts "Chorus" at 2. The search is
    // case sensitive and gives -1 when nothing matches.
    EXPECT_EQ (r.variations().getVariationIndexByName ("Chorus"), 2);
    EXPECT_EQ (r.variations().getVariationIndexByName ("chorus"), -1);
    EXPECT_EQ (r.variations().getVariationName (17), "");

    // "Chorus" belongs to index 2, so renaming goes through the same numbering as adding.
    r.variations().renameVariation (1, "Chorus");
    EXPECT_EQ (r.variations().getVariationName (1), "Chorus 1");

    env.deliverMessages();
    env.messages.clear();
    r.variations().renameVariation (1, "Chorus 1");   // the same name: nothing
    r.variations().renameVariation (9, "X");          // out of range: nothing
    env.deliverMessages();
    EXPECT_EQ (env.messages.count ("MSG_PRESET_CHANGED"), 0);
}

TEST (VariationList, DeletingTheCurrentVariationMovesProgramChangesAndKeepsOne)
{
    kvtest::EngineTestEnvironment env;
    const int index = env.gig->addNewRackspace ("Delete", true);
    auto* r = env.gig->getRackspace (index);

    EXPECT_FALSE (r->variations().deleteCurrentVariation());   // the last variation is never deleted

    r->variations().addVariation ("Two");
    r->variations().addVariation ("Three");
    env.gig->assignProgramChange (index, 1, 4, 0, 0, true);
    env.gig->assignProgramChange (index, 2, 5, 0, 0, true);

    r->variations().setCurrentVariationIndex (1);
    ASSERT_TRUE (r->variations().deleteCurrentVariation());
    EXPECT_EQ (r->variations().getNumVariations(), 2);
    EXPECT_EQ (r->variations().getVariationName (1), "Three");
    EXPECT_EQ (r->variations().getCurrentVariationIndex(), 1);
    // "Three" slides from index 2 to 1 and takes its program change 5 along; the 4 disappears with
    // "Two", and index 2 has none any more.
    EXPECT_EQ (env.gig->getProgramChangeForVariation (index, 1), 5);
    EXPECT_EQ (env.gig->getProgramChangeForVariation (index, 2), -1);

    // Deleting the last one makes the one before it current.
    ASSERT_TRUE (r->variations().deleteCurrentVariation());
    EXPECT_EQ (r->variations().getCurrentVariationIndex(), 0);
    EXPECT_EQ (r->variations().getVariationName (0), "Default");
}

TEST (VariationList, DeletingAGivenVariationKeepsTheCurrentOneUnlessItCannot)
{
    kvtest::EngineTestEnvironment env;
    RackSpace r (env.context(), "Delete");
    RackSpace other (env.context(), "Other");
    r.variations().addVariation ("Two");
    r.variations().addVariation ("Three");
    r.variations().setCurrentVariationIndex (2);

    // A variation of another rackspace, and the only one left, are refused as they are.
    EXPECT_EQ (r.variations().indexOfVariation (other.variations().getVariation (0)), -1);
    EXPECT_FALSE (r.variations().deleteVariation (other.variations().getVariation (0)));
    EXPECT_FALSE (other.variations().deleteVariation (other.variations().getVariation (0)));
    EXPECT_EQ (r.variations().getNumVariations(), 3);
    EXPECT_EQ (r.variations().getCurrentVariationIndex(), 2);

    // Deleting one makes it current first, as deleting the current variation asks.
    ASSERT_TRUE (r.variations().deleteVariation (r.variations().getVariation (0)));
    EXPECT_EQ (r.variations().getNumVariations(), 2);
    EXPECT_EQ (r.variations().getVariationName (0), "Two");
    // "Three" was current before the call. The deletion moved the current index to 0 and leaves it
    // there, so "Two" is now current and "Three" is not made current again.
    EXPECT_EQ (r.variations().getCurrentVariationIndex(), 0);
}

TEST (VariationList, MovingAVariationKeepsTheCurrentOneCurrent)
{
    struct Case { int from, to, current; juce::String order; };

    // The target is the index after the move: taking A out of ABCD and putting it at 3 gives BCDA.
    // With B current at 1, the current index then has to become 0. A move onto itself also
    // succeeds.
    for (const auto& c : { Case { 0, 3, 3, "BCDA" }, Case { 0, 3, 1, "BCDA" }, Case { 3, 0, 0, "DABC" },
                           Case { 1, 2, 2, "ACBD" }, Case { 2, 1, 3, "ACBD" }, Case { 1, 1, 1, "ABCD" } })
    {
        kvtest::EngineTestEnvironment env;
        RackSpace r (env.context(), "Move");
        r.variations().renameVariation (0, "A");
        for (auto* name : { "B", "C", "D" })
            r.variations().addVariation (name);

        r.variations().setCurrentVariationIndex (c.current);
        // Kept as a pointer because the index may change with the move; the check asks for the
        // same variation, wherever it went.
        auto* current = r.variations().getVariation (c.current);

        ASSERT_TRUE (r.variations().moveVariation (c.from, c.to));

        juce::String order;
        for (int i = 0; i < r.variations().getNumVariations(); ++i)
            order << r.variations().getVariationName (i);

        EXPECT_EQ (order, c.order) << c.from << " -> " << c.to;
        EXPECT_EQ (r.variations().getVariation (r.variations().getCurrentVariationIndex()), current) << c.from << " -> " << c.to;
    }

    kvtest::EngineTestEnvironment env;
    RackSpace r (env.context(), "Outside");
    // There is a single variation here, so index 1 is already outside, as is -1.
    EXPECT_FALSE (r.variations().moveVariation (0, 1));
    EXPECT_FALSE (r.variations().moveVariation (-1, 0));
}

TEST (VariationList, SwitchingAppliesNotifiesAndHoldsScriptCallbacks)
{
    kvtest::EngineTestEnvironment env;
    RackSpace r (env.context(), "Switch");
    auto* w = addWidget (r);
    // The first variation is older than the widget, so it is captured once the widget exists;
    // "Loud" takes the widget in when it is added.
    r.variations().getList()[0]->captureWidgetValues();
    r.variations().addVariation ("Loud");
    r.variations().getList()[1]->entries.getReference (0).value = 0.8f;
    r.getScriptOwner().getVariationChangedCallback() = 3;

    // A widget callback queued while the variation is applied.
    w->valueCallback = [&r] (PanelWidget*, float) { r.getScriptOwner().queueCallback (7, "widget"); };

    env.deliverMessages();
    env.messages.clear();
    r.variations().switchToVariation (1, true, false, nullptr);

    EXPECT_EQ (r.variations().getCurrentVariationIndex(), 1);
    EXPECT_FLOAT_EQ (w->getValue(), 0.8f);
    // The widget callback is queued while values are being applied, yet comes out after the
    // variation callback, whose numbers are the old and the new index. A script thus hears of the
    // switch before the widget changes it caused.
    EXPECT_EQ (env.journal.getQueued(),
               (juce::StringArray { "Switch: $variation 0 1", "Switch: widget" }));

    env.deliverMessages();
    EXPECT_EQ (env.messages.count ("MSG_PRESET_CHANGED"), 1);
    EXPECT_EQ (env.messages.count ("MSG_VARIATION_SWITCHED"), 1);

    // Out of range with rackspace activation: the current variation again, no notices.
    w->valueCallback = nullptr;
    w->setValue (0.1f);
    env.messages.clear();
    r.variations().switchToVariation (5, false, true, nullptr);
    EXPECT_FLOAT_EQ (w->getValue(), 0.8f);
    env.deliverMessages();
    EXPECT_EQ (env.messages.count ("MSG_VARIATION_SWITCHED"), 0);

    // Storing the current variation before switching away.
    w->setValue (0.4f);
    // "Loud" held 0.8 and now holds 0.4, because the widget's value is stored before the first
    // variation is applied over it.
    r.variations().switchToVariation (0, true, false, nullptr);
    EXPECT_FLOAT_EQ (r.variations().getList()[1]->entries[0].value, 0.4f);
}

TEST (VariationList, SwitchingWithoutAnAudioDeviceDoesNothing)
{
    kvtest::EngineTestEnvironment env;
    RackSpace r (env.context(), "NoDevice");
    r.variations().addVariation ("Two");
    // A switch needs an open device, which the other switching tests get from the environment.
    // Without one, even the current index stays as it was.
    env.audio.deviceManager.closeAudioDevice();

    r.variations().switchToVariation (1, true, false, nullptr);
    EXPECT_EQ (r.variations().getCurrentVariationIndex(), 0);
    env.deliverMessages();
    EXPECT_EQ (env.messages.count ("MSG_VARIATION_SWITCHED"), 0);
}

TEST (VariationList, ADestroyedWidgetLeavesEveryVariationAndLinkGroupsTakeWidgetsOnce)
{
    kvtest::EngineTestEnvironment env;
    RackSpace r (env.context(), "Widgets");
    auto* w = addWidget (r);
    r.variations().getList()[0]->captureWidgetValues();
    r.variations().addVariation ("Two");
    ASSERT_EQ (r.variations().getList()[1]->entries.size(), 1);

    r.widgets().addWidgetToLinkGroup ("A", w);
    // The second add of the same widget is ignored, so the group still counts one, and an empty
    // name creates no group.
    r.widgets().addWidgetToLinkGroup ("A", w);
    r.widgets().addWidgetToLinkGroup ("", w);
    EXPECT_EQ (r.widgets().getWidgetGroups().groupSize ("A"), 1);
    EXPECT_FALSE (r.widgets().getWidgetGroups().hasGroup (""));

    // Destroys the widget, so w must not be used from here on. Entries refer to their widget, and
    // one left in either variation would have a later apply reach for a widget that is gone.
    kvtest::panelsOf (r).getPanel (0)->deleteWidget (w);
    EXPECT_EQ (r.variations().getList()[0]->entries.size(), 0);
    EXPECT_EQ (r.variations().getList()[1]->entries.size(), 0);
}
