/*
 * Shows what an inter-rackspace block does and lets the user choose the channel count shared by
 * all such blocks. The constructor derives the texts and the current count from the block, and
 * comboBoxChanged reacts to a new choice. A confirmed choice is not applied to this block
 * directly: it is posted to the message thread, where the gig changes the pair count. A choice
 * that is declined or cannot be carried out puts the old count back.
 */
#include "engine/LocalGlobalInterAudioMIDIProcessorEditor.h"

#include "KvResources.h"
#include "base/DialogService.h"
#include "engine/EngineContext.h"
#include "engine/EngineHost.h"
#include "engine/GigManager.h"

GlobalRackspace::LocalGlobalInterAudioMIDIProcessorEditor::LocalGlobalInterAudioMIDIProcessorEditor (LocalGlobalInterAudioMIDIProcessor& block)
    : juce::AudioProcessorEditor (block), engine (block.findContext())
{
    auto icon = juce::ImageCache::getFromMemory (KvResources::images_global_audio_png, KvResources::images_global_audio_pngSize);

    // Takes at most the top left 128 by 128 pixels; the limits keep the area inside a smaller
    // image.
    if (icon.isValid())
        picture = icon.getClippedImage ({ 0, 0, juce::jmin (128, icon.getWidth()), juce::jmin (128, icon.getHeight()) });

    // A sender has input buses only, so having input channels is enough to tell the two directions
    // apart.
    const bool sends = block.getTotalNumInputChannels() > 0;
    title.setText (sends ? "Global Audio Sender" : "Global Audio Receiver", juce::dontSendNotification);
    title.setFont (juce::Font (24.0f, juce::Font::plain));
    title.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (title);

    juce::String text;

    if (block.isRackspaceSide())
        text = block.isSender() ? "Sends audio to the global rackspace for additional processing."
                                : "Receives audio from global rackspace for additional processing.";
    else
        text = block.isSender() ? "Sends audio to any rackspace for additional processing."
                                : "Receives audio from any rackspace for additional processing.";

    description.setText (text, juce::dontSendNotification);
    description.setFont (juce::Font (13.0f));
    description.setJustificationType (juce::Justification::centredTop);
    addAndMakeVisible (description);

    channelCountLabel.setText ("Number of channels:", juce::dontSendNotification);
    channelCountLabel.setFont (juce::Font (14.0f));
    channelCountLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (channelCountLabel);

    channelCount.setTooltip ("Number of channels");
    channelCount.setTextWhenNothingSelected ("4");
    channelCount.setTextWhenNoChoicesAvailable ("(no choices)");

    // The item's id is the channel count itself, so getSelectedId gives the number without a
    // lookup. The ids start at 2, which also avoids 0, the id ComboBox reserves for no selection.
    for (int channels = 2; channels <= 2 * LocalGlobalInterAudioMIDIProcessor::maxPairs; channels += 2)
        channelCount.addItem (juce::String (channels), channels);

    // One of the two totals is zero, depending on the direction, so the larger one is the block's
    // channel count.
    currentChannelCount = juce::jmax (block.getTotalNumInputChannels(), block.getTotalNumOutputChannels());
    channelCount.setSelectedId (currentChannelCount, juce::dontSendNotification);
    channelCount.addListener (this);
    addAndMakeVisible (channelCount);

    // Comes last because it triggers resized, which places the children set up above.
    setSize (400, 100);
}

GlobalRackspace::LocalGlobalInterAudioMIDIProcessorEditor::~LocalGlobalInterAudioMIDIProcessorEditor()
{
    channelCount.removeListener (this);
}

void GlobalRackspace::LocalGlobalInterAudioMIDIProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));

    if (picture.isValid())
        g.drawImage (picture, { 10.0f, 10.0f, 80.0f, 80.0f }, juce::RectanglePlacement::centred);
}

void GlobalRackspace::LocalGlobalInterAudioMIDIProcessorEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    title.setBounds (100, 10, w - 100, 24);
    description.setBounds (100, 34, w - 100, h - 44);
    channelCountLabel.setBounds (100, h - 28, 180, 20);
    channelCount.setBounds (channelCountLabel.getRight(), h - 28, 48, 20);
}

juce::String GlobalRackspace::LocalGlobalInterAudioMIDIProcessorEditor::makeConfirmationText (int newChannelCount) const
{
    juce::String message ("Changing the channel count will update all global blocks\nin all rackspaces and close this window.\n");

    // The list of affected rackspaces comes from the gig. Without an engine or a gig the general
    // message stands alone.
    if (auto* g = engine != nullptr ? engine->findGig() : nullptr)
    {
        const auto names = g->getRackspacesUsingInterRackspaceChannelsAbove (newChannelCount);

        if (! names.isEmpty())
            message << "\nWARNING: The following rackspaces will lose some\nglobal connections after this operation: \n\n"
                    << names.joinIntoString ("\n,") << "\n";
    }

    message << "\nProceed?";
    return message;
}

void GlobalRackspace::LocalGlobalInterAudioMIDIProcessorEditor::comboBoxChanged (juce::ComboBox*)
{
    const int chosen = channelCount.getSelectedId();

    // An id of 0 means nothing is selected. Choosing the count already in force needs no question.
    if (chosen <= 0 || chosen == currentChannelCount)
        return;

    const int answer = DialogService::show ({ DialogService::Icon::question, "Please confirm.",
                                              makeConfirmationText (chosen), { "Yes", "No" } });

    // The answer is the index of the button, so 0 is "Yes". Any other result counts as a refusal,
    // and the box is set back without a notification, which would call this method again.
    if (answer != 0)
    {
        channelCount.setSelectedId (currentChannelCount, juce::dontSendNotification);
        return;
    }

    if (engine == nullptr)
    {
        // A block in no rackspace belongs to no gig whose blocks could change.
        channelCount.setSelectedId (currentChannelCount, juce::dontSendNotification);
        return;
    }

    // Every inter-rackspace block is replaced, this editor's block too: the change runs
    // after this call has returned and touches nothing of the editor.
    juce::MessageManager::callAsync ([chosen, context = engine]
    {
        // The editors are closed before the blocks are replaced, so none of them is left showing a
        // block that has gone.
        if (context->state().mainWindowExists.load())
            context->getHost().emptyMainWindowEditorArea();

        // The gig is looked up when the lambda runs, since it may have changed after the choice
        // was made. The gig counts in pairs: 6 channels become 3.
        if (auto* g = context->findGig())
            g->setInterRackspacePairCount (chosen / 2);
    });
}
