// The Extensions page lists the libraries the extension manager found, with their
// ticks stored at once and the libraries reloaded when the page closes after a change;
// without a manager the list is empty and says why.

#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/OptionKeys.h"
#include "extensions/ExternalAPI.h"
#include "options/OptionsExtensions.h"

#include "OptionsPageTestSupport.h"
#include "Screenshot.h"
#include "TestEngineContext.h"
#include "../ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace optionstest;

TEST (OptionsExtensions, TicksAreStoredAtOnceAndAMissingManagerIsSaidSo)
{
    FreshOptions fresh;
    uitest::SystemLook look;
    ExternalAPI::shutdown();

    {
        OptionsExtensions page;
        EXPECT_EQ (page.getList().getNumRows(), 0);
        EXPECT_TRUE (OptionsExtensions::ExtensionsSelectorListBox::getEmptyText().contains ("has not started"));
        page.getList().toggleLibrary (0);
        EXPECT_FALSE (page.haveLibrariesChanged()) << "nothing to toggle";
        kvtest::saveScreenshot (page, "options-extensions-no-manager");
    }

    // Two libraries answered before (declined, so never opened): listed by file name.
    juce::TemporaryFile folderHolder;
    const auto folder = folderHolder.getFile();
    folder.createDirectory();
    folder.getChildFile ("Pedal Board.so").replaceWithText ("not a library");
    folder.getChildFile ("Light Desk.so").replaceWithText ("not a library");
    getAppProperties().setKnownExtensionLibraries ({ "Pedal Board.so", "Light Desk.so" });

    kvtest::TestEngineContext engine;
    DialogService::ScopedHandler noQuestions (1);
    auto& manager = ExternalAPI::initialise (engine.context(), true, folder.getFullPathName());
    EXPECT_TRUE (noQuestions.getRequests().empty());
    kvtest::pump (20);

    {
        OptionsExtensions page;
        auto& list = page.getList();
        ASSERT_EQ (list.getNumRows(), 2);
        EXPECT_EQ (OptionsExtensions::ExtensionsSelectorListBox::getLibraryNames(), juce::StringArray ({ "Light Desk.so", "Pedal Board.so" }));
        list.toggleLibrary (1);
        EXPECT_EQ (options().getValue (juce::String (OptionKeys::thirdPartyEnabledLibraryindex_) + "0"), "Pedal Board.so");
        list.toggleLibrary (0);
        list.toggleLibrary (1);
        EXPECT_EQ (options().getValue (juce::String (OptionKeys::thirdPartyEnabledLibraryindex_) + "0"), "Light Desk.so");
        EXPECT_FALSE (options().containsKey (juce::String (OptionKeys::thirdPartyEnabledLibraryindex_) + "1"));
        EXPECT_TRUE (page.haveLibrariesChanged());
        EXPECT_TRUE (manager.getScannedLibraries()[0].enabled);

        // The list lines up with the heading instead of standing off to the right.
        page.setSize (680, 610);
        EXPECT_LT (list.getX(), 40);
        list.selectRow (0);
        kvtest::saveScreenshot (page, "options-extensions-two-libraries");
    }

    // Closing after a change reloads: the enabled library is tried (and fails: it is
    // not a library), the other is not.
    kvtest::pumpUntil ([&] { return manager.getLastReport().size() == 1; }, 3000);
    EXPECT_EQ (manager.getLastReport(), juce::StringArray ("Light Desk.so (FAILED)"));

    ExternalAPI::shutdown();
    folder.deleteRecursively();
}
