#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ExpressionDesignerToolListPanel;
class KVVisualScaleEditor;

/**
    The curve designer, the content of the modal "Curve Designer" dialog that a scale
    editor's "EXP" button opens: a header, "Add New Point", the error line, "Cancel" and
    "Save" above the scrolled list of points. Every change of a point computes the scale
    editor's curve at once; "Save" hands the point list to the scale editor and ends the
    dialog with 1, "Cancel" ends it with 0 (the caller restores the curve).

    Threads: message thread.
*/
class ExpressionDesignerToolEditorComponent : public juce::Component,
                                              private juce::Button::Listener
{
public:
    explicit ExpressionDesignerToolEditorComponent (KVVisualScaleEditor& scaleEditor);
    ~ExpressionDesignerToolEditorComponent() override;

    static constexpr int initialWidth = 620, initialHeight = 450;
    static constexpr int headerWidth = 465, headerHeight = 40;

    KVVisualScaleEditor& getScaleEditor() const noexcept        { return scaleEditor; }
    ExpressionDesignerToolListPanel& getListPanel() const noexcept   { return *listPanel; }

    /** Shows the text in the error line ("labelErrorMessage"). */
    void showMessage (const juce::String& text);
    juce::String getMessage() const   { return errorLabel.getText(); }

    /** A child by its component name ("btnNewSegment", "btnClose", ...), or null. */
    juce::Component* findControl (const juce::String& name) const;

    /** The scale editor's "EXP" button: runs the modal "Curve Designer" on the curve.
        The curve follows every change in the designer; "Save" keeps it with the new
        point list; Cancel, Escape and the close button restore the curve from the
        stored form taken when the dialog opened (colour and point list included).
        Returns the dialog's result (1 saved, 0 cancelled). */
    static int openCurveDesigner (KVVisualScaleEditor& scaleEditor);

    /** The header picture drawn into the program. */
    static juce::Image makeHeaderPicture();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void endDialog (int result);

    KVVisualScaleEditor& scaleEditor;
    juce::Image background, header;
    juce::Component headerArea { "pnlHeader" };
    juce::TextButton newSegmentButton { "btnNewSegment" }, cancelButton { "btnCancel" }, saveButton { "btnClose" };
    juce::Label errorLabel { "labelErrorMessage" };
    juce::Viewport viewport { "vpParameters" };
    std::unique_ptr<ExpressionDesignerToolListPanel> listPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExpressionDesignerToolEditorComponent)
};
