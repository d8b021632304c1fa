#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <set>

class EngineContext;
class GigManager;

/**
    Every plug-in the gig uses: one row per plug-in and rackspace (name, maker, format,
    version, file or identifier, rackspace), the plug-ins that are not installed here in
    light yellow, and "Copy", which puts the whole list on the clipboard as tab-separated
    lines for a spreadsheet.

    The list is taken once, when the viewer is built: from the live rackspaces (a
    placeholder of a missing plug-in counts, internal blocks do not), or, with predictive
    loading, from this gig's own file as last opened or saved (a block whose file or
    identifier no known plug-in has is missing; a PROCESSOR without its PLUGIN is
    skipped). With predictive loading and unsaved changes nothing is listed and a
    warning says why.

    Threads: message thread.
*/
class PluginsInUseViewer : public juce::Component,
                           private juce::Button::Listener
{
public:
    /** One table row. */
    struct PluginRow
    {
        juce::String name;
        bool missing = false;
        juce::String manufacturer, format, version, location, rackspace;
    };

    /** What the list is gathered from. */
    struct Usage
    {
        std::map<juce::String, std::set<juce::String>> byKey;   ///< usage key -> rackspace names

        /** Records a plug-in used by a rackspace. */
        void add (const juce::PluginDescription& description, bool missing, const juce::String& rackspace);

        /** Every PROCESSOR of the gig document's RACKSPACE elements, then of its
            GLOBALRACKSPACE elements; installed means a known plug-in has the same file
            or identifier. */
        void addSavedGig (const juce::XmlElement& gig, const juce::KnownPluginList* known);

        /** The plug-ins of the rackspaces and then the global rackspace of the gig. */
        void addLiveGig (GigManager& gig);
    };

    static constexpr const char* missingMarker = " (---missing)";

    /** The key rows are ordered by: name (with the missing marker), maker, format,
        version and file, one per line. */
    static juce::String makeUsageKey (const juce::PluginDescription& description, bool missing);

    /** The rows and the copied lines (header first) of the usage. */
    static void makeRowsAndLines (const Usage& usage, juce::Array<PluginRow>& rows, juce::StringArray& lines);

    /** Builds the viewer with the list of the running gig. */
    explicit PluginsInUseViewer (EngineContext& context);

    /** Builds the viewer with a list gathered elsewhere (tests, and the gig's own). */
    explicit PluginsInUseViewer (const Usage& usage);

    ~PluginsInUseViewer() override;

    const juce::Array<PluginRow>& getRows() const noexcept   { return rows; }
    const juce::StringArray& getTextLines() const noexcept   { return textLines; }
    juce::TableListBox& getTable() noexcept                  { return table; }

    /** Copies the lines to the clipboard and says so (a notice that can be silenced). */
    void copyToClipboard();

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Shows a new viewer of the running gig in its own window, centred on the component. */
    static void show (EngineContext& context, juce::Component* centreAround);

    class UsedPluginsTableModel;

private:
    void setUp();
    void buttonClicked (juce::Button*) override;
    void saveWindowState();
    void restoreWindowState();

    juce::StringArray textLines;
    juce::Array<PluginRow> rows;
    std::unique_ptr<UsedPluginsTableModel> model;
    juce::TableListBox table;
    juce::Component fTablePanel { "fTablePanel" };
    juce::TextButton copyButton { "occasionally" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginsInUseViewer)
};
