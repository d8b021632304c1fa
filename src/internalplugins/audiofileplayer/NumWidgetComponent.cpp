/*
 * Steps one click setting, keeps it in its kind's range and writes it to the block. The step
 * handlers may leave the value out of range; applyValue limits it, replaces one field of the
 * block's current note, writes the whole note back, then updates the label and tells the
 * listeners.
 */
#include "internalplugins/audiofileplayer/NumWidgetComponent.h"

#include "internalplugins/audiofileplayer/AudioFilePlayerArtwork.h"
#include "internalplugins/audiofileplayer/AudioFilePlayerAudioProcessor.h"
#include "internalplugins/audiofileplayer/ClickLaneComponent.h"
#include "internalplugins/audiofileplayer/MainAudioFilePlayerComponent.h"

NumWidgetComponent::NumWidgetComponent (int k, bool accent)
    : NumberPickerComponent (AudioFilePlayerArtwork::pickerFrame(), k == lengthKind ? 16.0f : 22.0f),
      kind (k), isAccent (accent)
{
    label.setEditable (false);
    setSize (48, 43);
    // The value starts at 0, which the limit raises to 1 for a channel or length picker.
    setValue (value);
}

NumWidgetComponent::~NumWidgetComponent() = default;

juce::String NumWidgetComponent::lengthText (int length)
{
    static const char* const texts[] = { "1 beat", "1/2", "1/3", "1/4", "1/8", "1/16", "1/32", "1/64" };
    // Lengths count from 1 and the table from 0, so 4 reads entry 3, "1/4". The limit keeps the
    // index inside the eight texts.
    return texts[juce::jlimit (1, 8, length) - 1];
}

int NumWidgetComponent::limit (int v) const noexcept
{
    switch (kind)
    {
        case channelKind:  return juce::jlimit (1, 16, v);
        case lengthKind:   return juce::jlimit (1, 8, v);
        default:           return juce::jlimit (0, 127, v);
    }
}

void NumWidgetComponent::setValue (int v)
{
    value = limit (v);
    label.setText (kind == lengthKind ? lengthText (value) : juce::String (value), juce::dontSendNotification);
}

AudioFilePlayerAudioProcessor* NumWidgetComponent::findProcessor() const
{
    // Looks exactly two levels up. A container put between picker, panel and editor would make
    // this return null, and applyValue would then change only the display.
    if (auto* panel = dynamic_cast<ClickLaneComponent*> (getParentComponent()))
        if (auto* editor = dynamic_cast<MainAudioFilePlayerComponent*> (panel->getParentComponent()))
            return &editor->getProcessor();

    return nullptr;
}

void NumWidgetComponent::applyValue()
{
    // Must come before the write: a note stepped from 127 to 128 is brought back to 127 here.
    value = limit (value);

    if (auto* processor = findProcessor())
    {
        auto note = processor->getClickNote (isAccent);

        switch (kind)
        {
            case channelKind:
            {
                // One channel for both clicks.
                for (bool accent : { true, false })
                {
                    // Each click is read separately, so it keeps its own note, velocity and
                    // length.
                    auto c = processor->getClickNote (accent);
                    c.channel = value;
                    processor->setClickNote (accent, c);
                }
                break;
            }
            case noteKind:      note.note = value;      processor->setClickNote (isAccent, note); break;
            case velocityKind:  note.velocity = value;  processor->setClickNote (isAccent, note); break;
            case lengthKind:    note.length = value;    processor->setClickNote (isAccent, note); break;
            default: break;
        }
    }

    setValue (value);
    sendChangeMessage();
}

void NumWidgetComponent::buttonClicked (juce::Button* b)
{
    value += b == &increment ? 1 : -1;
    applyValue();
}

void NumWidgetComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    if (const int step = drag.step (e); step != 0)
    {
        // The floor of 0 serves all kinds; a channel dragged down from 1 becomes 0 here and 1
        // again in applyValue.
        value = step > 0 ? value + 1 : juce::jmax (0, value - 1);
        applyValue();
    }
}

void NumWidgetComponent::resized()
{
    layOut (-4, 26);
}
