#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class ExpressionDesignerToolEditorComponent;
class ExpressionDesignerToolItem;

/**
    The curve designer's scrolled list of points: the rows in point order, stacked from
    the top. Every change of a row computes the owner's curve again from the implicit
    origin (0, 0) and the rows' points, and shows the scale editor's message. Without
    rows it draws a hint instead.

    Threads: message thread.
*/
class ExpressionDesignerToolListPanel : public juce::Component
{
public:
    explicit ExpressionDesignerToolListPanel (ExpressionDesignerToolEditorComponent& owner);
    ~ExpressionDesignerToolListPanel() override;

    /** Replaces nothing: appends a row per "UserCurveElement" of a "UserCurvePointList"
        (one default row for any other element), then computes the curve. */
    void loadFromXml (const juce::XmlElement& list);

    /** Appends a row: the first at X 50 % and Y 75 %, later ones at the X and Y of the
        row before; then computes the curve. */
    ExpressionDesignerToolItem& addNewItem();

    /** Computes the scale editor's curve from the rows and shows its message. */
    void recalculateCurve();

    /** Width of the viewport's view, height of the rows (or of the view without rows). */
    void updateSize();

    int getNumItems() const noexcept   { return (int) items.size(); }
    ExpressionDesignerToolItem* getItem (int index) const;
    int indexOf (const ExpressionDesignerToolItem& item) const;
    ExpressionDesignerToolItem* getItemAbove (const ExpressionDesignerToolItem& item) const;

    /** Deletes the row and computes the curve (the caller refuses the last row). */
    void removeItem (ExpressionDesignerToolItem& item);

    /** Moves the row one place up (-1) or down (1) when it can, and computes the curve. */
    void moveItem (ExpressionDesignerToolItem& item, int direction);

    /** The "UserCurvePointList" of the rows. */
    std::unique_ptr<juce::XmlElement> createXml() const;

    static constexpr const char* emptyListHint = "Click + to add a new segment to the list.";

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    ExpressionDesignerToolItem& appendItem();

    ExpressionDesignerToolEditorComponent& owner;
    std::vector<std::unique_ptr<ExpressionDesignerToolItem>> items;
    juce::Typeface::Ptr typeface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExpressionDesignerToolListPanel)
};
