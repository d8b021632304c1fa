// Every key the General and Display pages read and write: the value shown when
// nothing is stored, what a stored value (in or out of range) shows, and when an
// edit reaches the options file: at once, at close, or at close also while the
// system shuts down.

#include "base/DialogService.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/RuntimeFlags.h"
#include "engine/EngineContext.h"
#include "options/OptionsDisplay.h"
#include "options/OptionsGeneral.h"

#include "OptionsPageTestSupport.h"
#include "TestEngineContext.h"

#include <gtest/gtest.h>

using namespace optionstest;

namespace
{
// Runs one table of option keys through a fresh page per step: first with no stored value, then
// with a stored one, then with an edit, and for keys not written at once a last time while the
// engine reports shutting down. Destroying the page stands for closing its window, so the inner
// blocks decide when a value may reach the options. Pages, options and the shutdown flag are
// shared state, so the options are cleared between steps. A second test drives the number fields
// with entries their ranges exclude.
enum class Written { atOnce, atClose, atCloseAlsoInShutdown };

// One row of the table. The edit starts from cleared options, so editTo must differ from
// shownByDefault: editControl clicks a switch only when its state has to change, and an unchanged
// value would leave an atOnce key unwritten.
struct KeyCase
{
    int page;                  // 0 General, 1 Display
    const char* key;
    const char* control;       // component name
    const char* shownByDefault;
    const char* stored;        // a stored value ...
    // Differs from the stored text where the page scales or corrects it: startupVol 0.5 shows 500,
    // openMode 9 shows 4, and maxChannelsDisplay 1 shows the default 32.
    const char* shownForStored;// ... and what the control shows for it
    const char* editTo;        // what the performer sets
    // Kept apart from editTo because a control may use another scale than its key: setting the
    // volume slider to 250 stores 0.25.
    const char* storedAfter;   // what the key holds after the edit
    // For a Display row, atClose covers a close during shutdown as well; only General rows need
    // the separate value for that.
    Written written;
};

// A key may have several rows, as openMode and maxChannelsDisplay do, to try one stored value
// inside the range and one outside it.
const KeyCase keyCases[]
{
    // General
    { 0, "scanPluginsOnStart", "chkScanOnStartup", "1", "0", "0", "0", "0", Written::atClose },
    { 0, "openMode", "cbOpenMode", "2", "0", "1", "3", "3", Written::atClose },
    { 0, "openMode", "cbOpenMode", "2", "9", "4", "1", "1", Written::atClose },
    { 0, "autoLoadLastGIG", "chkAutoLoadLastGIG", "1", "0", "0", "0", "0", Written::atClose },
    { 0, "switchToLastRackspace", "chkAutoSwitchRackspace", "1", "0", "0", "0", "0", Written::atClose },
    { 0, "openTemplateDialog", "chkOpenTemplateDialog", "1", "0", "0", "0", "0", Written::atClose },
    { 0, "autoUpdate", "chkAutoUpdate", "1", "0", "0", "0", "0", Written::atClose },
    { 0, "startupVol", "sliderMasterVolumeOnStartup", "1000", "0.5", "500", "250", "0.25", Written::atClose },
    { 0, "dynamicLoading", "tglDynamicLoading", "0", "1", "1", "1", "1", Written::atCloseAlsoInShutdown },
    { 0, "dynamicMaxRackspaces", "sliderMaxDynamicRackspaces", "7", "9", "9", "11", "11", Written::atCloseAlsoInShutdown },
    { 0, "syncStartStopLink", "tglUseLinkToStartStop", "0", "1", "1", "1", "1", Written::atClose },
    { 0, "autoAssignPC", "tglAutoAssignPCNumbers", "0", "1", "1", "1", "1", Written::atCloseAlsoInShutdown },
    { 0, "noPrompts", "tglQuitWithoutSaving", "0", "1", "1", "1", "1", Written::atCloseAlsoInShutdown },
    { 0, "noCrashRep", "tglDoNotSendCrashReports", "0", "1", "1", "1", "1", Written::atCloseAlsoInShutdown },
    { 0, "metronomeActive", "tglMetronome", "0", "1", "1", "1", "1", Written::atClose },
    { 0, "metronomeVolume", "sliderMetronomeVolume", "70", "30", "30", "40", "40", Written::atClose },

    // Display
    { 1, "autoOpenPluginUI", "tglAutoOpenPluginUI", "1", "0", "0", "0", "0", Written::atClose },
    { 1, "keepPluginWinOnTop", "tglKeepPluginsOnTop", "0", "1", "1", "1", "1", Written::atClose },
    { 1, "showPluginInfoOnMouseOver", "chkShowPluginInfoOnMouseOver", "1", "0", "0", "0", "0", Written::atClose },
    { 1, "closePluginsAutomatically", "tglClosePluginsAutomatically", "0", "1", "1", "1", "1", Written::atClose },
    { 1, "maxChannelsDisplay", "sliderMaxChannels", "32", "1", "32", "64", "64", Written::atOnce },
    { 1, "maxChannelsDisplay", "sliderMaxChannels", "32", "100", "100", "2", "2", Written::atOnce },
    { 1, "UseDialpadEditor", "cbUseDialpad", "0", "1", "1", "1", "1", Written::atClose },
    { 1, "fullScreen", "tglAlwaysStartFullScreen", "0", "1", "1", "1", "1", Written::atClose },
    { 1, "disableAllTooktips", "cbHideAllTooltips", "0", "1", "1", "1", "1", Written::atOnce },
    { 1, "tooltipDelay", "sliderTooltipDelay", "700", "1000", "1000", "1500", "1500", Written::atOnce },
    { 1, "rackspaceTreeHeight", "sliderRackspaceTreeItemHeight", "24", "30", "30", "36", "36", Written::atOnce },
    { 1, "variationTreeHeight", "sliderVariationTreeItemHeight", "24", "30", "30", "12", "12", Written::atOnce },
    { 1, "songTreeHeight", "sliderSongTreeItemHeight", "24", "30", "30", "48", "48", Written::atOnce },
    { 1, "songPartTreeHeight", "sliderSongPartTreeItemHeight", "24", "30", "30", "20", "20", Written::atOnce },
    { 1, "showParameterNumbers", "cbShowParameterNumbers", "1", "0", "0", "0", "0", Written::atClose },
    { 1, "alwaysShowWidgetGroup", "tglAlwaysShowWidgetGroup", "0", "1", "1", "1", "1", Written::atClose },
    { 1, "alwaysShowLockedWidgets", "tglAlwaysShowLockedWidgets", "0", "1", "1", "1", "1", Written::atClose },
    { 1, "excludeLabelWidgetsFromLockIndication", "tglExcludeLabels", "1", "0", "0", "0", "0", Written::atClose },
    { 1, "allowNonSystemFonts", "tgAllowNonSystemFonts", "0", "1", "1", "1", "1", Written::atClose },
    { 1, "hippyMode", "cbHippyMode", "0", "1", "1", "1", "1", Written::atOnce },
};

// The caller owns the page, and letting the pointer go runs the page's destructor, which is the
// close that the tests wait for. Any number other than 0 gives the Display page.
std::unique_ptr<juce::Component> makePage (EngineContext& context, int page)
{
    if (page == 0)
        return std::make_unique<OptionsGeneral> (context);
    return std::make_unique<OptionsDisplay> (context);
}

// Holds the engine's shutdown flag up for a scope. The destructor sets it to false instead of
// restoring an earlier value, so two of these must not be nested, and the context has to outlive
// it.
struct ShuttingDown
{
    explicit ShuttingDown (EngineContext& c) : context (c)   { context.state().shuttingDown = true; }
    ~ShuttingDown()                                         { context.state().shuttingDown = false; }
    EngineContext& context;
};
} // namespace

TEST (OptionsPageKeys, EachKeyReadsItsDefaultClampsAndIsWrittenWhenItsPageSays)
{
    kvtest::TestEngineContext engine;
    DialogService::ScopedHandler answerOK (0);   // the confirmations and warnings some switches raise
    GlobalsBusRecorder bus;

    for (auto& k : keyCases)
    {
        // The stored value is part of the trace because the key alone does not tell apart two rows
        // for openMode.
        SCOPED_TRACE (juce::String (k.key) + " stored " + k.stored);
        FreshOptions fresh;

        {
            auto page = makePage (engine.context(), k.page);
            auto* control = find (*page, k.control);
            // An assertion, since the next line dereferences the pointer; a failure ends the test,
            // later rows included. The lookups further down rely on this check, as they search the
            // same kind of page for the same name.
            ASSERT_NE (control, nullptr) << k.control;
            EXPECT_EQ (readControl (*control), k.shownByDefault) << "default";
        }

        // The page just closed may have stored values of its own, which must not mix with the
        // value set next.
        options().clear();
        options().setValue (k.key, k.stored);
        {
            auto page = makePage (engine.context(), k.page);
            EXPECT_EQ (readControl (*find (*page, k.control)), k.shownForStored) << "stored value shown";
        }

        // An edit: at once, or only when the page goes.
        options().clear();
        {
            auto page = makePage (engine.context(), k.page);
            editControl (*find (*page, k.control), k.editTo);

            // Has to be checked while the page still exists, because closing it also writes. The
            // fallback text "<absent>" keeps a missing key distinct from one stored as empty.
            if (k.written == Written::atOnce)
                EXPECT_EQ (options().getValue (k.key, "<absent>"), k.storedAfter) << "written at once";
            else
                EXPECT_FALSE (options().containsKey (k.key)) << "nothing written while the window is open";
        }
        // Also checked for atOnce keys: closing must leave the value already written as it was.
        EXPECT_EQ (options().getValue (k.key, "<absent>"), k.storedAfter) << "after close";

        // While the system shuts down only the keys marked so are written at close.
        if (k.written != Written::atOnce)
        {
            options().clear();
            // Declared outside the inner block so that the flag is still set when the page is
            // destroyed there, and lowered again before the next row.
            ShuttingDown shuttingDown (engine.context());
            {
                auto page = makePage (engine.context(), k.page);
                editControl (*find (*page, k.control), k.editTo);
            }
            // General drops its plain atClose keys in a shutdown while Display writes all of its
            // own: autoUpdate stays absent, but noPrompts and fullScreen are stored.
            const bool alsoInShutdown = k.written == Written::atCloseAlsoInShutdown || k.page == 1;
            EXPECT_EQ (options().containsKey (k.key), alsoInShutdown) << "written during shut-down";
        }
    }
    // A process-wide flag that clearing the options does not reset, so it is put back by hand for
    // the tests that follow.
    RuntimeFlags::tooltipsDisabled = false;
    // Lets queued messages arrive while the engine and the bus recorder still exist.
    kvtest::pump();
}

TEST (OptionsPageKeys, NumberEntriesOutsideTheirRangesAreRefusedOrClamped)
{
    kvtest::TestEngineContext engine;
    FreshOptions fresh;
    GlobalsBusRecorder bus;

    {
        OptionsDisplay page (engine.context());
        auto* delay = find<KVTouchKeypad::IntLabelWithDialpad> (page, "sliderTooltipDelay");
        auto* heights = find<KVTouchKeypad::IntLabelWithDialpad> (page, "sliderRackspaceTreeItemHeight");
        auto* channels = find<KVTouchKeypad::IntLabelWithDialpad> (page, "sliderMaxChannels");

        // The keypad refuses values outside the field's range: nothing is stored.
        for (auto* entry : { "100", "5000" })
            delay->applyKeypadEntry (entry, true);
        // 11 and 49 lie one step outside the tree heights; the table above has 12 and 48 accepted
        // by the sibling fields.
        heights->applyKeypadEntry ("11", true);
        heights->applyKeypadEntry ("49", true);
        // Typing 1 is refused here, whereas a stored 1 is shown as 32; 2 is the lowest count the
        // table enters.
        channels->applyKeypadEntry ("1", true);
        channels->applyKeypadEntry ("257", true);
        // Broadcasts are delivered asynchronously, so without this the empty bus below would prove
        // nothing.
        kvtest::pump (5);
        EXPECT_FALSE (options().containsKey ("tooltipDelay"));
        EXPECT_FALSE (options().containsKey ("rackspaceTreeHeight"));
        EXPECT_FALSE (options().containsKey ("maxChannelsDisplay"));
        EXPECT_EQ (bus.messages.size(), 0);

        // A delay text that is no number ends as the lowest delay when the page goes.
        delay->setText ("soon", juce::dontSendNotification);
    }
    // Unlike the keypad, which refused 100 outright, closing replaces an unusable text with the
    // lowest delay, 400. The text was set without notification, so only the close can have stored
    // it.
    EXPECT_EQ (options().getIntValue ("tooltipDelay"), 400);

    // The General page's limit takes odd numbers from 1 to 49 only.
    {
        OptionsGeneral page (engine.context());
        auto* limit = find<KVTouchKeypad::IntLabelWithDialpad> (page, "sliderMaxDynamicRackspaces");
        // 8 fails for being even, 0, 51 and -3 for their range, and x for not being a number; each
        // time the default 7 must stay.
        for (auto* entry : { "8", "0", "51", "-3", "x" })
        {
            limit->applyKeypadEntry (entry, true);
            kvtest::pump (5);
            EXPECT_EQ (limit->getText(), "7") << entry;
        }
        limit->applyKeypadEntry ("49", true);
        kvtest::pump (5);
        EXPECT_EQ (limit->getText(), "49");
    }
    // Read after the block because this key is written at close; the upper limit 49 itself is
    // accepted.
    EXPECT_EQ (options().getIntValue ("dynamicMaxRackspaces"), 49);
}
