#pragma once

#include "ui/KVTemplateCategory.h"

#include <juce_gui_basics/juce_gui_basics.h>

class EngineContext;

/**
    The "New Gig" dialog's content: the template categories on the left, the templates
    of the selected category on the right (picture, title, description), and the four
    buttons "Open File", "Recent Files", "New Empty Gig" and "New Gig From Selection".

    The dialog ends with one of the results below; a double-click or Return on a
    template acts as "New Gig From Selection". "Recent Files" loads the gig chosen from
    its menu at once (the dialog then ends with recentGigLoaded).

    Threads: message thread.
*/
class NewGigComponent : public juce::Component,
                        private juce::Button::Listener
{
public:
    /** How the dialog ended. */
    enum Result
    {
        closed = 0,          ///< close button, Escape, or closed by the main window
        openFile = 1,
        useSelection = 2,
        emptyGig = 3,
        recentGigLoaded = 4
    };

    static constexpr int minimumWidth = 640, minimumHeight = 480;

    /** The categories stay the caller's and must outlive the component. */
    NewGigComponent (EngineContext& context, const juce::OwnedArray<KVTemplateCategory>& categories);
    ~NewGigComponent() override;

    /** The template selected in the list of the category shown, or null. */
    const KVTemplateItem* getSelectedTemplate() const;

    class KVTemplateItemsListBox;
    class KVTemplateCategoryListBox;
    KVTemplateCategoryListBox& getCategoryList() noexcept   { return lvCategories; }
    KVTemplateItemsListBox& getTemplateList() noexcept      { return lvItems; }
    juce::Button& getButton (Result result) noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Ends the modal dialog the component is shown in. */
    void endDialog (int result);

    /** Ends the running dialog, if any, as closed (result 0); true when there was one. */
    static bool dismissOpenDialog();

    /** The templates of the category shown: picture, title and description per row. */
    class KVTemplateItemsListBox : public juce::ListBox,
                                   private juce::ListBoxModel
    {
    public:
        static constexpr int rowHeight = 128, imageSize = 128, margin = 12, titleHeight = 24;

        KVTemplateItemsListBox();
        ~KVTemplateItemsListBox() override;

        /** Shows the templates of the category (none: null) and selects the first. */
        void setCategory (const KVTemplateCategory* category);
        const KVTemplateCategory* getCategory() const noexcept   { return category; }

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent&) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
        void returnKeyPressed (int lastRowSelected) override;

    private:
        const KVTemplateCategory* category = nullptr;
    };

    /** The categories: picture and title per row; the selected one fills the templates. */
    class KVTemplateCategoryListBox : public juce::ListBox,
                                      private juce::ListBoxModel
    {
    public:
        static constexpr int rowHeight = 48, imageSize = 48, margin = 6;

        KVTemplateCategoryListBox (const juce::OwnedArray<KVTemplateCategory>& categories, KVTemplateItemsListBox& items);
        ~KVTemplateCategoryListBox() override;

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void selectedRowsChanged (int lastRowSelected) override;

    private:
        const juce::OwnedArray<KVTemplateCategory>& categories;
        KVTemplateItemsListBox& items;
    };

private:
    void buttonClicked (juce::Button*) override;
    void chooseRecentGig();

    EngineContext& context;
    const juce::OwnedArray<KVTemplateCategory>& categories;

    KVTemplateItemsListBox lvItems;
    juce::TextButton btnSelect { "btnSelect" }, btnNewEmptyGig { "btnNewEmptyGig" },
                     btnOpenExisting { "btnOpenExisting" };
    KVTemplateCategoryListBox lvCategories;
    juce::TextButton btnRecentFile { "btnRecentFile" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewGigComponent)
};

/** The dialog of the component running at the moment, or null. */
extern NewGigComponent* openNewGigComponent;

/**
    Offers the templates of the catalogue file in the "New Gig" dialog, centred on the
    component given, and returns the gig of the template chosen, already checked to be a
    readable gig (owned by the caller). Otherwise null, with openFile set when the
    performer asked to open a gig file and emptyGig when an empty gig is wanted (at most
    one of the two; neither when another modal dialog blocks, or a recent gig was loaded).

    A missing catalogue asks nothing: an empty gig. A catalogue that cannot be read, or a
    template that holds no readable gig, is said in a warning box; then an empty gig.

    Like the other dialogs of the system, a test handler of DialogService or
    KV_DIALOG_ANSWER answers it without a window: the buttons "New Empty Gig", "New Gig
    From Selection", "Open File" and a drop-down list "Template" of "Category: Title".
*/
std::unique_ptr<juce::XmlElement> chooseGigTemplate (EngineContext& context, juce::Component* centre, bool& openFile, bool& emptyGig,
                                                     const juce::String& cataloguePath = getTemplateCatalogueFile());
