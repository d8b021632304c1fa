/*
 * Checks the choice of startup options: what the record holds after choose, what the dialog asks
 * and which warnings follow. Each test puts its own options file behind the process-wide
 * properties, catches dialog requests with a scoped handler, and calls choose with a flag that
 * says whether the dialog is wanted. The handler plays the user by changing the request's fields
 * and returning an answer, which choose has already applied to the record when it returns.
 * Warnings arrive later through the message loop, so tests must pump messages before they count
 * them. The last test uses the real dialog on the screen instead.
 */
#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/KVApplicationProperties.h"
#include "ui/TemporaryStartupOptions.h"

#include "MessagePump.h"
#include "Screenshot.h"
#include "TempFolder.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** The process's options store over an options file of the test's own, with the values
    given, saved to disk. */
struct OptionsFile
{
    explicit OptionsFile (const juce::String& values)
    {
        file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>" + values + "</PROPERTIES>\n");
        options = std::make_unique<KVOptionsFile> (file, KVApplicationProperties::createStorageParameters ("settings"));
        // The properties get a plain pointer, while this object keeps the ownership. It must
        // therefore outlive every use of the options in the test.
        getAppProperties().setPropertiesFile (options.get());
    }

    // The pointer is withdrawn before the member that owns the file is destroyed. The two flags
    // are global as well, and a test that changed them would otherwise affect the next one.
    ~OptionsFile()
    {
        getAppProperties().setPropertiesFile (nullptr);
        getAppProperties().customisationLoaded = false;
        getAppProperties().allowStartupScan = true;
    }

    // Reads from the disk and not from the options object, so that a comparison shows whether
    // anything was written. A file that cannot be read gives an empty block.
    juce::MemoryBlock bytes() const
    {
        juce::MemoryBlock b;
        file.loadFileAsData (b);
        return b;
    }

    // The order of these members matters: file is built from folder, and on destruction options
    // goes first, while its folder still exists.
    kvtest::TempFolder folder;
    juce::File file = folder / "Korvane.settings";
    std::unique_ptr<KVOptionsFile> options;
};

// The position is the index into the dialog's fields, so the handlers below use 3 for the scripts
// and 4 for the system actions.
const char* const toggleOrder[] = { "Load last gig file", "Scan for new plugins", "Load external libraries",
                                    "Run KV Scripts automatically", "Disable system actions" };
} // namespace

TEST (TemporaryStartupOptions, WithoutShiftTheRecordHoldsTheOptionsAndNoDialogShows)
{
    struct Case { const char* values; bool customised, customisationAllowsScan; bool loadLastGig, scan; };
    // Missing values count as true. In the third case the file asks for the scan with 1, yet the
    // result is false, because a loaded customisation that forbids it wins over the option.
    const Case cases[] = {
        { "", false, true, true, true },
        { "<VALUE name=\"autoLoadLastGIG\" val=\"0\"/><VALUE name=\"scanPluginsOnStart\" val=\"0\"/>", false, true, false, false },
        { "<VALUE name=\"scanPluginsOnStart\" val=\"1\"/>", true, false, true, false },   // the customisation file forbids the scan
        { "<VALUE name=\"scanPluginsOnStart\" val=\"1\"/>", true, true, true, true },
    };

    for (auto& c : cases)
    {
        OptionsFile options (c.values);
        getAppProperties().customisationLoaded = c.customised;
        getAppProperties().allowStartupScan = c.customisationAllowsScan;
        DialogService::ScopedHandler boxes (0);

        TemporaryStartupOptions record;
        // Both are set to the opposite of what is expected, which proves that choose overwrites
        // the record and does not merely leave the defaults in it.
        record.runScripts = false;
        record.disableSystemActions = true;
        TemporaryStartupOptions::choose (record, false);

        EXPECT_EQ (record.loadLastGig, c.loadLastGig) << c.values;
        EXPECT_EQ (record.scanForNewPlugins, c.scan) << c.values;
        EXPECT_TRUE (record.runScripts);
        EXPECT_TRUE (record.loadExternalLibraries);
        EXPECT_FALSE (record.disableSystemActions);
        EXPECT_TRUE (boxes.getRequests().empty());
    }
}

TEST (TemporaryStartupOptions, WithShiftTheDialogChangesThisStartOnlyAndWarnsAfterwards)
{
    // A stored 0 makes the first toggle start unticked, so the dialog is shown to take its states
    // from the file.
    OptionsFile options ("<VALUE name=\"autoLoadLastGIG\" val=\"0\"/>");
    const auto before = options.bytes();

    // OK after ticking "Disable system actions" and unticking "Run KV Scripts automatically".
    DialogService::ScopedHandler boxes ([] (DialogService::Request& r)
    {
        // The same handler also answers the warnings that come later, and the field indexes are
        // meant for the options dialog alone.
        if (r.title == TemporaryStartupOptions::dialogTitle)
        {
            r.fields[3].state = false;
            r.fields[4].state = true;
        }
        return 0;
    });

    TemporaryStartupOptions record;
    TemporaryStartupOptions::choose (record, true);

    // At this point the message loop has not run since choose returned, so the dialog must be the
    // single request so far.
    ASSERT_EQ (boxes.getRequests().size(), 1u);
    const auto& dialog = boxes.getRequests()[0];
    EXPECT_EQ (dialog.title, "Temporary Startup Options");
    EXPECT_EQ (dialog.message, "Permanent preferences will not be changed.");
    EXPECT_EQ (dialog.icon, DialogService::Icon::info);
    EXPECT_EQ (dialog.buttons, juce::StringArray ({ "OK" }));
    EXPECT_EQ (dialog.focusField, 0);
    ASSERT_EQ (dialog.fields.size(), 5u);
    const bool initialStates[] = { false, true, true, true, false };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (dialog.fields[i].kind, DialogService::Field::Kind::toggle);
        EXPECT_EQ (dialog.fields[i].label, toggleOrder[i]);
        EXPECT_EQ (dialog.fields[i].state, initialStates[i]) << toggleOrder[i];
    }

    EXPECT_FALSE (record.runScripts);
    EXPECT_TRUE (record.disableSystemActions);
    // This toggle was not touched, so the record keeps the option's value.
    EXPECT_FALSE (record.loadLastGig);
    EXPECT_EQ (record.dialog, nullptr);

    // The two warnings come once the message loop runs.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return boxes.getRequests().size() == 3; }));
    EXPECT_EQ (boxes.getRequests()[1].title, "Scripting Disabled At Startup");
    EXPECT_EQ (boxes.getRequests()[2].title, "System Actions Disabled At Startup");
    EXPECT_EQ (boxes.getRequests()[2].message, "You have disabled system actions. You will need to restart Korvane to reenable system actions");

    EXPECT_EQ (options.bytes(), before) << "the dialog never changes the options file";
}

TEST (TemporaryStartupOptions, EscapeKeepsTheOptionValues)
{
    OptionsFile options ("");
    const auto before = options.bytes();

    DialogService::ScopedHandler boxes ([] (DialogService::Request& r)
    {
        // Every toggle is flipped before the dismissal, so a single edit that slipped through
        // would show in the record.
        for (auto& f : r.fields)
            f.state = ! f.state;
        return DialogService::dismissed;   // Escape
    });

    TemporaryStartupOptions record;
    TemporaryStartupOptions::choose (record, true);
    // The absence of a warning can't be waited for, so the loop runs for a fixed time in which one
    // could have come.
    kvtest::pump (50);

    EXPECT_TRUE (record.loadLastGig && record.scanForNewPlugins && record.loadExternalLibraries && record.runScripts);
    EXPECT_FALSE (record.disableSystemActions);
    EXPECT_EQ (boxes.getRequests().size(), 1u) << "no warning after Escape";
    EXPECT_EQ (options.bytes(), before);
}

TEST (TemporaryStartupOptions, ASilencedWarningStaysSilent)
{
    // The key names one warning. Only the system actions are changed below, so the count stays at
    // 1 if that key is respected.
    OptionsFile options ("<VALUE name=\"DontShowWarningAgain_SystemActionsDisabledAtStartup\" val=\"1\"/>");

    DialogService::ScopedHandler boxes ([] (DialogService::Request& r)
    {
        if (r.title == TemporaryStartupOptions::dialogTitle)
            r.fields[4].state = true;
        return 0;
    });

    TemporaryStartupOptions record;
    TemporaryStartupOptions::choose (record, true);
    kvtest::pump (50);
    EXPECT_EQ (boxes.getRequests().size(), 1u);
    // Silencing the warning must not undo the choice itself.
    EXPECT_TRUE (record.disableSystemActions);
}

TEST (TemporaryStartupOptions, OnScreen)
{
    OptionsFile options ("");
    uitest::SystemLook look;
    MultiFieldQueryDialog::installAsDialogPresenter();

    bool shown = false;
    // Registered before choose is called, because choose returns only after the dialog has been
    // answered. triggerClick posts a message, so the button acts after this callback has ended.
    uitest::whenModalShows ([&] (juce::Component& modal)
    {
        kvtest::pump (50);
        kvtest::saveScreenshot (modal, "startup-options-dialog");
        uitest::findButton (modal, "OK")->triggerClick();
        shown = true;
        return true;
    });

    TemporaryStartupOptions record;
    TemporaryStartupOptions::choose (record, true);
    EXPECT_TRUE (shown);
    EXPECT_TRUE (record.loadLastGig);
    // The presenter is global, and resetting it keeps the real dialog out of later tests.
    DialogService::setPresenter (nullptr);
}
