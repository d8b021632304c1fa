/*
 * Lets the performer pick how a new gig starts. The catalogue's categories are flattened into one
 * list, a modal box returns a button and the chosen text, and the text's position in the list
 * leads back to the template. The template is parsed before anything is handed to the caller.
 */
#include "app/GigTemplateChooser.h"

#include "base/DialogService.h"

juce::StringArray GigTemplateChooser::listTemplates (const juce::OwnedArray<KVTemplateCategory>& categories)
{
    juce::StringArray entries;

    for (auto* category : categories)
        for (auto* item : category->items)
            entries.add (category->title + ": " + item->title);

    return entries;
}

const KVTemplateItem* GigTemplateChooser::findTemplate (const juce::OwnedArray<KVTemplateCategory>& categories, int index)
{
    if (index < 0)
        return nullptr;

    for (auto* category : categories)
    {
        if (index < category->items.size())
            return category->items[index];

        // Turns the position into one relative to the next category. With categories of 3 and 2
        // templates, index 4 becomes 1 and gives the second category's second template; index 5
        // ends at null.
        index -= category->items.size();
    }

    return nullptr;
}

MainWindowHost::TemplateChoice GigTemplateChooser::run (const juce::String& cataloguePath, std::unique_ptr<juce::XmlElement>& gigXml)
{
    using Choice = MainWindowHost::TemplateChoice;

    juce::OwnedArray<KVTemplateCategory> categories;
    // A catalogue that fails to load gives the same empty list as one without templates.
    const auto entries = loadTemplateCategories (categories, cataloguePath) ? listTemplates (categories) : juce::StringArray();

    if (entries.isEmpty())
    {
        juce::Logger::writeToLog ("No gig templates to offer: an empty gig starts");
        return Choice::emptyGig;
    }

    DialogService::Request request { DialogService::Icon::question, title,
                                     "Start with an empty gig, with one of the templates below, or open an existing gig file.",
                                     { "Empty Gig", "Use Template", "Open Existing Gig...", "Cancel" } };

    DialogService::Field list;
    list.kind = DialogService::Field::Kind::comboBox;
    list.label = "Template";
    list.items = entries;
    // Preselects the first template; entries is known not to be empty here.
    list.text = entries[0];
    request.fields.push_back (list);

    const int answer = DialogService::showAndEdit (request);

    if (answer == emptyGigButton)
        return Choice::emptyGig;

    if (answer == openExistingButton)
        return Choice::openExisting;

    // Cancel and any answer not handled above end here, with gigXml untouched.
    if (answer != useTemplateButton)
        return Choice::nothing;

    // Text that is not in the list gives index -1, which findTemplate turns into null; the preset
    // error text then stands.
    const auto* item = findTemplate (categories, entries.indexOf (request.fields.front().text));
    juce::String error = "No template was chosen.";
    auto gig = item != nullptr ? item->parseGig (error) : nullptr;

    if (gig == nullptr)
    {
        DialogService::showMessage (DialogService::Icon::warning, "Template not used", error);
        return Choice::nothing;
    }

    juce::Logger::writeToLog ("Gig template chosen: " + item->title);
    // Assigned after parsing has succeeded, so the caller's gigXml changes just when templateGig
    // is returned.
    gigXml = std::move (gig);
    return Choice::templateGig;
}
