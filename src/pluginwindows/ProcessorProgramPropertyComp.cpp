/*
 * Registers each program row as a listener of its processor for the row's whole life, so the
 * processor must outlive the row.
 */
#include "pluginwindows/ProcessorProgramPropertyComp.h"

ProcessorProgramPropertyComp::ProcessorProgramPropertyComp (const juce::String& name, juce::AudioProcessor& p, int index)
    : juce::PropertyComponent (name, 25), processor (p), programIndex (index)
{
    processor.addListener (this);
}

ProcessorProgramPropertyComp::~ProcessorProgramPropertyComp()
{
    processor.removeListener (this);
}
