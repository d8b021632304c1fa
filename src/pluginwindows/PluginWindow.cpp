#include "pluginwindows/PluginWindow.h"

#include "ui/NestedMessageLoop.h"

namespace
{
    juce::Array<PluginWindow*>& openWindows()
    {
        static juce::Array<PluginWindow*> windows;
        return windows;
    }
}

PluginWindow::PluginWindow (RackSpace* r, juce::uint32 id, juce::AudioProcessorEditor* editor)
    : juce::DocumentWindow (editor->getAudioProcessor()->getName(), juce::Colours::darkgrey,
                            juce::DocumentWindow::closeButton),
      rackspace (r), nodeId (id)
{
    setUsingNativeTitleBar (true);
    setContentOwned (editor, true);
    openWindows().add (this);
}

PluginWindow::~PluginWindow()
{
    openWindows().removeFirstMatchingValue (this);
    clearContentComponent();
}

void PluginWindow::closeButtonPressed()
{
    delete this;
}

PluginWindow* PluginWindow::findWindowFor (RackSpace* r, juce::uint32 id)
{
    for (auto* w : openWindows())
        if (w->rackspace == r && w->nodeId == id)
            return w;

    return nullptr;
}

PluginWindow* PluginWindow::getWindowFor (RackSpace* r, juce::AudioProcessorGraph::Node* node, int)
{
    if (node == nullptr || node->getProcessor() == nullptr)
        return nullptr;

    if (auto* existing = findWindowFor (r, node->nodeID.uid))
        return existing;

    auto* processor = node->getProcessor();

    if (! processor->hasEditor())
        return nullptr;

    if (auto* editor = processor->createEditorIfNeeded())
        return new PluginWindow (r, node->nodeID.uid, editor);

    return nullptr;
}

void PluginWindow::closeCurrentlyOpenWindowsFor (RackSpace* r, juce::uint32 id)
{
    while (auto* w = findWindowFor (r, id))
        delete w;
}

void PluginWindow::closeAllWindowsOf (RackSpace* r)
{
    for (int i = openWindows().size(); --i >= 0;)
        if (auto* w = openWindows()[i]; w != nullptr && w->rackspace == r)
            delete w;
}

void PluginWindow::closeAllCurrentlyOpenWindows()
{
    while (! openWindows().isEmpty())
        delete openWindows().getLast();

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm != nullptr && mm->isThisTheMessageThread() && ! mm->hasStopMessageBeenSent())
        NestedMessageLoop::run (50);
}

int PluginWindow::getNumOpenWindows()
{
    return openWindows().size();
}

BlockWindows& PluginWindow::getBlockWindows()
{
    struct Windows : public BlockWindows
    {
        bool hideWindow (RackSpace& r, juce::uint32 nodeId) override
        {
            auto* window = findWindowFor (&r, nodeId);

            if (window == nullptr || ! window->isVisible())
                return false;

            window->setVisible (false);
            return true;
        }

        void showWindow (RackSpace& r, juce::AudioProcessorGraph::Node& node) override
        {
            if (auto* window = getWindowFor (&r, &node, normal))
            {
                window->setVisible (true);
                window->toFront (true);
            }
        }

        void closeWindows (RackSpace& r, juce::uint32 nodeId) override   { closeCurrentlyOpenWindowsFor (&r, nodeId); }
        void closeAllWindows (RackSpace& r) override                     { closeAllWindowsOf (&r); }
        void closeEveryWindow() override                                  { closeAllCurrentlyOpenWindows(); }
    };

    static Windows windows;
    return windows;
}
