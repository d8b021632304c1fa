#include "plugins/PluginManagerComponent.h"

#include "plugins/KnownPluginSettings.h"

namespace
{
    enum Column { name = 1, format, category, maker, inputs, outputs, state, file };
}

PluginManagerComponent::PluginManagerComponent (PluginManager& m)
    : manager (m)
{
    auto& header = table.getHeader();
    header.addColumn ("Name", name, 200);
    header.addColumn ("Format", format, 60);
    header.addColumn ("Category", category, 100);
    header.addColumn ("Manufacturer", maker, 160);
    header.addColumn ("Ins", inputs, 40);
    header.addColumn ("Outs", outputs, 40);
    header.addColumn ("State", state, 80);
    header.addColumn ("File", file, 300);
    table.setRowHeight (22);
    table.setMultipleSelectionEnabled (true);
    addAndMakeVisible (table);

    filterLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (filterLabel);
    filterBox.setName ("txtFilter");
    filterBox.onTextChange = [this] { refresh(); };
    addAndMakeVisible (filterBox);

    manageButton.setName ("btnManage");
    manageButton.onClick = [this] { showManageMenu(); };
    addAndMakeVisible (manageButton);

    scanButton.setName ("btnScan");
    scanButton.onClick = [this] { showScanMenu(); };
    addAndMakeVisible (scanButton);
    addAndMakeVisible (countLabel);

    manager.getKnownPlugins().addChangeListener (this);
    refresh();
    setSize (1000, 500);
}

PluginManagerComponent::~PluginManagerComponent()
{
    manager.getKnownPlugins().removeChangeListener (this);
}

void PluginManagerComponent::setFilterText (const juce::String& text)
{
    filterBox.setText (text, juce::dontSendNotification);
    refresh();
}

void PluginManagerComponent::refresh()
{
    const auto filter = filterBox.getText().trim();
    const auto matches = [&filter] (const KVPluginDescription& d)
    {
        return filter.isEmpty()
            || d.name.containsIgnoreCase (filter) || d.manufacturerName.containsIgnoreCase (filter)
            || d.category.containsIgnoreCase (filter) || d.fileOrIdentifier.containsIgnoreCase (filter)
            || d.userKeywords.containsIgnoreCase (filter);
    };

    rows.clear();
    for (auto& d : KnownPluginSettings::getInstance().getDescriptions (manager.getKnownPlugins()))
        if (matches (d))
            rows.push_back ({ d, false });

    for (auto& path : manager.getKnownPlugins().getBlacklistedFiles())
    {
        Row row;
        row.failed = true;
        row.description.name = juce::File::isAbsolutePath (path) ? juce::File (path).getFileNameWithoutExtension() : path;
        row.description.fileOrIdentifier = path;
        if (matches (row.description))
            rows.push_back (row);
    }

    countLabel.setText (juce::String (manager.getKnownPlugins().getNumTypes()) + " plug-ins, "
                        + juce::String (manager.getKnownPlugins().getBlacklistedFiles().size()) + " failed",
                        juce::dontSendNotification);
    table.updateContent();
    repaint();
}

juce::String PluginManagerComponent::cellText (const Row& row, int column) const
{
    const auto& d = row.description;
    switch (column)
    {
        case name:     return d.name;
        case format:   return row.failed ? juce::String() : d.pluginFormatName;
        case category: return d.category;
        case maker:    return d.manufacturerName;
        case inputs:   return row.failed ? juce::String() : juce::String (d.numInputChannels);
        case outputs:  return row.failed ? juce::String() : juce::String (d.numOutputChannels);
        case state:    return row.failed ? "Failed" : ! d.isEnabled ? "Disabled" : d.useDelayedLoading ? "Delayed" : "Enabled";
        case file:     return d.fileOrIdentifier;
        default:       return {};
    }
}

void PluginManagerComponent::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    if (row < 0 || row >= (int) rows.size())
        return;
    const auto& r = rows[(size_t) row];
    auto colour = findColour (juce::ListBox::backgroundColourId);
    if (r.failed)
        colour = juce::Colour (0xff5a2020);
    else if (! r.description.isEnabled)
        colour = colour.darker (0.4f);
    g.fillAll (selected ? findColour (juce::TextEditor::highlightColourId) : colour);
}

void PluginManagerComponent::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    if (row < 0 || row >= (int) rows.size())
        return;
    const auto& r = rows[(size_t) row];
    g.setColour (! r.failed && ! r.description.isEnabled ? juce::Colours::grey : findColour (juce::ListBox::textColourId));
    g.setFont (15.0f);
    g.drawText (cellText (r, column), 4, 0, width - 8, height, juce::Justification::centredLeft, true);
}

void PluginManagerComponent::showScanMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, juce::translate ("Scan For New Or Updated Plugins"));
    menu.addItem (2, juce::translate ("Rescan Failed Plugins"));
    menu.addItem (3, juce::translate ("Rescan All Plugins"));
    juce::Component::SafePointer<PluginManagerComponent> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&scanButton), [safe] (int result)
    {
        if (safe != nullptr && result != 0 && ! PluginManager::isScanInProgress())
            safe->manager.scanMenuItemChosen (result);
    });
}

void PluginManagerComponent::showManageMenu()
{
    const auto selected = table.getNumSelectedRows();
    juce::PopupMenu menu;
    menu.addItem (1, juce::translate ("Clear List"));
    menu.addItem (2, juce::translate (juce::String ("Remove Selected Plugin") + (selected >= 2 ? "s" : "") + " From List"), selected >= 1);
    menu.addItem (8, juce::translate ("Copy Selected Plugin Information To Clipboard"), selected >= 1);
    menu.addItem (5, juce::translate ("Remove Plugins Whose Files No Longer Exist"));
    menu.addSeparator();
    menu.addItem (9, juce::translate ("Export User Keywords..."));
    menu.addItem (10, juce::translate ("Import User Keywords..."));
    menu.addItem (11, juce::translate ("Clear User Keywords..."));

    juce::Component::SafePointer<PluginManagerComponent> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&manageButton), [safe] (int result)
    {
        if (safe != nullptr && result != 0)
            safe->manageMenuItemChosen (result);
    });
}

void PluginManagerComponent::manageMenuItemChosen (int result)
{
    if (PluginManager::isScanInProgress())
        return;

    switch (result)
    {
        case 1:  manager.clearListAfterAsking(); break;
        case 2:  removeSelectedPlugins(); break;
        case 5:  manager.removeMissingPlugins(); break;
        case 8:  juce::SystemClipboard::copyTextToClipboard (createTabDelimitedText()); break;
        case 9:  manager.exportUserKeywords(); break;
        case 10: manager.importUserKeywords(); break;
        case 11: manager.clearUserKeywords(); break;
        default: break;
    }

    refresh();
}

void PluginManagerComponent::removeSelectedPlugins()
{
    auto& list = manager.getKnownPlugins();
    const auto selected = table.getSelectedRows();

    // Copies first: each removal changes the rows.
    std::vector<Row> doomed;
    for (int i = 0; i < selected.size(); ++i)
        if (juce::isPositiveAndBelow (selected[i], (int) rows.size()))
            doomed.push_back (rows[(size_t) selected[i]]);

    for (auto& row : doomed)
    {
        if (row.failed)
            list.removeFromBlacklist (row.description.fileOrIdentifier);
        else
            list.removeType (row.description);
    }

    table.deselectAllRows();
    refresh();
}

juce::String PluginManagerComponent::createTabDelimitedText() const
{
    const auto field = [] (const juce::String& text) { return "\"" + text.replaceCharacter ('"', ' ') + "\""; };

    juce::StringArray lines;
    lines.add ("Name\tFormat\tCategory\tManufacturer\tDescription\tVersion\tKeywords\tFileInfo");

    const auto selected = table.getSelectedRows();
    for (int i = 0; i < selected.size(); ++i)
    {
        if (! juce::isPositiveAndBelow (selected[i], (int) rows.size()) || rows[(size_t) selected[i]].failed)
            continue;

        const auto& d = rows[(size_t) selected[i]].description;
        juce::StringArray fields { d.name, d.pluginFormatName, d.category, d.manufacturerName,
                                   d.descriptiveName, d.version, d.userKeywords, d.fileOrIdentifier };
        for (auto& f : fields)
            f = field (f);
        lines.add (fields.joinIntoString ("\t"));
    }

    return lines.joinIntoString ("\n");
}

void PluginManagerComponent::resized()
{
    auto area = getLocalBounds().reduced (6);
    auto top = area.removeFromTop (26);
    manageButton.setBounds (top.removeFromLeft (90));
    top.removeFromLeft (4);
    scanButton.setBounds (top.removeFromLeft (90));
    top.removeFromLeft (10);
    filterLabel.setBounds (top.removeFromLeft (50));
    filterBox.setBounds (top.removeFromLeft (260));
    top.removeFromLeft (10);
    countLabel.setBounds (top);
    area.removeFromTop (6);
    table.setBounds (area);
}
