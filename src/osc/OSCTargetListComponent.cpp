/*
 * Edits the five OSC targets in a grid of fields that is loaded once from the OSCTargetManager and
 * written back only on OK. The constructor builds the rows and fills them last; every later step
 * works on the field texts, not on the manager. OK runs the duplicate check, then copies all rows
 * into the manager, then saves the options, and only then closes the window.
 * showOSCTargetListDialog either shows the component modally or puts a prepared answer into the
 * same fields, and both ways store through storeFields.
 */
#include "osc/OSCTargetListComponent.h"

#include "osc/OSCTargetManager.h"
#include "ui/KVModalDialogWindow.h"
#include "ui/UIToolkitServices.h"

#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/OptionKeys.h"

namespace
{
const char* const windowTitle = "OSC Target List";
// Kept untranslated and passed through TRANS where it is shown, so the language in use at that
// moment decides.
const char* const duplicateTooltip = "Duplicate target not allowed";

juce::Font fieldFont()   { return juce::Font (15.0f).withTypefaceStyle ("Regular"); }

// The untranslated text becomes the component name and the translated one the visible text, so the
// name stays the same in every language.
std::unique_ptr<juce::Label> makeHeader (const juce::String& text, juce::Rectangle<int> bounds)
{
    auto label = std::make_unique<juce::Label> (text, TRANS (text));
    label->setFont (fieldFont());
    label->setJustificationType (juce::Justification::centredLeft);
    label->setEditable (false, false, false);
    label->setBounds (bounds);
    return label;
}

// Rows are 32 pixels apart: row 0 starts at 48 and row 4 at 176, so the last 24-pixel field ends
// at 200, above the buttons at 216.
int rowY (int row)   { return 48 + 32 * row; }

// Rows count from 0 but labels from 1: row 0 gives "Name 1".
juce::String fieldLabel (const char* kind, int row)   { return juce::String (kind) + " " + juce::String (row + 1); }

/** Writes the list into the options file and saves it. */
void storeInOptions (const OSCTargetManager& targets)
{
    const auto xml = targets.createXml();

    // Without an AppProperties instance nothing is saved, and the change lives only in the
    // manager.
    if (auto* properties = AppProperties::getInstanceIfCreated())
    {
        properties->getPropertiesFile()->setValue (OptionKeys::OSC_TARGET_DEFINITION_LIST, xml.get());
        properties->saveSettingsIfNeeded();
    }
}
} // namespace

OSCTargetListComponent::OSCTargetListComponent (OSCTargetManager& targets) : manager (targets)
{
    headerName = makeHeader ("OSC Target Name", { 16, 8, 148, 20 });
    headerAddress = makeHeader ("IP Address", { 184, 8, 88, 20 });
    headerPort = makeHeader ("Port", { 320, 8, 48, 20 });

    for (auto* header : { headerName.get(), headerAddress.get(), headerPort.get() })
        addAndMakeVisible (*header);

    for (int row = 0; row < numRows; ++row)
    {
        auto& name = nameFields[(size_t) row];
        name = std::make_unique<juce::TextEditor> ("name" + juce::String (row + 1));
        name->setMultiLine (false);
        name->setReadOnly (false);
        name->setFont (fieldFont());
        name->setJustification (juce::Justification::centredLeft);
        name->setColour (juce::TextEditor::backgroundColourId, juce::Colour (normalNameColour));
        // The callback captures this and walks all name fields, which is why the destructor clears
        // it.
        name->onTextChange = [this] { checkDuplicateTargetNames(); };
        addAndMakeVisible (*name);
        name->setBounds (16, rowY (row), 160, 24);

        auto& address = addressFields[(size_t) row];
        address = std::make_unique<KVTouchKeypad::IPAddressLabelWithDialpad> ("address" + juce::String (row + 1), "255.255.255.255");
        address->setTooltip (TRANS ("Set this to the IP address of the remote device"));
        address->setBounds (184, rowY (row), 128, 24);

        auto& port = portFields[(size_t) row];
        // The default ports 9001 to 9005 are only starting texts; fillFields replaces them with
        // the ports of the slots before the constructor ends.
        port = std::make_unique<KVTouchKeypad::IntLabelWithDialpad> ("port" + juce::String (row + 1), juce::String (9001 + row));
        port->setRange (1, 65535, "-1234567890.:");
        port->setTooltip (TRANS ("Set this to the listening port of the remote device"));
        port->setBounds (320, rowY (row), 56, 24);

        // The casts give both keypad labels one common type, which the initialiser list needs.
        for (juce::Label* value : { (juce::Label*) address.get(), (juce::Label*) port.get() })
        {
            value->setFont (fieldFont());
            value->setJustificationType (juce::Justification::centredLeft);
            // The last argument keeps a typed text when the label loses focus, so an edit still
            // open when the user clicks elsewhere is not discarded.
            value->setEditable (true, true, false);
            addAndMakeVisible (*value);
        }
    }

    auto makeButton = [this] (const juce::String& text, juce::Rectangle<int> bounds)
    {
        auto button = std::make_unique<juce::TextButton> (text);
        button->setButtonText (TRANS (text));
        button->addListener (this);
        addAndMakeVisible (*button);
        button->setBounds (bounds);
        return button;
    };

    btnCancel = makeButton ("Cancel", { 176, 216, 88, 24 });
    btnOk = makeButton ("OK", { 272, 216, 88, 24 });

    setSize (380, 260);
    // Must come after the loop, since it writes into every field of every row.
    fillFields();
}

OSCTargetListComponent::~OSCTargetListComponent()
{
    // The fields are members and are destroyed after this body; without the reset a late text
    // change could call into a component that is already going away.
    for (auto& name : nameFields)
        name->onTextChange = nullptr;
}

void OSCTargetListComponent::fillFields()
{
    for (int row = 0; row < numRows; ++row)
    {
        const auto& slot = manager.getTarget (row);
        // For a TextEditor this constant converts to false, so filling the fields does not set off
        // the duplicate check.
        nameFields[(size_t) row]->setText (slot.name.trim(), juce::dontSendNotification);
        addressFields[(size_t) row]->setText (slot.address, juce::dontSendNotification);
        portFields[(size_t) row]->setText (juce::String (slot.port), juce::dontSendNotification);
    }
}

void OSCTargetListComponent::paint (juce::Graphics& g)
{
    // A thin line between the headers, which end at 28, and the first row at 48.
    g.setColour (juce::Colour (0x27ffffff));
    g.fillRect (5, 32, 491, 1);
}

bool OSCTargetListComponent::checkDuplicateTargetNames()
{
    // All marks are cleared first, so a pair that the last edit resolved turns grey again.
    for (auto& name : nameFields)
    {
        name->setColour (juce::TextEditor::backgroundColourId, juce::Colour (normalNameColour));
        name->setTooltip ({});
    }

    bool found = false;

    // Both loops stop at the first pair. With the names A, B, A, B the fields of rows 0 and 2 turn
    // red; the two Bs are marked only after the As differ.
    for (int a = 0; a < numRows && ! found; ++a)
    {
        const auto first = nameFields[(size_t) a]->getText().trim();

        // Empty names mark unused slots, so any number of them may be equal.
        if (first.isEmpty())
            continue;

        for (int b = a + 1; b < numRows && ! found; ++b)
        {
            if (nameFields[(size_t) b]->getText().trim() != first)
                continue;

            for (auto* name : { nameFields[(size_t) a].get(), nameFields[(size_t) b].get() })
            {
                name->setColour (juce::TextEditor::backgroundColourId, juce::Colour (duplicateNameColour));
                name->setTooltip (TRANS (duplicateTooltip));
            }

            found = true;
        }
    }

    repaint();
    return found;
}

bool OSCTargetListComponent::storeFields()
{
    // Checked before the first setTarget, so a refused list leaves the manager and the options
    // untouched.
    if (checkDuplicateTargetNames())
    {
        DialogService::showMessage (DialogService::Icon::warning, TRANS ("Duplicate targets"),
                                    TRANS ("Multiple targets with the same name are not allowed."));
        return false;
    }

    for (int row = 0; row < numRows; ++row)
    {
        OSCTargetManager::Target slot;
        slot.name = nameFields[(size_t) row]->getText().trim();
        slot.address = getLabelText (addressFields[(size_t) row].get());   // what the keypad holds when it is open
        // Text that does not start with a number becomes port 0.
        slot.port = getLabelText (portFields[(size_t) row].get()).getIntValue();
        manager.setTarget (row, slot);
    }

    // Every user looks its target up by name when it sends, so storing is all a change needs.
    storeInOptions (manager);
    return true;
}

void OSCTargetListComponent::finish (int result)
{
    // The result goes to the enclosing DialogWindow; when there is none, the call does nothing.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
}

void OSCTargetListComponent::buttonClicked (juce::Button* button)
{
    if (button == btnOk.get())
    {
        // A refused list leaves the window open with the edits in place, so the user can correct
        // the names.
        if (storeFields())
            finish (okResult);
    }
    else if (button == btnCancel.get())
    {
        finish (cancelResult);
    }
}

bool showOSCTargetListDialog (OSCTargetManager& targets, bool fromModalWindow)
{
    // The hook may be unset, so it is tested before it is called. With fromModalWindow it is not
    // asked at all, because the calling window itself would count as the blocking one.
    if (auto& blocking = UIToolkitServices::get().isBlockingModalComponentActive; ! fromModalWindow && blocking && blocking())
        return false;

    // Built before it is known whether a screen is needed, because its fields supply the request's
    // starting texts and also take the answer.
    OSCTargetListComponent dialog (targets);

    DialogService::Request request (DialogService::Icon::none, windowTitle, {}, { "OK", "Cancel" });

    // Three fields per row in the order name, address, port. The reading loop below relies on it:
    // the port of row 2 is field 2 * 3 + 2 = 8.
    for (int row = 0; row < OSCTargetListComponent::numRows; ++row)
    {
        request.fields.push_back (DialogService::Field::makeText (fieldLabel ("Name", row), dialog.nameFields[(size_t) row]->getText()));
        request.fields.push_back (DialogService::Field::makeText (fieldLabel ("IP Address", row), dialog.addressFields[(size_t) row]->getText()));
        request.fields.push_back (DialogService::Field::makeText (fieldLabel ("Port", row), dialog.portFields[(size_t) row]->getText()));
    }

    if (auto answer = DialogService::answerWithoutScreen (request))
    {
        // The answer's edits as a user would type them, row by row.
        for (int row = 0; row < OSCTargetListComponent::numRows; ++row)
        {
            const auto& fields = request.fields;
            const auto base = (size_t) row * 3;

            if (fields[base].text != dialog.nameFields[(size_t) row]->getText())
                dialog.nameFields[(size_t) row]->setText (fields[base].text, true);

            dialog.addressFields[(size_t) row]->setText (fields[base + 1].text, juce::dontSendNotification);
            dialog.portFields[(size_t) row]->setText (fields[base + 2].text, juce::dontSendNotification);
        }

        // Answer 0 is "OK", the first button of the request; any other answer stores nothing.
        // storeFields repeats the duplicate check itself, so the result does not depend on the
        // change callbacks of the name fields.
        return *answer == 0 && dialog.storeFields();
    }

    return KVModalDialogWindow::runModally (dialog, windowTitle, nullptr, OSCTargetListComponent::cancelResult)
               == OSCTargetListComponent::okResult;
}
