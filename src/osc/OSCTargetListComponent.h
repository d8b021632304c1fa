#pragma once

#include "ui/IPAddressLabelWithDialpad.h"
#include "ui/IntLabelWithDialpad.h"

#include <array>
#include <memory>

class OSCTargetManager;

/**
    The content of the "OSC Target List" dialog: one row per target slot (name, IP
    address, port) with OK and Cancel. The edits live in the fields until OK, which
    refuses duplicate names (two name fields whose trimmed texts are equal and not
    empty, compared exactly), otherwise writes every slot into the manager, stores the
    list in the options file under "OSC_TARGET_DEFINITION_LIST", saves it and closes
    the dialog with 1. Cancel closes it with 0 and changes nothing.

    Duplicates are marked while typing: the first pair found (rows in order) turns red
    with the tooltip "Duplicate target not allowed"; every other name field is grey.

    Threads: message thread.
*/
class OSCTargetListComponent : public juce::Component,
                               public juce::Button::Listener
{
public:
    static constexpr int okResult = 1, cancelResult = 0;
    static constexpr juce::uint32 normalNameColour = 0xff555555, duplicateNameColour = 0xffff0000;

    explicit OSCTargetListComponent (OSCTargetManager& targets);
    ~OSCTargetListComponent() override;

    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;

    /** Marks the first pair of equal names (trimmed, not empty) in red; true when one
        was found. */
    bool checkDuplicateTargetNames();

    /** OK: refuses duplicates with a warning box (false), otherwise stores the fields
        in the manager and the options (true). Does not close the dialog. */
    bool storeFields();

    static constexpr int numRows = 5;

    std::unique_ptr<juce::Label> headerName, headerAddress, headerPort;
    std::array<std::unique_ptr<juce::TextEditor>, numRows> nameFields;
    std::array<std::unique_ptr<KVTouchKeypad::IPAddressLabelWithDialpad>, numRows> addressFields;
    std::array<std::unique_ptr<KVTouchKeypad::IntLabelWithDialpad>, numRows> portFields;
    std::unique_ptr<juce::TextButton> btnOk, btnCancel;

private:
    void fillFields();
    void finish (int result);

    OSCTargetManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCTargetListComponent)
};

/** Shows the "OSC Target List" dialog modally (answered through DialogService when a
    handler or KV_DIALOG_ANSWER is set: fields "Name 1", "IP Address 1", "Port 1" ... in
    row order, buttons OK and Cancel). True when the targets were stored. Nothing is
    shown while another modal dialog blocks the interface, unless the request comes
    from inside the modal window itself (fromModalWindow: the Options window's "Manage
    OSC Targets..." button), whose dialog then stacks on it. */
bool showOSCTargetListDialog (OSCTargetManager& targets, bool fromModalWindow = false);
