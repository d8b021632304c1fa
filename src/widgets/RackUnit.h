#pragma once

#include "midicontrol/MIDIControlListenerCallback.h"
#include "widgets/VantorWidget.h"

#include <vector>

class RackView;
struct WidgetStyle;

/**
    A panel of widgets (one to four units high) in a rackspace's panel view. It owns its
    widgets (their child order is their stacking order and the order they are written
    in), lays them out from their geometry relative to its usable area (the panel less
    the side and top margins), and is stored as a "RACKUNIT" element: "size" (10..13 for
    1U..4U), "style" (0..11, or 1024 for a plain fill in "color"), "color", "ver" "4.2",
    then one "WIDGET" per widget. Elements below version 4 placed their widgets
    relative to the whole panel; they are converted when read. A "*.kvpanel" file holds
    one RACKUNIT whose widgets are written as copies.

    Threads: message thread.
*/
class RackUnit : public juce::Component,
                 public juce::DragAndDropTarget
{
public:
    RackUnit (RackView& owner, int sizeCode, int styleCode);
    ~RackUnit() override;

    /** The style of a panel filled with its colour. */
    static constexpr int customColourStyle = 1024;

    /** Appends a widget, which the panel owns from now on; returns it. */
    VantorWidget* addWidget (std::unique_ptr<VantorWidget> widget);

    /** Deletes a widget of this panel. */
    void deleteWidget (VantorWidget* widget);

    /** Takes a widget out of the panel without deleting it (the caller owns it now). */
    void releaseWidget (VantorWidget* widget);

    int getNumWidgets() const noexcept                   { return widgets.size(); }
    VantorWidget* getWidget (int index) const noexcept   { return widgets[index]; }

    /** A widget's place in the stack, 0 the lowest; -1 for a widget of another panel. */
    int getStackIndex (const VantorWidget* widget) const   { return widgets.indexOf (const_cast<VantorWidget*> (widget)); }

    /** Moves a widget of this panel to that place in the stack (clamped), the others
        keeping their order; the children are restacked to match. */
    void moveWidgetInStack (VantorWidget* widget, int newIndex);

    int getSizeCode() const noexcept    { return sizeCode; }
    int getStyleCode() const noexcept   { return styleCode; }
    juce::uint32 getColour() const noexcept   { return colour; }

    /** Sets the style (0..11, or customColourStyle for the plain colour), as given, and
        repaints. */
    void setStyleCode (int newStyle)   { styleCode = newStyle; repaint(); }

    /** Sets the colour a customColourStyle panel is filled with, and repaints. */
    void setColour (juce::uint32 argb)   { colour = argb; repaint(); }

    /** Sets the height code (the view lays itself out again) and marks the rackspace
        changed. */
    void setSizeInUnits (int newSize);

    RackView& getRackView() const noexcept   { return rackView; }

    /** The "RACKUNIT" element; forCopy writes the widgets as copies (files, clipboard). */
    std::unique_ptr<juce::XmlElement> createXml (bool forCopy = false) const;

    /** Reads "color", "ver" and the widgets (added to those the panel has), entering
        their MIDI assignments into the tables; a "WIDGET" that makes no widget is
        skipped. */
    void restoreFromXml (const juce::XmlElement& element, MidiAssignmentTable* assignments,
                         ConsumedEventTable* consumedEvents);

    /** Reads a panel file's text: its size, style and widgets. Fails with "Not a valid
        KV Panel file" (the panel unchanged) unless the root is "RACKUNIT". */
    juce::Result loadFromXmlText (const juce::String& text);

    /** The same from a file; a file that cannot be read as XML (not a regular file,
        too large, damaged, nested too deep) fails with the reason after that text. */
    juce::Result loadDocument (const juce::File& file);

    /** Writes the panel as a panel file (widgets as copies); "Couldn't write to the
        file" when that fails. */
    juce::Result saveDocument (const juce::File& file) const;

    /** Passes panel edit mode on to every widget. */
    void setEditMode (bool editing);

    /** The usable area: the panel less the side and top margins. */
    juce::Rectangle<int> getUsableArea() const;

    /** Moves a rectangle (keeping its size) into the usable area. */
    juce::Rectangle<int> clampToUsableArea (juce::Rectangle<int> r) const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    /** In edit mode a click on the panel clears the widget selection and makes the
        panel the view's current one (where pasted widgets go); a right click opens the
        panel menu, a drag draws a rubber band that selects the widgets it touches. A
        drag that starts on a rail (either side strip) scrolls the view instead. */
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void paintOverChildren (juce::Graphics&) override;

    /** The editing keys of edit mode: with two or more widgets selected, Alt+letter puts
        them into that link group (Alt with any other key takes them out), and "=", "+",
        "-", "f", "c", "F", "C", "d", "D", "t", "b", "l", "r" size, space, distribute and
        align them; Delete or Backspace deletes the selection; the arrows move it by 1
        pixel (10 with Shift). Any other key is taken when Shift is held. */
    bool keyPressed (const juce::KeyPress&) override;

    /** The edit-mode context menu of the panel. */
    void showPanelMenu();

    /** The panel menu's result codes. */
    enum PanelMenuResult
    {
        removePanelResult = 1000,
        moveUpResult = 1001,
        moveDownResult = 1002,
        convertTo1UResult = 1003,   // ... 1006: 4U
        newPanelResult = 2000       // + the size code 10 ... 13
    };

    /** Runs a result of the panel menu (0: nothing). May delete this panel. */
    void handlePanelMenuResult (int result);

    /** Changes the size after the question a smaller size asks ("Panel resize"); false
        when it was the same size or the question was declined. */
    bool convertToSize (int newSize);

    /** Writes the panel to a file; a failure is reported in a warning box. */
    void savePanelToFile (const juce::File& file);

    /** The rubber band of the drag in progress (empty when there is none). */
    juce::Rectangle<int> getRubberBand() const noexcept   { return rubberBandShown ? rubberBand : juce::Rectangle<int>(); }

    /** The width of the strips at both sides where a drag scrolls the view. */
    static constexpr int railWidth = 45;

    //==============================================================================
    // Drops from the widget palette (the only source a panel takes): one widget of the
    // dragged style replaces the style of the widget of that kind under the pointer;
    // otherwise the drop makes 1 to 9 widgets at the pointer, lined up across or down,
    // scaled with the panel's width and selected.
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    /** A drop of a style at the point (panel coordinates), as the palette's drop does. */
    void dropStyle (const WidgetStyle& style, int count, bool vertically, juce::Point<int> at);

    /** True strictly inside the usable area. */
    bool isInsideUsableArea (juce::Point<int> p) const;

    /** True while a palette drag is over the usable area. */
    bool isDragHovering() const noexcept   { return dragHovering; }

    /** The panel width at which a dropped widget keeps its natural size. */
    static constexpr double referenceWidth = 800.0;

private:
    juce::Result loadFromXml (const juce::XmlElement* root);

    /** The widget whose style a drop of one widget would replace, or null. */
    VantorWidget* findReplaceTarget (const WidgetStyle& style, int count, juce::Point<int> at) const;

    bool dragHovering = false;

    // Edit-mode mouse state: where the drag started in the enclosing viewport, whether
    // it started on a rail, and the rubber band.
    int viewStartY = 0;
    bool dragOnRail = false;
    bool rubberBandShown = false;
    juce::Rectangle<int> rubberBand;
    bool isOnRail (juce::Point<int> p) const noexcept   { return p.x < railWidth || p.x > getWidth() - railWidth; }
    std::vector<std::pair<VantorWidget*, juce::Rectangle<int>>> dropTargets;
    juce::Label replaceLabel { "replace-label", "REPLACE" };

    RackView& rackView;
    int sizeCode, styleCode;
    juce::uint32 colour = 0xff4682b4;

    /** The widget children in child order (owned: deleted with the panel). */
    juce::Array<VantorWidget*> widgets;

    /** Places a widget from its relative geometry over the reference area. */
    void placeWidget (VantorWidget& widget, juce::Rectangle<double> reference);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackUnit)
};
