// The panels that extension libraries offer, as the "New panel" menu of a panel view in
// edit mode shows them: one sub-menu per library under "Extensions" (none without such
// a library), a chosen panel read into a new panel, and a panel text that cannot be read
// leaving no panel behind.
#include "extensions/ExternalAPI.h"

#include "../widgets/PanelEditingFixture.h"
#include "widgets/ExtensionPanelSource.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"

namespace
{
struct ExtensionPanels : kvtest::PanelEditingFixture
{
    void TearDown() override
    {
        ExternalAPI::deleteInstance();
        PanelEditingFixture::TearDown();
    }

    /** The sub-menu of that name in a menu (null: none). */
    static const juce::PopupMenu* subMenu (const juce::PopupMenu& menu, const juce::String& name)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == name)
                return it.getItem().subMenu.get();
        return nullptr;
    }

    /** Runs the action of the entry of that name, as choosing it does. */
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

    /** The part of the "New panel" menu that the extensions add. */
    juce::PopupMenu newPanelMenu()
    {
        juce::PopupMenu menu;
        ExtensionPanelSource::addExtensionsMenu (menu, view());
        return menu;
    }
};
} // namespace

TEST_F (ExtensionPanels, TheNewPanelMenuListsTheLibrariesPanelsAndReadsTheChosenOne)
{
    auto* api = ExternalAPI::getInstance();
    EXPECT_EQ (subMenu (newPanelMenu(), "Extensions"), nullptr) << "no library offers panels";

    // A library's panel: a 2U panel with two knobs, as a panel file holds it.
    knobAt (100, 100);
    knobAt (300, 100);
    panel().setSizeInUnits (11);
    const auto panelText = panel().createXml (true)->toString();

    ExternalAPI::Library withoutPanels;
    withoutPanels.name = "Script Helpers";
    api->addLibrary (withoutPanels);

    ExternalAPI::Library organ;
    organ.name = "Organ Tools";
    organ.panelNames = { "Two knobs", "Broken", "Nothing" };
    organ.getPanelXML = [panelText] (int index)
    {
        return index == 0 ? panelText : index == 1 ? juce::String ("<NOTAPANEL/>") : juce::String();
    };
    api->addLibrary (organ);

    const auto menu = newPanelMenu();
    const auto* extensions = subMenu (menu, "Extensions");
    ASSERT_NE (extensions, nullptr);
    EXPECT_EQ (subMenu (*extensions, "Script Helpers"), nullptr) << "a library without panels has no sub-menu";
    const auto* library = subMenu (*extensions, "Organ Tools");
    ASSERT_NE (library, nullptr);

    ASSERT_TRUE (choose (*library, "Two knobs"));
    ASSERT_EQ (view().getNumPanels(), 2);
    auto& added = *view().getPanel (1);
    EXPECT_EQ (added.getNumWidgets(), 2);
    EXPECT_EQ (added.getSizeCode(), 11);
    EXPECT_TRUE (added.getWidget (0)->isInEditMode());

    // A text that is not a panel, or none at all: no panel stays.
    ASSERT_TRUE (choose (*library, "Broken"));
    ASSERT_TRUE (choose (*library, "Nothing"));
    EXPECT_EQ (view().getNumPanels(), 2);

    ExternalAPI::deleteInstance();
    EXPECT_EQ (subMenu (newPanelMenu(), "Extensions"), nullptr) << "the manager went, and its entries with it";
}
