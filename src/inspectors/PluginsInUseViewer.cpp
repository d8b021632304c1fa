/*
 * Gathers plug-in uses into a Usage, turns them into table rows and clipboard lines, and shows
 * them in a table. Both gathering paths, live rackspaces and saved XML, end in Usage::add, which
 * merges equal plug-ins under one text key. makeRowsAndLines takes that key apart again, so its
 * field order must match makeUsageKey. The rows have to exist before setUp, which measures their
 * texts to size the columns. Window bounds and column layout are restored at the end of setUp and
 * saved by the destructor.
 */
#include "inspectors/PluginsInUseViewer.h"

#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/DocumentNames.h"
#include "base/KVOptionsFile.h"
#include "base/OptionKeys.h"
#include "base/OptionReads.h"
#include "base/XmlFileReader.h"
#include "engine/ChameleonAudioProcessor.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/InternalPlugin.h"
#include "engine/RackSpace.h"
#include "inspectors/SideWindowTable.h"
#include "pluginwindows/WiringHost.h"
#include "ui/DontShowAgain.h"

namespace
{
// The order must match the cases 1 to 6 of fieldOf.
const char* const columnTitles[] = { "Plugin name", "Manufacturer", "Format", "Version", "Location", "Rackspace" };

juce::PropertySet* options()
{
    // Null until the application properties exist. The constructor then takes the live gig, and
    // saving or restoring the window state does nothing.
    auto* store = AppProperties::getInstanceIfCreated();
    return store != nullptr ? store->getPropertiesFile() : nullptr;
}
} // namespace

//==============================================================================
class PluginsInUseViewer::UsedPluginsTableModel : public SideWindowTable::Model<PluginsInUseViewer>
{
public:
    using Model::Model;

    void paintRowCell (juce::Graphics& g, int row, int column, int width, int height) override
    {
        const auto& r = viewer.rows.getReference (row);
        g.setColour (r.missing ? juce::Colour (0xffffff00).brighter (0.4f) : juce::Colour (0xffffffff));
        g.setFont (cellFont());
        g.drawText (fieldOf (r, column), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
    }

    juce::String getCellTooltip (int row, int) override
    {
        // The row is checked first, because a tooltip may be asked for where there is no row.
        return juce::isPositiveAndBelow (row, viewer.rows.size()) && viewer.rows.getReference (row).missing
                   ? "This plugin is not installed on this computer" : juce::String();
    }

    static juce::Font cellFont()   { return juce::Font (14.0f); }

    // Static, so that setUp can measure the same texts that paintRowCell draws. Columns count from
    // 1, and an unknown one gives an empty text.
    static juce::String fieldOf (const PluginRow& r, int column)
    {
        switch (column)
        {
            case 1: return r.name;
            case 2: return r.manufacturer;
            case 3: return r.format;
            case 4: return r.version;
            case 5: return r.location;
            case 6: return r.rackspace;
            default: return {};
        }
    }
};

//==============================================================================
juce::String PluginsInUseViewer::makeUsageKey (const juce::PluginDescription& d, bool missing)
{
    // The name comes first, so the map sorts by it. A missing "Echo" starts with "Echo
    // (---missing)" and therefore has a different key from an installed "Echo", even if the other
    // four fields agree.
    return d.name + (missing ? missingMarker : "") + "\n" + d.manufacturerName + "\n" + d.pluginFormatName + "\n"
           + d.version + "\n" + d.fileOrIdentifier;
}

void PluginsInUseViewer::Usage::add (const juce::PluginDescription& description, bool missing, const juce::String& rackspace)
{
    // The set keeps a rackspace name once, so two copies of a plug-in in one rackspace give one
    // row. Two rackspaces with the same name also share a row.
    byKey[makeUsageKey (description, missing)].insert (rackspace);
}

void PluginsInUseViewer::Usage::addSavedGig (const juce::XmlElement& gig, const juce::KnownPluginList* known)
{
    // A copy taken under the list's own lock: a scan may change the list meanwhile.
    const auto knownTypes = known != nullptr ? known->getTypes() : juce::Array<juce::PluginDescription>();

    for (const char* tag : { DocumentNames::rackspace, DocumentNames::globalRackspace })
    {
        for (auto* rackspace : gig.getChildWithTagNameIterator (tag))
        {
            const auto name = rackspace->getStringAttribute ("name");

            for (auto* processor : rackspace->getChildWithTagNameIterator (DocumentNames::block))
            {
                auto* pluginXml = processor->getChildByName (DocumentNames::plugin);

                if (pluginXml == nullptr)
                    continue;   // nothing says which plug-in it was

                juce::PluginDescription description;

                // Skips elements that do not describe a plug-in, and the program's own blocks,
                // which are not installed separately.
                if (! description.loadFromXml (*pluginXml) || description.pluginFormatName == "Internal")
                    continue;

                bool installed = false;

                // Only the file or identifier decides; a different version at the same place still
                // counts as installed. With no known list, each plug-in is recorded as missing.
                if (known != nullptr)
                    for (auto& type : knownTypes)
                        installed = installed || type.fileOrIdentifier == description.fileOrIdentifier;

                add (description, ! installed, name);
            }
        }
    }
}

void PluginsInUseViewer::Usage::addLiveGig (GigManager& liveGig)
{
    auto* gig = &liveGig;
    juce::Array<RackSpace*> rackspaces;

    for (int i = 0; i < gig->getNumRackspaces(); ++i)
        rackspaces.add (gig->getRackspace (i));

    rackspaces.add (gig->getGlobalRackspace());
    // Lets the loop below use each pointer without a check.
    rackspaces.removeAllInstancesOf (nullptr);

    for (auto* rackspace : rackspaces)
    {
        const auto name = rackspace->getName();

        rackspace->forEachPlugin ([this, &name] (juce::AudioProcessor* processor, juce::uint32)
        {
            auto* instance = dynamic_cast<juce::AudioPluginInstance*> (processor);
            const bool placeholder = dynamic_cast<ChameleonAudioProcessor*> (processor) != nullptr;

            // Only a plug-in instance can supply a description. The placeholder test comes on top
            // of the internal one, so that a placeholder is still listed if it is an
            // InternalPlugin as well.
            if (instance == nullptr || (dynamic_cast<InternalPlugin*> (processor) != nullptr && ! placeholder))
                return;

            add (instance->getPluginDescription(), placeholder, name);
        });
    }
}

void PluginsInUseViewer::makeRowsAndLines (const Usage& usage, juce::Array<PluginRow>& rows, juce::StringArray& lines)
{
    rows.clearQuick();
    lines.clear();
    // Seven columns, in the order of the fields array below. The table has six, as it shows
    // Missing by colour.
    lines.add ("Name\tMissing\tManufacturer\tFormat\tVersion\tFileInfo\tRackspace");

    for (auto& [key, rackspaces] : usage.byKey)
    {
        auto parts = juce::StringArray::fromLines (key);

        // Pads a short key, so that each of the five fields read below has a part.
        while (parts.size() < 5)
            parts.add ({});

        // Holds the plug-in's full data for all its rackspaces. The marker is cut from the name
        // here, since the table shows the missing state by colour and the lines by an "X".
        PluginRow first;
        first.missing = parts[0].contains (missingMarker);
        first.name = first.missing ? parts[0].upToFirstOccurrenceOf (missingMarker, false, false) : parts[0];
        first.manufacturer = parts[1];
        first.format = parts[2];
        first.version = parts[3];
        first.location = parts[4];

        bool isFirst = true;

        for (auto& rackspace : rackspaces)
        {
            PluginRow row;

            // Only the first row of a plug-in repeats its details; the following rows show just
            // the rackspace. For a plug-in used in "Intro" and "Outro", the "Outro" row has an
            // empty name but keeps the missing flag for its colour and tooltip.
            if (isFirst)
                row = first;
            else
                row.missing = first.missing;

            row.rackspace = rackspace;
            rows.add (row);
            isFirst = false;

            // Unlike the table rows, each line carries all the fields, so a spreadsheet can sort
            // or filter them. There is one line per row plus the header.
            const juce::String fields[] = { first.name, first.missing ? "X" : "", first.manufacturer, first.format,
                                            first.version, first.location, rackspace };
            juce::StringArray quoted;

            for (auto& f : fields)
                quoted.add (f.quoted());

            lines.add (quoted.joinIntoString ("\t"));
        }
    }
}

//==============================================================================
PluginsInUseViewer::PluginsInUseViewer (EngineContext& context)
{
    Usage usage;
    bool gathered = true;
    auto* gig = context.findGig();
    auto* opts = options();

    // With dynamic loading the list comes from the file, not from the live rackspaces.
    if (opts != nullptr && OptionKeys::readBool (*opts, OptionKeys::dynamicLoading))
    {
        if (gig != nullptr && gig->hasChangedSinceSaved())
        {
            // The file no longer matches the gig, so an empty list is shown in place of an
            // outdated one.
            gathered = false;
            DialogService::showMessage (DialogService::Icon::warning, "Gig file not saved",
                                        "In Predictive Loading mode, you must first save your gig file to view an accurate list of used plugins.");
        }
        else if (gig != nullptr && gig->getFile().existsAsFile())
        {
            // This gig's own file, as it was last opened or saved.
            if (auto xml = parseXmlFile (gig->getFile()); xml != nullptr && xml->hasTagName (DocumentNames::gig))
            {
                auto& host = WiringHost::get();
                usage.addSavedGig (*xml, host.knownPlugins != nullptr ? host.knownPlugins() : nullptr);
            }
        }
    }
    else if (gig != nullptr)
    {
        usage.addLiveGig (*gig);
    }

    // Must run before setUp, which reads the rows to size the columns.
    makeRowsAndLines (gathered ? usage : Usage(), rows, textLines);
    setUp();
}

PluginsInUseViewer::PluginsInUseViewer (const Usage& usage)
{
    makeRowsAndLines (usage, rows, textLines);
    setUp();
}

void PluginsInUseViewer::setUp()
{
    // Added before the table, so it lies behind it; both get the same bounds.
    addAndMakeVisible (fTablePanel);
    copyButton.setButtonText (TRANS ("Copy"));
    copyButton.setTooltip (TRANS ("Copies the entire content to the clipboard in Tab Delimited format, suitable for pasting into a spreadsheet"));
    copyButton.addListener (this);
    addAndMakeVisible (copyButton);

    SideWindowTable::setUp (table, juce::StringArray (columnTitles, 6), false);
    addAndMakeVisible (table);

    model = std::make_unique<UsedPluginsTableModel> (*this);
    table.setModel (model.get());
    // The stored header state, if there is one, replaces these widths in restoreWindowState.
    SideWindowTable::sizeColumnsToContent (table, UsedPluginsTableModel::cellFont(), [this] (int row, int column)
    {
        return UsedPluginsTableModel::fieldOf (rows.getReference (row), column);
    });

    // The default size. It comes before the restore, which overrides it when bounds were saved.
    setSize (600, 400);
    restoreWindowState();
}

PluginsInUseViewer::~PluginsInUseViewer()
{
    // Done first, while the table header still exists to be read.
    saveWindowState();
    table.setModel (nullptr);
}

void PluginsInUseViewer::copyToClipboard()
{
    juce::SystemClipboard::copyTextToClipboard (textLines.joinIntoString ("\n"));
    warnWithDontShowAgain ("copyUsedPluginsAsTSVToClipboard", "Plugins copied to clipboard",
                           "The list of plugins used in your gig file has been copied to the clipboard in TAB Delimited format.\n\n"
                           "You can now paste the clipboard contents into a document or a spreadsheet program to create a nicely "
                           "formatted list of plugins used by your gig file.");
}

void PluginsInUseViewer::buttonClicked (juce::Button*)
{
    // The copy button is the only button listened to, so the sender needs no check.
    copyToClipboard();
}

void PluginsInUseViewer::paint (juce::Graphics& g)
{
    g.fillAll (SideWindowTable::getBackground());
}

void PluginsInUseViewer::resized()
{
    const int w = getWidth(), h = getHeight();
    // At 600 by 400 the panel is 592 by 336 and ends at y 340, which leaves the strip below for
    // the button at y 366.
    fTablePanel.setBounds (4, 4, w - 8, h - 64);
    copyButton.setBounds (8, h - 34, 64, 24);
    table.setBounds (fTablePanel.getBounds());
}

void PluginsInUseViewer::saveWindowState()
{
    auto* store = AppProperties::getInstanceIfCreated();
    auto* opts = options();

    if (store == nullptr || opts == nullptr)
        return;

    const auto b = getBounds();
    // Four numbers separated by spaces, such as "100 80 600 400", in the order restoreWindowState
    // reads them.
    opts->setValue (OptionKeys::PluginsInUseViewerWindowPos,
                    juce::String (b.getX()) + " " + juce::String (b.getY()) + " " + juce::String (b.getWidth()) + " " + juce::String (b.getHeight()));
    store->saveSettingsIfNeeded();
    store->setPluginsInUseViewerHeaderState (table.getHeader().toString());
}

void PluginsInUseViewer::restoreWindowState()
{
    auto* opts = options();

    if (opts == nullptr)
        return;

    if (opts->containsKey (OptionKeys::PluginsInUseViewerWindowPos))
    {
        juce::StringArray numbers;
        // Accepts commas, semicolons and white space. Empty tokens are removed, so "10, 20" gives
        // two numbers and not three; numbers that are absent count as 0.
        numbers.addTokens (opts->getValue (OptionKeys::PluginsInUseViewerWindowPos), ",; \t\r\n", {});
        numbers.removeEmptyStrings();

        while (numbers.size() < 4)
            numbers.add ("0");

        setBounds (numbers[0].getIntValue(), numbers[1].getIntValue(), numbers[2].getIntValue(), numbers[3].getIntValue());
    }

    const auto headerState = opts->getValue (OptionKeys::PluginsInUseViewerHeaderState);

    // An empty state keeps the widths measured from the content.
    if (headerState.isNotEmpty())
        table.getHeader().restoreFromString (headerState);
}

void PluginsInUseViewer::show (EngineContext& context, juce::Component* centreAround)
{
    // The constructor gathers the list, so each call shows the gig as it is at that moment, and an
    // open window does not follow later changes.
    SideWindowTable::launch (new PluginsInUseViewer (context), "Plugins In Use", centreAround);
}
