/*
 * Runs the modal dialog in which a scale editor's curve is shaped point by point.
 * openCurveDesigner backs up the editor, shows this component and puts the backup back unless the
 * result is 1. The constructor lays out the fixed controls, then creates the list panel and loads
 * the stored points into it. Button clicks meet in buttonClicked: one adds a row, the other two
 * leave through endDialog, and only Save first writes the point list back.
 */
#include "widgets/ExpressionDesignerToolEditorComponent.h"

#include "ui/EmbeddedFonts.h"
#include "ui/KVModalDialogWindow.h"
#include "ui/VantorLookAndFeel.h"
#include "widgets/ExpressionDesignerToolListPanel.h"
#include "widgets/KVVisualScaleEditor.h"

ExpressionDesignerToolEditorComponent::ExpressionDesignerToolEditorComponent (KVVisualScaleEditor& editor)
    : scaleEditor (editor), header (makeHeaderPicture())
{
    // Under another look and feel the background stays an invalid image, and paint fills with the
    // window colour instead.
    if (auto* look = dynamic_cast<VantorLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()))
        background = look->getBackgroundImage();

    headerArea.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (headerArea);

    newSegmentButton.setButtonText ("Add New Point");
    newSegmentButton.setTooltip ("Add a new point to the curve");
    cancelButton.setButtonText ("Cancel");
    cancelButton.setTooltip ("Close without saving");
    saveButton.setButtonText ("Save");
    saveButton.setTooltip ("Save and close this dialog");

    for (auto* b : { &newSegmentButton, &cancelButton, &saveButton })
    {
        b->addListener (this);
        addAndMakeVisible (b);
    }

    errorLabel.setFont (juce::Font (15.0f));
    errorLabel.setColour (juce::Label::textColourId, juce::Colour (0xffff0000));
    errorLabel.setJustificationType (juce::Justification::centredLeft);
    errorLabel.setEditable (false, false, false);
    addAndMakeVisible (errorLabel);

    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    // Calls resized while listPanel is still null, which is why resized checks the pointer. The
    // panel needs the explicit resized call further down, since setting the same size again would
    // not trigger one.
    setSize (initialWidth, initialHeight);

    listPanel = std::make_unique<ExpressionDesignerToolListPanel> (*this);
    viewport.setViewedComponent (listPanel.get(), false);
    resized();

    const auto stored = std::make_unique<juce::XmlElement> (scaleEditor.getUserCurvePointList());
    listPanel->loadFromXml (*stored);
}

ExpressionDesignerToolEditorComponent::~ExpressionDesignerToolEditorComponent()
{
    // Detaches the panel first, so the viewport has let go of it before it is destroyed.
    viewport.setViewedComponent (nullptr, false);
    listPanel.reset();
}

void ExpressionDesignerToolEditorComponent::showMessage (const juce::String& text)
{
    errorLabel.setText (text, juce::dontSendNotification);
}

juce::Component* ExpressionDesignerToolEditorComponent::findControl (const juce::String& name) const
{
    for (auto* child : getChildren())
        if (child->getName() == name)
            return child;

    return nullptr;
}

int ExpressionDesignerToolEditorComponent::openCurveDesigner (KVVisualScaleEditor& scaleEditor)
{
    // Taken before the designer exists, because edits in the dialog change the live curve at once.
    const auto backup = scaleEditor.createXml();
    // Becomes null if the scale editor is deleted while the dialog runs; the restore is then
    // skipped.
    juce::Component::SafePointer<KVVisualScaleEditor> editor (&scaleEditor);
    int result = 0;

    {
        // The inner block destroys the designer, and with it the list panel, before the editor is
        // restored.
        ExpressionDesignerToolEditorComponent designer (scaleEditor);
        result = KVModalDialogWindow::runModally (designer, "Curve Designer", &scaleEditor, 0);
    }

    if (editor != nullptr && result != 1)
        editor->restoreFromXml (*backup, true);

    return result;
}

juce::Image ExpressionDesignerToolEditorComponent::makeHeaderPicture()
{
    juce::Image picture (juce::Image::ARGB, headerWidth, headerHeight, true);
    juce::Graphics g (picture);

    // A small rising curve through three dots, then the title.
    juce::Path curve;
    curve.startNewSubPath (4.0f, 34.0f);
    curve.cubicTo (14.0f, 33.0f, 20.0f, 8.0f, 36.0f, 6.0f);
    g.setColour (juce::Colour (0xff4682b4));
    g.strokePath (curve, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colour (0xffd2691e));

    for (auto p : { juce::Point<float> (4.0f, 34.0f), juce::Point<float> (21.0f, 19.0f), juce::Point<float> (36.0f, 6.0f) })
        g.fillEllipse (p.x - 3.0f, p.y - 3.0f, 6.0f, 6.0f);

    g.setColour (juce::Colour (0xfff5f5f5));
    g.setFont (EmbeddedFonts::sans (24.0f, true));
    g.drawText ("CURVE DESIGNER", 48, 0, 260, headerHeight, juce::Justification::centredLeft);
    g.setColour (juce::Colour (0xff9a9aa8));
    g.setFont (EmbeddedFonts::sans (13.0f));
    g.drawText ("points, lines and expressions", 262, 0, headerWidth - 262, headerHeight, juce::Justification::centredLeft);
    return picture;
}

void ExpressionDesignerToolEditorComponent::paint (juce::Graphics& g)
{
    if (background.isValid())
    {
        g.setTiledImageFill (background, 0, 0, 1.0f);
        g.fillAll();
    }
    else
    {
        g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
    }

    g.setColour (juce::Colour (0xffc5c3cf));
    g.fillRect (0, 46, getWidth(), 1);
    g.fillRect (0, 87, getWidth(), 1);

    // The picture may shrink but never grows: at the initial width the 465 by 40 image fits the
    // 620 by 40 area and keeps its own size.
    g.drawImageWithin (header, headerArea.getX(), headerArea.getY(), headerArea.getWidth(), headerArea.getHeight(),
                       juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid | juce::RectanglePlacement::onlyReduceInSize);
}

void ExpressionDesignerToolEditorComponent::resized()
{
    // The two right-hand buttons keep their distance from the right edge and the error line takes
    // what is left: at w = 620 it spans 152 to 444, Cancel 464 to 534 and Save 542 to 612.
    const int w = getWidth(), h = getHeight();
    headerArea.setBounds (0, 4, w, 40);
    newSegmentButton.setBounds (6, 54, 128, 24);
    errorLabel.setBounds (152, 53, w - 328, 24);
    cancelButton.setBounds (w - 156, 54, 70, 24);
    saveButton.setBounds (w - 78, 54, 70, 24);
    viewport.setBounds (0, 88, w, h - 88);

    if (listPanel != nullptr)
        listPanel->updateSize();
}

void ExpressionDesignerToolEditorComponent::endDialog (int result)
{
    // The result has to reach the component that is running modally: the enclosing dialog window
    // if there is one, otherwise this component.
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (result);
    else
        exitModalState (result);
}

void ExpressionDesignerToolEditorComponent::buttonClicked (juce::Button* button)
{
    if (button == &newSegmentButton)
    {
        listPanel->addNewItem();
    }
    else if (button == &saveButton)
    {
        // Belongs together with result 1; with any other result openCurveDesigner would restore
        // the backup over the list just stored.
        scaleEditor.setUserCurvePointList (*listPanel->createXml());
        endDialog (1);
    }
    else if (button == &cancelButton)
    {
        endDialog (0);
    }
}
