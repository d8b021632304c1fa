/*
 * Draws the strip and runs its button: a click opens a menu whose result either adds an empty
 * panel or opens a file chooser that ends in loadPanelFile. The strip stores no pointer to its
 * RackView; each of these steps finds it again by casting the parent, because menu and chooser
 * finish later, when the strip may have moved or gone.
 */
#include "widgets/AddRackUnitPanel.h"

#include "base/XmlFileReader.h"
#include "ui/PanelFileChoosers.h"
#include "widgets/ExtensionPanelSource.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"

namespace
{
    /** A white triangle pointing down. */
    std::unique_ptr<juce::Drawable> makeArrow()
    {
        const char* svgText = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\">"
                              "<path d=\"M6.846 3.905 L6.846 28.267 L27.231 16.085 Z\" fill=\"#ffffff\" stroke=\"#ffffff\" stroke-width=\"1\"/>"
                              "</svg>";
        auto svg = parseXmlText (svgText);

        if (svg == nullptr)
            return nullptr;

        auto drawable = juce::Drawable::createFromSVG (*svg);

        // The path points right; a quarter turn about the middle of the 32 by 32 view box brings
        // its tip from (27.2, 16.1) to about (15.9, 27.2).
        if (drawable != nullptr)
            drawable->setTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi, 16.0f, 16.0f));

        return drawable;
    }

    // Lies outside the 1 to 13 that addPanelOfSize accepts, so it cannot be mistaken for a size.
    constexpr int loadPanelItem = 100;
}

AddRackUnitPanel::AddRackUnitPanel()
{
    button.setTooltip ("Add a new panel for widgets");
    button.setButtonText ("New panel");
    button.setImage (makeArrow().release());
    button.addListener (this);
    addAndMakeVisible (button);
    setSize (600, 400);
}

AddRackUnitPanel::~AddRackUnitPanel()
{
    button.removeListener (this);
}

void AddRackUnitPanel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (stripColour));
    g.fillRect (60, 4, getWidth() - 118, 30);
}

void AddRackUnitPanel::resized()
{
    button.setBounds (getWidth() / 2 - 49, 7, 98, 24);
}

void AddRackUnitPanel::buttonClicked (juce::Button* clicked)
{
    if (clicked != &button || dynamic_cast<RackView*> (getParentComponent()) == nullptr)
        return;

    juce::PopupMenu menu;
    menu.addItem (10, "New 1U panel");
    menu.addItem (11, "New 2U panel");
    menu.addItem (12, "New 3U panel");
    menu.addItem (13, "New 4U panel");
    menu.addItem (loadPanelItem, "Load panel...");
    ExtensionPanelSource::addExtensionsMenu (menu, *dynamic_cast<RackView*> (getParentComponent()));

    // The menu returns at once and answers later; the safe pointer turns null if the strip is
    // deleted meanwhile. The chooser's callback needs the same check again.
    juce::Component::SafePointer<AddRackUnitPanel> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button), [self] (int result)
    {
        if (self == nullptr)
            return;

        if (result == loadPanelItem)
            loadPanelFileWithChooser ("Load panel", [self] (const juce::File& file)
            {
                return self != nullptr ? self->loadPanelFile (file) : juce::Result::fail ("The panel view is gone");
            });
        else
            self->addPanelOfSize (result);
    });
}

void AddRackUnitPanel::addPanelOfSize (int result)
{
    // A menu closed without a choice reports 0, which this range turns away.
    if (auto* view = dynamic_cast<RackView*> (getParentComponent()); view != nullptr && result >= 1 && result <= 13)
        view->addPanel (result, 12);
}

juce::Result AddRackUnitPanel::loadPanelFile (const juce::File& file)
{
    auto* view = dynamic_cast<RackView*> (getParentComponent());

    if (view == nullptr)
        return juce::Result::fail ("Not a valid KV Panel file");

    // The panel must exist before a document can be loaded into it, so the failure path below has
    // to remove it again.
    auto* panel = view->addPanel (10, 0);
    const auto result = panel->loadDocument (file);

    if (result.failed())
    {
        view->removePanel (panel);
        return result;
    }

    panel->repaint();
    panel->setEditMode (true);
    // Sizes the panel from the code it holds after loading; the view comes last, so its height is
    // asked for once the panel has its size.
    panel->setSizeInUnits (panel->getSizeCode());
    view->setSize (view->getWidth(), view->computeContentHeight (true));
    return result;
}
