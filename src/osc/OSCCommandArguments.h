#pragma once

#include <juce_osc/juce_osc.h>

#include <functional>

/**
    How an OSC command reads its arguments. A command checks the count itself (a count
    it does not accept ends it silently); then each argument is read by kind:
    - getInteger: an int32 as it is, a float32 rounded to the nearest integer with halves
      away from zero (2.5 gives 3, -2.5 gives -3);
    - getReal: a float32 as it is, an int32 converted;
    - getInt32, getFloat32, getString: that kind only.
    Any other kind (and a float32 that is no finite number within the int32 range where an
    integer is needed) is a parse failure: the command stops, changes nothing and sends
    nothing, and run() writes "OSC parse exception caught" on standard output.

    Threads: any.
*/
class OSCCommandArguments
{
public:
    /** Thrown by the getters for an argument of the wrong kind. */
    struct ParseFailure {};

    explicit OSCCommandArguments (const juce::OSCMessage& m) : message (m) {}

    int size() const noexcept   { return message.size(); }
    const juce::OSCMessage& getMessage() const noexcept   { return message; }
    bool isInt32 (int index) const noexcept;
    bool isFloat32 (int index) const noexcept;
    bool isNumber (int index) const noexcept   { return isInt32 (index) || isFloat32 (index); }
    bool isString (int index) const noexcept;

    int getInteger (int index) const;
    float getReal (int index) const;
    juce::int32 getInt32 (int index) const;
    float getFloat32 (int index) const;
    juce::String getString (int index) const;

    /** The nearest integer, halves away from zero; a parse failure for NaN, infinities
        and values outside int32. */
    static int roundHalfAwayFromZero (float value);

    /** Runs the command with the message's arguments, catching every failure it raises:
        the parse failure line on standard output, nothing else. */
    static void run (const juce::OSCMessage& message, const std::function<void (const OSCCommandArguments&)>& command);

    /** The line written for a parse failure. */
    static constexpr const char* parseFailureLine = "OSC parse exception caught";

private:
    const juce::OSCArgument* at (int index) const noexcept;

    const juce::OSCMessage& message;
};
