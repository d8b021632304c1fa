// The example extension's panel, offered in the "New panel" menu of a panel view in
// edit mode: one sub-menu per library under "Extensions", the chosen panel read into a
// new panel with the library's widgets; a library whose panel text cannot be had
// leaves the panels as they were.
#include "extensions/ExternalAPI.h"

#include "../widgets/PanelEditingFixture.h"
#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "extensions/ExtensionLibraryCatalogue.h"
#include "widgets/ExtensionPanelSource.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "Screenshot.h"

namespace
{
// Each test gets a folder of its own for libraries. loadLibrary puts one built library there and
// starts the manager on it, newPanelMenu builds the menu from the manager's present state, and
// subMenu and choose walk that menu without showing it.
struct ExtensionPanels : kvtest::PanelEditingFixture
{
    juce::TemporaryFile folderHolder;
    juce::File folder;

    void SetUp() override
    {
        PanelEditingFixture::SetUp();
        // The settings and the catalogue file are stored outside the temporary folder, so they are
        // cleared before and after each test; otherwise one test's library state could reach the
        // next.
        getAppProperties().getPropertiesFile()->clear();
        ExtensionLibraryCatalogue::getDefaultFile().deleteFile();
        folder = folderHolder.getFile();
        folder.createDirectory();
    }

    void TearDown() override
    {
        // The manager goes first, while the folder its library was loaded from still exists.
        ExternalAPI::shutdown();
        folder.deleteRecursively();
        getAppProperties().getPropertiesFile()->clear();
        ExtensionLibraryCatalogue::getDefaultFile().deleteFile();
        PanelEditingFixture::TearDown();
    }

    void loadLibrary (const juce::String& variant)
    {
        const auto built = juce::File (KV_TEST_EXTENSIONS_DIR).getChildFile (variant).getChildFile (variant + ".so");
        ASSERT_TRUE (built.copyFileTo (folder.getChildFile (variant + ".so")));
        // Stays in force until this function returns, so it covers both the start of the manager
        // and the pumping after it.
        DialogService::ScopedHandler yes (0);
        ExternalAPI::initialise (env.context(), true, folder.getFullPathName());
        kvtest::pump (30);
        ASSERT_EQ (ExternalAPI::getInstanceIfExists()->getNumLoadedLibraries(), 1);
    }

    // The first item with this text decides; the result is null if there is none or if it has no
    // sub-menu. The menu owns what is returned, so the pointer must not be used after the menu is
    // gone.
    static const juce::PopupMenu* subMenu (const juce::PopupMenu& menu, const juce::String& name)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == name)
                return it.getItem().subMenu.get();
        return nullptr;
    }

    // Runs the item's action directly, as a click would. True says only that an action was found
    // and run, not that it added a panel.
    static bool choose (const juce::PopupMenu& menu, const juce::String& name)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == name && it.getItem().action != nullptr)
            {
                it.getItem().action();
                return true;
            }
        return false;
    }

    juce::PopupMenu newPanelMenu()
    {
        juce::PopupMenu menu;
        ExtensionPanelSource::addExtensionsMenu (menu, view());
        return menu;
    }
};
} // namespace

TEST_F (ExtensionPanels, TheExampleExtensionsPanelIsOfferedAndReadIntoANewPanel)
{
    EXPECT_EQ (subMenu (newPanelMenu(), "Extensions"), nullptr) << "no manager, no extension panels";
    loadLibrary ("KVExampleExtension");

    // Kept in a local because the two sub-menu pointers below point into it.
    const auto menu = newPanelMenu();
    const auto* extensions = subMenu (menu, "Extensions");
    ASSERT_NE (extensions, nullptr);
    const auto* library = subMenu (*extensions, "Example Extension");
    ASSERT_NE (library, nullptr);

    ASSERT_TRUE (choose (*library, "Example Panel 1"));
    // The view starts with one panel, so the new one is second, at index 1.
    ASSERT_EQ (view().getNumPanels(), 2);
    auto& added = *view().getPanel (1);
    EXPECT_EQ (added.getNumWidgets(), 2);
    EXPECT_EQ (added.getWidget (0)->binding().getHandle(), "exampleKnob");

    view().setEditMode (false);
    kvtest::saveScreenshot (view(), "extension-panel-added");

    // Reloaded, the library offers the panel again; gone, it offers nothing.
    ExternalAPI::getInstanceIfExists()->reloadLibraries (false);
    EXPECT_NE (subMenu (newPanelMenu(), "Extensions"), nullptr);
    // Index 0 is the only library loaded; the menu is looked at again after the reload that
    // follows.
    ExternalAPI::getInstanceIfExists()->setLibraryEnabled (0, false);
    ExternalAPI::getInstanceIfExists()->reloadLibraries (false);
    EXPECT_EQ (subMenu (newPanelMenu(), "Extensions"), nullptr);
}

TEST_F (ExtensionPanels, APanelTextThatCannotBeHadLeavesThePanelsAsTheyWere)
{
    loadLibrary ("KVExampleHugePanel");
    const auto menu = newPanelMenu();
    const auto* extensions = subMenu (menu, "Extensions");
    ASSERT_NE (extensions, nullptr);
    const auto* library = subMenu (*extensions, "Huge Panel");
    ASSERT_NE (library, nullptr);

    // The panel is still offered and its action runs; the failure shows only in the count, which
    // stays at the initial one.
    ASSERT_TRUE (choose (*library, "Example Panel 1"));
    EXPECT_EQ (view().getNumPanels(), 1);
}
