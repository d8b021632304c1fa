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
    setModel (this);
    setOutlineThickness (1);
}

juce::StringArray OptionsExtensions::ExtensionsSelectorListBox::getLibraryNames()
{
    juce::StringArray names;
    if (auto* manager = ExternalAPI::getInstanceIfExists())
        manager->forEachLibrary ([&names] (ExternalAPI::Library& library) { names.add (library.name); });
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
    const auto names = getLibraryNames();
    if (! juce::isPositiveAndBelow (row, names.size()))
        return;

    if (selected)
    {
        g.setColour (findColour (juce::TextEditor::highlightColourId).withMultipliedAlpha (0.3f));
        g.fillRect (0, 0, width, height);
    }

    const bool enabled = isEnabled() && (getParentComponent() == nullptr || getParentComponent()->isEnabled());
    const float side = (float) height * 0.75f;
    KVColoredCheckbox box ("dummy");
    getLookAndFeel().drawTickBox (g, box, (float) (height + 5) - side, ((float) height - side) * 0.5f, side, side,
                                  getAppProperties().isExtensionLibraryEnabled (names[row]), enabled, false, false);

    auto text = findColour (juce::ListBox::textColourId);
    if (! enabled)
        text = text.withMultipliedAlpha (0.2f);
    g.setColour (text);
    g.setFont ((float) height * 0.6f);
    g.drawText (names[row], height + 5, 0, juce::jmax (0, width - (height + 5) - 2), height, juce::Justification::centredLeft, true);
}

void OptionsExtensions::ExtensionsSelectorListBox::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    selectRow (row);
    if (e.position.x < (float) (getRowHeight() + 5))
        toggleLibrary (row);
}

void OptionsExtensions::ExtensionsSelectorListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)   { toggleLibrary (row); }
void OptionsExtensions::ExtensionsSelectorListBox::returnKeyPressed (int lastRowSelected)                       { toggleLibrary (lastRowSelected); }

void OptionsExtensions::ExtensionsSelectorListBox::toggleLibrary (int row)
{
    const auto names = getLibraryNames();
    if (juce::isPositiveAndBelow (row, names.size()))
    {
        auto& store = getAppProperties();
        auto enabled = store.getNumberedValues (OptionKeys::thirdPartyEnabledLibraryindex_);
        if (enabled.contains (names[row]))
            enabled.removeString (names[row]);
        else
            enabled.add (names[row]);
        store.setEnabledExtensionLibraries (enabled);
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

OptionsExtensions::~OptionsExtensions() = default;

void OptionsExtensions::buttonClicked (juce::Button* b)
{
    if (b == &openFolder)
    {
        const juce::File folder (getExtensionsFolder());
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
    heading.setBounds (16, 10, 200, 24);
    list.setBounds (208, 40, getWidth() - 208 - 9, juce::roundToInt (getHeight() * 0.4984));
    openFolder.setBounds (getWidth() - 14 - 178, 352, 178, 24);
}
