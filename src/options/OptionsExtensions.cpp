/*
 * Shows the extension libraries the manager has scanned, lets the user tick them on or off, and
 * opens their folder. The list caches nothing: row count, names and ticks are fetched from
 * ExternalAPI on each call, and each place that fetches them first copes with a missing manager.
 * Mouse and Return key both end in toggleLibrary, which changes the manager at once and marks the
 * page as changed. Only the page's destructor turns that mark into a reload of the libraries.
 */
#include "options/OptionsExtensions.h"

#include "base/AppProperties.h"
#include "base/OptionKeys.h"
#include "base/UserFolders.h"
#include "extensions/ExternalAPI.h"
#include "options/OptionsPageLook.h"
#include "ui/KVColoredCheckbox.h"

//==============================================================================
OptionsExtensions::ExtensionsSelectorListBox::ExtensionsSelectorListBox (OptionsExtensions& owner)
    : juce::ListBox ("lbExtensionsSelector", nullptr), page (owner)
{
    // The ListBox base is built before the ListBoxModel base, so it was given a null model and
    // gets the real one here. setModel already asks for the row count, which works this early
    // because getNumRows does not touch the page, itself still under construction.
    setModel (this);
    setOutlineThickness (1);
    // The names in the look's list text colour, as on the other pages' lists: light on
    // the list's dark background.
}

juce::StringArray OptionsExtensions::ExtensionsSelectorListBox::getLibraryNames()
{
    juce::StringArray names;
    if (auto* manager = ExternalAPI::getInstanceIfExists())
        for (auto& info : manager->getScannedLibraries())
            names.add (info.name);
    return names;
}

juce::String OptionsExtensions::ExtensionsSelectorListBox::getEmptyText()
{
    return ExternalAPI::getInstanceIfExists() != nullptr ? "no extensions"
                                                         : "no extensions (the extension manager has not started)";
}

int OptionsExtensions::ExtensionsSelectorListBox::getNumRows()   { return getLibraryNames().size(); }

void OptionsExtensions::ExtensionsSelectorListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    auto* manager = ExternalAPI::getInstanceIfExists();
    // The row is checked against the current scan, because a ListBox may ask to paint a row past
    // the end of its model.
    if (manager == nullptr || ! juce::isPositiveAndBelow (row, (int) manager->getScannedLibraries().size()))
        return;

    const auto& info = manager->getScannedLibraries()[(size_t) row];

    if (selected)
    {
        g.setColour (findColour (juce::TextEditor::highlightColourId).withMultipliedAlpha (0.3f));
        g.fillRect (0, 0, width, height);
    }

    // Two separate flags: info.enabled decides the tick, while this one says whether the list
    // itself takes input and dims the text if not.
    const bool enabled = isEnabled() && (getParentComponent() == nullptr || getParentComponent()->isEnabled());
    const float side = (float) height * 0.75f;
    KVColoredCheckbox box ("dummy");
    // The tick box ends where the name starts, at height + 5. For a height of 20 the side is 15,
    // so the box spans x 10 to 25 and sits 2.5 below the row's top. The box object exists only
    // because drawTickBox wants a component.
    getLookAndFeel().drawTickBox (g, box, (float) (height + 5) - side, ((float) height - side) * 0.5f, side, side,
                                  info.enabled, enabled, false, false);

    auto text = findColour (juce::ListBox::textColourId);
    if (! enabled)
        text = text.withMultipliedAlpha (0.2f);
    g.setColour (text);
    g.setFont ((float) height * 0.6f);
    g.drawText (info.name, height + 5, 0, juce::jmax (0, width - (height + 5) - 2), height, juce::Justification::centredLeft, true);
}

void OptionsExtensions::ExtensionsSelectorListBox::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    selectRow (row);
    // The same height + 5 as in paintListBoxItem: a click left of the name toggles, a click on the
    // name only selects. Change both together.
    if (e.position.x < (float) (getRowHeight() + 5))
        toggleLibrary (row);
}

void OptionsExtensions::ExtensionsSelectorListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)   { toggleLibrary (row); }
void OptionsExtensions::ExtensionsSelectorListBox::returnKeyPressed (int lastRowSelected)                       { toggleLibrary (lastRowSelected); }

void OptionsExtensions::ExtensionsSelectorListBox::toggleLibrary (int row)
{
    auto* manager = ExternalAPI::getInstanceIfExists();
    if (manager != nullptr && juce::isPositiveAndBelow (row, (int) manager->getScannedLibraries().size()))
    {
        manager->setLibraryEnabled (row, ! manager->getScannedLibraries()[(size_t) row].enabled);
        // Set on each toggle and never cleared, so ticking a library on and off again still leads
        // to a reload when the page is destroyed.
        page.librariesChanged = true;
    }
    repaint();
}

void OptionsExtensions::ExtensionsSelectorListBox::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ListBox::backgroundColourId));
    if (getNumRows() == 0)
    {
        g.setColour (juce::Colour (0xff808080));
        g.setFont (13.0f);
        g.drawText (getEmptyText(), getLocalBounds().removeFromTop (getHeight() / 2), juce::Justification::centred, true);
    }
}

//==============================================================================
OptionsExtensions::OptionsExtensions()
{
    OptionsPageLook::styleHeading (heading);
    heading.setTooltip ("Korvane extensions will be available from vendors to support specialized hardware");
    addAndMakeVisible (heading);
    addAndMakeVisible (list);
    openFolder.setName ("btnOpenExtensionsFolder");
    openFolder.setTooltip ("Open the folder containing all third party extensions");
    openFolder.addListener (this);
    addAndMakeVisible (openFolder);
    setSize (OptionsPageLook::pageWidth, OptionsPageLook::pageHeight);
}

OptionsExtensions::~OptionsExtensions()
{
    // The libraries follow the ticks when the window closes.
    if (librariesChanged && ExternalAPI::getInstanceIfExists() != nullptr)
        ExternalAPI::reloadLibrariesAsync (false);
}

void OptionsExtensions::buttonClicked (juce::Button* b)
{
    if (b == &openFolder)
    {
        const juce::File folder (getExtensionsFolder());
        // Creates the folder if it does not exist yet, so that there is something to reveal; an
        // existing folder is left as it is.
        folder.createDirectory();
        folder.revealToUser();
    }
}

void OptionsExtensions::paint (juce::Graphics& g)
{
    OptionsPageLook::drawHeading (g, heading, 156, getWidth());
}

void OptionsExtensions::resized()
{
    // The heading is placed first because the list takes its left edge from it.
    heading.setBounds (16, 10, 200, 24);
    // The list lines up with the heading, under it, across the page.
    list.setBounds (heading.getX(), 40, getWidth() - heading.getX() - 9, juce::roundToInt (getHeight() * 0.4984));
    openFolder.setBounds (getWidth() - 14 - 178, 352, 178, 24);
}
