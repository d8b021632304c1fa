#include "engine/InternalPlugin.h"

namespace
{
    juce::File& presetsRootOverride()
    {
        static juce::File folder;
        return folder;
    }

    juce::String folderNameFor (juce::String text)
    {
        for (auto c : juce::String (".;:"))
            text = text.replaceCharacter (c, '_');

        return text;
    }
}

InternalPlugin::InternalPlugin (const BusesProperties& ioLayouts)
    : juce::AudioPluginInstance (ioLayouts)
{
}

InternalPlugin::~InternalPlugin() = default;

//==============================================================================
void InternalPlugin::setOwningRackSpace (RackSpace* rackspace)   { owningRackSpace = rackspace; }
bool InternalPlugin::registerOSCHandlers (const juce::String&)   { return false; }
bool InternalPlugin::wantsUnthrottledParameterUpdates (int)      { return false; }
bool InternalPlugin::isWidgetDrivenParameter (int)               { return false; }
bool InternalPlugin::supportsSoundDesigner()                     { return false; }
bool InternalPlugin::supportsUserPresets()                       { return true; }
void InternalPlugin::rackspaceAboutToActivate()                  {}
void InternalPlugin::rackspaceActivated()                        {}
bool InternalPlugin::resetBlockState (bool)                      { return false; }
void InternalPlugin::rackspaceDeactivated()                      {}
void InternalPlugin::blockDuplicated()                           {}
void InternalPlugin::midiDeviceChanged()                         {}

//==============================================================================
int InternalPlugin::getNumPrograms()
{
    userPresetNames = findUserPresetNames (getUserPresetFolder());
    return juce::jmax (1, userPresetNames.size());
}

int InternalPlugin::getCurrentProgram()
{
    return 0;
}

void InternalPlugin::setCurrentProgram (int index)
{
    if (index <= 0 || index >= userPresetNames.size())
        return;

    loadUserPreset (userPresetNames[index]);
}

const juce::String InternalPlugin::getProgramName (int index)
{
    return userPresetNames[index];
}

void InternalPlugin::changeProgramName (int, const juce::String&)
{
}

//==============================================================================
juce::StringArray InternalPlugin::findUserPresetNames (const juce::File& presetFolder)
{
    juce::StringArray names;

    if (presetFolder.isDirectory())
    {
        for (const auto& file : presetFolder.findChildFiles (juce::File::findFiles, false, "*.kvp_*"))
        {
            const auto fileName = file.getFileName();
            const int lastDot = fileName.lastIndexOfChar ('.');

            // A name that begins with its only dot keeps the dot.
            names.add (lastDot > 0 ? fileName.substring (0, lastDot) : fileName);
        }
    }

    names.sortNatural();
    names.sort (true);
    names.insert (0, "---");
    return names;
}

juce::File InternalPlugin::getPresetsRoot()
{
    if (presetsRootOverride() != juce::File())
        return presetsRootOverride();

    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
               .getChildFile ("Korvane").getChildFile ("Presets");
}

void InternalPlugin::setPresetsRoot (const juce::File& folder)
{
    presetsRootOverride() = folder;
}

juce::File InternalPlugin::getUserPresetFolder() const
{
    juce::PluginDescription d;
    const_cast<InternalPlugin*> (this)->fillInPluginDescription (d);

    return getPresetsRoot().getChildFile (folderNameFor (d.manufacturerName))
                           .getChildFile (folderNameFor (d.name));
}

bool InternalPlugin::loadUserPreset (const juce::String& presetName)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr || ! mm->isThisTheMessageThread() || presetName.isEmpty())
        return false;

    const auto file = getUserPresetFolder().getChildFile (presetName + ".kvp_" + juce::String (formatName));

    if (! file.existsAsFile())
        return false;

    auto xml = juce::parseXML (file);

    if (xml == nullptr)
        return false;

    auto* state = xml->getChildByName ("PROCESSORSTATE");

    if (state == nullptr)
        return true;

    juce::MemoryBlock data;

    if (! data.fromBase64Encoding (state->getAllSubText().trim()))
        return false;

    setStateInformation (data.getData(), (int) data.getSize());
    return true;
}
