#include "midicontrol/RigManager.h"

#include "app/LifecycleTrace.h"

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

void RigManager::applyCurrentRigToMidiInputs()
{
}

void closeRigManagerWindow()
{
    LifecycleTrace::note ("rig manager window closed");
}
