// The inspector's Advanced page: the handle (normalised when shown, made unique when
// committed, cleared with OSC), the address preview, the direct-OSC fields and their
// checks, and the global parameter slots.

#include "Screenshot.h"
#include "WidgetInspectorFixture.h"

#include "base/DialogService.h"
#include "base/OptionKeys.h"
#include "engine/GlobalRackspace.h"
#include "inspectors/WidgetInspectorTabAdvanced.h"
#include "ui/IntLabelWithDialpad.h"
#include "ui/KVEditableLabel.h"
#include "ui/UIToolkitServices.h"
#include "osc/OSCTargetManager.h"
#include "osc/WidgetOSCConnection.h"

using kvtest::InspectorFixture;

namespace
{
// Opens the inspector on the page with index 3 and drives its controls as typing would. The
// widgets (knob, other), the panel and the gig come from InspectorFixture. The tests follow one
// pattern: change the model or an option, select a widget so that the page reads it, act on a
// control, then check the widget's binding.
struct AdvancedPageFixture : public InspectorFixture
{
    AdvancedPageFixture()
    {
        // The base fixture is built first, so whatever its setup did to the flag is wiped here and
        // later checks of the flag start from an unchanged gig.
        env.gig->setChangedFlag (false);
        panel.showPage (3);
    }

    juce::TextEditor& handleField()   { return *find<juce::TextEditor> ("edtHandle"); }

    // Typing alone leaves the text pending; commitHandle is what writes it to the selected
    // widgets. A test that needs the pending state calls type() by itself.
    void typeHandle (const juce::String& text)
    {
        type (handleField(), text);
        panel.getAdvancedPage().commitHandle (panel.getSelectedWidgets());
    }

    // Only stores the option. The tests select a widget afterwards, and it is on that selection
    // that the direct-OSC fields are expected to appear or stay hidden.
    void setDirectOSC (bool allowed)
    {
        env.options.setValue (OptionKeys::WidgetDirectOSCAllowed, allowed);
    }

    // juce::Label notifies only when its text really differs, so the callback is also called by
    // hand. Entering "" into an empty field then still runs the check; for changed text the
    // callback can run twice.
    void typeInto (const char* name, const juce::String& text)
    {
        auto* label = find<juce::Label> (name);
        label->setText (text, juce::sendNotificationSync);
        if (label->onTextChange)
            label->onTextChange();
    }
};
} // namespace

TEST_F (AdvancedPageFixture, HandlesAreNormalisedWhenShownAndMadeUniqueWhenCommitted)
{
    // A stored handle from an older file with other characters.
    struct Row { const char* stored; const char* shown; bool changed; };
    // Characters such as the space, '-' and '.' each become '_', so "a-b.c" turns into "a_b_c".
    // The last column says whether showing the widget had to rewrite its handle; "Level_2" is
    // already in the right form and must leave the gig unchanged.
    const Row rows[] = { { "Cut off", "Cut_off", true }, { "a-b.c", "a_b_c", true }, { "Level_2", "Level_2", false } };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.stored);
        // Deselecting first makes the later select a real change of selection, so the page reads
        // the handle written in between.
        select ({});
        knob->handle = row.stored;   // as read from a file
        // Reset after the deselection, so that the flag can only come from the normalising done by
        // the next select.
        env.gig->setChangedFlag (false);
        select ({ knob });
        EXPECT_EQ (knob->binding().getHandle(), row.shown);
        EXPECT_EQ (handleField().getText(), row.shown);
        EXPECT_EQ (env.gig->hasChangedSinceSaved(), row.changed);
    }

    // Committed: another widget's handle comes back with a number appended.
    auto* third = addWidget (VantorWidget::knob);
    // The knob was left with "Level_2" by the last row, so "Cutoff" is still free here and other
    // gets it without a number.
    select ({ other });
    typeHandle ("Cutoff");
    EXPECT_EQ (other->binding().getHandle(), "Cutoff");
    select ({ third });
    typeHandle ("Cutoff");
    // Only the beginning is checked, which leaves the choice of number open. The field must then
    // show the handle that was really given, not the "Cutoff" that was typed.
    EXPECT_TRUE (third->binding().getHandle().startsWith ("Cutoff_")) << third->binding().getHandle();
    EXPECT_EQ (handleField().getText(), third->binding().getHandle());

    // Typed and not committed, then another widget selected: the first one takes it.
    type (handleField(), "Pending");
    // The page has to commit to the widget that was selected while the text was typed. Writing to
    // the new selection instead would give "Pending" to other.
    select ({ other });
    EXPECT_EQ (third->binding().getHandle(), "Pending");

    // Empty: no handle, OSC off, no preview.
    typeHandle ("");
    // Here other is selected and still holds "Cutoff", so the empty text really removes a handle.
    // Without one there is no address to listen on, hence the disabled switch and the hidden
    // preview.
    EXPECT_EQ (other->binding().getHandle(), "");
    EXPECT_FALSE (other->binding().isOSCEnabled());
    EXPECT_FALSE (find ("tglEnableOSC")->isEnabled());
    EXPECT_FALSE (find ("lblOSCAddress")->isVisible());
}

TEST_F (AdvancedPageFixture, ThePreviewNamesTheRackspacesPrefix)
{
    select ({ knob });
    typeHandle ("Cutoff");
    EXPECT_FALSE (find ("lblOSCAddress")->isVisible()) << "hidden while OSC is off";

    env.gig->recreateGlobalRackspace (-1);
    auto* global = env.gig->getGlobalRackspace();
    ASSERT_NE (global, nullptr);
    // The global rackspace gets a panel of its own, so that a widget can be placed in it and
    // compared with the knob of an ordinary rackspace.
    kvtest::panelsOf (*global).addPanel (11, 12);
    auto* globalKnob = kvtest::panelsOf (*global).getPanel (0)->addWidget (std::make_unique<VantorWidget> (global, VantorWidget::knob));

    EXPECT_EQ (WidgetInspectorTabAdvanced::addressPrefixFor (*knob), "/");
    EXPECT_EQ (WidgetInspectorTabAdvanced::addressPrefixFor (*globalKnob), "/GlobalRackspace/");

    // Set on the binding and not through the page's switch, so the page learns of it only when the
    // knob is selected again; going by way of other forces that.
    knob->binding().setOSCEnabled (true);
    select ({ other });
    select ({ knob });
    if (knob->binding().isOSCEnabled())   // only when the rackspace has OSC commands
    {
        EXPECT_TRUE (find ("lblOSCAddress")->isVisible());
        // The preview is the prefix, the handle and the command put together: "/" + "Cutoff" +
        // "/SetValue".
        EXPECT_EQ (find<juce::Label> ("lblOSCAddress")->getText(), "/Cutoff/SetValue");
    }
}

TEST_F (AdvancedPageFixture, DirectOSCFieldsCheckWhatTheyTake)
{
    setDirectOSC (false);
    select ({ knob });
    for (auto* name : { "lblAdvanced", "edtLabelTargetIP", "edtLabelOSCAddress", "cbOSCType", "sbOSCNumericMinValue" })
        EXPECT_FALSE (find (name)->isVisible()) << name;

    setDirectOSC (true);
    select ({ other });
    select ({ knob });
    EXPECT_TRUE (find ("edtLabelTargetIP")->isVisible());

    // Answers each box with button 0 and keeps a record of the requests. It lives to the end of
    // the test, so boxes raised by the address field are covered too.
    DialogService::ScopedHandler boxes (0);

    // Targets: four numbers of 0..255 only.
    struct Row { const char* typed; const char* stored; bool warned; };
    // 999 is above 255 and "1.2.3" has only three numbers, so both are refused with a warning and
    // leave an empty target. An empty entry clears the target silently. The valid row must stay
    // last, because the address check below needs a valid target.
    const Row rows[] = { { "10.0.0.5", "10.0.0.5", false }, { "999.1.1.1", "", true }, { "1.2.3", "", true }, { "", "", false },
                         { "192.168.1.255", "192.168.1.255", false } };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.typed);
        const auto before = boxes.getRequests().size();
        typeInto ("edtLabelTargetIP", row.typed);
        EXPECT_EQ (knob->binding().getDirectedOSCIPAddress(), row.stored);
        // The record grows over the whole loop, so each row compares with its own starting count.
        // "Greater than" is used because typeInto may run the check more than once.
        EXPECT_EQ (boxes.getRequests().size() > before, row.warned);
    }

    // A valid address with a valid target switches direct OSC on by itself.
    knob->binding().setDirectedOSCEnabled (false);
    typeInto ("edtLabelOSCAddress", "/synth/cutoff");
    EXPECT_EQ (knob->binding().getDirectedOSCAddressPattern(), "/synth/cutoff");
    EXPECT_TRUE (knob->binding().isDirectedOSCEnabled());

    // A pattern that does not begin with a slash is not kept: the stored one is emptied and direct
    // OSC goes off with it.
    typeInto ("edtLabelOSCAddress", "no slash");
    EXPECT_EQ (knob->binding().getDirectedOSCAddressPattern(), "");
    EXPECT_FALSE (knob->binding().isDirectedOSCEnabled());

    // Integer ranges are whole numbers, halves away from zero.
    auto* type = find<juce::ComboBox> ("cbOSCType");
    // The synchronous notice makes the page update the binding and the visible fields before the
    // next line looks at them.
    type->setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (knob->binding().getDirectedOSC().type, DirectOscRules::Type::integerType);
    auto* minimum = find<KVTouchKeypad::LabelWithDialpad> ("sbOSCNumericMinValue");
    EXPECT_TRUE (minimum->isVisible());
    // 2.5 tells the rounding rules apart: away from zero gives 3, while cutting off or rounding
    // halves to even would give 2. The label must show the rounded number too.
    minimum->onValueEntered ("2.5", 2.5);
    EXPECT_EQ (knob->binding().getDirectedOSC().minInt, 3);
    EXPECT_EQ (minimum->getText(), "3");

    type->setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_FALSE (minimum->isVisible()) << "Default has no range";
}

TEST_F (AdvancedPageFixture, GlobalParametersAskBeforeTakingAnotherWidgetsSlot)
{
    using Inter = GlobalRackspace::LocalGlobalInterAudioMIDIProcessor;
    env.gig->recreateGlobalRackspace (-1);
    auto* global = env.gig->getGlobalRackspace();
    ASSERT_NE (global, nullptr);
    kvtest::panelsOf (*global).addPanel (11, 12);
    auto& globalPanel = *kvtest::panelsOf (*global).getPanel (0);
    auto* a = globalPanel.addWidget (std::make_unique<VantorWidget> (global, VantorWidget::knob));
    auto* b = globalPanel.addWidget (std::make_unique<VantorWidget> (global, VantorWidget::knob));
    // Slot 3 is taken directly, without the page, so that the box has a used slot to show when b
    // is selected.
    Inter::assignWidgetToGlobalParameter (a, 3);

    // Passes the global rackspace's own panels along with the selection, since these widgets do
    // not live in the ordinary rackspace that select() is used for.
    auto selectGlobal = [&] (VantorWidget* w)
    {
        juce::Array<VantorWidget*> selection { w };
        panel.setSelectedWidgets (&kvtest::panelsOf (*global), &selection);
    };

    // An ordinary rackspace's widget never shows the controls.
    select ({ knob });
    EXPECT_FALSE (find ("cbGlobalParam")->isVisible());

    selectGlobal (b);
    auto* box = find<juce::ComboBox> ("cbGlobalParam");
    ASSERT_TRUE (box->isVisible());
    // The item index equals the slot number, so index 3 is the slot held by a, and index 4 shows
    // how a free one reads.
    EXPECT_EQ (box->getItemText (3), "Param 3 (used)");
    EXPECT_EQ (box->getItemText (4), "Param 4");

    {
        // Button 1 is Cancel. The handler ends with this block, so it answers only this one
        // question.
        DialogService::ScopedHandler cancel (1);
        box->setSelectedItemIndex (3, juce::sendNotificationSync);
        ASSERT_EQ (cancel.getRequests().size(), 1u);
        EXPECT_EQ (cancel.getRequests()[0].title, "Are you sure?");
    }
    EXPECT_EQ (Inter::getGlobalParameterNumber (a), 3);
    // -1 means that the widget has no slot. After the refusal a keeps slot 3 and b still has none.
    EXPECT_EQ (Inter::getGlobalParameterNumber (b), -1);

    // Slot 5 is free, so b gets it with no answer arranged. It also gives b an old slot to lose in
    // the next step.
    box->setSelectedItemIndex (5, juce::sendNotificationSync);
    EXPECT_EQ (Inter::getGlobalParameterNumber (b), 5);

    {
        // Button 0 agrees. Three things must change together: b moves to 3, a drops to -1, and
        // slot 5, which b held, becomes empty.
        DialogService::ScopedHandler ok (0);
        box->setSelectedItemIndex (3, juce::sendNotificationSync);
    }
    EXPECT_EQ (Inter::getGlobalParameterNumber (b), 3);
    EXPECT_EQ (Inter::getGlobalParameterNumber (a), -1);
    EXPECT_EQ (Inter::getGlobalParameterWidget (5), nullptr) << "the old slot is freed";

    box->setSelectedId (257, juce::sendNotificationSync);   // "Unassigned"
    EXPECT_EQ (Inter::getGlobalParameterNumber (b), -1);
}

TEST_F (AdvancedPageFixture, Screenshots)
{
    // Set before any selection, so that the pictures include the direct-OSC fields.
    setDirectOSC (true);
    auto* button = addWidget (VantorWidget::button);
    auto* label = addWidget (VantorWidget::label);
    panel.setSize (1000, 250);

    std::vector<juce::Image> pictures;
    // The first entry spells out std::pair, from which the list's type is deduced; the plain
    // braces after it are converted to that type.
    for (auto [w, name] : { std::pair { knob, "knob" }, { button, "button" }, { label, "label" } })
    {
        select ({ w });
        typeHandle (juce::String (name) + "1");
        const auto picture = kvtest::snapshotOf (panel);
        EXPECT_TRUE (kvtest::showsDetail (picture)) << name;
        // Each picture is compared with all the earlier ones, which makes 0 + 1 + 2 = 3
        // comparisons. The loop variable hides the fixture's widget of the same name.
        for (auto& other : pictures)
            EXPECT_TRUE (kvtest::picturesDiffer (picture, other)) << name << ": each kind of widget has a page of its own";
        pictures.push_back (picture);
        EXPECT_TRUE (kvtest::saveScreenshot (picture, juce::String ("widget-inspector-advanced-") + name).existsAsFile());
    }
}

TEST_F (AdvancedPageFixture, SelectTakesADefinedTargetAndTheStringEditorNeedsTwoStrings)
{
    setDirectOSC (true);
    // The connection and the two service callbacks below refer to this local object, so they are
    // all reset at the end of the test, before it is destroyed.
    OSCTargetManager targets;
    targets.setTarget (0, { "Mixer", "10.0.0.5", 9100 });
    // This entry goes into the target list as it is, so that the refusal is seen when the target
    // is chosen.
    targets.setTarget (1, { "Broken", "999.1.1.1", 9000 });
    auto& connection = WidgetOSCConnection::getInstance();
    connection.setTargets (&targets);
    auto* previousOutput = WidgetOSCOutput::get();
    WidgetOSCOutput::set (&connection);
    UIToolkitServices::get().getOscTargetNames = [&targets] { return targets.getTargetNames(); };
    UIToolkitServices::get().oscTargetExists = [&targets] (const juce::String& name) { return targets.targetExists (name); };

    select ({ other });
    ASSERT_TRUE (find ("btnSelectOSCTarget")->isVisible());
    EXPECT_FALSE (find ("btnEditDirectOSCStringList")->isVisible());

    // Each box answered as the performer would: the target chosen, or the strings typed.
    juce::String choice, strings;
    bool cancel = false;
    // One handler serves every box in the test. It holds choice, strings and cancel by reference,
    // so setting them before a click decides the next answer. Boxes with other titles, such as the
    // warnings, just get the button.
    DialogService::ScopedHandler answers ([&] (DialogService::Request& r)
    {
        if (r.title == "OSC Targets" && ! r.fields.empty())
            r.fields[0].text = choice;
        if (r.title == "String Editor" && ! r.fields.empty())
            r.fields[0].text = strings;
        return cancel ? DialogService::dismissed : 0;   // Escape
    });

    choice = "Mixer";
    find<juce::Button> ("btnSelectOSCTarget")->triggerClick();
    // triggerClick only posts a message, so the message loop must run before the click, its box
    // and the result can be seen.
    kvtest::pump (50);
    EXPECT_EQ (other->binding().getDirectedOSCIPAddress(), "10.0.0.5");
    EXPECT_EQ (other->binding().getDirectedOSCPort(), 9100);
    EXPECT_EQ (other->binding().getDirectedOSCTargetName(), "Mixer");
    EXPECT_EQ (find<juce::Label> ("labelOSCTargetName")->getText(), "Mixer");
    EXPECT_EQ (find<juce::Label> ("labelOSCTargetName")->getTooltip(), "Current OSC target name");

    // A target whose address is not four numbers of 0..255 changes nothing.
    choice = "Broken";
    find<juce::Button> ("btnSelectOSCTarget")->triggerClick();
    kvtest::pump (50);
    EXPECT_EQ (other->binding().getDirectedOSCIPAddress(), "10.0.0.5");
    EXPECT_EQ (other->binding().getDirectedOSCTargetName(), "Mixer");
    // The chooser is recorded first and the warning after it, so the last request tells that the
    // choice was refused.
    EXPECT_EQ (answers.getRequests().back().title, "Invalid address or port");

    // The string editor: fewer than two strings are refused, Escape changes nothing.
    struct Row { const char* typed; bool cancelled; const char* stored; const char* box; };
    // The order matters: the first two rows must leave the initial "Off|On" alone, so the accepted
    // entry comes last. Blank lines do not count, so "Only" is a single string, and the third row
    // gives three strings despite its "\r\n" and its line with a space.
    const Row rows[] = {
        { "Only\n   \n", false, "Off|On", "Not enough strings" },
        { "Low\nMid\n\nHigh", true, "Off|On", "String Editor" },
        { "Low\r\nMid\n \nHigh", false, "Low|Mid|High", "String Editor" },
    };
    for (auto& row : rows)
    {
        strings = row.typed;
        cancel = row.cancelled;
        find<juce::Button> ("btnEditDirectOSCStringList")->triggerClick();
        kvtest::pump (50);
        EXPECT_EQ (other->binding().getDirectedOSC().strings.joinIntoString ("|"), row.stored) << row.typed;
        EXPECT_EQ (answers.getRequests().back().title, row.box) << row.typed;
    }
    // The type box was not touched in this test: accepting the strings set the type, and with it
    // came the edit button that was hidden at the start.
    EXPECT_EQ (other->binding().getDirectedOSC().type, DirectOscRules::Type::stringType);
    EXPECT_TRUE (find ("btnEditDirectOSCStringList")->isVisible());
    EXPECT_FALSE (find ("sbOSCNumericMinValue")->isVisible());
    panel.setSize (1000, 250);
    kvtest::saveScreenshot (panel, "widget-inspector-advanced-target-and-strings");

    // These are application-wide, so they are put back for the tests that follow, and nothing is
    // left pointing at the local targets.
    UIToolkitServices::get().getOscTargetNames = nullptr;
    UIToolkitServices::get().oscTargetExists = nullptr;
    WidgetOSCOutput::set (previousOutput);
    connection.setTargets (nullptr);
}
