/*
 * Shows the manager's known plug-ins and its blacklisted files in one sortable, filterable table
 * and lets the user change, remove, inspect or insert them. Both lists are copied by refresh() and
 * share one numbering, the entry: with n descriptions, entries 0 to n - 1 are plug-ins and n
 * upwards are failed files. The rows vector maps visible rows to entries after filtering and
 * sorting, so painting, menus and actions first turn a row into an entry. Changes go to the known
 * list or to KnownPluginSettings, never just to the copies, and a following refresh() brings them
 * back into the table. An entry number is therefore valid only until the next refresh().
 */
#include "plugins/PluginManagerComponent.h"

#include "base/DialogService.h"
#include "base/FileHelpers.h"
#include "base/OptionKeys.h"
#include "base/AppProperties.h"
#include "plugins/FailedPluginsList.h"
#include "plugins/KnownPluginSettings.h"
#include "ui/DrawingHelpers.h"
#include "ui/MessageBoxes.h"
#include "ui/WebLinks.h"

#include <utility>

namespace
{
    // Describes one table column. Its position in the array below, plus one, is its column id, so
    // inserting a column in the middle shifts the ids of those after it. The flags go unchanged to
    // JUCE's addColumn as property flags.
    struct ColumnInfo { const char* header; int width; int flags; const char* tooltip; };

    // Header texts keep their trailing spaces: they make room for the sort arrow.
    const ColumnInfo columns[] =
    {
        { "Name       ",      110, 63, "Name of this plugin" },
        { "Format   ",         90, 31, "The plugin format" },
        { "Category   ",      110, 31, "The kind of plugin" },
        { "Manufacturer    ", 160, 31, "The plugin developer" },
        { "Info            ", 160, 15, "General description or version of this plugin" },
        { "Enabled   ",       100, 29, "Indicates whether this plugin is available for use in a rackspace" },
        { "Load Type ",       100, 29, "Slightly delays plugin loading for plugins that need more time to initialize themselves properly" },
        { "Keywords",          80, 31, "Add your own keywords to organize and classify plugins to your taste" },
    };

    // Result ids of the cell menu. Counting on from 1001 gives editKeywords 1005, and after the
    // gap removeFromList is 1008 and moreAbout 1011. None may be zero, because JUCE returns zero
    // for a menu that was dismissed.
    enum MenuIds { enable = 1001, disable, normalLoading, delayedLoading, editKeywords, architecture = 1007,
                   removeFromList, copyAsTsv, locate, moreAbout };

    // Gives alternating entries a slightly different strength: odd entries get (int) (0.2 *
    // 255.996) = 51, even ones (int) (0.15 * 255.996) = 38. The parity is that of the entry
    // number, not of the visible row.
    juce::Colour withListAlpha (juce::Colour colour, int entry)
    {
        return colour.withAlpha ((juce::uint8) ((entry % 2 != 0 ? 0.2f : 0.15f) * 255.996f));
    }

    // Ignores case and compares runs of digits by value, so "Synth 2" comes before "synth 10".
    int compareNatural (const juce::String& a, const juce::String& b)
    {
        return a.compareNatural (b, false);
    }
}

// The order matters at the end: the children and their visibility are set up first, then refresh()
// fills the rows and labels, and setSize() comes last because it triggers resized(), which places
// the children according to that state.
PluginManagerComponent::PluginManagerComponent (PluginManager& m)
    : manager (m)
{
    auto& header = table.getHeader();
    for (int i = 0; i < (int) std::size (columns); ++i)
    {
        const auto& c = columns[i];
        // The width follows from the header text at ten pixels a character, trailing spaces
        // included: "Format   " has 9 characters and gets 90. Changing the padding of a header
        // therefore changes its column. The same value is the minimum width, and -1 sets no
        // maximum.
        const auto width = 10 * (int) std::strlen (c.header);
        // Ids start at 1 because JUCE reserves zero for "no column"; getCellTooltip() subtracts
        // the 1 again to index the array.
        header.addColumn (c.header, i + 1, width, width, -1, c.flags);
    }
    header.setColour (juce::TableHeaderComponent::textColourId, juce::Colours::white);
    header.setColour (juce::TableHeaderComponent::backgroundColourId, juce::Colours::transparentBlack);
    table.setHeaderHeight (24);
    table.setRowHeight (24);
    table.setMultipleSelectionEnabled (true);
    addAndMakeVisible (table);

    for (auto* button : { &manageButton, &scanButton, &closeButton })
        addAndMakeVisible (button);
    manageButton.setName ("btnManage");
    scanButton.setName ("btnScan");
    closeButton.setName ("btnClose");
    manageButton.onClick = [this] { showManageMenu(); };
    scanButton.onClick = [this] { showScanMenu(); };
    closeButton.onClick = [this]
    {
        // The window is looked up at the time of the click, since the component has no parent yet
        // while it is being constructed. Outside a DocumentWindow the button does nothing.
        if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
            window->closeButtonPressed();
    };

    addAndMakeVisible (filterLabel);
    filterBox.setName ("txtFilter");
    filterBox.setTooltip ("Restrict the plugin list to plugins that match the text inserted here.");
    filterBox.onTextChange = [this] { refresh(); };
    addAndMakeVisible (filterBox);

    totalLabel.setTooltip ("Visible plugin count.");
    failedLabel.setTooltip ("Visible failed plugin count.");
    failedLabel.setColour (juce::Label::textColourId, juce::Colour (0xffff5a4a));
    totalLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (totalLabel);
    addAndMakeVisible (failedLabel);
    // "| 1 failed" opens the failed files with their reasons.
    failedLabel.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The label's mouse events now arrive in this component's own mouseUp(), next to the events of
    // the component itself, so mouseUp() has to check where they came from.
    failedLabel.addMouseListener (this, false);
    scanResultLabel.setJustificationType (juce::Justification::centred);
    scanResultLabel.setColour (juce::Label::textColourId, juce::Colour (0xffd3d3d3));
    scanResultLabel.setMinimumHorizontalScale (0.8f);
    addAndMakeVisible (scanResultLabel);

    // A customisation that forbids managing plug-ins hides managing and scanning.
    manageButton.setVisible (! isManagementLocked());
    // Must be settled before setSize() below, because resized() starts the scan result label to
    // the right of this button only if it is visible.
    scanButton.setVisible (! isManagementLocked());

    manager.getKnownPlugins().addChangeListener (this);
    refresh();
    setSize (640, 480);
}

// Managing is locked only if a customisation is loaded and it disallows it. Before the application
// properties exist the answer is false, and asking does not create them.
bool PluginManagerComponent::isManagementLocked()
{
    auto* options = AppProperties::getInstanceIfCreated();
    return options != nullptr && options->customisationLoaded && ! options->allowPluginManagement;
}

// The known list belongs to the manager, so it would keep a dangling listener if this component
// did not deregister. The failed files window is owned here too; its pointer becomes null when the
// window is deleted elsewhere, which prevents a second delete.
PluginManagerComponent::~PluginManagerComponent()
{
    manager.getKnownPlugins().removeChangeListener (this);
    failedLabel.removeMouseListener (this);
    if (failedWindow != nullptr)
        delete failedWindow.getComponent();
}

// An empty text clears the line altogether, without leaving the "Last scan: " prefix behind.
void PluginManagerComponent::setScanResult (const juce::String& text)
{
    scanResultLabel.setText (text.isEmpty() ? juce::String() : juce::translate ("Last scan: ") + text, juce::dontSendNotification);
}

void PluginManagerComponent::mouseUp (const juce::MouseEvent& e)
{
    // A drag that ends on the label or a right click does not count; mouseWasClicked() is true
    // just for a press and release without a real drag.
    if (e.eventComponent == &failedLabel && ! e.mods.isPopupMenu() && e.mouseWasClicked())
        showFailedList();
}

// Collects the whole blacklist with the reason stored for each file, whatever the filter currently
// hides, and opens nothing when the blacklist is empty.
void PluginManagerComponent::showFailedList()
{
    std::vector<FailedPluginsList::Entry> entries;
    for (auto& file : manager.getKnownPlugins().getBlacklistedFiles())
        entries.push_back ({ file, KnownPluginSettings::getInstance().getFailureReason (file) });
    if (entries.empty())
        return;

    // An earlier window is deleted first, so at most one is open and it shows the present list.
    if (failedWindow != nullptr)
        delete failedWindow.getComponent();
    failedWindow = FailedPluginsList::show (std::move (entries), getTopLevelComponent());
}

//==============================================================================
juce::String PluginManagerComponent::getPluginSearchText (const KVPluginDescription& d)
{
    // The filter is matched against this joined text, so a word may hit any of these fields,
    // including the path and the user's own keywords. A field left out here cannot be searched.
    return juce::StringArray { d.name, d.version, d.category, d.descriptiveName, d.fileOrIdentifier,
                               d.manufacturerName, d.pluginFormatName, d.userKeywords }.joinIntoString (" ");
}

// Joins the descriptive name and version, dropping what is empty or merely repeats the name. Name
// "Echo", descriptive name "Echo Deluxe" and version "1.2" give "Echo Deluxe - 1.2"; with equal
// names only "1.2" remains.
juce::String PluginManagerComponent::getPluginInfoText (const KVPluginDescription& d)
{
    juce::StringArray parts;
    if (d.descriptiveName != d.name)
        parts.add (d.descriptiveName);
    parts.add (d.version);
    parts.removeEmptyStrings();
    return parts.joinIntoString (" - ");
}

void PluginManagerComponent::setFilterText (const juce::String& text)
{
    // The text is set silently, so the filter box does not trigger its own refresh and the one
    // below is the only one.
    filterBox.setText (text, juce::dontSendNotification);
    refresh();
}

// Returns -1 for a row outside the visible ones. Callers test for this before they index the
// descriptions or the failed files.
int PluginManagerComponent::getEntryForRow (int row) const noexcept
{
    return juce::isPositiveAndBelow (row, (int) rows.size()) ? rows[(size_t) row] : -1;
}

// For a plug-in this is its fileOrIdentifier, which need not be a file path, so callers check it
// before using it as a file.
juce::String PluginManagerComponent::entryPath (int entry) const
{
    if (juce::isPositiveAndBelow (entry, descriptions.size()))
        return descriptions.getReference (entry).fileOrIdentifier;
    // With 10 descriptions, entry 12 is failed[2]. An index out of range yields an empty string,
    // as JUCE's StringArray does.
    return failed[entry - descriptions.size()];
}

// Reads both lists anew, then filters, sorts, counts and repaints. Rows and entries can mean
// something else afterwards, so loops over the selection must finish before they call this.
void PluginManagerComponent::refresh()
{
    descriptions = KnownPluginSettings::getInstance().getDescriptions (manager.getKnownPlugins());
    failed = manager.getKnownPlugins().getBlacklistedFiles();
    const auto n = descriptions.size();

    juce::StringArray words;
    words.addTokens (filterBox.getText().trim(), " \n\r\t", "\"");
    words.removeEmptyStrings();

    // Each filter word has to occur somewhere in the text, in any order and ignoring case. Without
    // words the loop is skipped and everything matches.
    const auto matches = [&words] (const juce::String& text)
    {
        for (auto& w : words)
            if (! text.containsIgnoreCase (w))
                return false;
        return true;
    };

    rows.clear();
    for (int i = 0; i < n; ++i)
        if (matches (getPluginSearchText (descriptions.getReference (i))))
            rows.push_back (i);
    // Failed files have no description, so the filter sees nothing but their path. They are
    // numbered from n upwards.
    for (int k = 0; k < failed.size(); ++k)
        if (matches (failed[k]))
            rows.push_back (n + k);
    // Has to come before the table is updated, because the loops above leave the rows in list
    // order, not in the order shown by the header.
    orderRowsAsTheHeaderSays();

    // A red label warns that a filter is active and rows may be hidden.
    filterLabel.setColour (juce::Label::textColourId, words.isEmpty() ? juce::Colours::white : juce::Colour (0xffff0000));

    // Counts visible failed rows, which are also part of the total: 10 matching plug-ins and 2
    // matching failed files show "12 total" and "| 2 failed".
    const auto failedRows = std::count_if (rows.begin(), rows.end(), [n] (int e) { return e >= n; });
    totalLabel.setText (juce::String ((int) rows.size()) + " total", juce::dontSendNotification);
    failedLabel.setText ("| " + juce::String ((int) failedRows) + " failed", juce::dontSendNotification);

    table.updateContent();
    table.repaint();
    repaint();
}

// Expects an entry that is not negative, which paintCell() makes sure of. Failed files must be
// handled first because they have no description to read.
juce::String PluginManagerComponent::cellText (int entry, int column) const
{
    if (entry >= descriptions.size())
    {
        if (column == nameColumn)
            return entryPath (entry);
        return column == infoColumn ? juce::translate ("Failed") : juce::String();
    }

    const auto& d = descriptions.getReference (entry);
    switch (column)
    {
        case nameColumn:     return d.name;
        case formatColumn:   return d.pluginFormatName;
        case categoryColumn: return d.category.isEmpty() ? juce::String ("-") : d.category;
        case makerColumn:    return d.manufacturerName;
        case infoColumn:     return getPluginInfoText (d);
        case enabledColumn:  return d.isEnabled ? "Enabled" : "Disabled";
        case loadTypeColumn: return d.useDelayedLoading ? "Delayed" : "Normal";
        case keywordsColumn: return d.userKeywords;
        default:             return {};
    }
}

// Colours a row by state, and the first matching case wins: selected, no entry, failed, disabled,
// delayed loading, and otherwise green. A plug-in that is both disabled and delayed thus shows as
// disabled.
void PluginManagerComponent::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    const auto entry = getEntryForRow (row);

    if (selected)
    {
        // Integer arithmetic darkens the colour to five sevenths: 70, 130 and 180 become 50, 92
        // and 128.
        g.fillAll (juce::Colour ((juce::uint8) (0x46 * 5 / 7), (juce::uint8) (0x82 * 5 / 7), (juce::uint8) (0xb4 * 5 / 7)));
        return;
    }

    if (entry < 0)
    {
        g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) 12));
        return;
    }

    juce::Colour colour (0xff008000);
    // This test has to stay ahead of the others, since they index the descriptions with the entry.
    if (entry >= descriptions.size())
        colour = juce::Colour (0xffff0000);
    else if (! descriptions.getReference (entry).isEnabled)
        colour = juce::Colour (0xffff8c00);
    else if (descriptions.getReference (entry).useDelayedLoading)
        colour = juce::Colour (0xff808000);

    g.fillAll (withListAlpha (colour, entry));
}

void PluginManagerComponent::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    const auto entry = getEntryForRow (row);
    if (entry < 0)
        return;

    const auto text = cellText (entry, column);
    if (text.isEmpty())
        return;

    g.setColour (column == nameColumn ? findColour (juce::Label::textColourId) : juce::Colour (0xffd3d3d3));
    // At the row height of 24 this gives a font of 16.8, the size getColumnAutoSizeWidth()
    // measures with, so the two must be changed together.
    g.setFont ((float) height * 0.7f);
    g.drawFittedText (text, 4, 0, width - 6, height, juce::Justification::centredLeft, 1, 0.9f);
}

//==============================================================================
void PluginManagerComponent::restoreHeaderState (const juce::String& state)
{
    auto& header = table.getHeader();
    // The sort state is noted before restoring, to find out whether the stored state really
    // changes it.
    const auto columnBefore = header.getSortColumnId();
    const auto forwardsBefore = header.isSortedForwards();
    header.restoreFromString (state);
    // JUCE's header reports a changed sort later, through sortOrderChanged(), and this flag makes
    // that single report be ignored, so restoring a layout does not rewrite the plug-in list. It
    // is set only if the sort changed; otherwise no report would come and the flag would swallow
    // the user's next click on a header.
    ignoreRestoredSort = header.getSortColumnId() != columnBefore || header.isSortedForwards() != forwardsBefore;
}

namespace
{
    /** The order of a sort column: before (true) when a goes before b. */
    std::function<bool (const KVPluginDescription&, const KVPluginDescription&)> sortOrderOf (int column, bool forwards)
    {
        // Gives a negative, zero or positive number like a string comparison, always in forward
        // terms; the direction is applied once, in the function returned below.
        std::function<int (const KVPluginDescription&, const KVPluginDescription&)> key;
        bool tieByName = true;
        switch (column)
        {
            case PluginManagerComponent::nameColumn:     key = [] (auto& a, auto& b) { return compareNatural (a.name, b.name); }; break;
            // Unlike the name, category and manufacturer columns, this comparison is
            // case-sensitive and has no special treatment of digits.
            case PluginManagerComponent::formatColumn:   key = [] (auto& a, auto& b) { return a.pluginFormatName.compare (b.pluginFormatName); }; break;
            case PluginManagerComponent::categoryColumn: key = [] (auto& a, auto& b) { return compareNatural (a.category, b.category); }; break;
            case PluginManagerComponent::makerColumn:    key = [] (auto& a, auto& b) { return compareNatural (a.manufacturerName, b.manufacturerName); }; break;
            // The difference of the two flags is -1, 0 or 1, so disabled plug-ins come first when
            // sorted forwards. Ties are not broken by name here; the stable sorts of the callers
            // leave them in their existing order.
            case PluginManagerComponent::enabledColumn:  key = [] (auto& a, auto& b) { return (int) a.isEnabled - (int) b.isEnabled; }; tieByName = false; break;
            case PluginManagerComponent::loadTypeColumn: key = [] (auto& a, auto& b) { return (int) a.useDelayedLoading - (int) b.useDelayedLoading; }; tieByName = false; break;
            // Columns without an order here, and zero for no sort column, give an empty function.
            // Callers must test it before calling, as calling an empty std::function throws.
            default:                                     return {};
        }

        // Everything is captured by value because the function outlives these locals.
        return [key, tieByName, forwards] (const KVPluginDescription& a, const KVPluginDescription& b)
        {
            auto order = key (a, b);
            if (order == 0 && tieByName)
                order = compareNatural (a.name, b.name);
            // Equal plug-ins must give false in both directions. Negating the forward result
            // instead would put each before the other, which breaks the strict ordering
            // std::stable_sort needs.
            return forwards ? order < 0 : order > 0;
        };
    }
}

// Arranges the rows alone and leaves the known list untouched, so a refresh() keeps the order
// chosen in the header.
void PluginManagerComponent::orderRowsAsTheHeaderSays()
{
    const auto& header = table.getHeader();
    const auto column = header.getSortColumnId();
    const auto forwards = header.isSortedForwards();
    const auto n = descriptions.size();

    // Failed files stay last, in their order.
    const auto firstFailed = std::stable_partition (rows.begin(), rows.end(), [n] (int e) { return e < n; });

    if (column == keywordsColumn)
    {
        // Empty keywords last in both directions.
        std::stable_sort (rows.begin(), firstFailed, [&] (int a, int b)
        {
            const auto& ka = descriptions.getReference (a).userKeywords;
            const auto& kb = descriptions.getReference (b).userKeywords;
            // With an empty side, a goes first only if it has keywords and b has none. Two empty
            // ones are equal and keep their order. The direction is not consulted here.
            if (ka.isEmpty() || kb.isEmpty())
                return kb.isEmpty() && ka.isNotEmpty();
            return forwards ? ka.compare (kb) < 0 : ka.compare (kb) > 0;
        });
        return;
    }

    // Without an order for the column the rows stay as filtered, that is in the order of the known
    // list. The sort ends at the first failed row, so both entries are valid indices into the
    // descriptions.
    if (const auto before = sortOrderOf (column, forwards))
        std::stable_sort (rows.begin(), firstFailed, [&] (int a, int b)
        {
            return before (descriptions.getReference (a), descriptions.getReference (b));
        });
}

// Called by the table when the header's sort changes. For keywords it rearranges the rows only;
// for the other sortable columns it rewrites the manager's known list itself, so the new order
// reaches whoever reads that list.
void PluginManagerComponent::sortOrderChanged (int column, bool forwards)
{
    // The flag is exchanged first, so the ignored report uses it up even while a scan is running.
    // During a scan the list is left alone because sorting would clear and refill it.
    if (std::exchange (ignoreRestoredSort, false) || PluginManager::isScanInProgress())
        return;

    if (column == keywordsColumn)
    {
        // Only the rows: empty keywords (and failed files) last in both directions.
        const auto keywordsOf = [this] (int entry)
        {
            return juce::isPositiveAndBelow (entry, descriptions.size()) ? descriptions.getReference (entry).userKeywords : juce::String();
        };
        std::sort (rows.begin(), rows.end(), [&] (int a, int b)
        {
            const auto ka = keywordsOf (a), kb = keywordsOf (b);
            if (ka.isEmpty() || kb.isEmpty())
                return kb.isEmpty() && ka.isNotEmpty();
            return forwards ? ka.compare (kb) < 0 : ka.compare (kb) > 0;
        });
        table.updateContent();
        table.repaint();
        return;
    }

    const auto before = sortOrderOf (column, forwards);
    if (! before)
        return;

    // A copy is sorted because the current order is still needed for the comparison below.
    auto sorted = descriptions;
    std::stable_sort (sorted.begin(), sorted.end(), before);

    bool changed = false;
    for (int i = 0; i < sorted.size() && ! changed; ++i)
        changed = sorted.getReference (i).createIdentifierString() != descriptions.getReference (i).createIdentifierString();

    if (! changed)
        return;

    // The list puts each type it is given at the top: fill it from the last.
    auto& list = manager.getKnownPlugins();
    list.clear();
    // For a sorted order A, B, C the calls add C, then B, then A, which leaves A at the top.
    for (int i = sorted.size(); --i >= 0;)
        list.addType (sorted.getReference (i));
    refresh();
}

// Uses fixed widths for columns with short or open-ended content and measures the longest text for
// the others. Longest means the most characters, so just one string has to be measured in pixels.
int PluginManagerComponent::getColumnAutoSizeWidth (int column)
{
    if (column == enabledColumn || column == loadTypeColumn)
        return 60;
    if (column == keywordsColumn)
        return 1024;
    if (descriptions.isEmpty() || column == formatColumn || column == categoryColumn)
        return 80;

    juce::String longest;
    for (auto& d : descriptions)
    {
        const auto& text = column == nameColumn ? d.name : column == makerColumn ? d.manufacturerName : d.version;
        if (text.length() > longest.length())
            longest = text;
    }
    return longest.isEmpty() ? 80 : juce::Font (16.8f).getStringWidth (longest);
}

// Tooltips explain the column, not the plug-in, and appear on the first four rows only, so they do
// not follow the mouse down the whole list. If there is no settings file, they stay on.
juce::String PluginManagerComponent::getCellTooltip (int row, int column)
{
    if (row < 0 || row > 3 || column < 1 || column > (int) std::size (columns))
        return {};
    if (auto* options = getAppProperties().getPropertiesFile(); options != nullptr && options->getBoolValue ("disableAllTooktips", false))
        return {};
    return columns[column - 1].tooltip;
}

//==============================================================================
juce::PopupMenu PluginManagerComponent::createCellMenu (int row, int column)
{
    juce::PopupMenu menu;
    const auto entry = getEntryForRow (row);
    if (entry < 0)
        return menu;

    // Actions that work on a single plug-in are greyed out for a multiple selection; the others
    // apply to all selected rows.
    const bool one = table.getNumSelectedRows() == 1;

    if (entry >= descriptions.size())
    {
        menu.addItem (locate, juce::translate ("Locate Plugin"), one);
        menu.addItem (architecture, juce::translate ("Plugin Architecture..."), one);
        menu.addItem (removeFromList, juce::translate ("Remove From List"));
        menu.addItem (copyAsTsv, juce::translate ("Copy as Tab Delimited"));
        return menu;
    }

    const auto& d = descriptions.getReference (entry);
    // The ticks show the state of the clicked plug-in, even if others in the selection differ.
    const auto addEnabled = [&] (juce::PopupMenu& m)
    {
        m.addItem (enable, juce::translate ("Enable"), true, d.isEnabled);
        m.addItem (disable, juce::translate ("Disable"), true, ! d.isEnabled);
    };
    const auto addLoadType = [&] (juce::PopupMenu& m)
    {
        m.addItem (normalLoading, juce::translate ("Normal Loading"), true, ! d.useDelayedLoading);
        m.addItem (delayedLoading, juce::translate ("Delayed Loading"), true, d.useDelayedLoading);
    };

    // A click in one of the three editable columns offers its choices directly; elsewhere the same
    // choices sit in submenus. Both use the same ids, so cellMenuItemChosen() need not know which
    // menu was shown.
    if (column == enabledColumn)
        addEnabled (menu);
    else if (column == loadTypeColumn)
        addLoadType (menu);
    else if (column == keywordsColumn)
        menu.addItem (editKeywords, juce::translate ("Edit User Keywords..."), one);
    else
    {
        juce::PopupMenu enabledMenu, loadMenu, keywordsMenu;
        addEnabled (enabledMenu);
        addLoadType (loadMenu);
        keywordsMenu.addItem (editKeywords, juce::translate ("Edit User Keywords..."), one);
        menu.addSubMenu (juce::translate ("Enabled"), enabledMenu);
        menu.addSubMenu (juce::translate ("Load Type"), loadMenu);
        menu.addSubMenu (juce::translate ("User Keywords"), keywordsMenu);
        menu.addItem (removeFromList, juce::translate ("Remove From List"));
        menu.addItem (copyAsTsv, juce::translate ("Copy as Tab Delimited"));
        menu.addSeparator();
        menu.addItem (locate, juce::translate ("Locate Plugin"), one);
        menu.addItem (architecture, juce::translate ("Plugin Architecture..."), one);
        menu.addItem (moreAbout, juce::translate ("More About This Plugin..."), one);
    }
    return menu;
}

void PluginManagerComponent::cellClicked (int row, int column, const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu() || e.mods.isAnyModifierKeyDown() || getEntryForRow (row) < 0 || table.getNumSelectedRows() == 0)
        return;

    // show() returns only when the menu is closed. The selection is cleared after the action has
    // run, since most actions read it from the table.
    const auto result = createCellMenu (row, column).show();
    cellMenuItemChosen (result, row);
    table.deselectAllRows();
}

// Editing keywords and "More About" use the clicked row, while the other actions take the table's
// selection. A dismissed menu gives zero and ends in the default case.
void PluginManagerComponent::cellMenuItemChosen (int result, int clickedRow)
{
    switch (result)
    {
        case enable:          forEachSelectedPlugin ([] (auto& d) { d.isEnabled = true; }); break;
        case disable:         forEachSelectedPlugin ([] (auto& d) { d.isEnabled = false; }); break;
        case normalLoading:   forEachSelectedPlugin ([] (auto& d) { d.useDelayedLoading = false; }); break;
        case delayedLoading:  forEachSelectedPlugin ([] (auto& d) { d.useDelayedLoading = true; }); break;
        case editKeywords:    editUserKeywords (clickedRow); break;
        case architecture:    showPluginArchitecture(); break;
        case removeFromList:  removeSelectedPlugins(); break;
        case copyAsTsv:       copySelectionToClipboard(); break;
        case locate:          locatePlugin(); break;
        case moreAbout:
        {
            const auto entry = getEntryForRow (clickedRow);
            if (juce::isPositiveAndBelow (entry, descriptions.size()))
            {
                const auto& d = descriptions.getReference (entry);
                // The UTF-8 bytes are encoded, with their length in bytes rather than characters,
                // so names with accents are not cut short.
                const auto base64 = [] (const juce::String& s) { const auto utf8 = s.toStdString(); return juce::Base64::toBase64 (utf8.data(), utf8.size()); };
                openWebLink ({ "cmd=plugindev", "manufacturer=" + base64 (d.manufacturerName), "plugin=" + base64 (d.name) });
            }
            break;
        }
        default: break;
    }
}

// Applies the change to a copy of each selected description and stores that in the settings;
// failed files are skipped. The known list itself is not altered, so its listeners have to be told
// by hand. The refresh waits until after the loop because it may renumber the rows the selection
// refers to.
void PluginManagerComponent::forEachSelectedPlugin (const std::function<void (KVPluginDescription&)>& change)
{
    const auto selected = table.getSelectedRows();
    for (int i = 0; i < selected.size(); ++i)
    {
        const auto entry = getEntryForRow (selected[i]);
        if (juce::isPositiveAndBelow (entry, descriptions.size()))
        {
            auto d = descriptions.getReference (entry);
            change (d);
            KnownPluginSettings::getInstance().setSettings (d);
        }
    }
    manager.getKnownPlugins().sendChangeMessage();
    refresh();
}

void PluginManagerComponent::editUserKeywords (int row)
{
    const auto entry = getEntryForRow (row);
    if (! juce::isPositiveAndBelow (entry, descriptions.size()))
        return;

    // A copy rather than a reference, because a refresh() while the dialog is open would replace
    // the descriptions.
    auto d = descriptions.getReference (entry);
    auto text = d.userKeywords;
    if (! askForText ("User keywords", "Edit your user keywords", text, true))
        return;

    // Keeps at most 127 characters, as the end index is exclusive: of 130 typed characters the
    // last 3 are dropped. An empty text removes the keywords.
    d.userKeywords = text.substring (0, 127);
    KnownPluginSettings::getInstance().setSettings (d);
    manager.getKnownPlugins().sendChangeMessage();
    refresh();
}

// Double-clicking inserts a plug-in, except in the keywords column, where it edits them, and in
// the two state columns, where it does nothing. Those are ruled out before the failed files, so
// they show no message there either.
void PluginManagerComponent::cellDoubleClicked (int row, int column, const juce::MouseEvent&)
{
    const auto entry = getEntryForRow (row);
    if (entry < 0 || column == enabledColumn || column == loadTypeColumn)
        return;

    if (entry >= descriptions.size())
    {
        if (column != keywordsColumn)
            DialogService::showMessage (DialogService::Icon::warning, "Plugin is invalid",
                                        "Korvane cannot load an unvalidated plugin. Please check with the manufacturer for an updated version.");
        return;
    }

    if (column == keywordsColumn)
    {
        editUserKeywords (row);
        return;
    }

    const auto& d = descriptions.getReference (entry);
    // Disabled plug-ins are refused with a message. An enabled one is handed to the manager's
    // callback, which may be unset; then nothing happens.
    if (! d.isEnabled)
        showWarningBox ("Plugin is disabled", "The plugin " + d.name + " must be enabled before it can be loaded", false);
    else if (manager.onInsertPlugin)
        manager.onInsertPlugin (d);
}

void PluginManagerComponent::deleteKeyPressed (int)
{
    removeSelectedPlugins();
    DialogService::warnUnlessSilenced ("PluginManagerDeleteNotAllowed", "Removing Plugins From This List",
        "To remove a plugin permanently, you must uninstall the actual plugin from your system and then Scan for New or Updated Plugins.\n\n"
        "If you just want to prevent a plugin from being loaded, click the Enable button on the right of the plugin name.\n\n"
        "Removing a plugin from this list of available plugins and then Scan for New or Updated Plugins will force rescan it and put it back onto this list.");
}

//==============================================================================
void PluginManagerComponent::showManageMenu()
{
    // The menu runs asynchronously and the component may be deleted before an item is chosen. The
    // safe pointer turns null in that case, where a captured this would dangle.
    juce::Component::SafePointer<PluginManagerComponent> safe (this);
    createManageMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&manageButton), [safe] (int result)
    {
        if (safe != nullptr && result != 0)
            safe->manageMenuItemChosen (result);
    });
}

// The ids belong to manageMenuItemChosen() and do not follow the display order; 8 stands between 2
// and 3. A new item needs an unused id and a case there.
juce::PopupMenu PluginManagerComponent::createManageMenu()
{
    const auto selected = table.getNumSelectedRows();
    juce::PopupMenu menu;
    menu.addItem (1, juce::translate ("Clear List"));
    // The text is assembled before it is translated, so the singular and the plural form each need
    // their own translation. Two selected rows give "Remove Selected Plugins From List".
    menu.addItem (2, juce::translate (juce::String ("Remove Selected Plugin") + (selected >= 2 ? "s" : "") + " From List"), selected >= 1);
    menu.addItem (8, juce::translate ("Copy Selected Plugin Information To Clipboard"), selected >= 1);
    menu.addItem (3, juce::translate ("Locate Plugin"), selected == 1);
    menu.addItem (4, juce::translate ("Plugin Architecture..."), selected == 1);
    menu.addItem (5, juce::translate ("Remove Plugins Whose Files No Longer Exist"));
    menu.addSeparator();
    menu.addItem (6, juce::translate ("Set VST Folders For Scanning..."));
    menu.addItem (7, juce::translate ("Set VST3 Folders For Scanning..."));
    menu.addSeparator();
    menu.addItem (9, juce::translate ("Export User Keywords..."));
    menu.addItem (10, juce::translate ("Import User Keywords..."));
    menu.addItem (11, juce::translate ("Clear User Keywords..."));
    return menu;
}

void PluginManagerComponent::manageMenuItemChosen (int result)
{
    // Tested when the item is chosen, not when the menu opens, because a scan can start in
    // between.
    if (PluginManager::isScanInProgress())
        return;

    switch (result)
    {
        case 1:  manager.clearListAfterAsking(); break;
        case 2:  removeSelectedPlugins(); break;
        case 3:  locatePlugin(); break;
        case 4:  showPluginArchitecture(); break;
        case 5:  manager.removeMissingPlugins(); break;
        case 6:  manager.chooseScanFolders ("VST"); break;
        case 7:  manager.chooseScanFolders ("VST3"); break;
        case 8:  copySelectionToClipboard(); break;
        case 9:  manager.exportUserKeywords(); break;
        case 10: manager.importUserKeywords(); break;
        case 11: manager.clearUserKeywords(); break;
        default: break;
    }

    refresh();
}

void PluginManagerComponent::removeSelectedPlugins()
{
    // The Delete key and the cell menu lead here as well, so hiding the manage button alone would
    // not enforce the lock.
    if (isManagementLocked())
        return;

    auto& list = manager.getKnownPlugins();
    const auto selected = table.getSelectedRows();

    std::vector<int> entries;
    for (int i = 0; i < selected.size(); ++i)
        if (const auto entry = getEntryForRow (selected[i]); entry >= 0)
            entries.push_back (entry);

    // The highest entry first; every entry refers to the list as it was read.
    std::sort (entries.rbegin(), entries.rend());
    for (auto entry : entries)
    {
        // Entries index the copies made by the last refresh(), and removing from the known list
        // does not shift those, so the remaining numbers stay valid throughout the loop.
        if (entry < descriptions.size())
            list.removeType (descriptions.getReference (entry));
        else
            list.removeFromBlacklist (failed[entry - descriptions.size()]);
    }

    // The selection is held as row numbers, which would point at other plug-ins once the removed
    // rows are gone.
    table.deselectAllRows();
    refresh();
}

// Builds a header line and one line for each selected plug-in, skipping failed files. The fields
// below must keep the order and number of the header line. With no plug-in selected the result is
// the header line alone.
juce::String PluginManagerComponent::createTabDelimitedText() const
{
    // Fields are put in quotes, and a quote inside one becomes a space so that it cannot end the
    // field early: 5" Tape turns into "5  Tape".
    const auto field = [] (const juce::String& text) { return "\"" + text.replaceCharacter ('"', ' ') + "\""; };

    juce::StringArray lines;
    lines.add ("Name\tFormat\tCategory\tManufacturer\tDescription\tVersion\tKeywords\tFileInfo");

    const auto selected = table.getSelectedRows();
    for (int i = 0; i < selected.size(); ++i)
    {
        const auto entry = getEntryForRow (selected[i]);
        if (! juce::isPositiveAndBelow (entry, descriptions.size()))
            continue;

        const auto& d = descriptions.getReference (entry);
        juce::StringArray fields { d.name, d.pluginFormatName, d.category, d.manufacturerName,
                                   d.descriptiveName, d.version, d.userKeywords, d.fileOrIdentifier };
        for (auto& f : fields)
            f = field (f);
        lines.add (fields.joinIntoString ("\t"));
    }

    return lines.joinIntoString ("\n");
}

// The command modifier is Cmd on macOS and Ctrl elsewhere. Returning false for other keys lets
// JUCE offer them to the parent components.
bool PluginManagerComponent::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress ('c', juce::ModifierKeys::commandModifier, 0))
    {
        copySelectionToClipboard();
        return true;
    }

    return false;
}

void PluginManagerComponent::copySelectionToClipboard()
{
    juce::SystemClipboard::copyTextToClipboard (createTabDelimitedText());
    DialogService::warnUnlessSilenced ("copyPluginListAsTSVToClipboard", "Plugins copied to clipboard",
        "The list of selected plugins has been copied to the clipboard in Tab Delimited format.\n\n"
        "You can now paste the clipboard contents into a document or a spreadsheet program to create a nicely formatted list of validated plugins on your computer.");
}

void PluginManagerComponent::locatePlugin()
{
    const auto selected = table.getSelectedRows();
    if (selected.isEmpty())
        return;

    // With several rows selected the last one is used, as a single file is shown.
    const auto entry = getEntryForRow (selected[selected.size() - 1]);
    if (entry < 0)
        return;

    const auto path = entryPath (entry);
    // The absolute path test comes first because an entry may hold an identifier instead of a
    // path, and juce::File expects absolute paths.
    if (juce::File::isAbsolutePath (path) && juce::File (path).exists())
        juce::File (path).revealToUser();
    else
        DialogService::showMessage (DialogService::Icon::warning, "Error", "This entry does not not seem to be a valid file: " + path);
}

void PluginManagerComponent::showPluginArchitecture()
{
    if (table.getNumSelectedRows() != 1)
        return;

    // Exactly one row is selected here, so getSelectedRow() without an index means that row.
    const auto entry = getEntryForRow (table.getSelectedRow());
    if (entry < 0)
        return;

    const auto path = entryPath (entry);
    juce::String text;

    if (path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).exists())
    {
        text = path + "\n";
        switch (const auto bits = getDllArchitecture (path))
        {
            case 32:
            case 64: text << "This is a " << bits << "-bit plugin."; break;
            case -2: text << "The plugin tester is missing. Please reinstall Korvane."; break;
            default: text << "This file does not seem to be a valid plugin."; break;
        }
    }
    else
    {
        text = "This plugin cannot be tested.";
    }

    DialogService::showMessage (DialogService::Icon::info, "Plugin Architecture", text);
    refresh();
}

void PluginManagerComponent::filesDropped (const juce::StringArray& files, int, int)
{
    manager.examineDroppedPaths (files);
    refresh();
}

//==============================================================================
juce::PopupMenu PluginManagerComponent::createScanMenu()
{
    // These ids are interpreted by the manager's scanMenuItemChosen(), not in this class, so both
    // have to be changed together.
    juce::PopupMenu menu;
    menu.addItem (1, juce::translate ("Scan For New Or Updated Plugins"));
    menu.addItem (2, juce::translate ("Rescan Failed Plugins"));
    menu.addItem (3, juce::translate ("Rescan All Plugins"));
    return menu;
}

void PluginManagerComponent::showScanMenu()
{
    juce::Component::SafePointer<PluginManagerComponent> safe (this);
    createScanMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&scanButton), [safe] (int result)
    {
        // Besides the component's lifetime, the scan state is checked again here, so that a scan
        // begun while the menu was open is not joined by a second one.
        if (safe != nullptr && result != 0 && ! PluginManager::isScanInProgress())
            safe->manager.scanMenuItemChosen (result);
    });
}

// Draws the two boxes behind the filter and the counters from the bounds set by resized(), so
// moving those children moves the boxes too. At a width of 640 the right box starts at 416 + 12 =
// 428 and is 640 - 12 - 428 = 200 wide.
void PluginManagerComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
    const auto t = juce::jmin (juce::jmax (0, getHeight() - 16), 24);
    drawRoundedBoxWithShadow (g, 8, 8, filterBox.getRight() - 8, t, 4);
    const auto from = totalLabel.getX() + 12;
    drawRoundedBoxWithShadow (g, from, 8, juce::jmax (0, getWidth() - 12 - from), t, 4);
}

// Splits the area inside an 8 pixel margin into a top strip t, a middle m and a button strip b. At
// 640 x 480 the inner height is 464, so t = 24, b = 24 and m = 416, and the buttons sit at y =
// 448. The jmin and jmax calls keep these sizes from going negative in a very small window.
void PluginManagerComponent::resized()
{
    const auto w = juce::jmax (0, getWidth() - 16), h = juce::jmax (0, getHeight() - 16);
    const auto t = juce::jmin (h, 24);
    filterLabel.setBounds (8, 8, 48, 24);
    failedLabel.setBounds (getWidth() - 104, 8, 96, 24);
    totalLabel.setBounds (failedLabel.getX() - 120, 8, 120, 24);
    filterBox.setBounds (filterLabel.getRight() + 2, 8, juce::jmax (0, totalLabel.getX() - 2 - (filterLabel.getRight() + 2)), 22);

    const auto b = juce::jmin (h - t, 24);
    const auto m = h - t - b;
    const auto buttonWidth = manageButton.getBestWidthForHeight (24);
    manageButton.setBounds (8, 8 + t + m, buttonWidth, 24);
    scanButton.setBounds (manageButton.getRight() + 4, 8 + t + m, buttonWidth, 24);
    closeButton.setBounds (getWidth() - 8 - buttonWidth, 8 + t + m, buttonWidth, 24);
    // With the scan button hidden, the result text starts near the left edge instead of leaving a
    // gap.
    const auto resultFrom = (scanButton.isVisible() ? scanButton.getRight() : 8) + 8;
    scanResultLabel.setBounds (resultFrom, 8 + t + m, juce::jmax (0, closeButton.getX() - 8 - resultFrom), 24);
    // Up to 6 pixels of the middle stay free above the buttons: at 480 high the table runs from 32
    // to 442 and the buttons begin at 448.
    table.setBounds (8, t + 8, w, m - juce::jmin (m, 6));
}
