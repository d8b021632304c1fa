/*
 * Keeps a list of plug-in parameters, each with a curve, and gives them new random values on
 * request. Parameters enter the list through captureParameter or from a file; randomize draws a
 * value for each item that is not held and records the values before and after as one undo step.
 * Saving writes the items together with the plug-in's state, and loading rebuilds the list before
 * offering that state. Two flags span these paths: loading makes captureParameter ignore changes,
 * and randomising stays up while values are written and for a short time afterwards.
 */
#include "pluginwindows/ParameterRandomizerEditorComponent.h"

#include "base/DialogService.h"
#include "base/DocumentNames.h"
#include "base/FileChooserService.h"
#include "base/SafeFileWriter.h"
#include "base/UserFolders.h"
#include "base/XmlFileReader.h"
#include "engine/EngineContext.h"
#include "engine/HostedStateCheck.h"
#include "engine/RackSpace.h"
#include "engine/StateCompression.h"
#include "plugins/KnownPluginSettings.h"
#include "pluginwindows/OldParameterListState.h"
#include "pluginwindows/ParameterRandomizerItem.h"
#include "ui/ApplicationUndoManager.h"
#include "ui/ButtonSetUp.h"
#include "ui/MessageBoxes.h"
#include "ui/ToolWindowArtwork.h"
#include "script/vm/KVTimers.h"

#include <cmath>

namespace
{
    constexpr const char* title = "Probabilistic Sound Designer";
    constexpr int randomisingHoldMs = 500;
}

ParameterRandomizerEditorComponent::ParameterRandomizerEditorComponent (RackSpace* r, juce::AudioProcessorGraph::Node* n)
    : rackspace (r), node (n)
{
    viewport.setName ("vpParameters");
    // The list is a member, so the viewport must not delete it; the destructor takes it out again.
    viewport.setViewedComponent (&list, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    auto setUp = [this] (juce::TextButton& b, const char* name, const char* text, const char* tip)
    {
        ButtonSetUp::show (*this, b, name, text, tip, this);
    };

    setUp (loadButton, "btnLoadRandomParmList", "Load...", "Load a previously saved configuration for this randomizer");
    setUp (saveButton, "btnSaveRandomParmList", "Save...", "Save this configuration for future use");
    setUp (randomizeButton, "btnRandomize", "Randomize", "Generate new random values");
    setUp (removeAllButton, "btnRemoveAll", "Remove All", "Remove all parameters");
    randomizeButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff3d739f));

    headerPanel.setName ("pnlHeader");
    headerPanel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (headerPanel);
    headerImage = makeToolWindowHeader (title, 420, 40);

    captureSwitch.setButtonText ({});
    captureSwitch.setTooltip ("Capture selected plugin parameter");
    captureSwitch.setToggleState (true, juce::dontSendNotification);
    addAndMakeVisible (captureSwitch);

    captureLabel.setTooltip ("Capture selected plugin parameter");
    captureLabel.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), "Regular", 15.0f));
    captureLabel.setJustificationType (juce::Justification::centredRight);
    captureLabel.setEditable (false, false, false);
    linkLabelToToggle (captureSwitch, captureLabel);
    addAndMakeVisible (captureLabel);

    randomizeButton.setBounds (8, 62, 104, 32);
    removeAllButton.setBounds (352, 66, 90, 24);
    captureSwitch.setBounds (284, 68, 48, 20);
    captureLabel.setBounds (148, 66, 136, 24);

    setSize (640, 400);
}

ParameterRandomizerEditorComponent::~ParameterRandomizerEditorComponent()
{
    // Cleared first, so that undo steps and the delayed callback holding a weak reference find
    // null instead of an editor that is being taken apart.
    masterReference.clear();
    viewport.setViewedComponent (nullptr, false);
}

juce::AudioProcessor* ParameterRandomizerEditorComponent::getProcessor() const
{
    return node != nullptr ? node->getProcessor() : nullptr;
}

// Null also when the node holds a processor that is not a plug-in instance; saving, loading and
// restoring a state then do nothing.
juce::AudioPluginInstance* ParameterRandomizerEditorComponent::getPlugin() const
{
    return dynamic_cast<juce::AudioPluginInstance*> (getProcessor());
}

//==============================================================================
void ParameterRandomizerEditorComponent::captureParameter (int index)
{
    // An index may occur only once, since the list is searched by it and the undo maps use it as
    // their key.
    if (loading || ! captureSwitch.getToggleState() || list.contains (index) || getProcessor() == nullptr
        || index < 0 || index >= getProcessor()->getParameters().size())
        return;

    list.addItem (new ParameterRandomizerItem (*this, index, false));
}

// Treats the curve as a lookup table: u, from 0 to 1, picks a position along it and the point
// there, in percent, is the value. With u = 0.5 the middle point is taken, and a point of 75 gives
// 0.75. A flat stretch therefore makes its value more likely. The curve's maximum must be above
// its minimum, as their difference is a divisor.
double ParameterRandomizerEditorComponent::drawFromCurve (const KVVisualScaleEditor& curve, double u)
{
    const auto low = curve.getMinimum(), high = curve.getMaximum();
    const auto r = low + (high - low) * u;
    // Rounds to the nearest point, so the first and last points each cover half as much of u as
    // the points between them.
    const auto index = (int) std::round ((r - low) * KVVisualScaleEditor::lastIndex / (high - low));
    return curve.getPoint (index) / 100.0;
}

std::map<int, float> ParameterRandomizerEditorComponent::captureCurrentValues() const
{
    std::map<int, float> values;

    for (int i = 0; i < list.getNumItems(); ++i)
        if (auto* item = list.getItem (i))
            values[item->getParameterIndex()] = item->getKnobValue();

    return values;
}

// Listed parameters are set through their knobs, the others directly on the processor. The second
// way also serves an item that was removed from the list after the randomisation, so undo still
// reaches its parameter.
void ParameterRandomizerEditorComponent::applyValues (const std::map<int, float>& values)
{
    auto* processor = getProcessor();

    for (auto [index, value] : values)
    {
        if (auto* item = list.findItem (index))
            item->setKnobValue (value);
        else if (processor != nullptr)
            if (auto* parameter = processor->getParameters()[index])
                parameter->setValueNotifyingHost (value);
    }
}

// Without allParameters only listed items that are not held change, each drawn from its own curve.
// With it, every parameter outside the list also gets an evenly distributed value from 0 up to but
// not including 1; held items still keep theirs.
void ParameterRandomizerEditorComponent::randomize (bool allParameters)
{
    auto* processor = getProcessor();

    if (processor == nullptr)
        return;

    randomising = true;
    auto* state = new OldParameterListState();
    state->editor = this;
    // Must be taken before the first value is written, because undo restores exactly this map.
    state->before = captureCurrentValues();

    const auto& parameters = processor->getParameters();

    if (allParameters)
        for (int p = 0; p < parameters.size(); ++p)
            if (! list.contains (p))
                state->before[p] = parameters[p]->getValue();

    auto& random = juce::Random::getSystemRandom();

    for (int i = 0; i < list.getNumItems(); ++i)
        if (auto* item = list.getItem (i); item != nullptr && ! item->isHeld())
            item->setKnobValue ((float) drawFromCurve (item->getCurve(), random.nextDouble()));

    if (allParameters)
    {
        // With the switch off captureParameter adds nothing, so the parameters changed below stay
        // out of the list. The loops before and after rely on that: each picks its parameters by
        // asking whether the list contains them. The switch stays off afterwards.
        captureSwitch.setToggleState (false, juce::dontSendNotification);

        for (int p = 0; p < parameters.size(); ++p)
            if (! list.contains (p))
                parameters[p]->setValueNotifyingHost ((float) random.nextDouble());
    }

    // Read back instead of noting the drawn numbers, so redo restores what the knobs and
    // parameters really hold, for instance after a plug-in has snapped a value to a step.
    state->after = captureCurrentValues();

    if (allParameters)
        for (int p = 0; p < parameters.size(); ++p)
            if (! list.contains (p))
                state->after[p] = parameters[p]->getValue();

    if (rackspace != nullptr && ! rackspace->hasChangedSinceSaved())
        rackspace->changed();

    // One step restores every value this randomisation changed; redo gives them back.
    auto apply = [] (KVUndoSharedState* s, bool undo)
    {
        auto* values = static_cast<OldParameterListState*> (s);

        if (auto* editor = values->editor.get())
        {
            // Puts the flag back to its earlier value at the end of the block, so an undo during
            // the hold time does not end that hold.
            const juce::ScopedValueSetter<bool> quiet (editor->randomising, true);
            editor->applyValues (undo ? values->before : values->after);
        }
    };

    performUndoableAction ([apply] (KVUndoSharedState* s) { apply (s, true); }, state,
                           [apply] (KVUndoSharedState* s) { apply (s, false); });

    // The editor may be closed before the delay is over; the weak reference then makes the
    // callback do nothing.
    juce::WeakReference<ParameterRandomizerEditorComponent> self (this);
    KVTimers::callLater (randomisingHoldMs, [self]
    {
        if (auto* editor = self.get())
            editor->randomising = false;
    });
}

//==============================================================================
void ParameterRandomizerEditorComponent::setHoldOfOtherItems (ParameterRandomizerItem& item, bool held)
{
    for (int i = 0; i < list.getNumItems(); ++i)
        if (auto* other = list.getItem (i); other != nullptr && other != &item)
            other->setHeld (held, juce::dontSendNotification);
}

void ParameterRandomizerEditorComponent::removeItem (int parameterIndex)
{
    list.removeItem (parameterIndex);
}

void ParameterRandomizerEditorComponent::scrollToItem (ParameterRandomizerItem& item)
{
    const auto visible = viewport.getViewArea();

    // Only the item's top edge counts: with a view from 0 to 288, an item at 300 is scrolled to,
    // while one at 280 stays where it is.
    if (item.getY() < visible.getY() || item.getY() > visible.getBottom())
        viewport.setViewPosition (0, item.getY());
}

//==============================================================================
juce::String ParameterRandomizerEditorComponent::getFileExtension() const
{
    auto* plugin = getPlugin();
    // Each plug-in format gets its own extension, such as .kvpsd_vst3 for VST3, so the file
    // choosers offer only presets saved for the same format.
    return plugin != nullptr ? ".kvpsd_" + plugin->getPluginDescription().pluginFormatName.toLowerCase() : juce::String();
}

// Writes the items first, then, for a plug-in, its state as Base64 text and its description.
// loadFile finds the parts by tag name and accepts a file without a state.
std::unique_ptr<juce::XmlElement> ParameterRandomizerEditorComponent::createRandomizerXml() const
{
    auto xml = std::make_unique<juce::XmlElement> (DocumentNames::randomizer);
    auto* items = xml->createNewChildElement (DocumentNames::randomizerItems);

    for (int i = 0; i < list.getNumItems(); ++i)
        if (auto* item = list.getItem (i))
            items->addChildElement (item->createXml().release());

    if (auto* plugin = getPlugin())
    {
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        xml->createNewChildElement (DocumentNames::blockState)->addTextElement (state.toBase64Encoding());

        juce::PluginDescription description;
        plugin->fillInPluginDescription (description);
        xml->addChildElement (KnownPluginSettings::getInstance().describe (description).createXml().release());
    }

    return xml;
}

juce::Result ParameterRandomizerEditorComponent::writeToFile (const juce::File& file) const
{
    return SafeFileWriter::write (file, createRandomizerXml()->toString());
}

void ParameterRandomizerEditorComponent::saveToFile()
{
    auto* plugin = getPlugin();

    if (plugin == nullptr)
        return;

    const auto extension = getFileExtension();
    const juce::File folder (getPluginPsdFolder (plugin));

    const FileChooserService::Request request { FileChooserService::Mode::saveFile, "Save plugin PSD settings",
                                                folder.getChildFile ("Preset" + extension), "*" + extension, true, false };

    const auto file = FileChooserService::choose (request);

    // An empty file means that the chooser was cancelled.
    if (file == juce::File())
        return;

    if (const auto result = writeToFile (file); result.failed())
        showWarningBox (title, "The file could not be saved: " + result.getErrorMessage(), false);
}

void ParameterRandomizerEditorComponent::loadFromFile()
{
    auto* plugin = getPlugin();

    if (plugin == nullptr)
        return;

    // Raised before the chooser opens, so parameter changes made while it is up are not captured.
    // loadFile raises the flag again for callers that come to it directly; each setter restores
    // the value it found, so the nesting does no harm.
    const juce::ScopedValueSetter<bool> busy (loading, true);
    const auto extension = getFileExtension();

    const FileChooserService::Request request { FileChooserService::Mode::openFile, "Load plugin PSD settings",
                                                juce::File (getPluginPsdFolder (plugin)), "*" + extension, true, true };

    const auto file = FileChooserService::choose (request);

    if (file != juce::File())
        loadFile (file);
}

void ParameterRandomizerEditorComponent::loadFile (const juce::File& file)
{
    const juce::ScopedValueSetter<bool> busy (loading, true);

    auto xml = parseXmlFile (file);

    if (xml == nullptr || ! xml->hasTagName (DocumentNames::randomizer))
    {
        showWarningBox (title, "Not a plugin randomizer file", false);
        return;
    }

    auto* items = xml->getChildByName (DocumentNames::randomizerItems);

    if (items == nullptr)
    {
        showWarningBox (title, "No parameters found", false);
        return;
    }

    // Cleared only after the file has passed both tests, so a wrong file leaves the present list
    // as it was.
    list.clear();

    for (auto* element : items->getChildIterator())
    {
        // A missing attribute would otherwise be read as index 0 and add the first parameter.
        if (! element->hasAttribute ("ParameterIndex"))
            continue;

        const int index = element->getStringAttribute ("ParameterIndex").getIntValue();

        // Of two entries with the same index the first one wins.
        if (index < 0 || list.contains (index))
            continue;

        auto* item = new ParameterRandomizerItem (*this, index, element->getBoolAttribute ("Hold", false));

        // The item's first child element is its curve; without one the item keeps the curve it was
        // created with.
        if (auto* curve = element->getFirstChildElement())
            item->getCurve().restoreFromXml (*curve, true);

        list.addItem (item);
    }

    // Asked once the list is complete, so a No still leaves the loaded items in place. The loading
    // flag is still up, and parameter changes caused by the state add no items.
    if (auto* stateElement = xml->getChildByName (DocumentNames::blockState))
        if (DialogService::show ({ DialogService::Icon::question, "Question",
                                   "Do you also want to restore the associated plugin state?", { "Yes", "No" } }) == 0)
            restorePluginState (*stateElement);
}

void ParameterRandomizerEditorComponent::restorePluginState (const juce::XmlElement& stateElement)
{
    auto* plugin = getPlugin();

    if (plugin == nullptr)
        return;

    juce::MemoryBlock state;

    // The size limit comes from the options when there is a rackspace and from the default
    // otherwise. Text that cannot be decoded within it leaves the plug-in as it is.
    if (! decodeStateText (stateElement.getAllSubText().trim(), state,
                           rackspace != nullptr ? maxStateSizeFor (rackspace->getContext().getOptions()) : defaultMaxStateSize()))
        return;

    // A state from a file goes to the plug-in only when its format's reader can take it.
    juce::String problem;

    if (! isAcceptableHostedState (*plugin, state.getData(), state.getSize(), problem))
    {
        juce::Logger::writeToLog ("Randomizer preset not applied to " + plugin->getName() + ": " + problem);
        return;
    }

    // An exception thrown by the plug-in ends here, and the items loaded before it remain.
    try
    {
        plugin->setStateInformation (state.getData(), (int) state.getSize());
    }
    catch (...)
    {
    }
}

//==============================================================================
void ParameterRandomizerEditorComponent::buttonClicked (juce::Button* button)
{
    if (button == &randomizeButton)
        randomize (juce::ModifierKeys::getCurrentModifiers().isShiftDown());
    else if (button == &removeAllButton)
        list.clear();
    else if (button == &saveButton)
        saveToFile();
    else if (button == &loadButton)
        loadFromFile();
}

void ParameterRandomizerEditorComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // The list begins below the toolbar, and the height is kept from going negative in a very low
    // window. The other buttons keep the places given in the constructor; Load and Save follow the
    // right edge.
    viewport.setBounds (0, 112, w, juce::jmax (0, h - 112));
    loadButton.setBounds (w - 172, 66, 80, 24);
    saveButton.setBounds (w - 88, 66, 80, 24);
    headerPanel.setBounds (0, 4, w, 40);
    // Comes after the viewport has its new bounds.
    list.updateSize();
}

void ParameterRandomizerEditorComponent::paint (juce::Graphics& g)
{
    fillWithToolWindowTexture (g, getLocalBounds());

    g.setColour (juce::Colour (0xffc5c3cf));
    g.fillRect (-2, 53, getWidth() + 2, 2);
    g.fillRect (-2, 101, getWidth() + 2, 2);

    const auto header = headerPanel.getBounds();
    // The smaller ratio keeps the picture's proportions and fits it inside the panel. A 420 x 40
    // image in a 640 x 40 panel keeps its size and sits at the left; in a panel 210 wide it
    // shrinks to 210 x 20 and is moved down 10 pixels to stay centred vertically.
    const auto scale = juce::jmin ((float) header.getWidth() / (float) headerImage.getWidth(),
                                   (float) header.getHeight() / (float) headerImage.getHeight());
    const auto w = (int) ((float) headerImage.getWidth() * scale), h = (int) ((float) headerImage.getHeight() * scale);
    g.drawImage (headerImage, header.getX(), header.getY() + (header.getHeight() - h) / 2, w, h,
                 0, 0, headerImage.getWidth(), headerImage.getHeight());
}
