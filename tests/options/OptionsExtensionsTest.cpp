// The Extensions page lists the extension manager's libraries with their ticks, stored
// at once; without a manager the list is empty and says why.

#include "base/OptionKeys.h"
#include "extensions/ExternalAPI.h"
#include "options/OptionsExtensions.h"

#include "OptionsPageTestSupport.h"
#include "Screenshot.h"
#include "../ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace optionstest;

TEST (OptionsExtensions, TicksAreStoredAtOnceAndAMissingManagerIsSaidSo)
{
    FreshOptions fresh;
    uitest::SystemLook look;
    ExternalAPI::deleteInstance();

    {
        OptionsExtensions page;
        EXPECT_EQ (page.getList().getNumRows(), 0);
        EXPECT_TRUE (OptionsExtensions::ExtensionsSelectorListBox::getEmptyText().contains ("has not started"));
        page.getList().toggleLibrary (0);
        EXPECT_FALSE (page.haveLibrariesChanged()) << "nothing to toggle";
        kvtest::saveScreenshot (page, "options-extensions-no-manager");
    }

    auto* manager = ExternalAPI::getInstance();
    ExternalAPI::Library a, b;
    a.name = "Pedal Board";
    b.name = "Light Desk";
    manager->addLibrary (a);
    manager->addLibrary (b);

    {
        OptionsExtensions page;
        auto& list = page.getList();
        ASSERT_EQ (list.getNumRows(), 2);
        list.toggleLibrary (1);
        EXPECT_EQ (options().getValue (juce::String (OptionKeys::thirdPartyEnabledLibraryindex_) + "0"), "Light Desk");
        list.toggleLibrary (0);
        list.toggleLibrary (1);
        EXPECT_EQ (options().getValue (juce::String (OptionKeys::thirdPartyEnabledLibraryindex_) + "0"), "Pedal Board");
        EXPECT_FALSE (options().containsKey (juce::String (OptionKeys::thirdPartyEnabledLibraryindex_) + "1"));
        EXPECT_TRUE (page.haveLibrariesChanged());
        page.setSize (680, 610);
        list.selectRow (0);
        kvtest::saveScreenshot (page, "options-extensions-two-libraries");
    }
    ExternalAPI::deleteInstance();
}
