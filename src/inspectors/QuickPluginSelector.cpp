/*
 * Runs a modal list that inserts a plug-in, preset or favourite into a rackspace, or swaps the
 * plug-in of one block. The static show functions end in runSelector, which gathers the Sources,
 * builds the selector on its stack and runs the dialog. Data flows from Sources into entries,
 * which stay fixed while the dialog is open, and visibleRows maps list rows to indexes in entries.
 * Typing rebuilds visibleRows only. Return, a double click and the Insert button meet in
 * insertSelectedEntry, which goes from the selected row through visibleRows to the entry and then
 * changes the rackspace. A replaceNodeId of 0 means insert, another value names the block to
 * replace.
 */
#include "inspectors/QuickPluginSelector.h"

#include "base/AppProperties.h"
#include "base/KVOptionsFile.h"
#include "base/OptionKeys.h"
#include "base/OptionReads.h"
#include "base/UserFolders.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/PresetMenus.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceGraph.h"
#include "plugins/KnownPluginSettings.h"
#include "pluginwindows/PluginWindow.h"
#include "pluginwindows/WiringHost.h"
#include "pluginwindows/WiringView.h"
#include "ui/KVModalDialogWindow.h"
#include "ui/MainWindowShortcuts.h"

#include <regex>

namespace
{
// The result is null when there is no wiring view or it has another type, so callers test it
// before use.
WiringView* findWiringView()
{
    return dynamic_cast<WiringView*> (getWiringView());
}

// Reads the stored switch without creating the options store; with no store or no file yet, the
// answer is false, the full text.
bool readAbbreviatedOption()
{
    if (auto* store = AppProperties::getInstanceIfCreated())
        if (auto* file = store->getPropertiesFile())
            return OptionKeys::readBool (*file, OptionKeys::abbreviatedViewQuickPlugin);

    return false;
}

/** The last part of a path without everything from its last full stop on. */
juce::String withoutExtension (const juce::String& part)
{
    // Only the last full stop counts: "Warm.Pad.kvp_VST3" becomes "Warm.Pad".
    return part.containsChar ('.') ? part.upToLastOccurrenceOf (".", false, false) : part;
}
} // namespace

//==============================================================================
QuickPluginSelector::Entry QuickPluginSelector::Entry::forPlugin (const KVPluginDescription& description, int sourceIndex)
{
    Entry e;
    e.kind = pluginKind;
    e.description = description;
    e.sourceIndex = sourceIndex;
    return e;
}

QuickPluginSelector::Entry QuickPluginSelector::Entry::forFile (const juce::String& path, const juce::String& documentsFolder, int sourceIndex)
{
    Entry e;
    e.kind = fileKind;
    e.filePath = path;
    e.displayName = makeDisplayName (path, documentsFolder);
    e.sourceIndex = sourceIndex;
    return e;
}

// The folder is cut off by length alone, so the path has to begin with it. With the folder
// "C:\Docs" (7 characters), "C:\Docs\Presets\Warm_Pad.kvp_VST3" is cut to
// "\Presets\Warm_Pad.kvp_VST3", the pattern drops ".kvp", and the separators and underscores turn
// into spaces: " Presets Warm Pad VST3". A path shorter than the folder gives an empty name.
juce::String QuickPluginSelector::Entry::makeDisplayName (const juce::String& path, const juce::String& documentsFolder)
{
    if (path.length() < documentsFolder.length())
        return {};

    auto text = path.substring (documentsFolder.length());

    // The last full stop with the letters after it goes; what follows the letters
    // (a preset's "_" and format name) stays.
    static const std::regex lastExtension ("(.*)(\\.[a-zA-Z]+)(.*?)$");
    // The match holds iterators into this string, so it must be a named local that lives until the
    // groups have been read. The pattern works on UTF-8 bytes, which is why the result is decoded
    // again with fromUTF8.
    const auto utf8 = text.toStdString();
    std::smatch match;

    if (std::regex_match (utf8, match, lastExtension))
        text = juce::String::fromUTF8 ((match[1].str() + match[3].str()).c_str());

    return text.replaceCharacter ('\\', ' ').replaceCharacter ('/', ' ').replaceCharacter ('_', ' ');
}

// A plug-in's text is built as "Hall (VST3 Reverb) - Maker - wet", where a blank category or blank
// keywords leave out their part with its separator. The abbreviated flag affects file entries
// only, and an entry whose kind was never set gives an empty text.
juce::String QuickPluginSelector::Entry::getDisplayText (bool withManufacturer, bool abbreviated) const
{
    if (kind == pluginKind)
    {
        auto text = description.name + " (" + description.pluginFormatName;

        if (description.category.trim().isNotEmpty())
            text << " " << description.category;

        text << ")";

        if (withManufacturer)
            text << " - " << description.manufacturerName;

        if (description.userKeywords.trim().isNotEmpty())
            text << " - " << description.userKeywords.trim();

        return text;
    }

    if (kind != fileKind)
        return {};

    if (! abbreviated)
        return withManufacturer ? displayName + " - User" : displayName;

    juce::StringArray parts;
    parts.addTokens (filePath, "/\\", "\"");

    // The first part that is exactly "Presets", case included, is the anchor.
    // "C:/Docs/Presets/Maker/Pads/Warm.kvp_VST3" has it at index 2, so part 3 is the maker, part 4
    // a subfolder and the last part the file: "(Maker)  Pads  Warm". This test comes before the
    // one for "Favorites", so a path holding both is shown as a preset.
    if (const int presets = parts.indexOf ("Presets"); presets >= 0)
    {
        auto maker = parts[presets + 1];

        if (maker.startsWith ("Brisane"))
            maker = "Brisane";

        juce::String text = "(" + maker + ")  ";

        for (int i = presets + 2; i < parts.size() - 1; ++i)
            text << parts[i] << "  ";

        return text + withoutExtension (parts[parts.size() - 1]);
    }

    // A favourite has no maker part: ".../Favorites/Live/Lead.kvfav" gives "Live  Lead".
    if (const int favorites = parts.indexOf ("Favorites"); favorites >= 0)
    {
        juce::String text;

        for (int i = favorites + 1; i < parts.size() - 1; ++i)
            text << parts[i] << "  ";

        return text + withoutExtension (parts[parts.size() - 1]);
    }

    // A path with neither folder in it falls back to the readable full name.
    return displayName;
}

juce::String QuickPluginSelector::Entry::getManufacturer() const
{
    if (kind == pluginKind)
        return description.manufacturerName;

    return kind == fileKind ? "User" : juce::String();
}

bool QuickPluginSelector::Entry::matches (const juce::StringArray& words) const
{
    // The words are always tested against the unabbreviated text, so the abbreviation switch never
    // changes which entries are found. An empty word list matches.
    const auto text = getDisplayText (true, false);

    for (auto& word : words)
        if (word.isNotEmpty() && ! text.containsIgnoreCase (word))
            return false;

    return true;
}

//==============================================================================
QuickPluginSelector::Sources QuickPluginSelector::Sources::fromApplication (bool withFiles)
{
    Sources sources;
    auto& host = WiringHost::get();

    // The host's hooks may be unset, and this one may also return null; in both cases the list of
    // known plug-ins stays empty and the finder still opens.
    if (auto* list = host.knownPlugins != nullptr ? host.knownPlugins() : nullptr)
        sources.knownPlugins = KnownPluginSettings::getInstance().getDescriptions (*list);

    // The recursive folder searches are skipped in replace mode, where fillEntries would not use
    // the files.
    if (withFiles)
    {
        findFilesRecursively (juce::File (getPresetsFolder()), "*.kvp_*", sources.presetFiles);
        findFilesRecursively (juce::File (getFavoritesFolder()), "*.kvfav", sources.favoriteFiles);
    }

    if (host.internalBlocks != nullptr)
        sources.internalBlocks = host.internalBlocks();

    sources.globalRackspaceSelected = host.isGlobalRackspaceSelected != nullptr && host.isGlobalRackspaceSelected();

    // Taken once the options store exists, for the life of the process.
    static juce::String documents;

    // Because emptiness is the test, a lookup that yields nothing is tried again the next time the
    // finder opens.
    if (documents.isEmpty() && AppProperties::getInstanceIfCreated() != nullptr)
        documents = getDocumentsFolder();

    sources.documentsFolder = documents;
    return sources;
}

//==============================================================================
QuickPluginSelector::QuickPluginSelector (EngineContext& engineContext, juce::uint32 nodeToReplace, const Sources& sources)
    : context (engineContext), replaceNodeId (nodeToReplace)
{
    btnInsert.setButtonText (TRANS ("Insert"));
    btnCancel.setButtonText (TRANS ("Cancel"));
    lblFilter.setText (TRANS ("Filter"), juce::dontSendNotification);
    lblAbbreviate.setText (TRANS ("Abbreviate:"), juce::dontSendNotification);
    listBox.setName ("listBox");

    for (auto* c : std::initializer_list<juce::Component*> { &btnInsert, &btnCancel, &teFilter, &lblFilter, &listBox,
                                                              &tglAbbreviated, &lblAbbreviate })
        addAndMakeVisible (c);

    btnInsert.setExplicitFocusOrder (2);
    btnCancel.setExplicitFocusOrder (3);
    listBox.setExplicitFocusOrder (10);
    btnInsert.addListener (this);
    btnCancel.addListener (this);
    tglAbbreviated.addListener (this);
    tglAbbreviated.setButtonText ({});

    teFilter.setUpAsFilterField ("Start typing to filter view");

    for (auto* label : { &lblFilter, &lblAbbreviate })
    {
        label->setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
        label->setJustificationType (juce::Justification::centredLeft);
        label->setEditable (false, false, false);
        label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    }

    lblFilter.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    lblAbbreviate.setTooltip (TRANS ("Remove \"Favorites\" and \"Presets\" from the text"));

    listBox.setModel (this);
    listBox.setColour (juce::ListBox::outlineColourId, juce::Colour (0xff000000));
    listBox.setOutlineThickness (1);
    // Room for two lines of text per row: JUCE's default height of 22 becomes 33. Multiplying
    // before dividing keeps the half in integer arithmetic.
    listBox.setRowHeight (listBox.getRowHeight() * 3 / 2);

    initialAbbreviated = readAbbreviatedOption();
    tglAbbreviated.setToggleState (initialAbbreviated, juce::dontSendNotification);

    // setSize calls resized() at once, and that reads this minimum.
    constrainer.setMinimumSize (400, 400);
    setSize (400, 400);

    // fillEntries selects nothing; the empty filter that follows selects the first row, so Return
    // works before anything has been typed.
    fillEntries (sources);
    applyFilter ({});

    teFilter.addListener (this);
    // JUCE asks a component's key listeners before the component itself, so Up and Down reach the
    // list selection before the field can use them for its caret.
    teFilter.addKeyListener (this);
}

// The switch is stored here, so its state is kept whether the dialog ended by inserting or by
// cancelling.
QuickPluginSelector::~QuickPluginSelector()
{
    if (auto* store = AppProperties::getInstanceIfCreated())
    {
        if (auto* file = store->getPropertiesFile())
            file->setValue (OptionKeys::abbreviatedViewQuickPlugin, tglAbbreviated.getToggleState());

        store->saveSettingsIfNeeded();
    }

    // The field and the list box hold pointers to this object, so they are detached while all of
    // its members still exist.
    teFilter.removeKeyListener (this);
    teFilter.removeListener (this);
    listBox.setModel (nullptr);
}

// Entries are added in display order, and sourceIndex tells their origin by range. With 50 known
// plug-ins, the third file gets 52 and the internal block at index 3 gets 3 - 100000 = -99997.
// Disabled plug-ins and skipped "Global" blocks still count, so the index is the position in the
// source list, not in entries.
void QuickPluginSelector::fillEntries (const Sources& sources)
{
    entries.clearQuick();
    visibleRows.clearQuick();

    const int knownCount = sources.knownPlugins.size();

    for (int i = 0; i < knownCount; ++i)
        if (sources.knownPlugins.getReference (i).isEnabled)
            entries.add (Entry::forPlugin (sources.knownPlugins.getReference (i), i));

    // insertSelectedEntry does not look at replaceNodeId for a file entry; leaving files out here
    // is what keeps a replace dialog from inserting one.
    if (replaceNodeId == 0)
    {
        juce::StringArray files (sources.presetFiles);
        files.addArray (sources.favoriteFiles);

        for (int i = 0; i < files.size(); ++i)
            entries.add (Entry::forFile (files[i], sources.documentsFolder, knownCount + i));
    }

    for (int i = 0; i < sources.internalBlocks.size(); ++i)
    {
        const auto& block = sources.internalBlocks.getReference (i);

        if (block.category == "Global" && sources.globalRackspaceSelected)
            continue;

        entries.add (Entry::forPlugin (KVPluginDescription (block), i - internalIndexOffset));
    }

    for (int i = 0; i < entries.size(); ++i)
        visibleRows.add (i);

    listBox.updateContent();
}

// Rebuilds the row map: if entries 0, 4 and 7 match, visibleRows is {0, 4, 7} and row 1 stands for
// entry 4. The first match is then selected, so typing and pressing Return is enough. With no
// match the list box drops its selection.
void QuickPluginSelector::applyFilter (const juce::String& text)
{
    visibleRows.clearQuick();

    juce::StringArray words;
    // No quote characters are given, so quotes do not group words; a typed quote mark is searched
    // for like any other character.
    words.addTokens (text, " \n\r\t", {});
    words.removeEmptyStrings();

    for (int i = 0; i < entries.size(); ++i)
        if (words.isEmpty() || entries.getReference (i).matches (words))
            visibleRows.add (i);

    // The list learns its new row count first: a row beyond the old count cannot be selected.
    listBox.updateContent();

    if (! visibleRows.isEmpty())
        listBox.selectRow (0);
}

//==============================================================================
void QuickPluginSelector::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202020));
}

void QuickPluginSelector::resized()
{
    const int minimumWidth = constrainer.getMinimumWidth(), minimumHeight = constrainer.getMinimumHeight();

    // Growing the component calls resized() again from within setSize, and that nested call does
    // the layout, so this one must return. From 300 x 500 the size becomes 400 x 500, which passes
    // the test and ends the recursion.
    if (getWidth() < minimumWidth || getHeight() < minimumHeight)
    {
        setSize (juce::jmax (minimumWidth, getWidth()), juce::jmax (minimumHeight, getHeight()));
        return;
    }

    // The list takes all but the lowest 96 pixels. The bottom row is placed from the right edge,
    // up to 347 pixels away from it, and so fits in the minimum width of 400.
    const int w = getWidth(), h = getHeight();
    listBox.setBounds (0, 0, w, h - 96);
    lblFilter.setBounds (3, h - 96, 150, 24);
    teFilter.setBounds (0, h - 72, w, 24);
    lblAbbreviate.setBounds (w - 347, h - 37, 86, 24);
    tglAbbreviated.setBounds (w - 266, h - 31, 24, 16);
    btnCancel.setBounds (w - 228, h - 34, 96, 23);
    btnInsert.setBounds (w - 110, h - 34, 96, 23);
}

//==============================================================================
void QuickPluginSelector::textEditorTextChanged (juce::TextEditor&)
{
    applyFilter (teFilter.getText().trim());
}

void QuickPluginSelector::textEditorReturnKeyPressed (juce::TextEditor&)
{
    insertSelectedEntry();
}

void QuickPluginSelector::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    closeDialog();
}

int QuickPluginSelector::getNumRows()
{
    return visibleRows.size();
}

void QuickPluginSelector::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const int n = visibleRows.size();

    // The list box may ask for a row beyond the last one, so both the row and the index it maps to
    // are checked.
    if (! juce::isPositiveAndBelow (row, n) || ! juce::isPositiveAndBelow (visibleRows[row], entries.size()))
        return;

    const auto& e = entries.getReference (visibleRows[row]);

    if (selected)
    {
        const auto highlight = findColour (juce::TextEditor::highlightColourId);
        g.fillAll (highlight.withMultipliedAlpha (0.3f));
    }
    else if (row % 2 == 0)
    {
        // The cast selects the overload with alpha from 0 to 255; 12 is a white tint of about 5%.
        g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) 12));
    }

    // The columns depend on the number of rows, not on this row's number, so the text lines up in
    // all rows: it starts at 40 up to 999 rows and at 45 from 1000. In both cases it ends 2 pixels
    // before the right edge.
    const int numberWidth = getNumberColumnWidth (n);
    const int textStart = getTextColumnStart (n);
    const auto textColour = listBox.findColour (juce::ListBox::textColourId).withMultipliedAlpha (selected ? 1.0f : 0.85f);

    g.setColour (textColour);
    g.setFont ((float) height * 0.45f);
    g.drawText (juce::String (row + 1), 2, 2, numberWidth, (int) (0.5 * height), juce::Justification::centredRight, true);
    g.drawText (e.getDisplayText (false, tglAbbreviated.getToggleState()), textStart, 2, width - numberWidth - 12,
                (int) (0.4 * height), juce::Justification::centredLeft, true);

    g.setFont ((float) height * 0.35f);
    g.drawText (e.getManufacturer(), textStart, (int) (0.45 * height + 2), width - numberWidth - 12, height / 2,
                juce::Justification::centredLeft, true);
}

// The row passed in is not needed, as the first click has already selected it.
void QuickPluginSelector::listBoxItemDoubleClicked (int, const juce::MouseEvent&)
{
    insertSelectedEntry();
}

void QuickPluginSelector::returnKeyPressed (int)
{
    insertSelectedEntry();
}

// Returning true consumes the key; at the ends, and for other keys, false lets the filter field
// handle it. With nothing selected (-1), Down picks row 0, while in an empty list -1 < -1 fails
// and nothing happens.
bool QuickPluginSelector::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto mods = key.getModifiers();

    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    const int selected = listBox.getSelectedRow();

    if (key.getKeyCode() == juce::KeyPress::upKey && selected >= 1)
    {
        listBox.selectRow (selected - 1);
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::downKey && selected < getNumRows() - 1)
    {
        listBox.selectRow (selected < 0 ? 0 : selected + 1);
        return true;
    }

    return false;
}

// The switch changes only how rows are drawn, not which ones match, so a repaint is enough and the
// selection stays.
void QuickPluginSelector::buttonClicked (juce::Button* button)
{
    if (button == &btnInsert)
        insertSelectedEntry();
    else if (button == &btnCancel)
        closeDialog();
    else if (button == &tglAbbreviated)
        repaint();
}

// Inserting and cancelling both end with 0, and runSelector ignores the result. Outside a dialog
// window this does nothing.
void QuickPluginSelector::closeDialog()
{
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (0);
}

//==============================================================================
void QuickPluginSelector::insertSelectedEntry()
{
    const int row = listBox.getSelectedRow();

    if (! juce::isPositiveAndBelow (row, visibleRows.size()))
    {
        teFilter.grabKeyboardFocus();
        return;
    }

    const int index = visibleRows[row];

    if (! juce::isPositiveAndBelow (index, entries.size()))
    {
        teFilter.grabKeyboardFocus();
        return;
    }

    // A copy, so the rest of the method does not depend on the array. The global toggle is read
    // afresh below rather than taken from the Sources.
    const auto entry = entries.getReference (index);
    auto* gig = context.findGig();
    auto& host = WiringHost::get();
    const bool global = host.isGlobalRackspaceSelected != nullptr && host.isGlobalRackspaceSelected();

    RackSpace* target = nullptr;

    if (gig != nullptr)
        target = global ? gig->getGlobalRackspace() : gig->getCurrentRackspace (true);

    // Without a gig or a rackspace nothing is inserted, and the dialog stays open.
    if (target == nullptr)
        return;

    auto* view = findWiringView();

    if (view != nullptr)
        view->getGraphPanel()->deselectAllExcept (nullptr);

    if (entry.kind == Entry::pluginKind && replaceNodeId == 0)
    {
        const int id = target->addPlugin (entry.description);

        // Only a positive id counts as added. Otherwise the editor and scrolling steps are
        // skipped, but the dialog still closes.
        if (id > 0)
        {
            const auto nodeId = (juce::uint32) id;

            if (host.autoOpenEditors != nullptr && host.autoOpenEditors())
                if (auto* window = PluginWindow::getWindowFor (target, target->getGraph()->getNodeForId (RackSpace::NodeID (nodeId)),
                                                               PluginWindow::normal))
                {
                    window->setVisible (true);
                    window->toFront (true);
                }

            // This runs later from the message loop, when the selector may be gone. It therefore
            // captures just the id and looks the wiring view up again.
            juce::MessageManager::callAsync ([nodeId]
            {
                if (auto* v = findWiringView())
                    v->scrollToBlock (nodeId);
            });
        }
    }
    else if (entry.kind == Entry::pluginKind)
    {
        // The block is replaced where the wiring view shows it.
        if (view != nullptr && view->getGraphPanel()->getRackSpace() != nullptr)
            view->getGraphPanel()->replaceBlock (replaceNodeId, entry.description);
        else
            target->replacePlugin (replaceNodeId, entry.description);
    }
    else if (entry.kind == Entry::fileKind && view != nullptr)
    {
        // Files go in through the wiring view; without one, nothing is inserted and the dialog
        // just closes.
        view->insertPresetOrFavorite (entry.filePath);
    }

    closeDialog();
}

//==============================================================================
namespace
{
// The selector is a local, so its destructor, which stores the switch, runs once runModally has
// returned.
void runSelector (EngineContext& context, juce::uint32 replaceNodeId, const juce::String& title)
{
    QuickPluginSelector selector (context, replaceNodeId, QuickPluginSelector::Sources::fromApplication (replaceNodeId == 0));
    KVModalDialogWindow::runModally (selector, title, findWiringView(), 0, true, &selector.getFilterField());
}
} // namespace

void QuickPluginSelector::showFinder (EngineContext& context)
{
    runSelector (context, 0, "Plugin, Favorite or Preset Finder");
}

// The id must not be 0, since that value selects the finder's behaviour: files would be listed and
// the choice added instead of replacing a block.
void QuickPluginSelector::showReplaceDialog (EngineContext& context, juce::uint32 nodeId)
{
    runSelector (context, nodeId, "Replace Plugin");
}

void showQuickPluginFinder (EngineContext& context)
{
    QuickPluginSelector::showFinder (context);
}

void showReplacePluginDialog (EngineContext& context, juce::uint32 nodeId)
{
    QuickPluginSelector::showReplaceDialog (context, nodeId);
}
