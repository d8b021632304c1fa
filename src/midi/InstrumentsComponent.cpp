/*
 * Lets the user pick a bank and patch from an instrument definition file and writes the choice
 * into a MIDI Out block. setBlock has to come before rememberBlockSettings, which takes the
 * snapshot for Cancel and loads the block's file. Loading fills the bank box, whose change leads
 * through chooseBank and the list's selection to highlightPatch. That stores the highlighted patch
 * in the list model and, with "Send On Select" on, sends it too. confirm copies the stored patch
 * to the block, cancel writes the snapshot back, and both close the dialog.
 */
#include "midi/InstrumentsComponent.h"

#include "midi/MIDIMessageSender.h"
#include "midi/MIDIMessageSenderEditorComponent.h"
#include "ui/ButtonSetUp.h"
#include "ui/MessageBoxes.h"
#include "ui/ProgramAndTargetQuestions.h"

InstrumentsComponent::InstrumentsComponent (MIDIMessageSenderEditorComponent* editorPanel) : panel (editorPanel)
{
    cbInstrumentBanks.setName ("cbInstrumentBanks");
    cbInstrumentBanks.setEditableText (false);
    cbInstrumentBanks.setJustificationType (juce::Justification::centredLeft);
    cbInstrumentBanks.setTextWhenNoChoicesAvailable ("(no choices)");
    cbInstrumentBanks.setTextWhenNothingSelected ({});
    cbInstrumentBanks.setTooltip ("Select an instrument bank");
    cbInstrumentBanks.addListener (this);
    addAndMakeVisible (cbInstrumentBanks);

    lbPatchList.setName ("lbPatchList");
    lbPatchList.setModel (&patches);
    lbPatchList.setOutlineThickness (1);
    lbPatchList.setColour (juce::ListBox::outlineColourId, juce::Colour (0xff555555));
    addAndMakeVisible (lbPatchList);

    auto button = [this] (juce::Button& b, const juce::String& name, const juce::String& text, const juce::String& tooltip)
    {
        ButtonSetUp::show (*this, b, name, text, tooltip, this);
    };
    button (btnLoadInstrumentDefinitionFile, "btnLoadInstrumentDefinitionFile", "Load...", "Select an instrument definition file");
    button (cbSendWhileScrolling, "cbSendWhileScrolling", "Send On Select", "Send PC messages automatically as patches are highlighted");
    button (btnOk, "btnOk", "OK", "Use the new bank and PC settings");
    button (btnCancel, "btnCancel", "Cancel", "Revert back to the existing bank and PC settings");

    constrainer.setMinimumSize (340, 320);
    setSize (400, 600);
}

InstrumentsComponent::~InstrumentsComponent()
{
    // The model is a member of this component, so the list lets go of it before the members are
    // destroyed.
    lbPatchList.setModel (nullptr);
}

void InstrumentsComponent::setBlock (MIDIMessageSender* b)
{
    block = b;
}

void InstrumentsComponent::rememberBlockSettings()
{
    if (block == nullptr)
        return;

    // The values follow the field order of Remembered; two integers swapped here would still
    // compile. The copy comes before the load below because loadInstrumentFile writes the block's
    // file name.
    remembered = { block->pcToSend, block->bankMSB, block->bankLSB, block->sendBank, block->sendPC,
                   block->instrumentPatchName, block->instrumentFileName };

    const auto file = remembered.instrumentFileName.trim();
    if (file.isNotEmpty() && ! loadInstrumentFile (file))
        showWarningBox ("File not found", "The previously used instrument file, " + remembered.instrumentFileName + ", was not found", true);
}

bool InstrumentsComponent::loadInstrumentFile (const juce::String& path)
{
    // The absolute path test comes before a juce::File is made from the text, since File expects a
    // full path.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        return false;

    if (! patchBanks.loadFile (juce::File (path)))
        return false;

    // The shown bank points into the banks that were just reloaded, so it is dropped before the
    // list asks for its rows again.
    patches.bank = nullptr;
    cbInstrumentBanks.clear (juce::dontSendNotification);
    const auto& banks = patchBanks.getBanks();
    // Banks "A", "" and "C" get the ids 1 and 3, with no entry for the second.
    for (int i = 0; i < banks.size(); ++i)
        if (banks[i]->name.isNotEmpty())
            cbInstrumentBanks.addItem (banks[i]->name, i + 1);

    // The notification is asynchronous: chooseBank runs from the message loop after this method
    // has returned, and until then no bank is shown.
    if (cbInstrumentBanks.getNumItems() > 0)
        cbInstrumentBanks.setSelectedItemIndex (0, juce::sendNotificationAsync);
    lbPatchList.updateContent();

    // The block takes the new file at once, not at OK; cancel puts the old name back.
    if (block != nullptr)
        block->instrumentFileName = path;
    return true;
}

void InstrumentsComponent::chooseInstrumentFile()
{
    juce::String chosen;
    if (browseForFileToOpen ("Load Instrument Definition", {}, "*.ins", chosen))
        loadInstrumentFile (chosen);
}

void InstrumentsComponent::chooseBank (int itemId)
{
    const auto& banks = patchBanks.getBanks();
    // Id 3 shows banks[2]. Id 0, nothing selected, gives -1 and so no bank, which leaves the list
    // empty.
    patches.bank = juce::isPositiveAndBelow (itemId - 1, banks.size()) ? banks[itemId - 1] : nullptr;
    lbPatchList.updateContent();
    // The selection comes back through selectedRowsChanged to highlightPatch, so with "Send On
    // Select" on, choosing a bank can send its first patch.
    lbPatchList.selectRow (0);
    lbPatchList.repaint();
}

void InstrumentsComponent::highlightPatch (int row)
{
    const auto* bank = patches.bank;
    // The row is -1 when the selection is cleared; the patch stored last then stays the one OK
    // uses.
    if (bank == nullptr || ! juce::isPositiveAndBelow (row, bank->patches.size()))
        return;

    const auto& patch = bank->patches.getReference (row);

    if (cbSendWhileScrolling.getToggleState() && block != nullptr)
    {
        // A bank without a bank select leaves the block's MSB and LSB as they were and just turns
        // their sending off.
        if (bank->hasBankSelect)
        {
            block->bankMSB = bank->bankMSB;
            block->bankLSB = bank->bankLSB;
            block->sendBank = true;
        }
        else
        {
            block->sendBank = false;
        }
        block->pcToSend = patch.first;
        block->sendPC = true;
        // The call takes no arguments, so the bank and program have to be in the block before it.
        block->sendProgramAndBankSelect();
        block->instrumentPatchName = patch.second;
        refreshPanel();
    }

    // Stored whether or not the patch was sent, because confirm reads these fields and not the
    // list's selection.
    patches.selectedBankMSB = bank->bankMSB;
    patches.selectedBankLSB = bank->bankLSB;
    patches.selectedHasBankSelect = bank->hasBankSelect;
    patches.selectedProgram = patch.first;
    patches.selectedPatchName = patch.second;
}

void InstrumentsComponent::confirm()
{
    // A program of -1 means no patch has been highlighted; OK then closes the dialog and leaves
    // the block alone.
    if (block != nullptr && patches.selectedProgram != -1)
    {
        block->bankMSB = patches.selectedBankMSB;
        block->bankLSB = patches.selectedBankLSB;
        block->sendBank = patches.selectedHasBankSelect;
        block->pcToSend = patches.selectedProgram;
        block->sendPC = true;
        block->instrumentPatchName = patches.selectedPatchName;
        refreshPanel();
    }
    closeDialog (1);
}

void InstrumentsComponent::cancel()
{
    if (block != nullptr)
    {
        // Also undoes what "Send On Select" and a newly loaded file have already written to the
        // block.
        block->pcToSend = remembered.pcToSend;
        block->bankMSB = remembered.bankMSB;
        block->bankLSB = remembered.bankLSB;
        block->sendBank = remembered.sendBank;
        block->sendPC = remembered.sendPC;
        block->instrumentPatchName = remembered.instrumentPatchName;
        block->instrumentFileName = remembered.instrumentFileName;
        refreshPanel();
    }
    closeDialog (0);
}

void InstrumentsComponent::refreshPanel()
{
    if (panel != nullptr)
        panel->refreshFromBlock();
}

void InstrumentsComponent::closeDialog (int result)
{
    // The modal result is 1 for OK and 0 for Cancel. Outside a DialogWindow nothing is closed.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
}

void InstrumentsComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &cbInstrumentBanks)
        chooseBank (cbInstrumentBanks.getSelectedId());
}

void InstrumentsComponent::buttonClicked (juce::Button* b)
{
    if (b == &btnLoadInstrumentDefinitionFile)
        chooseInstrumentFile();
    else if (b == &btnOk)
        confirm();
    else if (b == &btnCancel)
        cancel();
}

void InstrumentsComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void InstrumentsComponent::resized()
{
    auto bounds = getBounds();
    // May enlarge the component to the 340 x 320 minimum, so width and height are read after it.
    constrainer.checkComponentBounds (this);
    const int w = getWidth(), h = getHeight();
    juce::ignoreUnused (bounds);

    cbInstrumentBanks.setBounds (6, 4, w - 12, 24);
    // At a height of 600 the list is 529 high and ends at 561, 8 above the buttons at 569.
    lbPatchList.setBounds (6, 32, w - 12, h - 71);
    btnLoadInstrumentDefinitionFile.setBounds (8, h - 31, 64, 24);
    cbSendWhileScrolling.setBounds (72, h - 31, 128, 24);
    btnCancel.setBounds (w - 136, h - 31, 64, 24);
    btnOk.setBounds (w - 68, h - 31, 62, 24);
}

//==============================================================================
int InstrumentsComponent::Patches::getNumRows()
{
    return bank != nullptr ? bank->patches.size() : 0;
}

void InstrumentsComponent::Patches::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A ListBox may ask for rows beyond the last one to fill its visible area; those stay
    // unpainted.
    if (bank == nullptr || ! juce::isPositiveAndBelow (row, bank->patches.size()))
        return;

    auto& lf = owner.getLookAndFeel();
    if (selected)
    {
        const auto highlight = lf.findColour (juce::TextEditor::highlightColourId);
        g.fillAll (highlight.withMultipliedAlpha (0.3f));
    }

    const auto text = lf.findColour (juce::ListBox::textColourId);
    g.setColour (selected ? text : text.withMultipliedAlpha (0.6f));
    g.setFont ((float) height * 0.7f);
    g.drawText (bank->patches.getReference (row).second, 4, 0, width - 8, height, juce::Justification::centredLeft, true);
}

void InstrumentsComponent::Patches::selectedRowsChanged (int lastRowSelected)
{
    owner.highlightPatch (lastRowSelected);
}
