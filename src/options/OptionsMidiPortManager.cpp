#include "options/OptionsMidiPortManager.h"

#include "engine/EngineContext.h"
#include "engine/MidiPortDirectory.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "options/OptionsDialogServices.h"
#include "options/OptionsPageLook.h"
#include "ui/MessageBoxes.h"

namespace
{
juce::StringArray portNamesOf (EngineContext& context, bool inputs)
{
    if (auto* manager = dynamic_cast<KVAudioDeviceManager*> (&context.getDeviceManager()))
        return inputs ? manager->getMidiInputDeviceNames() : manager->getMidiOutputDeviceNames();
    return {};
}
} // namespace

OptionsMidiPortManager::OptionsMidiPortManager (EngineContext& engineContext)
    : context (engineContext),
      inputHeading ("new label", "MIDI Input Ports"),
      outputHeading ("new label", "MIDI Output Ports")
{
    inputHeading.setTooltip ("Korvane will open only MIDI input ports that are checked");
    outputHeading.setTooltip ("Korvane will not open any MIDI Output port that is not checked");

    for (auto* heading : { &inputHeading, &outputHeading })
    {
        OptionsPageLook::styleHeading (*heading);
        heading->setEditable (false);
        addAndMakeVisible (*heading);
    }

    inputList = std::make_unique<MidiSelectorListBox> (this, true, portNamesOf (context, true));
    inputList->setName ("lbMidiInputDeviceSelector");
    addAndMakeVisible (*inputList);

    outputList = std::make_unique<MidiSelectorListBox> (this, false, portNamesOf (context, false));
    outputList->setName ("lbMidiOutputDeviceSelector");
    addAndMakeVisible (*outputList);

    setSize (OptionsPageLook::pageWidth, OptionsPageLook::pageHeight);
}

OptionsMidiPortManager::~OptionsMidiPortManager() = default;

bool OptionsMidiPortManager::isMidiDeviceEnabled (const juce::String& deviceName, bool isInput)
{
    return ! context.getMidiPorts().isMidiPortDisabled (deviceName, isInput);
}

juce::StringArray OptionsMidiPortManager::getInputsRespondingToMidiClock()
{
    auto& get = OptionsDialogServices::get().getInputsRespondingToMidiClock;
    return get ? get() : juce::StringArray();
}

void OptionsMidiPortManager::setMidiDeviceEnabled (const juce::String& deviceName, bool isInput)
{
    if (deviceName == KVAudioDeviceManager::localPortName)
    {
        showWarningBox ("MIDI Ports", "The Local KV MIDI port cannot be disabled", false);
        return;
    }

    if (auto& setExcluded = OptionsDialogServices::get().setMidiPortExcluded)
        setExcluded (deviceName, isInput, isMidiDeviceEnabled (deviceName, isInput));
}

void OptionsMidiPortManager::paint (juce::Graphics& g)
{
    OptionsPageLook::drawHeading (g, inputHeading, 132, getWidth());
    OptionsPageLook::drawHeading (g, outputHeading, 140, getWidth());
}

void OptionsMidiPortManager::resized()
{
    const int half = (getHeight() - 24) / 2;
    inputHeading.setBounds (16, 12, 160, 24);
    inputList->setBounds (192, 44, getWidth() - 192 - 16, half - 40);
    outputHeading.setBounds (16, 12 + half, 160, 24);
    outputList->setBounds (192, 44 + half, getWidth() - 192 - 16, half - 40);
}
