/*
 * Converts a processor's bus layout to and from XML, and counts the audio channels that a gig's
 * connections need. Writing stores each bus by index; reading edits the given list in place, so a
 * bus the XML does not name keeps its present set. isBusLayoutStored guards only the writing side,
 * while readProcessorLayoutXml applies whatever element it is handed. Both findUsedAudioChannels
 * overloads start at -1, keep the highest channel seen and add one at the end to turn an index
 * into a count.
 */
#include "engine/ProcessorLayoutXml.h"
#include "base/DocumentNames.h"
#include "base/RegularExpressionManager.h"
#include "engine/InternalBlockMark.h"

#include <vector>

void writeBusLayoutXml (juce::XmlElement& parent, const juce::String& tag, const juce::Array<juce::AudioChannelSet>& buses)
{
    auto* e = parent.createNewChildElement (tag);

    for (int i = 0; i < buses.size(); ++i)
    {
        auto* bus = e->createNewChildElement (DocumentNames::bus);
        bus->setAttribute ("index", i);
        // readBusLayoutXml looks for this same word to restore a bus without channels, so the two
        // places have to change together.
        bus->setAttribute ("layout", buses[i].size() == 0 ? juce::String ("disabled")
                                                           : buses[i].getSpeakerArrangementAsString());
    }
}

void readBusLayoutXml (const juce::XmlElement* e, juce::Array<juce::AudioChannelSet>& buses)
{
    if (e == nullptr)
        return;

    for (auto* bus : e->getChildWithTagNameIterator (DocumentNames::bus))
    {
        const auto text = bus->getStringAttribute ("layout");

        if (text.isEmpty())
            continue;

        const int index = bus->getIntAttribute ("index", 0);

        if (index < 0 || index >= maxStoredBusesPerDirection)
            continue;

        const auto set = text == "disabled" ? juce::AudioChannelSet::disabled()
                                            : juce::AudioChannelSet::fromAbbreviatedString (text);

        // With one bus in the list and index 3, the loop appends this set three times, as buses 1,
        // 2 and 3. Entries for 1 or 2 that come later in the XML then replace those copies.
        if (index < buses.size())
            buses.set (index, set);
        else
            while (buses.size() <= index)
                buses.add (set);
    }
}

bool isBusLayoutStored (const juce::AudioProcessor& processor)
{
    auto* internal = InternalBlockMark::of (processor);
    return internal == nullptr || internal->busLayoutEditable;
}

void addProcessorLayoutXml (const juce::AudioProcessor& processor, juce::XmlElement& element)
{
    if (! isBusLayoutStored (processor))
        return;

    auto layoutXml = std::make_unique<juce::XmlElement> (DocumentNames::blockLayout);
    const auto layout = processor.getBusesLayout();
    writeBusLayoutXml (*layoutXml, DocumentNames::inputBuses, layout.inputBuses);
    writeBusLayoutXml (*layoutXml, DocumentNames::outputBuses, layout.outputBuses);
    // The release passes ownership to the parent element, which deletes its children.
    element.addChildElement (layoutXml.release());
}

void readProcessorLayoutXml (const juce::XmlElement& layoutElement, juce::AudioProcessor::BusesLayout& layout)
{
    // A missing child comes back as null, which readBusLayoutXml ignores, so an element with one
    // direction leaves the other as it was.
    readBusLayoutXml (layoutElement.getChildByName (DocumentNames::inputBuses), layout.inputBuses);
    readBusLayoutXml (layoutElement.getChildByName (DocumentNames::outputBuses), layout.outputBuses);
}

void findUsedAudioChannels (const juce::String& text, int& inputs, int& outputs)
{
    const RegularExpressionManager expression ("<CONNECTION srcID=\"(.*?)\" srcChannel=\"(.*?)\" dstID=\"(.*?)\" dstChannel=\"(.*?)\".*>");

    inputs = -1;
    outputs = -1;

    juce::StringArray lines;
    lines.addLines (text);

    for (auto& rawLine : lines)
    {
        const auto line = rawLine.trim();

        if (! line.startsWith ("<CONNECTION"))
            continue;

        const auto groups = expression.getMatchGroups (line);

        // Group 0 is the whole match, so the four attribute values sit in groups 1 to 4 and a
        // usable line has at least five groups.
        if (groups.size() < 5)
            continue;

        const int srcID = groups[1].getIntValue();
        const int srcChannel = groups[2].getIntValue();
        const int dstID = groups[3].getIntValue();
        const int dstChannel = groups[4].getIntValue();

        if (srcID == 1)
            inputs = juce::jmax (inputs, srcChannel);

        if (dstID == 2)
            outputs = juce::jmax (outputs, dstChannel);
    }

    // A damaged number cannot overflow the count.
    inputs = inputs < std::numeric_limits<int>::max() ? inputs + 1 : inputs;
    outputs = outputs < std::numeric_limits<int>::max() ? outputs + 1 : outputs;
}

void findUsedAudioChannels (const juce::XmlElement& document, int& inputs, int& outputs)
{
    inputs = -1;
    outputs = -1;

    // An explicit stack: a deeply nested document cannot exhaust the thread's stack.
    std::vector<const juce::XmlElement*> pending { &document };

    // The stack visits elements in no particular document order, which is harmless because only
    // the maximum is kept.
    while (! pending.empty())
    {
        const auto* e = pending.back();
        pending.pop_back();

        if (e->hasTagName (DocumentNames::connection))
        {
            // A missing attribute reads as 0: without srcID the connection does not count for node
            // 1, and without srcChannel it counts as channel 0.
            if (e->getIntAttribute ("srcID") == 1)
                inputs = juce::jmax (inputs, e->getIntAttribute ("srcChannel"));

            if (e->getIntAttribute ("dstID") == 2)
                outputs = juce::jmax (outputs, e->getIntAttribute ("dstChannel"));
        }

        for (auto* child : e->getChildIterator())
            pending.push_back (child);
    }

    // Channels 0 and 1 in use give a highest index of 1 and a count of 2; with no connection the
    // -1 becomes 0. The largest int stays as it is, since adding one would overflow.
    inputs = inputs < std::numeric_limits<int>::max() ? inputs + 1 : inputs;
    outputs = outputs < std::numeric_limits<int>::max() ? outputs + 1 : outputs;
}
