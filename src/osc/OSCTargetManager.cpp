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
    if (! list.hasTagName ("OSC_TARGET_DEFINITION_LIST"))
        return;

    clear();
    size_t i = 0;
    for (auto* e : list.getChildIterator())
    {
        if (i >= targets.size())
            break;
        targets[i].name = e->getStringAttribute ("name");
        targets[i].address = e->getStringAttribute ("address");
        targets[i].port = e->getIntAttribute ("port");
        ++i;
    }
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
    return getTargetNames().contains (name);
}
