/*
 * Shows one folder setting and lets the user replace or reset it. Both buttons pass through
 * confirmLocationChange() first and then change just the text field, which is the row's only
 * record of the current choice. The owner therefore supplies the title, folder, default and
 * warning before the buttons are used, and reads the result with getFolder().
 */
#include "options/DefaultLocationSelector.h"

#include "base/UserFolders.h"
#include "options/OptionsPageLook.h"
#include "ui/DontShowAgain.h"

DefaultLocationSelector::DefaultLocationSelector()
{
    labelTitle.setFont (OptionsPageLook::captionFont());
    addAndMakeVisible (labelTitle);

    teLocation.setMultiLine (false);
    teLocation.setReadOnly (true);
    teLocation.setCaretVisible (false);
    teLocation.setScrollbarsShown (false);
    teLocation.setPopupMenuEnabled (false);
    addAndMakeVisible (teLocation);

    btnSelectLocation.setTooltip ("Select folder");
    btnResetLocation.setTooltip ("Reset to the default folder");
    btnSelectLocation.addListener (this);
    btnResetLocation.addListener (this);
    addAndMakeVisible (btnSelectLocation);
    addAndMakeVisible (btnResetLocation);

    // Where modal loops are not permitted no chooser opens and the result is a default File, which
    // buttonClicked() treats as a cancel.
    chooseFolder = [] (const juce::String& chooserTitle, const juce::File& start)
    {
        juce::FileChooser chooser (chooserTitle, start, "*", true);
       #if JUCE_MODAL_LOOPS_PERMITTED
        if (chooser.browseForDirectory())
            return chooser.getResult();
       #endif
        return juce::File();
    };

    setSize (620, 30);
}

DefaultLocationSelector::~DefaultLocationSelector() = default;

void DefaultLocationSelector::setTitle (const juce::String& newTitle)
{
    title = newTitle;
    labelTitle.setText (newTitle, juce::dontSendNotification);
}

// The false argument keeps the editor from sending a text change message.
void DefaultLocationSelector::setFolder (const juce::String& folder)  { teLocation.setText (folder, false); }
juce::String DefaultLocationSelector::getFolder() const               { return teLocation.getText(); }
void DefaultLocationSelector::setTitleTooltip (const juce::String& t) { labelTitle.setTooltip (t); }

void DefaultLocationSelector::setDefaultFolderAndWarning (const juce::String& folder, const juce::String& warning)
{
    defaultFolder = folder;
    warningText = warning;
}

bool DefaultLocationSelector::confirmLocationChange()
{
    return askWithDontShowAgain (confirmationKey, "Are you sure you want to change the location", warningText);
}

void DefaultLocationSelector::buttonClicked (juce::Button* button)
{
    if (button == &btnSelectLocation)
    {
        if (! confirmLocationChange())
            return;

        const auto typed = teLocation.getText().trim();
        juce::File start;

        // The path is tested as text first because juce::File expects an absolute path. An empty,
        // relative or vanished folder makes the chooser start in the documents folder instead.
        if (typed.isNotEmpty() && juce::File::isAbsolutePath (typed) && juce::File (typed).isDirectory())
            start = juce::File (typed);
        else
            start = juce::File (getDocumentsFolder());

        const auto chosen = chooseFolder ("Select new location for " + title, start);

        // A cancelled chooser leaves the old path in place.
        if (chosen != juce::File())
            teLocation.setText (chosen.getFullPathName(), false);
    }
    else if (button == &btnResetLocation)
    {
        if (! confirmLocationChange())
            return;

        teLocation.setText (defaultFolder, false);
    }
}

void DefaultLocationSelector::resized()
{
    // The fixed parts are cut off first and the path gets what is left: at a width of 620, 64 + 36
    // on the right and 110 on the left leave 410, so the editor is 406 wide.
    auto r = getLocalBounds();
    const int h = juce::jmin (28, r.getHeight());
    btnResetLocation.setBounds (r.removeFromRight (64).withSizeKeepingCentre (60, h));
    btnSelectLocation.setBounds (r.removeFromRight (36).withSizeKeepingCentre (32, h));
    labelTitle.setBounds (r.removeFromLeft (110));
    teLocation.setBounds (r.withSizeKeepingCentre (r.getWidth() - 4, h));
}
