#include "midicontrol/RigManager.h"

#include "base/LifecycleTrace.h"

RigManager::RigManager()   { LifecycleTrace::created ("RigManager"); }
RigManager::~RigManager()  { LifecycleTrace::deleted ("RigManager"); }

void RigManager::restoreFromXml (const juce::XmlElement& rigSetup)
{
    if (rigSetup.hasTagName ("RIG_SETUP"))
        rigs = std::make_unique<juce::XmlElement> (rigSetup);
}

std::unique_ptr<juce::XmlElement> RigManager::createXml() const
{
    return rigs != nullptr ? std::make_unique<juce::XmlElement> (*rigs)
                           : std::make_unique<juce::XmlElement> ("RIG_SETUP");
}

void RigManager::copyFrom (const RigManager& other)
{
    rigs = other.createXml();
}

const juce::XmlElement* RigManager::findCurrentRig() const
{
    if (rigs == nullptr)
        return nullptr;

    // RIG_SETUP: DEVICE (uid, data) per device alias, then one RIG per rig, each with
    // a DEVICE child holding its device items (RIG_ITEM: nameUid, midiDevice).
    const int current = rigs->getIntAttribute ("currentRig", 0);
    int index = 0;

    for (auto* rig : rigs->getChildWithTagNameIterator ("RIG"))
        if (index++ == current)
            return rig;

    return nullptr;
}

juce::StringArray RigManager::getInputsRespondingToMidiClock() const
{
    juce::StringArray inputs;
    auto* currentRig = findCurrentRig();

    if (currentRig == nullptr)
        return inputs;

    for (auto* devices : currentRig->getChildWithTagNameIterator ("DEVICE"))
    {
        for (auto* item : devices->getChildWithTagNameIterator ("RIG_ITEM"))
        {
            const auto flag = item->getStringAttribute ("respondsToMidiClock").trimStart();
            const auto device = item->getStringAttribute ("midiDevice");

            if (item->getIntAttribute ("type") == 1 && device.isNotEmpty() && flag.isNotEmpty()
                && juce::String ("1tTyY").containsChar (flag[0]))
                inputs.addIfNotAlreadyThere (device);
        }
    }

    return inputs;
}

juce::String RigManager::getAliasForMidiDevice (const juce::String& midiDeviceName) const
{
    auto* currentRig = findCurrentRig();

    if (currentRig == nullptr)
        return {};

    for (auto* devices : currentRig->getChildWithTagNameIterator ("DEVICE"))
    {
        for (auto* item : devices->getChildWithTagNameIterator ("RIG_ITEM"))
        {
            if (item->getStringAttribute ("midiDevice") != midiDeviceName)
                continue;

            return aliasNameOfUid (item->getStringAttribute ("nameUid").getLargeIntValue());
        }
    }

    return {};
}

void RigManager::applyCurrentRigToMidiInputs()
{
}

void closeRigManagerWindow()
{
    LifecycleTrace::note ("rig manager window closed");
}

juce::String RigManager::aliasNameOfUid (juce::int64 uid) const
{
    juce::String name;

    // A later alias element with the same uid replaces an earlier one.
    for (auto* alias : rigs->getChildWithTagNameIterator ("DEVICE"))
        if (alias->getStringAttribute ("uid").getLargeIntValue() == uid)
            name = alias->getStringAttribute ("data");

    return name;
}

juce::String RigManager::getMidiDeviceForAlias (const juce::String& aliasName) const
{
    auto* currentRig = findCurrentRig();

    if (currentRig == nullptr || aliasName.isEmpty())
        return {};

    for (auto* devices : currentRig->getChildWithTagNameIterator ("DEVICE"))
        for (auto* item : devices->getChildWithTagNameIterator ("RIG_ITEM"))
            if (aliasNameOfUid (item->getStringAttribute ("nameUid").getLargeIntValue()) == aliasName)
                return item->getStringAttribute ("midiDevice");

    return {};
}
