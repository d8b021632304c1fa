/*
 * Builds the page from one table: getLines() supplies key, default and texts, and the constructor
 * makes a switch and a caption for each entry in table order. The index is the sole link between a
 * line, its switch and its caption, so the destructor, getSwitch() and resized() rely on the three
 * lists keeping the same order and length. Values go from the properties file into the switches at
 * construction and back at destruction, where some are also copied to RuntimeFlags.
 */
#include "options/OptionsScripting.h"

#include "base/AppProperties.h"
#include "base/RuntimeFlags.h"
#include "options/OptionsPageLook.h"

const std::vector<OptionsScripting::Line>& OptionsScripting::getLines()
{
    // Built on the first call and kept until the process ends, so a returned reference stays
    // valid. A new entry gets its switch, its storage and its place from the loops below; a
    // setting that is also read through RuntimeFlags needs its own line in the destructor.
    static const std::vector<Line> lines
    {
        { OptionKeys::KVScript_PrefixLogEntriesWithRackspaceName, false, "Prefix log entries with rackspace name",
          "Include the rackspace name automatically whenever you print to the log window" },
        { OptionKeys::KVScript_IgnoreScriptErrorsWhenLoading, false, "Ignore script errors when loading gigfiles",
          "Do not display compilation errors while loading rackspaces. (Warning: some rackspaces might not work correctly)" },
        { OptionKeys::Property_KVScript_CenterScriptEditorOverMousePosition, false, "Open editors at current mouse position",
          "When opening a script editor or the logger, center the window over the current mouse position" },
        { OptionKeys::disableautoloadwarnings, false, "Disable autoload warnings",
          "Disable warning when system scripts aren't found" },
        { OptionKeys::recompileafterglobalchanges, true, "Recompile automatically after global changes",
          "Recompile all scripts after changes to the rig manager" },
        { OptionKeys::kvscriptruntimechecking, false, "Enable runtime checks",
          "Check some values at runtime for safety" },
        { OptionKeys::kvscriptwarndoubleUninitialized, false, "Warn if Double variables are not initialized",
          "Warn if variables of type double have not been initialized" },
        { OptionKeys::kvscriptkeeplineinfoatruntime, false, "Keep compiled source code map",
          "When this is enabled, a runtime error can include a reference to approximate line number of the error in the source code" },
    };
    return lines;
}

OptionsScripting::OptionsScripting()
    : heading ("heading", "General")
{
    OptionsPageLook::styleHeading (heading);
    addAndMakeVisible (heading);

    auto* file = getAppProperties().getPropertiesFile();

    for (auto& line : getLines())
    {
        auto* toggle = switches.add (new KVToggleSwitch (line.key));
        toggle->setButtonText ({});
        toggle->addListener (this);
        // The default counts while the key is absent from the file: recompileafterglobalchanges
        // then shows as on, the other lines as off.
        toggle->setToggleState (file->getBoolValue (line.key, line.defaultValue), juce::dontSendNotification);
        addAndMakeVisible (toggle);

        auto* caption = captions.add (new KVClickableLabel (line.key, line.caption));
        caption->setFont (OptionsPageLook::captionFont());
        caption->setTooltip (line.tooltip);
        addAndMakeVisible (caption);
        linkLabelToToggle (*toggle, *caption);
    }

    // Comes last because setSize() calls resized() at once, which places the switches and captions
    // that exist by then.
    setSize (OptionsPageLook::pageWidth, OptionsPageLook::pageHeight);
}

OptionsScripting::~OptionsScripting()
{
    auto& store = getAppProperties();
    auto* file = store.getPropertiesFile();
    const auto& lines = getLines();

    // A destructor's body runs before the members are destroyed, so the switches can still be read
    // here.
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const bool on = switches[(int) i]->getToggleState();
        // As a juce::String the key is compared by its text in the tests below, not by its
        // address.
        const juce::String key (lines[i].key);
        file->setValue (key, on);
        store.saveSettingsIfNeeded();

        if (key == OptionKeys::kvscriptruntimechecking)          RuntimeFlags::kvscriptRuntimeChecking = on;
        if (key == OptionKeys::kvscriptwarndoubleUninitialized)  RuntimeFlags::kvscriptWarnDoubleUninitialized = on;
        if (key == OptionKeys::kvscriptkeeplineinfoatruntime)    RuntimeFlags::kvscriptKeepLineInfoAtRuntime = on;
        if (key == OptionKeys::disableautoloadwarnings)          RuntimeFlags::kvscriptAutoloadWarningsDisabled = on;
    }
}

juce::Button* OptionsScripting::getSwitch (const juce::String& key)
{
    const auto& lines = getLines();
    for (size_t i = 0; i < lines.size(); ++i)
        if (key == lines[i].key)
            return switches[(int) i];
    return nullptr;
}

// The listener interface requires this override. A click needs no action, since the destructor
// reads the final state of the switches.
void OptionsScripting::buttonClicked (juce::Button*) {}

void OptionsScripting::paint (juce::Graphics& g)
{
    OptionsPageLook::drawHeading (g, heading, 84, getWidth());
}

void OptionsScripting::resized()
{
    heading.setBounds (16, 12, 200, 24);

    // Lines are 34 pixels apart: the first at y = 52, the eighth at 52 + 7 * 34 = 290. The width
    // leaves 24 pixels on either side.
    for (int i = 0; i < switches.size(); ++i)
        OptionsPageLook::placeSwitchLine (*switches[i], *captions[i], 24, 52 + i * 34, getWidth() - 48);
}
