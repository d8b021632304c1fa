/*
 * Forwards each parameter call to the owner with the stored index, so the values live in the owner
 * alone.
 */
#include "internalplugins/BlockParameter.h"

BlockParameter::BlockParameter (Owner& o, int i) : owner (o), index (i) {}

float BlockParameter::getValue() const                { return owner.getParameterValueAt (index); }
void BlockParameter::setValue (float newValue)        { owner.storeParameterValue (index, newValue); }

juce::String BlockParameter::getName (int maximumLength) const
{
    return owner.getParameterNameAt (index).substring (0, maximumLength);
}

juce::String BlockParameter::getText (float, int maximumLength) const
{
    // The text describes the owner's current value; the value passed in is ignored.
    return owner.getParameterTextAt (index).substring (0, maximumLength);
}

void BlockParameter::addParameters (juce::AudioPluginInstance& block, Owner& owner, int count)
{
    // Adding in index order lets a block find a parameter by its index.
    for (int i = 0; i < count; ++i)
        block.addHostedParameter (std::make_unique<BlockParameter> (owner, i));
}
