/*
 * Runs the dialog that starts a gig and turns its outcome into a template's XML or one of two
 * flags. chooseGigTemplate loads the categories, gets a result either from DialogService without a
 * window or from a NewGigComponent run modally, and then acts on the result code. Inside the
 * component, selecting a category row hands that category to the template list, and a button,
 * double click or Return leads to endDialog with a Result. The lists and the chosen template are
 * plain pointers into the categories array, which therefore has to outlive them.
 */
#include "inspectors/NewGigComponent.h"

#include "base/DialogService.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/NewGigAndLoadErrors.h"
#include "ui/KVModalDialogWindow.h"
#include "ui/UIToolkitServices.h"

// Borrowed, not owned: chooseGigTemplate points it at its local component just for the modal run,
// and dismissOpenDialog reaches the dialog through it.
NewGigComponent* openNewGigComponent = nullptr;

namespace
{
const juce::Colour rowText (0xfff5f5f5);
const juce::Colour separator (0xfff0ffff);

// The gradient is linear and runs from the top left to the bottom right corner of the row, so it
// scales with the row's size.
void paintSelectedRow (juce::Graphics& g, int width, int height)
{
    g.setGradientFill (juce::ColourGradient (juce::Colours::black, 0.0f, 0.0f,
                                             juce::Colour (0xff4682b4).darker (0.4f), (float) width, (float) height, false));
    g.fillAll();
}

void paintRowLine (juce::Graphics& g, int width, int height)
{
    g.setColour (rowText.withAlpha ((juce::uint8) 0x7f));
    g.drawLine (0.0f, (float) height - 1.0f, (float) width, (float) height - 1.0f, 1.0f);
}

void drawPicture (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> area)
{
    // An item without a picture leaves its area blank; the text beside it keeps its place. The
    // placement keeps the picture's proportions.
    if (picture.isValid())
        g.drawImage (picture, area.toFloat(), juce::RectanglePlacement::centred);
}

void styleList (juce::ListBox& list, int rowHeight)
{
    list.setOutlineThickness (0);
    list.setRowHeight (rowHeight);
}
} // namespace

//==============================================================================
NewGigComponent::KVTemplateItemsListBox::KVTemplateItemsListBox()
    : juce::ListBox ("lvItems")
{
    // The list box is its own model, so the rows come from the overrides below.
    setModel (this);
    styleList (*this, rowHeight);
}

NewGigComponent::KVTemplateItemsListBox::~KVTemplateItemsListBox()
{
    // The model base is destroyed before the ListBox base, so the pointer is cleared while both
    // still exist.
    setModel (nullptr);
}

void NewGigComponent::KVTemplateItemsListBox::setCategory (const KVTemplateCategory* shown)
{
    // Stored before updateContent(), which asks getNumRows() for the new category's count.
    category = shown;
    updateContent();

    if (category != nullptr && ! category->items.isEmpty())
        selectRow (0);
    else
        deselectAllRows();

    // Going from one category to another can leave row 0 selected both times; the selection then
    // does not change, so the redraw is asked for here.
    repaint();
}

int NewGigComponent::KVTemplateItemsListBox::getNumRows()
{
    return category != nullptr ? category->items.size() : 0;
}

void NewGigComponent::KVTemplateItemsListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A list box may ask to paint rows past the last one; OwnedArray answers an index out of range
    // with null, and the row stays empty.
    const auto* item = category != nullptr ? category->items[row] : nullptr;
    if (item == nullptr)
        return;

    // With S = 128, M = 12 and T = 24 the title starts at x 140, y 8, the description at x 144, y
    // 36 with 92 pixels of height, and the picture fills 116 by 112 pixels from (14, 12), ending
    // above the row line.
    constexpr int S = imageSize, M = margin, T = titleHeight;

    if (selected)
        paintSelectedRow (g, width, height);

    g.setColour (rowText);
    g.setFont (juce::Font (20.0f));
    g.drawText (item->title, M + S, M - 4, width - 2 * M - S, T, juce::Justification::centred, false);

    g.setFont (juce::Font (14.0f));
    // Wraps to at most ten lines; the scale of 1.0 keeps the letters from being squeezed to fit.
    g.drawFittedText (item->description, M + S + 4, T + M, width - 2 * M - S, height - M - T,
                      juce::Justification::topLeft, 10, 1.0f);

    drawPicture (g, item->picture, { M + 2, M, S - M, S - M - 4 });
    paintRowLine (g, width, height);
}

void NewGigComponent::KVTemplateItemsListBox::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    selectRow (row);
    repaint();
}

void NewGigComponent::KVTemplateItemsListBox::listBoxItemDoubleClicked (int, const juce::MouseEvent&)
{
    // The row number is not passed on: the template is read later from the selection, through
    // getSelectedTemplate().
    if (auto* owner = findParentComponentOfClass<NewGigComponent>())
        owner->endDialog (useSelection);
}

void NewGigComponent::KVTemplateItemsListBox::returnKeyPressed (int)
{
    if (auto* owner = findParentComponentOfClass<NewGigComponent>())
        owner->endDialog (useSelection);
}

//==============================================================================
NewGigComponent::KVTemplateCategoryListBox::KVTemplateCategoryListBox (const juce::OwnedArray<KVTemplateCategory>& list,
                                                                       KVTemplateItemsListBox& itemsToUpdate)
    : juce::ListBox ("lvCategories"), categories (list), items (itemsToUpdate)
{
    // The template list is only referenced here. NewGigComponent declares lvItems before
    // lvCategories, so it exists when this list is built and is destroyed after it.
    setModel (this);
    styleList (*this, rowHeight);
}

NewGigComponent::KVTemplateCategoryListBox::~KVTemplateCategoryListBox()
{
    setModel (nullptr);
}

int NewGigComponent::KVTemplateCategoryListBox::getNumRows()
{
    return categories.size();
}

void NewGigComponent::KVTemplateCategoryListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto* category = categories[row];
    if (category == nullptr)
        return;

    // With S = 48 and M = 6 the picture is 36 by 36 pixels at (6, 6) and the title starts at x 60.
    constexpr int S = imageSize, M = margin;

    if (selected)
        paintSelectedRow (g, width, height);

    drawPicture (g, category->picture, { M, M, S - 2 * M, S - 2 * M });

    g.setColour (rowText);
    g.setFont (juce::Font (14.0f));
    g.drawText (category->title, 2 * M + S, M, width - 2 * M - S, height - 2 * M, juce::Justification::centredLeft, true);

    paintRowLine (g, width, height);
}

void NewGigComponent::KVTemplateCategoryListBox::selectedRowsChanged (int)
{
    // With nothing selected the row is -1, which fails the range check and empties the template
    // list through a null category.
    const int row = getSelectedRow();
    items.setCategory (juce::isPositiveAndBelow (row, categories.size()) ? categories[row] : nullptr);
    repaint();
}

//==============================================================================
NewGigComponent::NewGigComponent (EngineContext& engineContext, const juce::OwnedArray<KVTemplateCategory>& list)
    : context (engineContext), categories (list), lvCategories (list, lvItems)
{
    // A colour of 0 means the button keeps the colour of the look and feel.
    struct ButtonLook { juce::TextButton& button; const char* text; const char* tip; juce::uint32 colour; };
    const ButtonLook looks[] = {
        { btnSelect, "New Gig From Selection", "Create a new gig based on your selection", 0xff008000 },
        { btnNewEmptyGig, "New Empty Gig", "Create a new gig", 0 },
        { btnOpenExisting, "Open File", "Open an existing gig file", 0xff6a6a00 },
        { btnRecentFile, "Recent Files", "Open a recently used gig file", 0xff3f7f80 },
    };

    addAndMakeVisible (lvItems);

    for (auto& look : looks)
    {
        look.button.setButtonText (look.text);
        look.button.setTooltip (look.tip);
        if (look.colour != 0)
            look.button.setColour (juce::TextButton::buttonColourId, juce::Colour (look.colour));
        look.button.addListener (this);
    }

    addAndMakeVisible (btnSelect);
    addAndMakeVisible (btnNewEmptyGig);
    addAndMakeVisible (btnOpenExisting);
    addAndMakeVisible (lvCategories);
    addAndMakeVisible (btnRecentFile);

    // Fires selectedRowsChanged, which fills lvItems and selects its first template, so the dialog
    // opens with a selection when the first category has templates.
    if (! categories.isEmpty())
        lvCategories.selectRow (0);

    setSize (600, 400);
}

NewGigComponent::~NewGigComponent()
{
    // Compared with this, so destroying some other instance leaves the running dialog's pointer
    // alone.
    if (openNewGigComponent == this)
        openNewGigComponent = nullptr;
}

juce::Button& NewGigComponent::getButton (Result result) noexcept
{
    switch (result)
    {
        // Tells results and buttons apart by the Result value; closed has no button of its own and
        // shares the answer of recentGigLoaded.
        case openFile:          return btnOpenExisting;
        case useSelection:      return btnSelect;
        case emptyGig:          return btnNewEmptyGig;
        case recentGigLoaded:
        case closed:
        default:                return btnRecentFile;
    }
}

const KVTemplateItem* NewGigComponent::getSelectedTemplate() const
{
    const auto* category = lvItems.getCategory();
    const int row = lvItems.getSelectedRow();

    // The row is -1 when nothing is selected. The pointer returned belongs to the categories
    // array, so it stays valid after this component is gone.
    if (category == nullptr || ! juce::isPositiveAndBelow (row, category->items.size()))
        return nullptr;

    return category->items[row];
}

void NewGigComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    // These figures go with those in resized() and have to change together. At height 480 the
    // lists end at y 431, the horizontal line is at 435 and the button strip runs from 435 to 475;
    // the vertical line at x 236 stands in the gap between the lists, 233 to 240.
    g.setColour (separator);
    g.fillRect (236, 4, 1, h - 53);
    g.fillRect (0, h - 45, w, 1);
    g.setColour (juce::Colour (0x42f0ffff));
    g.fillRect (0, h - 45, w, 40);
    g.setColour (juce::Colour (0x10f0ffff));
    g.fillRect (0, 0, 233, h - 49);
}

void NewGigComponent::resized()
{
    const int w = getWidth(), h = getHeight();

    // A size below the minimum is corrected by a nested setSize, which calls resized() again, so
    // this call returns without laying out. The constructor's 600 by 400 becomes 640 by 400, then
    // 640 by 480, and only that last call places the children.
    if (w < minimumWidth)
    {
        setSize (minimumWidth, h);
        return;
    }

    if (h < minimumHeight)
    {
        setSize (w, minimumHeight);
        return;
    }

    lvCategories.setBounds (0, 0, 233, h - 49);
    lvItems.setBounds (240, 0, w - 241, h - 49);
    // At the minimum width of 640 the buttons span 8 to 104, 112 to 208, 287 to 453 and 463 to
    // 629, so the two groups do not meet.
    btnOpenExisting.setBounds (8, h - 37, 96, 24);
    btnRecentFile.setBounds (112, h - 37, 96, 24);
    btnNewEmptyGig.setBounds (w - 353, h - 37, 166, 24);
    btnSelect.setBounds (w - 177, h - 37, 166, 24);
}

void NewGigComponent::endDialog (int result)
{
    // Inside a dialog window it is the window that is modal; without one the component ends its
    // own modal state.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
    else
        exitModalState (result);
}

bool NewGigComponent::dismissOpenDialog()
{
    if (openNewGigComponent == nullptr)
        return false;

    // Only ends the modal state. The pointer is cleared by chooseGigTemplate once its modal run
    // has returned.
    openNewGigComponent->endDialog (closed);
    return true;
}

void NewGigComponent::buttonClicked (juce::Button* button)
{
    if (button == &btnSelect)
    {
        // With no template selected the dialog stays open after the message.
        if (getSelectedTemplate() == nullptr)
            DialogService::showMessage (DialogService::Icon::info, "Info", "Please select a template first.");
        else
            endDialog (useSelection);
    }
    else if (button == &btnNewEmptyGig)
    {
        endDialog (emptyGig);
    }
    else if (button == &btnOpenExisting)
    {
        endDialog (openFile);
    }
    else if (button == &btnRecentFile)
    {
        chooseRecentGig();
    }
}

void NewGigComponent::chooseRecentGig()
{
    const auto files = ::getRecentGigFiles (context);
    juce::PopupMenu menu;

    // Ids start at 1 because a popup menu returns 0 when it is dismissed; the file is found again
    // as chosen - 1, so id 3 is files[2].
    for (int i = 0; i < files.size(); ++i)
        menu.addItem (i + 1, juce::File (files[i]).getFileName());

   #if JUCE_MODAL_LOOPS_PERMITTED
    const int chosen = menu.showMenu (juce::PopupMenu::Options().withTargetComponent (&btnRecentFile));
   #else
    // Without modal loops there is no menu to wait for, so the function returns below and the
    // dialog stays open.
    const int chosen = 0;
   #endif

    if (chosen <= 0)
        return;

    // Ends the dialog before loading. This handler still runs inside the modal loop, so the
    // component lives until it returns, and the result tells chooseGigTemplate that there is
    // nothing left to start.
    endDialog (recentGigLoaded);

    auto* gig = context.findGig();
    if (gig == nullptr)
        return;

    const auto path = files[chosen - 1];
    const auto result = gig->openGigFile (juce::File (path));
    // Called after a successful load too, with an empty message.
    reportGigLoadError (context, path, result.getErrorMessage());
}

//==============================================================================
namespace
{
using Categories = juce::OwnedArray<KVTemplateCategory>;

// The entry text is also the key by which findListedTemplate finds the item again, so both must
// build it alike: category "Keys" with title "Piano" gives "Keys: Piano".
juce::StringArray listTemplates (const Categories& categories)
{
    juce::StringArray entries;

    for (auto* category : categories)
        for (auto* item : category->items)
            entries.add (category->title + ": " + item->title);

    return entries;
}

// When two templates share category and title, the first one listed is returned.
const KVTemplateItem* findListedTemplate (const Categories& categories, const juce::String& entry)
{
    for (auto* category : categories)
        for (auto* item : category->items)
            if (category->title + ": " + item->title == entry)
                return item;

    return nullptr;
}

/** The dialog described as a box, for a test handler or KV_DIALOG_ANSWER; nothing when
    it is for the performer to answer on screen. */
std::optional<int> answerWithoutWindow (const Categories& categories, const KVTemplateItem*& chosen)
{
    DialogService::Request request { DialogService::Icon::question, "New Gig",
                                     "Start with an empty gig, one of the templates or a gig file.",
                                     { "New Empty Gig", "New Gig From Selection", "Open File" } };
    const auto entries = listTemplates (categories);
    DialogService::Field list;
    list.kind = DialogService::Field::Kind::comboBox;
    list.label = "Template";
    list.items = entries;
    // Preselects the first template; with no templates at all, StringArray gives an empty string
    // for index 0.
    list.text = entries[0];
    request.fields.push_back (list);

    const auto answer = DialogService::answerWithoutScreen (request);
    if (! answer.has_value())
        return std::nullopt;

    // Read from the request, not from the local list, because the answered text is put into the
    // request's own copy of the field. A text that matches no entry gives null.
    chosen = findListedTemplate (categories, request.fields.front().text);

    // The answer is the button's position in the request, which differs from the Result values:
    // button 0 becomes emptyGig (3), button 2 becomes openFile (1), and any other number counts as
    // closed.
    switch (*answer)
    {
        case 0:  return (int) NewGigComponent::emptyGig;
        case 1:  return (int) NewGigComponent::useSelection;
        case 2:  return (int) NewGigComponent::openFile;
        default: return (int) NewGigComponent::closed;
    }
}

bool blockingModalDialogShows()
{
    // When the toolkit services supply their own test it decides alone; otherwise any modal JUCE
    // component counts as blocking.
    if (auto& blocking = UIToolkitServices::get().isBlockingModalComponentActive)
        return blocking();

    return juce::Component::getCurrentlyModalComponent() != nullptr;
}
} // namespace

std::unique_ptr<juce::XmlElement> chooseGigTemplate (EngineContext& context, juce::Component* centre, bool& openFile, bool& emptyGig,
                                                     const juce::String& cataloguePath)
{
    // Cleared first, so that every early return leaves the caller with defined flags.
    openFile = false;
    emptyGig = false;

    if (blockingModalDialogShows())
        return {};

    // Owns the items that chosen and both lists point to, so it is declared ahead of them and
    // lasts to the end of the function.
    Categories categories;

    if (! loadTemplateCategories (categories, cataloguePath))
    {
        // Tells an unreadable catalogue from a missing one: only a file that exists is worth a
        // warning. The path is tested for being absolute first because juce::File expects a full
        // path.
        if (juce::File::isAbsolutePath (cataloguePath) && juce::File (cataloguePath).existsAsFile())
            DialogService::showMessage (DialogService::Icon::warning, "New Gig",
                                        "The gig templates could not be read from " + cataloguePath
                                            + "\n\nAn empty gig is started instead.");
        emptyGig = true;
        return {};
    }

    const KVTemplateItem* chosen = nullptr;
    int result = NewGigComponent::closed;

    // An answer given without a screen skips the window altogether; chosen has then been set by
    // the call.
    if (auto answer = answerWithoutWindow (categories, chosen))
    {
        result = *answer;
    }
    else
    {
        NewGigComponent content (context, categories);
        content.setSize (720, 480);
        // Set before the modal loop starts, since dismissOpenDialog can only be called while it
        // runs, and cleared before content goes out of scope.
        openNewGigComponent = &content;
        result = KVModalDialogWindow::runModally (content, "New Gig", centre, NewGigComponent::closed, true,
                                                  &content.getTemplateList());
        // The selection has to be read while content still exists; the item itself lives in
        // categories and can be used afterwards.
        chosen = content.getSelectedTemplate();
        openNewGigComponent = nullptr;
    }

    switch (result)
    {
        // Closing the dialog counts as asking for an empty gig.
        case NewGigComponent::closed:
        case NewGigComponent::emptyGig:
            emptyGig = true;
            return {};

        case NewGigComponent::openFile:
            openFile = true;
            return {};

        case NewGigComponent::useSelection:
            break;

        // Takes recentGigLoaded: the gig was already opened from the menu, so neither flag is set.
        default:
            return {};
    }

    if (chosen == nullptr)
        return {};

    // The template is checked before the current gig is touched: one without a
    // readable gig is said, and an empty gig starts.
    juce::String error;
    auto gig = chosen->parseGig (error);

    if (gig == nullptr)
    {
        // The first part of the text is what parseGig wrote into error.
        DialogService::showMessage (DialogService::Icon::warning, "Template not used", error + "\n\nAn empty gig is started instead.");
        emptyGig = true;
        return {};
    }

    juce::Logger::writeToLog ("Gig template chosen: " + chosen->title);
    // The XML passes to the caller, while the categories and the item it was parsed from end with
    // this call.
    return gig;
}
