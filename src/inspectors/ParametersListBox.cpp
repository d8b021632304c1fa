/*
 * Keeps two arrays in step: rowTexts has one text per unfiltered row, and visibleRows has the
 * indices of the texts that pass the filter. A visible row reaches its text and parameter number
 * through visibleRows. setWidget detaches from the old processor, stores the widget and calls
 * loadParameterNames, which ends in setFilter and so refreshes the rows and the selection. A
 * user's selection goes the other way, through selectedRowsChanged into the widget. The
 * updatingSelection flag separates the two directions: it is set while this code itself changes
 * rows or selection.
 */
#include "inspectors/ParametersListBox.h"

#include "base/OptionKeys.h"
#include "base/SpecialParameters.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/InternalPlugin.h"
#include "engine/RackSpace.h"
#include "widgets/VantorWidget.h"
#include "widgets/WidgetUndoUsingXmlState.h"

namespace
{
/** Whether a block of the gig still holds the processor (a block removed in the
    wiring view takes its processor with it, and the list must not reach it then). */
bool isLiveProcessor (EngineContext& context, juce::AudioProcessor* p, const VantorWidget* shownWidget)
{
    bool found = false;
    auto look = [&] (const RackSpace* r)
    {
        // Only addresses are compared and p is not dereferenced, because it may already be
        // deleted.
        if (r != nullptr && ! found)
            r->forEachGraphNode ([&] (RackSpace::Node* node) { found = found || node->getProcessor() == p; });
    };

    // A live widget's rackspace lives too.
    if (shownWidget != nullptr)
        look (shownWidget->owningRackSpace);

    auto* gig = context.findGig();

    if (found || gig == nullptr)
        return found;

    for (int i = 0; i < gig->getNumRackspaces(); ++i)
        look (gig->getRackspace (i));

    look (gig->getGlobalRackspace());
    return found;
}

bool showNumbers (EngineContext& context)   { return context.getBoolOption (OptionKeys::showParameterNumbers); }

juce::uint8 scaledAlpha (juce::uint8 alpha, float factor)
{
    // The cap keeps a factor above 1 from wrapping the 8-bit result: 255 * 0.6 gives 153, while
    // 200 * 2 gives 255 and not 144.
    return (juce::uint8) juce::jmin (255, juce::roundToInt ((float) alpha * factor));
}
} // namespace

ParametersListBox::ParametersListBox (EngineContext& engineContext)
    : juce::ListBox ("lbParameter", nullptr),
      context (engineContext)
{
    setModel (this);
    setMultipleSelectionEnabled (false);
}

ParametersListBox::~ParametersListBox()
{
    // Removes the listener while this object is still whole. Clearing masterReference afterwards
    // makes refreshes still queued by audioProcessorChanged find a null list.
    setWidget (nullptr);
    setModel (nullptr);
    masterReference.clear();
}

//==============================================================================
int ParametersListBox::parameterForRowIndex (int rowIndex)
{
    // Row 7 is the block's parameter 5, and row 1 is bypassPluginParameter + 1.
    return rowIndex >= 2 ? rowIndex - 2 : bypassPluginParameter + rowIndex;
}

int ParametersListBox::rowIndexForParameter (int parameterNumber)
{
    // Parameter 5 gives row 7. Numbers from bypassPluginParameter upwards take their row from the
    // special parameter table.
    return parameterNumber < bypassPluginParameter ? parameterNumber + 2 : getSpecialParameterEntry (parameterNumber).index;
}

juce::AudioProcessor* ParametersListBox::findBlockProcessor (const VantorWidget* w)
{
    if (w == nullptr || w->owningRackSpace == nullptr)
        return nullptr;

    auto* node = w->owningRackSpace->getNodeForId (w->getMappedNodeId());
    return node != nullptr ? node->getProcessor() : nullptr;
}

VantorWidget* ParametersListBox::getWidget() const noexcept
{
    return widget.getComponent();
}

//==============================================================================
void ParametersListBox::setWidget (VantorWidget* w)
{
    // The rows of the previous widget go with its texts: a widget without a block
    // shows none (and a click cannot bind it to a row of another block).
    rowTexts.clear();
    visibleRows.clear();

    if (listenedTo != nullptr)
    {
        // The old widget must still be set here, since its rackspace is one of the places
        // searched. A processor that is no longer found is dropped without a call, as the pointer
        // may dangle.
        if (isLiveProcessor (context, listenedTo, widget))
            listenedTo->removeListener (this);
        listenedTo = nullptr;
    }

    // Must come before loadParameterNames: setFilter finds the block through this member and would
    // otherwise look at the previous widget.
    widget = w;

    if (w != nullptr && w->owningRackSpace != nullptr)
    {
        if (auto* processor = findBlockProcessor (w))
        {
            processor->addListener (this);
            listenedTo = processor;
            loadParameterNames (processor);
        }

        // loadParameterNames has already done both steps when there is a processor. They are
        // needed here for a widget that has a rackspace but no block, whose rows were just
        // emptied.
        updateRows();
        selectCurrentParameterRow();
    }
    else
    {
        updateRows();
    }

    repaint();
}

void ParametersListBox::widgetBeingDeleted (VantorWidget* w)
{
    // Widgets other than the shown one are ignored, so their deletion leaves the list and its
    // listener alone.
    if (w == nullptr || w != widget.getComponent())
        return;

    if (listenedTo != nullptr)
    {
        if (isLiveProcessor (context, listenedTo, widget))
            listenedTo->removeListener (this);
        listenedTo = nullptr;
    }

    // The texts stay in the arrays, but without a widget the rows paint nothing and a selection
    // binds nothing.
    widget = nullptr;
}

void ParametersListBox::loadParameterNames (juce::AudioProcessor* processor)
{
    rowTexts.clear();

    if (processor != nullptr)
    {
        // These go in first because parameterForRowIndex counts on the first two indices being the
        // pseudo parameters.
        for (auto [number, entry] : getSpecialParameterEntries())
            rowTexts.add (showNumbers (context) ? juce::String (number == bypassPluginParameter ? -2 : -1) + " - " + entry.name
                                        : entry.name);

        // The count is read again for every row: a plug-in may change it meanwhile.
        for (int i = 0; i < processor->getParameters().size(); ++i)
        {
            auto* parameter = processor->getParameters()[i];
            auto name = parameter->getName (1024);

            // An unnamed parameter falls back to its label, then to its index, such as "Param 3",
            // so that its row is not blank.
            if (name.isEmpty())
                name = parameter->getLabel();

            if (name.isEmpty())
                name = "Param " + juce::String (i);

            rowTexts.add (showNumbers (context) ? juce::String (i) + " - " + name : name);
        }
    }

    // Applies the kept filter to the new texts. Until this runs, visibleRows may still hold
    // indices into the old ones.
    setFilter (filterText);
}

void ParametersListBox::setFilter (const juce::String& text)
{
    visibleRows.clear();
    filterText = text;

    const int length = text.trim().length();
    juce::StringArray tokens;
    tokens.addTokens (text, " \n\r\t", {});

    if (findBlockProcessor (widget) != nullptr)
    {
        // Each word must occur somewhere in the text: "gain out" keeps "Output Gain" and drops
        // "Input Gain". The number prefix is part of the text, so it can be matched too. An empty
        // or blank filter keeps each row.
        for (int r = 0; r < rowTexts.size(); ++r)
        {
            bool keep = true;

            if (length > 0 && ! tokens.isEmpty())
                for (auto& token : tokens)
                    if (token.isNotEmpty() && ! rowTexts[r].containsIgnoreCase (token))
                        keep = false;

            if (keep)
                visibleRows.add (r);
        }
    }

    updateRows();
    selectCurrentParameterRow();
}

void ParametersListBox::selectCurrentParameterRow()
{
    int row = -1;

    if (widget != nullptr && widget->owningRackSpace != nullptr && widget->getMappedParameter() >= 0)
    {
        const int r = rowIndexForParameter (widget->getMappedParameter());
        // Equal sizes mean nothing is filtered out, so both indices agree. Otherwise the position
        // is looked up: with visibleRows 0, 4, 7, parameter 5 has index 7 and is at visible row 2.
        // A filtered-out row gives -1.
        row = visibleRows.size() == rowTexts.size() ? r : visibleRows.indexOf (r);

        // Catches a parameter number beyond the loaded rows, and the case where both arrays are
        // empty.
        if (row >= visibleRows.size())
            row = -1;
    }

    // selectRow and deselectAllRows call selectedRowsChanged, which would otherwise write the
    // selection back into the widget and could clear its binding when the row is merely filtered
    // out.
    const juce::ScopedValueSetter<bool> updating (updatingSelection, true);

    if (row >= 0)
        selectRow (row, false, true);
    else
        deselectAllRows();
}

juce::String ParametersListBox::getVisibleRowText (int visibleRow) const
{
    return juce::isPositiveAndBelow (visibleRow, visibleRows.size()) ? rowTexts[visibleRows[visibleRow]] : juce::String();
}

void ParametersListBox::updateRows()
{
    // updateContent drops selected rows past the new end and reports that as a selection change,
    // which must not reach the widget.
    const juce::ScopedValueSetter<bool> updating (updatingSelection, true);
    contentUpdated = true;
    updateContent();
}

//==============================================================================
int ParametersListBox::getNumRows()
{
    return visibleRows.size();
}

void ParametersListBox::selectedRowsChanged (int lastRowSelected)
{
    if (updatingSelection || widget == nullptr)
        return;

    // With visibleRows 0, 4, 7, selecting visible row 2 gives index 7 and so parameter 5. An empty
    // selection gives -1, which unbinds the widget.
    const int parameter = lastRowSelected < 0 ? -1
                        : parameterForRowIndex (visibleRows.isEmpty() ? lastRowSelected : visibleRows[lastRowSelected]);

    // Recorded before the binding changes, so that undo holds the old one. Selecting the parameter
    // already bound adds no undo step.
    if (parameter != widget->getMappedParameter())
        WidgetUndoUsingXmlState::record (*widget, WidgetUndoUsingXmlState::restoreBinding);

    widget->setMappedParameter (parameter);
}

void ParametersListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    auto* processor = findBlockProcessor (widget);

    if (processor == nullptr || ! juce::isPositiveAndBelow (row, getNumRows()))
        return;

    if (selected)
    {
        const auto highlight = findColour (juce::TextEditor::highlightColourId);
        g.setColour (highlight.withAlpha (scaledAlpha (highlight.getAlpha(), 0.3f)));
        g.fillRect (0, 0, width, height);
    }

    const int r = visibleRows[row];
    auto text = rowTexts[r];
    const int parameter = parameterForRowIndex (r);
    const float factor = selected ? 1.0f : 0.6f;
    juce::Colour colour;

    // The static_cast is valid only because the dynamic_cast before it succeeded. Just the text is
    // dimmed here; the row can still be selected.
    if (parameter == bypassPluginParameter && dynamic_cast<InternalPlugin*> (processor) != nullptr
        && ! static_cast<InternalPlugin*> (processor)->bypassable)
    {
        colour = juce::Colour (0xffffffff).withAlpha ((juce::uint8) 0x3f);
        text << " (unavailable)";
    }
    else if (parameter < bypassPluginParameter)
    {
        colour = juce::Colours::lightblue.withAlpha (scaledAlpha (255, factor));
    }
    else
    {
        const auto c = findColour (juce::ListBox::textColourId);
        colour = c.withAlpha (scaledAlpha (c.getAlpha(), factor));
    }

    g.setColour (colour);
    g.setFont ((float) height * 0.7f);
    g.drawText (text, 0, 0, width - 2, height, juce::Justification::centredLeft, true);

    // Draws a divider under the last visible pseudo row. With visibleRows 0, 1, 2 it goes under
    // row 1, whose successor is an own parameter, and not under row 0.
    if (parameter >= bypassPluginParameter && (row == getNumRows() - 1 || visibleRows[row + 1] >= 2))
        g.drawLine (0.0f, (float) height - 1.0f, (float) width, (float) height - 1.0f);
}

void ParametersListBox::paint (juce::Graphics& g)
{
    // updateRows sets contentUpdated and nothing resets it, so this runs only for a list painted
    // before its first update.
    if (! contentUpdated)
        updateRows();

    g.fillAll (findColour (juce::ListBox::backgroundColourId));
}

void ParametersListBox::paintOverChildren (juce::Graphics& g)
{
    // Over the list's viewport, which would hide it otherwise.
    if (findBlockProcessor (widget) == nullptr)
    {
        g.setColour (juce::Colour (0xff808080));
        g.setFont (13.0f);
        g.drawText ("no parameters", 0, 0, getWidth(), getHeight() / 2, juce::Justification::centred, true);
    }
}

void ParametersListBox::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&)
{
    auto refresh = [this]
    {
        updateRows();
        repaint();
    };

    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        refresh();
        return;
    }

    juce::WeakReference<ParametersListBox> self (this);
    juce::MessageManager::callAsync ([self]
    {
        // Null when the list was destroyed between the report and this call.
        if (auto* list = self.get())
        {
            list->updateRows();
            list->repaint();
        }
    });
}
