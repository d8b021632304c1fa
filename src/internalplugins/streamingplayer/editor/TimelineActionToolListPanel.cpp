#include "internalplugins/streamingplayer/editor/TimelineActionToolListPanel.h"

#include "internalplugins/streamingplayer/actions/MarkerActionRegistry.h"
#include "internalplugins/streamingplayer/editor/TimelineActionToolEditorComponent.h"
#include "ui/XMLToComponentGenerator.h"

TimelineActionToolListPanel::TimelineActionToolListPanel (TimelineActionToolEditorComponent& e) : editor (e) {}

TimelineActionToolListPanel::~TimelineActionToolListPanel()
{
    clearActions();
}

void TimelineActionToolListPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1a1a1a));

    if (containers.isEmpty())
    {
        g.setColour (juce::Colour (0xff6d6d6d));
        g.setFont (juce::Font (15.0f));
        g.drawFittedText (TRANS ("Choose an action in \"(Insert a new action)\" to add it to this marker"),
                          getLocalBounds().reduced (20), juce::Justification::centred, 2);
    }
}

void TimelineActionToolListPanel::resized()
{
    const int h0 = containers.isEmpty() ? 120 : containers[0]->getHeight();

    for (int i = 0; i < containers.size(); ++i)
        containers[i]->setBounds (0, i * h0, getWidth(), h0);
}

void TimelineActionToolListPanel::updateSize()
{
    auto* viewport = findParentComponentOfClass<juce::Viewport>();
    const int width = viewport != nullptr ? viewport->getMaximumVisibleWidth() : getWidth();
    const int h0 = containers.isEmpty() ? 120 : containers[0]->getHeight();
    const int height = containers.isEmpty() ? (viewport != nullptr ? viewport->getMaximumVisibleHeight() : getHeight())
                                            : h0 * containers.size();
    setSize (width, height);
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
    row->setName ("Action" + juce::String (containers.size() - 1));
    row->actionName = actionName;
    addAndMakeVisible (row);
    updateSize();

    if (prepare)
        prepare (row);

    if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
        viewport->setViewPosition (row->getPosition());

    editor.updateJumpList();
    hasChanges = true;
    return row;
}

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

    if (i < 0 || ! juce::isPositiveAndBelow (j, containers.size()))
        return;

    containers.move (i, j);
    resized();
    row->resized();
    containers[i]->resized();
    editor.updateJumpList();
    hasChanges = true;
}

void TimelineActionToolListPanel::readActionValues (TimelineActionContainer* row, std::map<juce::String, juce::var>& values)
{
    auto* registry = MarkerActionRegistry::findInstance();

    if (registry == nullptr)
        throw std::out_of_range ("invalid map<K, T> key");

    auto& save = registry->saveFunctions.at (row->actionName);

    if (save)
        save (row, values);
    else
        values.clear();
}
