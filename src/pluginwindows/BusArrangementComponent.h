#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class EngineContext;

/**
    The "Channel and Bus Layout" dialog's content: for each input and output bus of
    one block, the channel layout its plug-in should run with. It edits a copy of the
    plug-in's current buses layout; nothing reaches the plug-in until OK, when
    showChannelAndBusLayoutDialog hands the copy to the rackspace, which re-plans the
    block's connections. A click in a bus's layout column offers the layouts the bus
    accepts (when it accepts another than its current one).

    Threads: message thread.
*/
class BusArrangementComponent : public juce::Component,
                                public juce::Button::Listener
{
public:
    explicit BusArrangementComponent (juce::AudioProcessorGraph::Node* node);
    ~BusArrangementComponent() override;

    /** One side's buses, a row each: the bus name, an arrow and its layout. */
    class BusListBox : public juce::ListBox,
                       public juce::ListBoxModel
    {
    public:
        BusListBox (juce::AudioProcessorGraph::Node* node, bool isInput, juce::AudioProcessor::BusesLayout* layout);

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        /** Shows the layout menu of a row's bus (when it has an alternative). */
        void showLayoutMenu (int row);

        /** Sets the edited layout of a row's bus. */
        void chooseLayout (int row, const juce::AudioChannelSet& set);

        const juce::StringArray& getRowNames() const noexcept   { return rowNames; }

    private:
        juce::AudioProcessorGraph::Node* node;
        const bool isInput;
        const juce::String emptyText { "No buses" };
        juce::AudioProcessor::BusesLayout* layout;
        juce::StringArray rowNames;
        const int nameColumnWidth = 192, layoutColumnWidth = 150;

        juce::AudioProcessor::Bus* getBus (int row) const;
        juce::Array<juce::AudioChannelSet>& editedSets() const;
    };

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    const juce::AudioProcessor::BusesLayout& getEditedLayout() const noexcept   { return editedLayout; }
    BusListBox& getInputList() noexcept    { return *inputList; }
    BusListBox& getOutputList() noexcept   { return *outputList; }

private:
    juce::AudioProcessorGraph::Node* node;
    juce::AudioProcessor::BusesLayout editedLayout;
    std::unique_ptr<BusListBox> inputList, outputList;
    std::unique_ptr<juce::Label> lblInputs, lblBlockName;
    std::unique_ptr<juce::TextButton> btnClose;
    std::unique_ptr<juce::Component> lbxInputBusList, lbxOutputBusList;
    std::unique_ptr<juce::Label> lblOutputs;
    std::unique_ptr<juce::TextButton> btnApply;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BusArrangementComponent)
};

/** The layouts a bus accepts, one per channel count from 1 to 35 (the current one left
    out with excludeCurrent); true when one of them differs from the current layout. */
bool getSupportedBusLayouts (juce::AudioProcessor::Bus* bus, juce::Array<juce::AudioChannelSet>& out, bool excludeCurrent);

/** True when a block's bus layout can be edited: an internal block says so itself,
    any other plug-in has at least one bus. */
bool supportsBusLayout (juce::AudioProcessor* processor);

/** Runs the dialog modally for the block and applies OK to the rackspace shown (the
    global one of the context's gig while it is being edited, else the current one).
    The plug-in does not
    process while the dialog is open. False when the plug-in threw during the dialog:
    it then stays suspended and the caller removes the block. */
bool showChannelAndBusLayoutDialog (EngineContext& context, juce::AudioProcessorGraph::Node* node);
