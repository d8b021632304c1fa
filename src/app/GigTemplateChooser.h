#pragma once

#include "mainwindow/MainWindowHost.h"
#include "ui/KVTemplateCategory.h"

/**
    The chooser File > "New Gig from Template" and a start-up without a gig show: every
    template of the catalogue in one list ("Category: Title"), and the choice between
    the template picked, an existing gig file and an empty gig.

    "Empty Gig" is the first button (Return); "Cancel", Escape and the close button
    leave the current gig as it is. A template is checked before it may replace the current gig: one without a
    valid gig gives a warning and nothing changes. Without a readable catalogue or
    without templates there is nothing to choose and an empty gig starts.

    Threads: message thread (the box is modal).
*/
class GigTemplateChooser
{
public:
    /** The buttons, in order. */
    enum Button
    {
        emptyGigButton = 0,
        useTemplateButton,
        openExistingButton,
        cancelButton
    };

    /** The list's entries for the categories, in catalogue order; a template's index in
        this list is its position across all categories. */
    static juce::StringArray listTemplates (const juce::OwnedArray<KVTemplateCategory>& categories);

    /** The template at the position listTemplates gave it, or null. */
    static const KVTemplateItem* findTemplate (const juce::OwnedArray<KVTemplateCategory>& categories, int index);

    /** Shows the chooser for the catalogue file; a template's gig lands in gigXml. */
    static MainWindowHost::TemplateChoice run (const juce::String& cataloguePath, std::unique_ptr<juce::XmlElement>& gigXml);

    /** The box's title. */
    static constexpr const char* title = "New Gig";
};
