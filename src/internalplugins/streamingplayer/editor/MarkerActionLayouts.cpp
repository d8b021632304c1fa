#include "internalplugins/streamingplayer/editor/MarkerActionLayouts.h"

#include "internalplugins/streamingplayer/actions/MarkerActionRegistry.h"
#include "internalplugins/streamingplayer/editor/TimelineActionContainer.h"
#include "ui/DblLabelWithDialpad.h"
#include "ui/IntLabelWithDialpad.h"
#include "ui/IPAddressLabelWithDialpad.h"
#include "ui/TextValidators.h"

#include <vector>

namespace
{
    enum class Type { integer, real, boolean, text, address, choice };

    struct Field
    {
        const char* key;
        const char* caption;
        Type type;
        const char* items = "";     // a choice's items, separated by "|"
    };

    struct Kind
    {
        const char* name;
        std::vector<Field> fields;
    };

    const std::vector<Kind>& kinds()
    {
        static const std::vector<Kind> all {
            { "Display Message", { { "Display", "Message", Type::text } } },
            { "Send Program Change", { { "PC", "Program", Type::integer }, { "Channel", "Channel", Type::integer },
                                       { "SendBank", "Send bank", Type::boolean }, { "MSB", "Bank MSB", Type::integer },
                                       { "LSB", "Bank LSB", Type::integer }, { "External", "To MIDI out", Type::boolean },
                                       { "Output", "Output", Type::text }, { "Global", "Global rack", Type::boolean } } },
            { "Set Global Transpose", { { "transpose", "Semitones", Type::integer } } },
            { "Switch to Rackspace", { { "r", "Rackspace", Type::text }, { "v", "Variation", Type::text } } },
            { "Set Global BPM", { { "bpm", "Tempo", Type::real } } },
            { "Set Widget Value", { { "handle", "Handle", Type::text }, { "value", "Value", Type::real }, { "global", "Global rack", Type::boolean } } },
            { "Set Widget Caption", { { "handle", "Handle", Type::text }, { "caption", "Caption", Type::text }, { "global", "Global rack", Type::boolean } } },
            { "Switch to Song", { { "s", "Song", Type::text }, { "p", "Part", Type::text } } },
            { "Metronome On/Off", { { "metronome", "On", Type::boolean } } },
            { "Playhead On/Off", { { "playhead", "On", Type::boolean } } },
            { "Go to ChordPro Marker", { { "marker", "Marker", Type::text } } },
            { "Send OSC Message", { { "edtIPAddress", "Address", Type::address }, { "edtPort", "Port", Type::integer },
                                    { "edtOSCMessage", "Message", Type::text } } },
            { "Previous or Next", { { "option", "Go to", Type::choice,
                                      "Next rackspace|Previous rackspace|Next variation|Previous variation|Next song|Previous song|Next song part|Previous song part" } } },
            { "Send MIDI Message", { { "output", "Output", Type::text }, { "isSysex", "SysEx", Type::boolean },
                                     { "short", "Bytes", Type::integer }, { "long", "SysEx text", Type::text },
                                     { "global", "Global rack", Type::boolean } } },
        };

        return all;
    }

    /** Three columns of caption and control, three rows, inside the row's item holder. */
    juce::String layoutOf (const Kind& kind)
    {
        juce::XmlElement root ("JUCER_COMPONENT");
        root.setAttribute ("documentType", "Component");
        root.setAttribute ("className", juce::String (kind.name).removeCharacters (" /"));
        root.createNewChildElement ("BACKGROUND")->setAttribute ("backgroundColour", "0");
        const bool wide = kind.fields.size() == 1;

        for (size_t i = 0; i < kind.fields.size(); ++i)
        {
            const auto& f = kind.fields[i];
            const int column = wide ? 0 : (int) i / 3, row = wide ? 0 : (int) i % 3;
            const int x = column * 200, y = row * 28;
            const int controlWidth = wide ? 500 : 112;

            auto* caption = root.createNewChildElement ("LABEL");
            caption->setAttribute ("name", juce::String ("caption") + f.key);
            caption->setAttribute ("pos", juce::String (x) + " " + juce::String (y) + " 84 24");
            caption->setAttribute ("labelText", f.caption);
            caption->setAttribute ("textCol", "ffbfbfbf");
            caption->setAttribute ("justification", "34");

            juce::XmlElement* control = nullptr;

            switch (f.type)
            {
                case Type::integer: control = root.createNewChildElement ("LABEL"); control->setAttribute ("virtualName", "KVTouchKeypad::IntLabelWithDialpad"); control->setAttribute ("labelText", "0"); break;
                case Type::real:    control = root.createNewChildElement ("LABEL"); control->setAttribute ("virtualName", "KVTouchKeypad::DblLabelWithDialpad"); control->setAttribute ("labelText", "0"); break;
                case Type::address: control = root.createNewChildElement ("LABEL"); control->setAttribute ("virtualName", "KVTouchKeypad::IPAddressLabelWithDialpad"); control->setAttribute ("labelText", "127.0.0.1"); break;
                case Type::boolean: control = root.createNewChildElement ("TOGGLEBUTTON"); control->setAttribute ("buttonText", ""); break;
                case Type::text:    control = root.createNewChildElement ("TEXTEDITOR"); break;
                case Type::choice:
                    control = root.createNewChildElement ("COMBOBOX");
                    control->setAttribute ("textWhenNonSelected", "(choose)");
                    break;
            }

            control->setAttribute ("name", f.key);
            control->setAttribute ("pos", juce::String (x + 88) + " " + juce::String (y) + " " + juce::String (f.type == Type::boolean ? 24 : controlWidth) + " 24");
        }

        return root.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
    }

    void load (const Kind& kind, TimelineActionContainer* row, const MarkerActionRegistry::Values& values)
    {
        if (row == nullptr)
            return;

        for (const auto& f : kind.fields)
        {
            const auto found = values.find (f.key);

            if (found == values.end())
                continue;

            const auto& v = found->second;

            switch (f.type)
            {
                case Type::integer: if (auto* c = row->findIntLabelWithDialpad (f.key)) c->setValue ((int) v, juce::dontSendNotification); break;
                case Type::real:    if (auto* c = row->findDblLabelWithDialpad (f.key)) c->setValue ((double) v, juce::dontSendNotification); break;
                case Type::address: if (auto* c = row->findLabel (f.key)) c->setText (v.toString(), juce::dontSendNotification); break;
                case Type::boolean: if (auto* c = row->findToggleButton (f.key)) c->setToggleState ((bool) v, juce::dontSendNotification); break;
                case Type::text:    if (auto* c = row->findTextEditor (f.key)) c->setText (v.toString(), false); break;
                case Type::choice:  if (auto* c = row->findComboBox (f.key)) c->setSelectedId ((int) v + 1, juce::dontSendNotification); break;
            }
        }

        const auto enabled = values.find ("actionEnabled");
        row->toggleEnable.setToggleState (enabled == values.end() || (bool) enabled->second, juce::dontSendNotification);
    }

    void save (const Kind& kind, TimelineActionContainer* row, MarkerActionRegistry::Values& values)
    {
        values.clear();

        if (row == nullptr)
            return;

        for (const auto& f : kind.fields)
        {
            switch (f.type)
            {
                case Type::integer: if (auto* c = row->findLabel (f.key)) values[f.key] = c->getText().trim().getIntValue(); break;
                case Type::real:    if (auto* c = row->findLabel (f.key)) values[f.key] = c->getText().trim().getDoubleValue(); break;
                case Type::address: if (auto* c = row->findLabel (f.key)) values[f.key] = c->getText().trim(); break;
                case Type::boolean: if (auto* c = row->findToggleButton (f.key)) values[f.key] = c->getToggleState(); break;
                case Type::text:    if (auto* c = row->findTextEditor (f.key)) values[f.key] = c->getText(); break;
                case Type::choice:  if (auto* c = row->findComboBox (f.key)) values[f.key] = juce::jmax (0, c->getSelectedId() - 1); break;
            }
        }

        if (values.count ("edtIPAddress") != 0)
            values["validAddress"] = isValidIpAddress (values["edtIPAddress"].toString());

        values["actionEnabled"] = row->toggleEnable.getToggleState();
    }

    void prepare (const Kind& kind, TimelineActionContainer* row)
    {
        for (const auto& f : kind.fields)
        {
            if (f.type != Type::choice)
                continue;

            if (auto* box = row->findComboBox (f.key))
            {
                box->clear (juce::dontSendNotification);
                box->addItemList (juce::StringArray::fromTokens (f.items, "|", ""), 1);
                box->setSelectedId (1, juce::dontSendNotification);
            }
        }
    }
}

void MarkerActionLayouts::registerAll (MarkerActionRegistry& registry)
{
    for (const auto& kind : kinds())
    {
        const Kind* k = &kind;
        registry.registerRow (kind.name, layoutOf (kind),
                              [k] (TimelineActionContainer* row) { prepare (*k, row); },
                              [k] (TimelineActionContainer* row, const MarkerActionRegistry::Values& values) { load (*k, row, values); },
                              [k] (TimelineActionContainer* row, MarkerActionRegistry::Values& values) { save (*k, row, values); });
    }
}
