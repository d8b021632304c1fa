// Controls built from layout texts: what each element gives, where it lies, and what is skipped.

#include "ui/IntLabelWithDialpad.h"
#include "ui/KVColoredCheckbox.h"
#include "ui/XMLToComponentGenerator.h"

#include <gtest/gtest.h>

namespace
{
    /** A parent that deletes what the generator added to it, as the action list does. */
    struct Holder : juce::Component
    {
        // Walks from the last index down: a deleted child leaves its parent and the ones behind it
        // close up, so counting upwards would skip every second child. juce::Component does not
        // delete its children itself.
        ~Holder() override
        {
            for (int i = getNumChildComponents(); --i >= 0;)
                delete getChildComponent (i);
        }

        // Puts the elements inside the root tag that the generator accepts and runs it on this
        // holder. The generator is gone when this returns, while the components live on as
        // children, so the tests can look at them afterwards.
        void build (const juce::String& elements)
        {
            XMLToComponentGenerator generator;
            generator.createComponents (*this, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                               "<JUCER_COMPONENT documentType=\"Component\" className=\"X\" fixedSize=\"1\">\n"
                                               "<BACKGROUND backgroundColour=\"0\"/>\n" + elements + "\n</JUCER_COMPONENT>");
        }

        // Gives nullptr both for an index with no child and for a child of another class, so one
        // null check covers a missing control and a wrong one.
        template <typename T>
        T* child (int index)   { return dynamic_cast<T*> (getChildComponent (index)); }
    };
}

// Four elements go in and two components come out. A LABEL with an unknown virtualName and an
// element with an unknown tag leave no gap or placeholder, so the TEXTBUTTON, fourth in the text,
// is child 1.
TEST (XMLToComponentGenerator, VirtualNameChoosesTheClassAndUnknownOnesBuildNothing)
{
    Holder holder;
    holder.build ("<LABEL name=\"channel\" virtualName=\"KVTouchKeypad::IntLabelWithDialpad\" pos=\"10 0 142 24\" labelText=\"1\"/>"
                  "<LABEL name=\"other\" virtualName=\"SomethingElse\" pos=\"0 0 10 10\"/>"
                  "<WIDGET name=\"w\" pos=\"0 0 10 10\"/>"
                  "<TEXTBUTTON name=\"send\" pos=\"10 0\" buttonText=\"Send\"/>");

    ASSERT_EQ (holder.getNumChildComponents(), 2);
    auto* dialpad = holder.child<KVTouchKeypad::IntLabelWithDialpad> (0);
    ASSERT_NE (dialpad, nullptr);
    EXPECT_EQ (dialpad->getName(), "channel");
    EXPECT_EQ (dialpad->getText(), "1");
    EXPECT_EQ (dialpad->getBounds(), juce::Rectangle<int> (10, 0, 142, 24));

    auto* button = holder.child<juce::TextButton> (1);
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getButtonText(), "Send");
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (10, 0, 0, 0));   // missing numbers count as 0
    EXPECT_TRUE (button->isVisible());
}

// The character reference in items is a line break, yet it separates no more strongly than a
// space: "Note On" and "Note Off" fall apart into four items, not two. Ids are counted from 1,
// because JUCE uses 0 for "nothing selected".
TEST (XMLToComponentGenerator, ComboBoxItemsAreSplitAtWhiteSpace)
{
    Holder holder;
    holder.build ("<COMBOBOX name=\"kind\" pos=\"0 0 100 24\"editable=\"0\"items=\"Note On&#10;Note Off\" textWhenNonSelected=\"(pick)\"/>");

    auto* box = holder.child<juce::ComboBox> (0);
    ASSERT_NE (box, nullptr);
    ASSERT_EQ (box->getNumItems(), 4);
    const juce::StringArray expected { "Note", "On", "Note", "Off" };

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (box->getItemText (i), expected[i]);
        EXPECT_EQ (box->getItemId (i), i + 1);
    }

    EXPECT_EQ (box->getTextWhenNothingSelected(), "(pick)");
    EXPECT_FALSE (box->isTextEditable());
    EXPECT_EQ (box->getWidth(), 100);    // attributes written without spaces between them still read
}

// One element of each kind with some attributes left out, so that the defaults are checked next to
// the values given. The children keep the order of the text, which is what the indices below rely
// on.
TEST (XMLToComponentGenerator, LabelsAndTickBoxesTakeTheirAttributes)
{
    Holder holder;
    holder.build ("<LABEL name=\"a\" pos=\"0 0 50 20\" labelText=\"Left\"/>"
                  "<LABEL name=\"b\" pos=\"0 0 50 20\" justification=\"34\" textCol=\"ff00ff00\"/>"
                  "<TOGGLEBUTTON name=\"on\" pos=\"60 0 30 30\" buttonText=\"\" state=\"1\" radioGroupId=\"7\"/>"
                  "<TOGGLEBUTTON name=\"off\" pos=\"60 0 30 30\"/>"
                  "<TEXTEDITOR name=\"t\" pos=\"0 30 80 20\" readonly=\"1\" initialText=\"ignored\"/>"
                  "<SLIDER name=\"s\" pos=\"0 50 80 20\" min=\"-5\" max=\"50%\" int=\"1\" style=\"IncDecButtons\"/>");

    ASSERT_EQ (holder.getNumChildComponents(), 6);
    auto* left = holder.child<juce::Label> (0);
    auto* right = holder.child<juce::Label> (1);
    EXPECT_EQ (left->getText(), "Left");
    // Without a justification attribute the label gets 33, which is JUCE's left (1) plus
    // vertically centred (32). The second label's 34 is right (2) plus vertically centred.
    EXPECT_EQ (left->getJustificationType().getFlags(), 33);
    EXPECT_FALSE (left->isEditableOnSingleClick() || left->isEditableOnDoubleClick());
    // The default text colour is opaque white. In the attribute the alpha comes first, so ff00ff00
    // is opaque green.
    EXPECT_EQ (left->findColour (juce::Label::textColourId), juce::Colour (0xffffffff));
    EXPECT_EQ (right->getJustificationType().getFlags(), 34);
    EXPECT_EQ (right->findColour (juce::Label::textColourId), juce::Colour (0xff00ff00));

    auto* on = holder.child<KVColoredCheckbox> (2);
    ASSERT_NE (on, nullptr);
    EXPECT_TRUE (on->getToggleState());
    EXPECT_EQ (on->getRadioGroupId(), 7);
    EXPECT_EQ (on->tickColour, juce::Colour (0xff4682b4));
    // A missing state attribute means not ticked.
    EXPECT_FALSE (holder.child<KVColoredCheckbox> (3)->getToggleState());
    // getComponentAt finds nothing in a parent that is hidden or has no size, so the holder needs
    // both before the hit test. The two boxes share the bounds 60 0 30 30, and (70, 10) lies in
    // both.
    holder.setSize (200, 100);
    holder.setVisible (true);
    EXPECT_EQ (holder.getComponentAt (70, 10), holder.getChildComponent (3));   // the later of two overlapping ones is on top

    auto* editor = holder.child<juce::TextEditor> (4);
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->isReadOnly());
    // The initialText attribute is read over: the editor starts empty.
    EXPECT_TRUE (editor->getText().isEmpty());

    auto* slider = holder.child<juce::Slider> (5);
    ASSERT_NE (slider, nullptr);
    // The limits are read as whole numbers up to the first character that does not fit, so "50%"
    // gives 50.
    EXPECT_EQ (slider->getMinimum(), -5.0);
    EXPECT_EQ (slider->getMaximum(), 50.0);
    EXPECT_EQ (slider->getSliderStyle(), juce::Slider::IncDecButtons);
}

TEST (XMLToComponentGenerator, BrokenOrForeignLayoutsBuildNothing)
{
    // An empty text, a text cut off inside a tag, a sound label under a foreign root tag, and no
    // XML at all. The third shows that the root's name decides, not what stands inside it.
    for (auto text : { "", "<JUCER_COMPONENT><LABEL name=\"x\"", "<OTHER><LABEL name=\"x\" pos=\"0 0 1 1\"/></OTHER>", "not xml" })
    {
        juce::Component parent;
        XMLToComponentGenerator generator;
        generator.createComponents (parent, text);
        EXPECT_EQ (parent.getNumChildComponents(), 0) << text;
    }
}

TEST (XMLToComponentGenerator, NumbersColoursAndBooleansReadLeniently)
{
    // The readers are static and take the element itself, so they are tested without building a
    // layout.
    juce::XmlElement e ("E");
    e.setAttribute ("a", "  -12px");
    e.setAttribute ("b", "");
    e.setAttribute ("c", "50%");
    e.setAttribute ("col", "#ff00ff00");
    e.setAttribute ("zero", "0");
    e.setAttribute ("yes", " yes");
    e.setAttribute ("no", "false");
    // Leading spaces are skipped and reading stops at the first character after the digits, so "
    // -12px" gives -12.
    EXPECT_EQ (XMLToComponentGenerator::readInteger (e, "a"), -12);
    EXPECT_EQ (XMLToComponentGenerator::readInteger (e, "b"), 0);
    EXPECT_EQ (XMLToComponentGenerator::readInteger (e, "c"), 50);
    // The fallback counts for an absent attribute. One that is present but empty, like b above,
    // gives 0.
    EXPECT_EQ (XMLToComponentGenerator::readInteger (e, "missing", 33), 33);
    EXPECT_EQ (XMLToComponentGenerator::readColour (e, "col", "0"), juce::Colour (0xff00ff00));
    // A written "0" is a value, fully transparent black, and wins over the fallback "1".
    EXPECT_EQ (XMLToComponentGenerator::readColour (e, "zero", "1"), juce::Colour (0x00000000));
    EXPECT_TRUE (XMLToComponentGenerator::readBoolean (e, "yes", false));
    // A written "false" beats the fallback true, and the next line shows the fallback winning when
    // nothing is written.
    EXPECT_FALSE (XMLToComponentGenerator::readBoolean (e, "no", true));
    EXPECT_TRUE (XMLToComponentGenerator::readBoolean (e, "missing", true));
}
