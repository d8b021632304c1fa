/*
 * Keeps the rows of the action tool: builds them from registry layouts, stacks them, reorders them
 * and reads their values. The registry supplies a layout and prepare function for building a row,
 * a load function for filling it and a save function for reading it. Inserting, removing and
 * moving each end by refilling the editor's jump list and setting hasChanges, whereas clearActions
 * does neither and leaves that to its caller. The order of containers is the order of the actions
 * when saved.
 */
#include "internalplugins/streamingplayer/editor/TimelineActionToolListPanel.h"

#include "internalplugins/streamingplayer/actions/MarkerActionRegistry.h"
#include "internalplugins/streamingplayer/editor/TimelineActionToolEditorComponent.h"
#include "base/StatusMessages.h"
#include "ui/EmbeddedFonts.h"
#include "ui/XMLToComponentGenerator.h"

TimelineActionToolListPanel::TimelineActionToolListPanel (TimelineActionToolEditorComponent& e)
    : editor (e), hintFont (EmbeddedFonts::sans (24.0f))
{
}

TimelineActionToolListPanel::~TimelineActionToolListPanel()
{
    clearActions();
}

// The hint appears just while there are no rows, inset by 50 pixels on each side.
void TimelineActionToolListPanel::paint (juce::Graphics& g)
{
    if (! containers.isEmpty())
        return;

    const auto steelBlue = juce::Colour (0xff4682b4);
    g.setColour (steelBlue.withAlpha ((juce::uint8) 0x19));
    g.fillRoundedRectangle (50.0f, 50.0f, (float) getWidth() - 100.0f, (float) getHeight() - 100.0f, 25.0f);
    g.setColour (steelBlue);
    g.setFont (hintFont.withHeight (24.0f));
    g.drawFittedText (TRANS ("Select an Action to Insert it"), getLocalBounds(), juce::Justification::centred, 3);
}

// All rows take the height of the first one, so row i starts at i * h0: with a height of 120 the
// third row starts at 240.
void TimelineActionToolListPanel::resized()
{
    const int h0 = containers.isEmpty() ? 120 : containers[0]->getHeight();

    // Each row renews its number too (a row that only moves is not resized by its bounds).
    for (int i = 0; i < containers.size(); ++i)
    {
        containers[i]->setBounds (0, i * h0, getWidth(), h0);
        containers[i]->resized();
    }
}

// An empty panel fills the visible area, so the hint sits in its middle; otherwise the height is
// the sum of the rows.
void TimelineActionToolListPanel::updateSize()
{
    auto* viewport = findParentComponentOfClass<juce::Viewport>();
    const int width = viewport != nullptr ? viewport->getMaximumVisibleWidth() : getWidth();
    const int h0 = containers.isEmpty() ? 120 : containers[0]->getHeight();
    const int height = containers.isEmpty() ? (viewport != nullptr ? viewport->getMaximumVisibleHeight() : getHeight())
                                            : h0 * containers.size();
    setSize (width, height);
    // setSize calls resized() just when the size changes, so this call lays the rows out when it
    // stays the same.
    resized();
}

TimelineActionContainer* TimelineActionToolListPanel::insertAction (const juce::String& actionName)
{
    auto* registry = MarkerActionRegistry::findInstance();
    juce::String layout;
    MarkerActionRegistry::PrepareRowFunction prepare;

    if (registry == nullptr || ! registry->getKindLayout (actionName, layout, prepare))
        return nullptr;

    auto* row = containers.add (new TimelineActionContainer (*this));
    XMLToComponentGenerator generator;
    generator.createComponents (row->itemHolder, layout);
    // Named after the index at insertion, so the first row is "Action0". Moving rows does not
    // rename them.
    row->setName ("Action" + juce::String (containers.size() - 1));
    row->actionName = actionName;
    addAndMakeVisible (row);
    updateSize();

    // Runs once the row has its controls, its kind and its bounds, so the prepare function can
    // work on a complete row.
    if (prepare)
        prepare (row);

    if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
        viewport->setViewPosition (row->getPosition());

    editor.updateJumpList();
    hasChanges = true;
    return row;
}

// Each row is built by insertAction and then filled by its kind's load function. The flag is set
// along the way; the editor clears it after the first load.
void TimelineActionToolListPanel::loadActions (const MarkerActionSequence& actions)
{
    clearActions();
    auto* registry = MarkerActionRegistry::findInstance();

    for (auto* action : actions.actions)
    {
        auto* row = insertAction (action->actionName);

        try
        {
            if (registry != nullptr && row != nullptr)
                if (auto& load = registry->loadFunctions.at (action->actionName))
                    load (row, action->values);
        }
        catch (...)
        {
        }
    }
}

void TimelineActionToolListPanel::removeAction (TimelineActionContainer* row)
{
    const int index = containers.indexOf (row);

    if (index < 0)
        return;

    // The controls go first, while the row still exists: the remove below deletes the row, and the
    // caller's pointer is invalid from then on.
    row->deleteItems();
    containers.remove (index);
    updateSize();

    for (int i = index; i < containers.size(); ++i)
        containers[i]->resized();

    editor.updateJumpList();
    hasChanges = true;
}

void TimelineActionToolListPanel::clearActions()
{
    for (auto* row : containers)
        row->deleteItems();

    containers.clear (true);
    containers.minimiseStorageOverheads();
}

void TimelineActionToolListPanel::moveAction (TimelineActionContainer* row, int direction)
{
    const int i = containers.indexOf (row), j = i + direction;

    // At the top, direction -1 gives j = -1; at the bottom, +1 gives j = size. Both are rejected,
    // as is a row that is not in the list.
    if (i < 0 || ! juce::isPositiveAndBelow (j, containers.size()))
        return;

    containers.move (i, j);
    resized();
    row->resized();
    // After the move, index i holds the neighbour that gave way: moving row 2 up puts it at 1 and
    // the former row 1 at 2. Both show new numbers.
    containers[i]->resized();
    row->repaint();
    containers[i]->repaint();
    showTransientLabel ({}, row, juce::Colours::darkorange.withAlpha ((juce::uint8) 0x7f), juce::Colour (0xfff5f5f5), 500, 18.0f);
    editor.updateJumpList();
    hasChanges = true;
}

void TimelineActionToolListPanel::readActionValues (TimelineActionContainer* row, std::map<juce::String, juce::var>& values)
{
    auto* registry = MarkerActionRegistry::findInstance();

    // Throws the same type as the at() below, so callers handle a missing registry and an unknown
    // kind with one catch.
    if (registry == nullptr)
        throw std::out_of_range ("invalid map<K, T> key");

    auto& save = registry->saveFunctions.at (row->actionName);

    if (save)
        save (row, values);
    else
        values.clear();
}
