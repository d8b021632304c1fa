#pragma once

#include <juce_core/juce_core.h>

/*
    How a queued script callback is described to the callback observer (tests): the
    callback's name and up to three arguments, turned into text ("$beatchanged 1 2")
    only when an observer asks for it. Making one builds nothing: a name given as a
    literal is kept as a pointer, numbers as numbers, texts as shared references.

    A value type; any thread.
*/
class ScriptCallbackDescription
{
public:
    /** One argument: an integer, a double or a text. */
    class Argument
    {
    public:
        Argument() noexcept = default;
        Argument (int value) noexcept : kind (Kind::integer), integer (value) {}
        Argument (double value) noexcept : kind (Kind::real), real (value) {}
        Argument (const juce::String& value) : kind (Kind::text), text (value) {}

        bool isEmpty() const noexcept       { return kind == Kind::none; }
        juce::String toString() const;

    private:
        enum class Kind { none, integer, real, text };
        Kind kind = Kind::none;
        int integer = 0;
        double real = 0.0;
        juce::String text;
    };

    /** A callback with a literal name. */
    ScriptCallbackDescription (const char* literalName, Argument first = {}, Argument second = {}, Argument third = {}) noexcept
        : name (literalName), arguments { std::move (first), std::move (second), std::move (third) } {}

    /** A callback whose name is a text. */
    ScriptCallbackDescription (const juce::String& nameText, Argument first = {}, Argument second = {}, Argument third = {})
        : nameString (nameText), arguments { std::move (first), std::move (second), std::move (third) } {}

    /** The name followed by the arguments, each after a space. */
    juce::String toString() const;

private:
    const char* name = nullptr;
    juce::String nameString;
    Argument arguments[3];
};
