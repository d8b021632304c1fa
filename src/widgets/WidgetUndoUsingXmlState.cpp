/*
 * Takes a snapshot of a widget as XML before an edit and, on undo, passes it to a restore function
 * that puts back only the attributes that edit touches. The snapshot refers to the widget by id
 * and not by pointer, so each undo looks it up afresh. The restore functions at the end share one
 * signature, and a caller of record() picks the one matching its change.
 */
#include "widgets/WidgetUndoUsingXmlState.h"

#include "base/DocumentNames.h"
#include "engine/RackSpace.h"
#include "ui/ApplicationUndoManager.h"
#include "ui/FontPropertiesXml.h"
#include "ui/MainWindowShortcuts.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"

void WidgetUndoUsingXmlState::record (VantorWidget& widget, Restore restore)
{
    auto* state = new WidgetUndoUsingXmlState();
    state->elements.add (widget.createXml (false).release());

    // The restore function moves into the undo callback and runs long after this call returns, so
    // whatever it captures must still be valid then.
    performUndoableAction ([restoreFunction = std::move (restore)] (KVUndoSharedState* s)
                           {
                               static_cast<WidgetUndoUsingXmlState*> (s)->restore (restoreFunction);
                           },
                           state, [] (KVUndoSharedState*) {});
}

void WidgetUndoUsingXmlState::restore (const Restore& restoreFunction) const
{
    for (auto* element : elements)
    {
        const int widgetId = element->getIntAttribute ("id", 0);

        // Checked before the mode switch, so that undoing an edit of a deleted widget does not
        // turn panel edit mode on.
        if (VantorWidget::findWidgetById (widgetId) == nullptr)
            continue;

        // The performer sees what the undo changed: the panels in edit mode with the
        // widget selected alone, as the inspector then shows it. Switching the mode runs
        // the message loop, so the widget is looked up again afterwards.
        setPanelEditModeOnMessageThread (true);
        auto* w = VantorWidget::findWidgetById (widgetId);

        if (w == nullptr)
            continue;

        if (auto* view = w->findParentComponentOfClass<RackView>())
        {
            // Clearing the selection first leaves the widget as the only one selected.
            view->selectWidget (nullptr, true);
            view->selectWidget (w, true);
        }

        restoreFunction (*w, *element);
        w->repaint();

        // A widget may have no rackspace; it is still restored, with nothing to mark.
        if (w->owningRackSpace != nullptr)
            w->owningRackSpace->changed();
    }

    refreshWidgetSelectionPanel();
}

//==============================================================================
void WidgetUndoUsingXmlState::restoreCaption (VantorWidget& w, const juce::XmlElement& e)
{
    w.setCaption (e.getStringAttribute ("caption"), true, false);
    w.binding().updateOSCNameAddress();
}

void WidgetUndoUsingXmlState::restoreHandle (VantorWidget& w, const juce::XmlElement& e)
{
    const auto handle = e.getStringAttribute ("widgetHandle");

    // The handle goes first: OSC is registered under the handle the widget holds.
    if (handle.trim().isEmpty())
        w.binding().setOSCEnabled (false);

    w.binding().setHandle (handle);

    // OSC is switched only once the stored handle is in place; a blank handle leaves it off,
    // whatever "enableOSC" says.
    if (handle.trim().isNotEmpty())
        w.binding().setOSCEnabled (e.getBoolAttribute ("enableOSC"));
}

void WidgetUndoUsingXmlState::restoreBinding (VantorWidget& w, const juce::XmlElement& e)
{
    // Missing attributes read as node 0 and parameter -1.
    w.setMappedNode ((juce::uint32) e.getIntAttribute ("nodeId", 0));
    w.setMappedParameter (e.getIntAttribute ("paramIndex", -1));
}

void WidgetUndoUsingXmlState::restoreStyle (VantorWidget& w, const juce::XmlElement& e)
{
    // An element without "style" keeps the widget's current style.
    w.setWidgetStyle (e.getIntAttribute ("style", w.getStyle()));
    w.resized();
}

void WidgetUndoUsingXmlState::restoreFont (VantorWidget& w, const juce::XmlElement& e)
{
    // An element without a font child leaves the widget's font alone.
    if (e.getChildByName (DocumentNames::fontProperties) != nullptr)
        w.setWidgetFont (readFontPropertiesXml (&e, w.getWidgetFont()));
}
