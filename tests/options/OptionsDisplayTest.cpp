/*
 * Drives the display options page through its named controls and checks what reaches the stored
 * options, the runtime flags, the message bus and the service hooks. Each test sets up an engine
 * and fresh options before it builds a page. Pages often live in an inner block, because some
 * values are stored only when the page is destroyed and can be checked only after that. The hooks
 * and flags are global and outlive a test, so a test that changes them puts them back at its end.
 */
#include "base/DialogService.h"
#include "base/NotificationNames.h"
#include "base/RuntimeFlags.h"
#include "options/OptionsDialog.h"
#include "options/OptionsDialogServices.h"
#include "options/OptionsDisplay.h"

#include "OptionsPageTestSupport.h"
#include "Screenshot.h"
#include "../ui/UiTestSupport.h"
#include "TestEngineContext.h"

#include <gtest/gtest.h>

using namespace optionstest;

TEST (OptionsDisplay, HidingTooltipsActsAtOnceAndHidesTheDelayLine)
{
    kvtest::TestEngineContext engine;
    FreshOptions fresh;
    int delayGiven = -1;
    // The hook captures a local by reference, so it has to be cleared before this test returns.
    // The starting value of -1 cannot be mistaken for a delay that was handed over.
    OptionsDialogServices::get().setTooltipDelay = [&] (int ms) { delayGiven = ms; };

    {
        OptionsDisplay page (engine.context());
        auto* delay = find<KVTouchKeypad::IntLabelWithDialpad> (page, "sliderTooltipDelay");
        EXPECT_TRUE (delay->isVisible());

        delay->applyKeypadEntry ("1200", true);
        kvtest::pump (5);
        EXPECT_EQ (delayGiven, 1200) << "the main window's tooltip window follows at once";

        editControl (*find (page, "cbHideAllTooltips"), "1");
        EXPECT_TRUE (RuntimeFlags::tooltipsDisabled.load()) << "tips stop at once";
        // The key is spelt as the page stores it, so correcting the spelling here alone would make
        // the check read a different key.
        EXPECT_TRUE (options().getBoolValue ("disableAllTooktips"));
        for (auto* name : { "delayCaption", "sliderTooltipDelay", "delayPostfix" })
            EXPECT_FALSE (find (page, name)->isVisible()) << name;
    }
    EXPECT_EQ (options().getIntValue ("tooltipDelay"), 1200) << "the hidden field's value is stored on close";

    {
        // A second page starts from the options the first one left, so the tips are still hidden
        // when it opens. Unticking has to clear the flag and bring the delay row back.
        OptionsDisplay page (engine.context());
        editControl (*find (page, "cbHideAllTooltips"), "0");
        EXPECT_FALSE (RuntimeFlags::tooltipsDisabled.load());
        EXPECT_TRUE (find (page, "sliderTooltipDelay")->isVisible());
    }
    OptionsDialogServices::get().setTooltipDelay = nullptr;
}

TEST (OptionsDisplay, NameSizesAndChannelsBroadcastAndResetToDefault)
{
    kvtest::TestEngineContext engine;
    FreshOptions fresh;
    GlobalsBusRecorder bus;
    bool globalShown = false;
    // The hook reads the local at each call, so the test can change the selection while the page
    // is open.
    OptionsDialogServices::get().isGlobalRackspaceSelected = [&] { return globalShown; };

    OptionsDisplay page (engine.context());
    editControl (*find (page, "sliderRackspaceTreeItemHeight"), "30");
    editControl (*find (page, "sliderSongPartTreeItemHeight"), "40");
    // Comparing the whole list fixes the order and the number of messages, not just their
    // presence: one message for each edit.
    EXPECT_EQ (bus.messages, juce::StringArray ({ NotificationNames::rackSpaceModified, NotificationNames::setlistChanged }));

    bus.messages.clear();
    editControl (*find (page, "sliderMaxChannels"), "16");
    globalShown = true;
    editControl (*find (page, "sliderMaxChannels"), "8");
    // The first edit sends one message. The second is made with the global rackspace selected and
    // sends two, the usual one and then the one that shows the global rackspace, which makes
    // three.
    EXPECT_EQ (bus.messages, juce::StringArray ({ NotificationNames::rackSpaceModified, NotificationNames::rackSpaceModified,
                                                  NotificationNames::showGlobalRackSpace }));
    EXPECT_EQ (options().getIntValue ("maxChannelsDisplay"), 8);

    // "Reset to default": every field shows 24 and each setter broadcasts, changed or not.
    bus.messages.clear();
    find<juce::Button> (page, "btnResetItemHeights")->triggerClick();
    kvtest::pump (5);
    // Only two of the four heights were edited above, yet all four setters send: they split evenly
    // between the two messages, hence two and two.
    EXPECT_EQ (bus.count (NotificationNames::rackSpaceModified), 2);
    EXPECT_EQ (bus.count (NotificationNames::setlistChanged), 2);
    for (auto* name : { "sliderRackspaceTreeItemHeight", "sliderVariationTreeItemHeight", "sliderSongTreeItemHeight",
                        "sliderSongPartTreeItemHeight" })
        EXPECT_EQ (readControl (*find (page, name)), "24") << name;
    for (auto* key : { "rackspaceTreeHeight", "variationTreeHeight", "songTreeHeight", "songPartTreeHeight" })
        EXPECT_EQ (options().getIntValue (key), 24) << key;

    OptionsDialogServices::get().isGlobalRackspaceSelected = nullptr;
}

TEST (OptionsDisplay, ConfirmationsLeaveEverythingAsItWasOnCancel)
{
    kvtest::TestEngineContext engine;
    FreshOptions fresh;
    int engineInUse = 1;
    juce::Array<int> switchedTo;
    auto& services = OptionsDialogServices::get();
    services.getRenderingEngines = [] { return juce::StringArray { "Software Renderer", "OpenGL Renderer" }; };
    services.getActiveRenderingEngine = [&] { return engineInUse; };
    // The three hooks work as a small stand-alone engine switch: the setter records the index and
    // makes it the active one, so switchedTo shows whether a choice really got through.
    services.setRenderingEngine = [&] (int i) { switchedTo.add (i); engineInUse = i; };

    {
        // The handler answers each box with a button index. The boxes here list OK and then
        // Cancel, so 1 cancels and 0 further down accepts.
        DialogService::ScopedHandler cancel (1);
        OptionsDisplay page (engine.context());

        auto* engines = find<juce::ComboBox> (page, "cbGraphicEngines");
        EXPECT_EQ (engines->getNumItems(), 2);
        EXPECT_EQ (engines->getSelectedItemIndex(), 1);
        // The synchronous notification runs the page's change handler before the call returns, so
        // the question, the answer and the return to the old entry are all done by the next line.
        engines->setSelectedItemIndex (0, juce::sendNotificationSync);
        EXPECT_EQ (engines->getSelectedItemIndex(), 1) << "the engine in use again";
        EXPECT_TRUE (switchedTo.isEmpty());
        // Putting the old entry back must not count as a new choice, or the page would ask a
        // second time and this count would grow.
        EXPECT_EQ (cancel.getRequests().size(), 1u) << "the box does not come back";

        editControl (*find (page, "tglKeepPluginsOnTop"), "1");
        EXPECT_EQ (readControl (*find (page, "tglKeepPluginsOnTop")), "0");
        // The engine question was request 0, so this one is at index 1. The assert stops the test
        // before the list is indexed out of range.
        ASSERT_EQ (cancel.getRequests().size(), 2u);
        EXPECT_EQ (cancel.getRequests()[1].title, "Are you sure?");
        EXPECT_EQ (cancel.getRequests()[1].buttons, juce::StringArray ({ "OK", "Cancel" }));
    }
    EXPECT_EQ (options().getValue ("keepPluginWinOnTop"), "0");

    {
        DialogService::ScopedHandler ok (0);
        OptionsDisplay page (engine.context());
        // Cancelling left engine 1 in use, so choosing 0 on the new page is again a real change
        // and leads to exactly one switch.
        find<juce::ComboBox> (page, "cbGraphicEngines")->setSelectedItemIndex (0, juce::sendNotificationSync);
        EXPECT_EQ (switchedTo, juce::Array<int> { 0 });
    }

    services.getRenderingEngines = nullptr;
    services.getActiveRenderingEngine = nullptr;
    services.setRenderingEngine = nullptr;
}

TEST (OptionsDisplay, HiddenExcludeLabelsIsStillWrittenAndWarningsAndHintsReset)
{
    kvtest::TestEngineContext engine;
    FreshOptions fresh;
    options().setValue ("alwaysShowLockedWidgets", true);
    options().setValue ("DontShowWarningAgain_Something", true);
    options().setValue ("DontShowHintAgain_Other", true);

    {
        OptionsDisplay page (engine.context());
        EXPECT_TRUE (find (page, "tglExcludeLabels")->isVisible());
        // The order matters: the label switch is edited while it is still visible, then the second
        // edit hides it. Its "0" is looked up only after the page has closed.
        editControl (*find (page, "tglExcludeLabels"), "0");
        editControl (*find (page, "tglAlwaysShowLockedWidgets"), "0");
        EXPECT_FALSE (find (page, "tglExcludeLabels")->isVisible());

        find<juce::Button> (page, "btnResetAllWarnings")->triggerClick();
        kvtest::pump (5);
        EXPECT_FALSE (options().containsKey ("DontShowWarningAgain_Something"));
        // The hint key has to survive the first button, which shows that the two resets work on
        // separate keys.
        EXPECT_TRUE (options().containsKey ("DontShowHintAgain_Other"));
        find<juce::Button> (page, "btnResetAllHints")->triggerClick();
        kvtest::pump (5);
        EXPECT_FALSE (options().containsKey ("DontShowHintAgain_Other"));

        editControl (*find (page, "tglAlwaysShowWidgetGroup"), "1");
    }
    EXPECT_EQ (options().getValue ("excludeLabelWidgetsFromLockIndication"), "0");
    EXPECT_EQ (options().getValue ("alwaysShowRadioGroup"), "1") << "both group keys are written";
}

TEST (OptionsDisplay, ScreenshotWithTooltipsHidden)
{
    kvtest::TestEngineContext engine;
    FreshOptions fresh;
    // Both options are set before the dialog exists, so the page opens with its rows already in
    // the state the picture is meant to show.
    options().setValue ("disableAllTooktips", true);
    options().setValue ("alwaysShowLockedWidgets", true);
    {
        uitest::SystemLook look;
        OptionsDialog d (engine.context());
        d.setSize (680, OptionsDialog::openHeight);
        d.showPage (1);
        EXPECT_TRUE (kvtest::saveScreenshot (d, "options-display-tooltips-hidden").existsAsFile());
    }
    // The flag is global, so it is set back by hand once the dialog is gone, and later tests start
    // with tooltips on.
    RuntimeFlags::tooltipsDisabled = false;
    kvtest::pump();
}
