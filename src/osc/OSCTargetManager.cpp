/*
 * Keeps the named targets in a fixed array and converts it to and from XML, with the array
 * position as the "index" attribute, so a list from createXml returns to the same slots. Lookups
 * walk the array in slot order and trim only the name asked for, so a stored name must already be
 * trimmed to be found, as the targets dialog makes it.
 */
#include "osc/OSCTargetManager.h"

OSCTargetManager::OSCTargetManager()
{
    clear();
}

void OSCTargetManager::clear()
{
    for (auto& t : targets)
        t = {};
}

void OSCTargetManager::restoreFromXml (const juce::XmlElement& list)
{
    clear();

    for (auto* child : list.getChildWithTagNameIterator ("OSC_TARGET_DEFINITION"))
    {
        // getIntAttribute gives 0 for a missing attribute, so without this test such a child would
        // overwrite slot 0.
        if (! child->hasAttribute ("index"))
            continue;

        const int index = child->getIntAttribute ("index");
        if (! juce::isPositiveAndBelow (index, numTargets))
            continue;

        auto& slot = targets[(size_t) index];
        // A missing name or address becomes an empty string, which leaves the slot unnamed or
        // without a host.
        slot.name = child->getStringAttribute ("target");
        slot.address = child->getStringAttribute ("address");
        slot.port = child->getIntAttribute ("port", -1);
    }
}

std::unique_ptr<juce::XmlElement> OSCTargetManager::createXml() const
{
    auto list = std::make_unique<juce::XmlElement> ("OSC_TARGET_DEFINITION_LIST");
    for (int i = 0; i < numTargets; ++i)
    {
        auto* child = list->createNewChildElement ("OSC_TARGET_DEFINITION");
        child->setAttribute ("index", i);
        child->setAttribute ("target", targets[(size_t) i].name);
        child->setAttribute ("address", targets[(size_t) i].address);
        child->setAttribute ("port", targets[(size_t) i].port);
    }
    return list;
}

bool OSCTargetManager::lookupTarget (const juce::String& name, juce::String& address, int& port) const
{
    const auto wanted = name.trim();
    // Without this test an empty name would match the first empty slot.
    if (wanted.isEmpty())
        return false;

    for (auto& t : targets)
        if (t.name == wanted)
        {
            address = t.address;
            port = t.port;
            return true;
        }
    return false;
}

juce::StringArray OSCTargetManager::getTargetNames() const
{
    juce::StringArray names;
    for (auto& t : targets)
        if (t.name.isNotEmpty())
            names.add (t.name);
    return names;
}

bool OSCTargetManager::targetExists (const juce::String& name) const
{
    juce::String address;
    int port = 0;
    return lookupTarget (name, address, port);
}

const OSCTargetManager::Target& OSCTargetManager::getTarget (int index) const
{
    // Static, because the returned reference must outlive the call.
    static const Target empty;
    return juce::isPositiveAndBelow (index, numTargets) ? targets[(size_t) index] : empty;
}

void OSCTargetManager::setTarget (int index, const Target& target)
{
    if (juce::isPositiveAndBelow (index, numTargets))
        targets[(size_t) index] = target;
}
